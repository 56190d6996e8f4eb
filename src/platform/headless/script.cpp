/*
 * Turns the text of an input script into the list of items that the headless host plays later.
 * ParseScript cuts the text into lines and gives each one that is neither blank nor a # comment to
 * ParseLine, which tries quoted text, the built-in verbs, key names and, last, the registered
 * verbs. Problems travel back as text, empty meaning success, and the first one ends the parse. A
 * registered verb must be in the table before the script is parsed: its handler is called with
 * false while parsing and with true when the host plays the item.
 */
#include "platform/headless/script.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <charconv>
#include <map>

#include "platform/cp852.h"

namespace platform {
namespace {

// Built at the first call, so a verb can be registered even during static initialisation. The
// transparent std::less<> lets FindScriptVerb look up a string_view without making a string.
std::map<std::string, ScriptVerbHandler, std::less<>>& Verbs() {
    static std::map<std::string, ScriptVerbHandler, std::less<>> verbs;
    return verbs;
}

// The casts matter: isspace is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// There is no quoting here: a path with a space in it becomes two words, and `screen` then refuses
// the line.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        std::size_t start = i;
        while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        // After trailing blanks nothing is left to take, and no empty word may be added.
        if (i > start) words.emplace_back(s.substr(start, i - start));
    }
    return words;
}

// The whole word must be the number: "12x", "+5" and values too large for a long give nullopt.
// "-3" passes, so callers check the range themselves.
std::optional<long> Number(const std::string& word) {
    long value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The key code a typed character gives: the scan code of its key where the keyboard
// has one, so that views that look at the scan code see what the BIOS would give.
KeyCode TypedCharacter(std::uint8_t ch) {
    if (std::isalpha(ch)) return static_cast<KeyCode>(LetterScan(static_cast<char>(ch)) << 8 | ch);
    if (ch == ' ') return kbSpace;
    // The digit row starts at scan code 2: '5' gives 6 in the high byte, so 0x0635. '0' comes
    // after '9' on the keyboard and is handled separately.
    if (ch >= '1' && ch <= '9') return static_cast<KeyCode>((ch - '1' + 2) << 8 | ch);
    if (ch == '0') return static_cast<KeyCode>(0x0B << 8 | ch);
    // Other characters, such as punctuation, carry no scan code; the high byte stays zero.
    return ch;
}

std::optional<InputEvent> KeyItem(std::string_view name) {
    if (auto code = KeyCodeFromName(name)) return InputEvent::Key(*code);
    // Shift with a cursor key keeps the key's code and sets the shift state.
    if (name.starts_with("Shift-"))
        if (auto code = KeyCodeFromName(name.substr(6)))
            return InputEvent::Key(*code, kbLeftShift);
    return std::nullopt;
}

// Works in two passes: first the escapes are undone, then the UTF-8 is decoded and each character
// becomes one key event. Events pushed before an error do no harm, as ParseScript drops the whole
// script.
std::string ParseText(std::string_view quoted, std::vector<InputEvent>& events) {
    // The size test keeps a lone quote from serving as both ends, and size() - 2 below from
    // wrapping round.
    if (quoted.size() < 2 || quoted.back() != '"') return "unterminated string";
    std::string_view body = quoted.substr(1, quoted.size() - 2);
    std::string utf8;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\') {
            // A backslash at the end of the body has escaped the closing quote, so the string
            // never ended.
            if (i + 1 == body.size()) return "unterminated string";
            const char escaped = body[++i];
            if (escaped != '"' && escaped != '\\') return std::string("unknown escape \\") + escaped + " (only \\\" and \\\\)";
            utf8 += escaped;
        } else if (body[i] == '"') {
            return "a quote inside a string must be written \\\"";
        } else {
            utf8 += body[i];
        }
    }
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t c = DecodeUtf8(utf8, pos);
        auto byte = UnicodeToCp852(c);
        if (!byte || c < 0x20) return "character not in code page 852";
        events.push_back(InputEvent::Key(TypedCharacter(*byte)));
    }
    return {};
}

bool ParseButton(const std::string& word, std::uint8_t& button) {
    if (word == "left") button = kMouseLeft;
    else if (word == "right") button = kMouseRight;
    else if (word == "middle") button = kMouseMiddle;
    else return false;
    return true;
}

