#pragma once
// The test machine: in-memory screens, scripted or pushed input, virtual time (or the real
// clock for --realtime), and tones recorded instead of played.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/host.h"

namespace platform {

class ConsoleFont;

struct ToneRecord {
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;  // 0 while sounding
    std::uint16_t hz = 0;
};

class HeadlessHost final : public Host {
public:
    enum class Clock : std::uint8_t { Virtual, Real };
    explicit HeadlessHost(Clock clock = Clock::Virtual);
    ~HeadlessHost() override;

    // The script to play; once it runs out the program gets Alt-X, then Quit events.
    void SetScript(Script script);
    bool ScriptDone() const { return next_ >= script_.items.size(); }
    // A script item that could not be carried out (a file not written, a verb that failed).
    const std::string& ScriptError() const { return scriptError_; }

    // Direct input for unit tests.
    void PushKey(KeyCode code, std::uint8_t shift = 0) { Push(InputEvent::Key(code, shift)); }
    void PushEvent(const InputEvent& event) { Push(event); }
    // Lets virtual time pass with no input, delivering the ticks on the way.
    void Advance(std::uint32_t ms) { Delay(ms); }

    void Sound(std::uint16_t hz) override;
    void NoSound() override;
    const std::vector<ToneRecord>& Tones() const { return tones_; }

    // What `shot` writes: the framebuffer in graphics mode, the text screen drawn with
    // the 8x16 console font otherwise. Error text, empty on success.
    std::string WriteShot(const std::string& path);
    // A script run on virtual time is seen only through its dumps: none left, none will be.
    bool ScreenWatched() const override;

protected:
    std::uint64_t ClockMicros() override;
    void SleepUntil(std::uint64_t micros) override;
    void Pump() override;
    bool VirtualClock() const override { return clock_ == Clock::Virtual; }
    std::optional<std::uint64_t> NextAppointment() const override;

private:
    void RunItem(const ScriptItem& item);
    std::string RunPanelItem(const ScriptItem& item);
    bool DumpIsNext() const;
    bool InputAnswered() const;

    Clock clock_;
    std::uint64_t virtualMicros_ = 0;
    std::uint64_t realStart_ = 0;
    Script script_;
    std::size_t next_ = 0;
    std::optional<std::uint64_t> waitEnd_;
    // How far the program is with the script's last input (or its start).
    enum class Answer : std::uint8_t { Working, Slept, Shown };
    Answer answer_ = Answer::Working;
    std::uint64_t inputTick_ = 0;  // the ticks delivered when it came
    bool scripted_ = false;
    bool quitKeySent_ = false;
    int quitsSent_ = 0;
    std::string scriptError_;
    std::vector<ToneRecord> tones_;
    std::unique_ptr<ConsoleFont> font_;
};

}  // namespace platform
