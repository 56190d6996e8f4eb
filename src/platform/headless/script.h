#pragma once
// The automation script of the headless host: one item per line. See docs/script.md.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace platform {

struct ScriptItem {
    enum class Kind : std::uint8_t { Events, Wait, Screen, Shot, Verb, PanelClick, PanelWheel, PanelDrag, PanelShot };
    Kind kind = Kind::Events;
    int line = 0;
    std::vector<InputEvent> events;  // Events: keys, typed characters, mouse actions
    std::uint32_t ms = 0;            // Wait
    std::string path;                // Screen, Shot, PanelShot
    int x = 0, y = 0, amount = 0;    // PanelClick, PanelDrag (amount = buttons), PanelWheel (amount = steps)
    int toX = 0, toY = 0;            // PanelDrag: where the mouse is let go
    std::vector<std::string> words;  // Verb: the verb and its arguments
};

// Items that layers above the platform add (the simulated card's "inputs", "adc", ...).
// `run` false only checks the arguments. Returns an error text, empty when fine.
using ScriptVerbHandler = std::function<std::string(const std::vector<std::string>& args, bool run)>;
void RegisterScriptVerb(const std::string& verb, ScriptVerbHandler handler);
const ScriptVerbHandler* FindScriptVerb(std::string_view verb);

struct Script {
    std::vector<ScriptItem> items;
};

// Reads and parses the script file at a host path; nothing, with `error` saying why, when
// it cannot be read (a folder cannot) or does not parse.
std::optional<Script> ReadScriptFile(const std::string& path, std::string* error);
// Parses a whole script; on the first bad line returns nullopt with "line N: ..." in `error`.
std::optional<Script> ParseScript(std::string_view text, std::string* error);

}  // namespace platform
