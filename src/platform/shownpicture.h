#pragma once
// What the window shows of one picture, kept to find the parts of the next picture that
// differ: only those are scaled and sent to the display.
#include <vector>

#include "platform/framebuffer.h"
#include "platform/screen_layout.h"

namespace platform {

class ShownPicture {
public:
    // The areas of `now` (in its pixels) that differ from the picture shown, which `now`
    // becomes; all of it when it is another picture, its size or palette changed, or after Forget. Only where `now`
    // was drawn on since the last Show is compared; that record is taken from it.
    std::vector<PixelRect> Show(FrameBuffer& now);
    // Whether Show(now) might find anything, at a glance.
    bool MayDiffer(const FrameBuffer& now) const {
        return !valid_ || source_ != &now || shown_.Width() != now.Width() || shown_.Height() != now.Height() ||
               shown_.palette != now.palette || now.DrawnOn();
    }
    // The window lost what it showed (resized, uncovered): the next Show is whole.
    void Forget() { valid_ = false; }
    bool Valid() const { return valid_; }

private:
    bool valid_ = false;
    FrameBuffer shown_;
    const FrameBuffer* source_ = nullptr;
};

}  // namespace platform
