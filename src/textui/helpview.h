#pragma once
// The help viewer: a scroller showing one help topic, its cross-references highlighted and
// one of them selected; and the help window that holds it.
#include <memory>

#include "textui/helpfile.h"
#include "textui/scroller.h"
#include "textui/window.h"

namespace textui {

class THelpViewer : public TScroller {
public:
    // The file stays the caller's; it must outlive the viewer.
    THelpViewer(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                THelpFile& aHelpFile, int context);

    void ChangeBounds(const TRect& bounds) override;
    void Draw() override;
    // Normal text, cross-reference, selected cross-reference.
    TPalette GetPalette() const override;
    // Tab / Shift-Tab select the next / previous cross-reference (wrapping), Enter follows
    // it; a click selects one, a double click follows it.
    void HandleEvent(TEvent& event) override;
    // Shows the topic of `context` from its start, its first cross-reference selected.
    void SwitchToTopic(int context);

    const THelpTopic& Topic() const { return *topic_; }
    int Selected() const { return selected_; }  // index of the selected cross-reference

private:
    void Layout();
    void Select(int index);
    void ScrollToSelected();
    int CrossRefAt(TPoint where) const;
    THelpFile& helpFile_;
    std::unique_ptr<THelpTopic> topic_;
    int selected_ = 0;
};

// 65 x 16, centred, "Pomoč okno", no number; its colours are application entries 64-71.
// It owns the help file. Esc closes it (ends its run when it runs modally).
class THelpWindow : public TWindow {
public:
    THelpWindow(std::unique_ptr<THelpFile> aHelpFile, int context);

    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;

    THelpViewer* viewer = nullptr;

private:
    std::unique_ptr<THelpFile> helpFile_;  // what the viewer reads
};

}  // namespace textui
