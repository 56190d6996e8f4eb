#pragma once
// The PC speaker: a square wave through SDL audio. Without an audio device it stays silent.
#include <atomic>
#include <cstdint>

namespace platform {

class SquareTone {
public:
    SquareTone() = default;
    ~SquareTone();
    SquareTone(const SquareTone&) = delete;
    SquareTone& operator=(const SquareTone&) = delete;

    // 0 is silence. The device opens at the first tone.
    void Play(std::uint16_t hz);

private:
    static void Fill(void* self, std::uint8_t* stream, int length);
    bool Open();
    // One line on stderr; false.
    static bool SayNoSound();

    std::uint32_t device_ = 0;  // SDL_AudioDeviceID
    bool openFailed_ = false;
    int sampleRate_ = 0;
    std::atomic<std::uint16_t> hz_{0};
    double phase_ = 0;  // of the wave, 0..1; touched only by the audio thread
};

}  // namespace platform
