#pragma once
// Keys fed to the SDL host as a keyboard gives them, for tests and benchmarks of the real
// window: the key press, then the typed text where the key types one.
#include <SDL.h>

#include <chrono>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

struct Key {
    SDL_Keycode sym;
    Uint16 mod = KMOD_NONE;
    char text = 0;
};

// Letters (capitals with Shift), digits and Tab, which types no text.
inline std::vector<Key> Typed(std::string_view text) {
    std::vector<Key> keys;
    for (char c : text) {
        const bool letter = c >= 'A' && c <= 'Z';
        keys.push_back({static_cast<SDL_Keycode>(letter ? c - 'A' + 'a' : c), static_cast<Uint16>(letter ? KMOD_LSHIFT : KMOD_NONE),
                        c == '\t' ? '\0' : c});
    }
    return keys;
}

inline std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline void Push(const Key& key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key.sym;
    event.key.keysym.mod = key.mod;
    SDL_PushEvent(&event);
    if (!key.text) return;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = key.text;
    SDL_PushEvent(&text);
}

inline void Type(const std::vector<Key>& keys, std::chrono::milliseconds pace) {
    for (const Key& key : keys) {
        Push(key);
        std::this_thread::sleep_for(pace);
    }
}

}  // namespace testing_support
