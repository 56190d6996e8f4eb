#pragma once
// The PC speaker: a square wave through SDL audio. Without an audio device it stays silent.
#include <SDL.h>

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
    static void Fill(void* self, Uint8* stream, int length);
    bool Open();

    SDL_AudioDeviceID device_ = 0;
    bool openFailed_ = false;
    int sampleRate_ = 0;
    std::atomic<std::uint16_t> hz_{0};
    double phase_ = 0;  // of the wave, 0..1; touched only by the audio thread
};

}  // namespace platform