// Gives a complete gesture, from press to release. Everything is checked before the first event is
// pushed.
std::string ParseMouse(const std::vector<std::string>& w, std::vector<InputEvent>& events) {
    using T = InputEvent::Type;
    const bool drag = w[0] == "drag";
    const std::size_t coordinates = drag ? 4 : 2;
    if (w.size() < coordinates + 1 || w.size() > coordinates + 2) return "usage: " + w[0] + (drag ? " COL ROW COL ROW" : " COL ROW") + " [left|right|middle]";
    std::vector<long> n;
    for (std::size_t i = 1; i <= coordinates; ++i) {
        auto value = Number(w[i]);
        // Odd words are columns and even ones rows: in `drag 70 5 10 20` the 70 and 10 are held
        // below 80, the 5 and 20 below 25.
        const long limit = (i % 2) ? 80 : 25;
        if (!value || *value < 0 || *value >= limit) return "cell out of the 80x25 screen: " + w[i];
        n.push_back(*value);
    }
    std::uint8_t button = kMouseLeft;
    if (w.size() == coordinates + 2 && !ParseButton(w.back(), button)) return "unknown mouse button: " + w.back();
    const int c0 = static_cast<int>(n[0]), r0 = static_cast<int>(n[1]);
    events.push_back(InputEvent::Mouse(T::MouseDown, c0, r0, button));
    // Only the second press carries the double-click flag. Its release is the one pushed at the
    // end for all three verbs, which makes down, up, down, up.
    if (w[0] == "dblclick") {
        events.push_back(InputEvent::Mouse(T::MouseUp, c0, r0, 0));
        InputEvent second = InputEvent::Mouse(T::MouseDown, c0, r0, button);
        second.doubleClick = true;
        events.push_back(second);
    }
    int c1 = c0, r1 = r0;
    if (drag) {
        c1 = static_cast<int>(n[2]), r1 = static_cast<int>(n[3]);
        // One move per cell along the way, as a hand on the mouse would give.
        const int steps = std::max(std::abs(c1 - c0), std::abs(r1 - r0));
        // Multiplying before dividing keeps the path even and ends it exactly on the target: from
        // 0,0 to 4,2 the rows are 0, 1, 1, 2. A drag onto its own cell gives no moves.
        for (int s = 1; s <= steps; ++s)
            events.push_back(InputEvent::Mouse(T::MouseMove, c0 + (c1 - c0) * s / steps, r0 + (r1 - r0) * s / steps, button));
    }
    events.push_back(InputEvent::Mouse(T::MouseUp, c1, r1, 0));
    return {};
}

// panel-click X Y [button], panel-drag X Y X Y [button], panel-wheel X Y STEPS.
std::string ParsePanelMouse(const std::vector<std::string>& w, ScriptItem& item) {
    const bool wheel = w[0] == "panel-wheel", drag = w[0] == "panel-drag";
    const std::size_t coordinates = drag ? 4 : 2;
    const std::string usage = wheel  ? "usage: panel-wheel X Y STEPS"
                              : drag ? "usage: panel-drag X Y X Y [left|right|middle]"
                                     : "usage: panel-click X Y [left|right|middle]";
    // The wheel needs its step count and takes no button, so its length is fixed; the others may
    // end with a button name.
    const bool sized = wheel ? w.size() == 4 : (w.size() == coordinates + 1 || w.size() == coordinates + 2);
    if (!sized) return usage;
    // The last two stay zero for a click or a wheel; only a drag reads them.
    int pixels[4] = {};
    for (std::size_t i = 0; i < coordinates; ++i) {
        auto value = Number(w[i + 1]);
        if (!value || *value < 0 || *value > 4096) return "panel pixel out of range";
        pixels[i] = static_cast<int>(*value);
    }
    item.kind = wheel ? ScriptItem::Kind::PanelWheel : drag ? ScriptItem::Kind::PanelDrag : ScriptItem::Kind::PanelClick;
    item.x = pixels[0];
    item.y = pixels[1];
    item.toX = pixels[2];
    item.toY = pixels[3];
    if (wheel) {
        auto steps = Number(w[3]);
        if (!steps || *steps < -100 || *steps > 100) return usage;
        // The amount holds wheel steps here but the button for a click or a drag; the host tells
        // them apart by the item's kind.
        item.amount = static_cast<int>(*steps);
        return {};
    }
    std::uint8_t button = kMouseLeft;
    if (w.size() == coordinates + 2 && !ParseButton(w.back(), button)) return "unknown mouse button: " + w.back();
    item.amount = button;
    return {};
}

