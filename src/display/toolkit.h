#pragma once
// What the units of the display share behind their headers: the fatal end, write access
// to the window table, and saving the drawing settings around a widget.
#include <initializer_list>
#include <string_view>

#include "display/graphics.h"
#include "graph/graph.h"

namespace display {

enum class ClearScreen : bool { No, Yes };
enum class AwaitEnter : bool { No, Yes };

// Back to text mode, the lines, optionally Enter awaited, then exit code 1.
[[noreturn]] void FailGraphics(std::initializer_list<std::string_view> lines, ClearScreen clear,
                               AwaitEnter await);

WorldWindow& EditWorldWindow(int n);

// Program-start values of the meter and the widgets, for InitDisplay.
void ResetMeterValues();
void ResetWidgetMemory();

// Puts the drawing colour back when the scope ends.
class SavedColor {
public:
    SavedColor() : color_(graph::GetColor()) {}
    ~SavedColor() { graph::SetColor(color_); }
    SavedColor(const SavedColor&) = delete;
    SavedColor& operator=(const SavedColor&) = delete;

private:
    int color_;
};

// Puts the drawing colour and the fill settings back when the scope ends.
class SavedColorAndFill {
public:
    SavedColorAndFill() : fill_(graph::GetFillSettings()) {}
    ~SavedColorAndFill() { graph::SetFillStyle(fill_.pattern, fill_.color); }
    SavedColorAndFill(const SavedColorAndFill&) = delete;
    SavedColorAndFill& operator=(const SavedColorAndFill&) = delete;

private:
    SavedColor color_;
    graph::FillSettingsType fill_;
};

}  // namespace display
