#pragma once
// Dialogs and their simplest controls: buttons, static text and labels.
#include <string>
#include <string_view>

#include "textui/window.h"

namespace textui {

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, std::string_view aTitle);

    TPalette GetPalette() const override;
    // Esc cancels, Enter presses the default button; cmOK, cmCancel, cmYes and cmNo end
    // the modal run.
    void HandleEvent(TEvent& event) override;
    bool Valid(std::uint16_t command) override;
};

// Button flags.
inline constexpr std::uint8_t bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02,
                              bfBroadcast = 0x04;

class TButton : public TView {
public:
    TButton(const TRect& bounds, std::string_view aTitle, std::uint16_t aCommand,
            std::uint8_t aFlags);
    ~TButton() override;

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;
    void SetState(std::uint16_t aState, bool enable) override;
    void MakeDefault(bool enable);
    // Sends the command (as a broadcast with bfBroadcast).
    virtual void Press();

    std::string title;
    std::uint16_t command;
    std::uint8_t flags;
    bool amDefault;

private:
    void DrawState(bool down);
};

class TStaticText : public TView {
public:
    // Words wrap at the view's width; CR breaks a line; a line starting with ^C is centred.
    TStaticText(const TRect& bounds, std::string_view aText);

    void Draw() override;
    TPalette GetPalette() const override;
    virtual std::string GetText() const { return text; }

    std::string text;
};

class TLabel : public TStaticText {
public:
    // Alt+the ~hot~ letter, or a click, focuses `aLink`.
    TLabel(const TRect& bounds, std::string_view aText, TView* aLink);

    void Draw() override;
    TPalette GetPalette() const override;
    void HandleEvent(TEvent& event) override;

    TView* link;
    bool light = false;
};

}  // namespace textui