// The line must be trimmed and not empty, as ParseScript ensures: front() and w[0] rely on it.
std::string ParseLine(std::string_view line, ScriptItem& item) {
    if (line.front() == '"') {
        item.kind = ScriptItem::Kind::Events;
        return ParseText(line, item.events);
    }
    const auto w = Words(line);
    const std::string& verb = w[0];
    if (verb == "click" || verb == "dblclick" || verb == "drag") {
        item.kind = ScriptItem::Kind::Events;
        return ParseMouse(w, item.events);
    }
    if (verb == "wait") {
        auto ms = w.size() == 2 ? Number(w[1]) : std::nullopt;
        // The upper limit is one day in milliseconds, which fits the 32-bit field.
        if (!ms || *ms < 0 || *ms > 86'400'000) return "usage: wait MS (0 to 86400000)";
        item.kind = ScriptItem::Kind::Wait;
        item.ms = static_cast<std::uint32_t>(*ms);
        return {};
    }
    if (verb == "panel-click" || verb == "panel-wheel" || verb == "panel-drag") return ParsePanelMouse(w, item);
    if (verb == "panel-shot") {
        if (w.size() != 2) return "usage: panel-shot PATH";
        item.kind = ScriptItem::Kind::PanelShot;
        item.path = w[1];
        return {};
    }
    if (verb == "screen" || verb == "shot") {
        if (w.size() != 2) return "usage: " + verb + " PATH";
        item.kind = verb == "screen" ? ScriptItem::Kind::Screen : ScriptItem::Kind::Shot;
        item.path = w[1];
        return {};
    }
    // With further words `close` falls through to the registered verbs.
    if (verb == "close" && w.size() == 1) {
        item.kind = ScriptItem::Kind::Events;
        item.events.push_back(InputEvent::QuitRequest());
        return {};
    }
    // Key names come before registered verbs, so a verb named like a key is reached only when
    // arguments follow it.
    if (w.size() == 1)
        if (auto key = KeyItem(verb)) {
            item.kind = ScriptItem::Kind::Events;
            item.events.push_back(*key);
            return {};
        }
    if (const ScriptVerbHandler* handler = FindScriptVerb(verb)) {
        item.kind = ScriptItem::Kind::Verb;
        item.words = w;
        // The handler's complaint about the arguments becomes this line's error, so it shows
        // before anything is played.
        return (*handler)(std::vector<std::string>(w.begin() + 1, w.end()), false);
    }
    return "unknown item: " + std::string(line);
}

}  // namespace

// Registering a verb again replaces its handler.
void RegisterScriptVerb(const std::string& verb, ScriptVerbHandler handler) { Verbs()[verb] = std::move(handler); }

// The pointer stays valid while other verbs are added, since a std::map does not move its
// elements.
const ScriptVerbHandler* FindScriptVerb(std::string_view verb) {
    auto it = Verbs().find(verb);
    return it == Verbs().end() ? nullptr : &it->second;
}

// Here `error` must not be null, while ParseScript accepts null.
std::optional<Script> ReadScriptFile(const std::string& path, std::string* error) {
    std::error_code ignored;
    // Cleared so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    // A directory is asked for separately because opening one for reading can succeed on some
    // systems. EIO stands in when errno was not set.
    const int cause = std::filesystem::is_directory(path, ignored) ? EISDIR : errno ? errno : EIO;
    if (!in || cause == EISDIR) {
        *error = "cannot read " + path + ": " + std::strerror(cause);
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    auto script = ParseScript(text.str(), error);
    if (!script) *error = path + ": " + *error;
    return script;
}

std::optional<Script> ParseScript(std::string_view text, std::string* error) {
    Script script;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Counted before blank and comment lines are skipped, so that the number matches the one
        // an editor shows.
        ++number;
        // Trimming also removes the '\r' of a file with CRLF line ends.
        std::string_view line = Trim(text.substr(start, end - start));
        // For a last line without a newline this passes the end of the text, which ends the loop.
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        ScriptItem item;
        item.line = number;
        if (std::string problem = ParseLine(line, item); !problem.empty()) {
            if (error) *error = "line " + std::to_string(number) + ": " + problem;
            return std::nullopt;
        }
        script.items.push_back(std::move(item));
    }
    return script;
}

}  // namespace platform
