#include "platform/sdl/tone.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdio>

namespace platform {
namespace {

// Loud enough to hear, well below clipping: the speaker was no hi-fi.
constexpr Sint16 kAmplitude = 6000;

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// On a PC without sound, ALSA writes eight lines of its configuration's errors to stderr
// when SDL tries it. SDL loads the library itself; loaded first, the same library takes
// a handler that keeps quiet, and the failure is said once, in one line.
void QuietenAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(IgnoreAlsaError);
}

}  // namespace

SquareTone::~SquareTone() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (device_ || openFailed_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SquareTone::Open() {
    if (device_) return true;
    if (openFailed_) return false;
    openFailed_ = true;
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return SayNoSound();
    SDL_AudioSpec wanted{};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;  // about 12 ms, so a tone starts and stops on time
    wanted.callback = &SquareTone::Fill;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (!device_) return SayNoSound();
    openFailed_ = false;
    sampleRate_ = got.freq;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

bool SquareTone::SayNoSound() {
    std::fprintf(stderr, "dronvik: no sound device, the speaker stays silent (%s)\n", SDL_GetError());
    return false;
}

void SquareTone::Play(std::uint16_t hz) {
    if (hz == 0 && !device_) return;
    if (!Open()) return;
    hz_.store(hz);
}

void SquareTone::Fill(void* self, std::uint8_t* stream, int length) {
    auto& tone = *static_cast<SquareTone*>(self);
    auto* samples = reinterpret_cast<Sint16*>(stream);
    const int count = length / static_cast<int>(sizeof(Sint16));
    const std::uint16_t hz = tone.hz_.load();
    const double step = tone.sampleRate_ > 0 ? static_cast<double>(hz) / tone.sampleRate_ : 0;
    for (int i = 0; i < count; ++i) {
        if (hz == 0) {
            samples[i] = 0;
            continue;
        }
        samples[i] = tone.phase_ < 0.5 ? kAmplitude : static_cast<Sint16>(-kAmplitude);
        // At 441 Hz and 44100 samples a second the step is 0.01, so the sign flips about every 50
        // samples. The phase carries over between buffers, which keeps the wave unbroken.
        tone.phase_ = std::fmod(tone.phase_ + step, 1.0);
    }
}

}  // namespace platform
