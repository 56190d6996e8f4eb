#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/tone.h"

namespace {

constexpr std::uintmax_t kSampleBytesPerSecond = 44100 * sizeof(std::int16_t);

// Waits (10 s at most) until `file` has grown `bytes` past `from`; its size then.
std::uintmax_t AwaitFileSize(const std::filesystem::path& file, std::uintmax_t from, std::uintmax_t bytes) {
    std::error_code error;
    for (int waited = 0; waited < 10000; waited += 20) {
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (!error && size >= from + bytes) return size;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::filesystem::file_size(file, error);
}

// SDL's disk driver writes what would be played to a file: the speaker's tone can be
// measured there without a sound card.
TEST(SquareTone, PlaysItsFrequencyAndThenSilence) {
    // One file per process: the plain and the sanitized suite may run side by side.
    const auto file = std::filesystem::temp_directory_path() / ("dronvik-tone-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        platform::SquareTone tone;
        // The disk driver's pace follows the machine's load: wait for samples, not for time.
        tone.Play(220);
        const std::uintmax_t sounding = AwaitFileSize(file, 0, kSampleBytesPerSecond * 2 / 5);
        tone.Play(0);
        AwaitFileSize(file, sounding, kSampleBytesPerSecond / 5);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t sample = 0; in.read(reinterpret_cast<char*>(&sample), sizeof sample);) samples.push_back(sample);
    std::filesystem::remove(file);
    ASSERT_GT(samples.size(), 44100u / 5) << "the disk audio driver wrote too little";

    // The sounding stretch: from the first to the last non-zero sample.
    std::size_t first = 0, last = samples.size() - 1;
    while (first < samples.size() && samples[first] == 0) ++first;
    while (last > first && samples[last] == 0) --last;
    ASSERT_LT(first, last);
    int rises = 0;
    for (std::size_t i = first + 1; i <= last; ++i) rises += samples[i - 1] < 0 && samples[i] > 0;
    const double seconds = static_cast<double>(last - first + 1) / 44100.0;
    EXPECT_NEAR(rises / seconds, 220.0, 3.0);
    EXPECT_GT(seconds, 0.2);
    EXPECT_EQ(samples.back(), 0);  // silence after Play(0)
}

// Where ALSA finds no sound card (here: no configuration at all) it would fill stderr with
// its configuration's errors; the speaker says it is silent in one line at most.
TEST(SquareTone, WithoutASoundDeviceSaysSoInOneLineAtMost) {
    const auto dir = std::filesystem::temp_directory_path() / ("dronvik-alsa-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto errors = dir / "stderr.txt", config = dir / "empty.conf";
    std::ofstream{config};
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::FILE* out = std::freopen(errors.c_str(), "w", stderr);
        ::setenv("SDL_AUDIODRIVER", "alsa", 1);
        ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        {
            platform::SquareTone tone;
            tone.Play(440);
            tone.Play(0);
        }
        std::fflush(out);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(errors);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove_all(dir);
    EXPECT_LE(lines.size(), 1u) << (lines.empty() ? "" : lines.front() + "\n" + lines.back());
    if (!lines.empty()) EXPECT_EQ(lines.front().rfind("dronvik: no sound device", 0), 0u) << lines.front();
}

}  // namespace
