#pragma once
// A window: a framed group with a title, a number (1-9 shown in the frame), and moving,
// resizing, zooming and closing by mouse and keyboard.
#include <string>
#include <string_view>

#include "textui/frame.h"
#include "textui/scrollbar.h"
#include "textui/views.h"

namespace textui {

inline constexpr std::uint8_t wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08;
inline constexpr int wnNoNumber = 0;
// Window palettes.
inline constexpr int wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2;
// The smallest window.
inline constexpr TPoint minWinSize{16, 6};

class TWindow : public TGroup {
public:
    TWindow(const TRect& bounds, std::string_view aTitle, int aNumber);

    virtual void Close();
    // The title as the frame shows it, at most `maxSize` bytes.
    virtual std::string_view GetTitle(int maxSize) const;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    void SizeLimits(TPoint& min, TPoint& max) override;
    // Toggles between the largest size in the owner and the size before.
    virtual void Zoom();
    // A scroll bar on the right (sbVertical) or bottom frame line, inserted into the window.
    TScrollBar* StandardScrollBar(std::uint16_t aOptions);

    std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    TRect zoomRect;
    int number = wnNoNumber;
    int palette = wpBlueWindow;
    TFrame* frame = nullptr;
    std::string title;  // CP852
};

}  // namespace textui
