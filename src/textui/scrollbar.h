#pragma once
// A scroll bar: arrows, page areas and a thumb; its value changes by mouse, and by keys
// when the view it serves passes them on. Changes are broadcast as cmScrollBarChanged.
#include <array>

#include "textui/views.h"

namespace textui {

// Parts of a scroll bar, as ScrollStep receives them.
inline constexpr int sbLeftArrow = 0, sbRightArrow = 1, sbPageLeft = 2, sbPageRight = 3,
                     sbUpArrow = 4, sbDownArrow = 5, sbPageUp = 6, sbPageDown = 7,
                     sbIndicator = 8;
// Options of TWindow::StandardScrollBar.
inline constexpr std::uint16_t sbHorizontal = 0x0000, sbVertical = 0x0001,
                               sbHandleKeyboard = 0x0002;

class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);  // vertical when one column wide

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    // Called after the value changed; broadcasts cmScrollBarChanged to the owner.
    virtual void ScrollDraw();
    // The change of value for a part (arrows, page areas).
    virtual int ScrollStep(int part);
    void SetParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep);
    void SetRange(int aMin, int aMax);
    void SetStep(int aPgStep, int aArStep);
    void SetValue(int aValue);

    int value = 0, minVal = 0, maxVal = 0, pgStep = 1, arStep = 1;
    // Up/left arrow, down/right arrow, page area, thumb, track without range.
    std::array<char, 5> chars{};

private:
    bool Vertical() const { return size.x == 1; }
    int BarSize() const;   // cells along the bar, at least 3
    int ThumbPos() const;  // cell of the thumb along the bar
    int PartAt(TPoint local) const;
    void DrawPos(int pos);
};

}  // namespace textui
