#pragma once
// The desktop with its background, and the program: screen, menu bar, desktop and status
// line, the event intake from the host and the main loop.
#include <memory>

#include "textui/menus.h"
#include "textui/views.h"
#include "textui/window.h"

namespace textui {

class TDialog;

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, char aPattern);
    void Draw() override;
    TPalette GetPalette() const override;

    char pattern;
};

class TDeskTop : public TGroup {
public:
    explicit TDeskTop(const TRect& bounds);

    // Arrange the visible tileable windows over `r`.
    void Cascade(const TRect& r);
    void Tile(const TRect& r);
    // Called when the windows do not fit; nothing by default.
    virtual void TileError();
    void HandleEvent(TEvent& event) override;

    TBackground* background = nullptr;
};

// Application palettes.
inline constexpr int apColor = 0, apBlackWhite = 1, apMonochrome = 2;

class TProgram : public TGroup {
public:
    TProgram();
    ~TProgram() override;

    // Builds the desktop, status line and menu bar through the Init* factories. Run does
    // it when a derived constructor has not; call it there to use the desktop early.
    void InitViews();
    virtual std::unique_ptr<TDeskTop> InitDeskTop(TRect r);
    virtual std::unique_ptr<TStatusLine> InitStatusLine(TRect r);
    virtual std::unique_ptr<TMenuBar> InitMenuBar(TRect r);
    // Screen mode: palette, shadows, the text screen cleared.
    virtual void InitScreen();
    // Mouse and keyboard intake (again after the graphics screen was used).
    static void InitEvents();

    void GetEvent(TEvent& event) override;
    void PutEvent(const TEvent& event) override;
    void HandleEvent(TEvent& event) override;
    // Waits for the host while nothing is to do, so an idle program sleeps.
    virtual void Idle();
    virtual void Run();
    TPalette GetPalette() const override;
    virtual void OutOfMemory();
    // The view when it is valid; otherwise nullptr, after OutOfMemory (a view that could
    // not get what it needs answers Valid(cmValid) with false).
    template <class T>
    std::unique_ptr<T> ValidView(std::unique_ptr<T> view) {
        return ValidViewCheck(view.get()) ? std::move(view) : nullptr;
    }
    TWindow* InsertWindow(std::unique_ptr<TWindow> window);
    // Runs the dialog modally on the desktop, with `data` in and (unless cancelled) out.
    std::uint16_t ExecuteDialog(std::unique_ptr<TDialog> dialog, void* data);
    // Draws the whole program again.
    void RedrawAll();

    static TProgram* application;
    static TDeskTop* deskTop;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static int appPalette;
    // The mouse buttons that make mouse events (all three unless the program says less);
    // presses, releases and drags of the others are dropped before any view sees them.
    static std::uint8_t actingMouseButtons;

private:
    bool ValidViewCheck(TView* view);
    bool NextHostEvent(TEvent& event);
    void EndModalsForQuit(TEvent& event);
    bool viewsBuilt_ = false;
    bool quitting_ = false;
};

class TApplication : public TProgram {
public:
    TApplication();
    void Cascade();
    void Tile();
};

}  // namespace textui
