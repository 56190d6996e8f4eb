/*
 * Fills one screen line as 16-bit cells, the character in the low byte and the attribute in the
 * high one, and translates hot keys and key codes for the controls. The writing methods drop cells
 * outside the buffer, so a view may pass a negative or too large position. In MoveChar a zero
 * character or attribute leaves that half of the cell as it was; MoveStr does this for the
 * attribute alone, and MoveCStr sets both halves.
 */
#include "textui/drivers.h"

#include "platform/cp852.h"

namespace textui {
namespace {

std::uint16_t Cell(char c, std::uint8_t attr) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) | attr << 8);
}

}  // namespace

void TDrawBuffer::MoveChar(int indent, char c, std::uint8_t attr, int count) {
    for (int i = indent; i < indent + count; ++i)
        if (InRange(i)) {
            auto& cell = data_[static_cast<std::size_t>(i)];
            if (c != 0) cell = static_cast<std::uint16_t>((cell & 0xFF00) | static_cast<std::uint8_t>(c));
            if (attr != 0) cell = static_cast<std::uint16_t>((cell & 0x00FF) | attr << 8);
        }
}

int TDrawBuffer::MoveStr(int indent, std::string_view str, std::uint8_t attr) {
    int i = indent;
    for (char c : str) {
        if (InRange(i)) {
            auto& cell = data_[static_cast<std::size_t>(i)];
            cell = attr != 0 ? Cell(c, attr) : static_cast<std::uint16_t>((cell & 0xFF00) | static_cast<std::uint8_t>(c));
        }
        ++i;
    }
    // Clipped characters count too: ten characters at indent 130 fill two cells and still return
    // 10.
    return i - indent;
}

int TDrawBuffer::MoveCStr(int indent, std::string_view str, std::uint16_t attrs) {
    bool high = false;
    int i = indent;
    for (char c : str) {
        if (c == '~') {
            high = !high;
            continue;
        }
        // With attrs 0x1F1E, plain text gets 0x1E and text between tildes 0x1F; the tildes take no
        // cell.
        const auto attr = static_cast<std::uint8_t>(high ? attrs >> 8 : attrs & 0xFF);
        if (InRange(i)) data_[static_cast<std::size_t>(i)] = Cell(c, attr);
        ++i;
    }
    return i - indent;
}

// Going through MoveChar keeps its rule for zero bytes and attributes; a count beyond the source
// stops at its end.
void TDrawBuffer::MoveBuf(int indent, std::string_view source, std::uint8_t attr, int count) {
    for (int k = 0; k < count && k < static_cast<int>(source.size()); ++k)
        MoveChar(indent + k, source[static_cast<std::size_t>(k)], attr, 1);
}

void TDrawBuffer::PutAttribute(int indent, std::uint8_t attr) {
    if (InRange(indent)) {
        auto& cell = data_[static_cast<std::size_t>(indent)];
        cell = static_cast<std::uint16_t>((cell & 0x00FF) | attr << 8);
    }
}

void TDrawBuffer::PutChar(int indent, char c) {
    if (InRange(indent)) {
        auto& cell = data_[static_cast<std::size_t>(indent)];
        cell = static_cast<std::uint16_t>((cell & 0xFF00) | static_cast<std::uint8_t>(c));
    }
}

int CStrLen(std::string_view text) {
    int n = 0;
    for (char c : text)
        if (c != '~') ++n;
    return n;
}

char HotKey(std::string_view text) {
    const auto tilde = text.find('~');
    if (tilde == std::string_view::npos || tilde + 1 >= text.size()) return 0;
    return platform::Cp852Upper(text[tilde + 1]);
}

KeyCode GetAltCode(char c) {
    if (c >= '1' && c <= '9') return platform::AltDigit(c - '0');
    if (c == '0') return platform::AltDigit(0);
    return platform::AltLetter(c);
}

char GetAltChar(KeyCode keyCode) {
    if ((keyCode & 0xFF) != 0) return 0;
    // Scan codes 0x78 to 0x80 are Alt+1 to Alt+9: 0x7A00 gives '1' + 2, which is '3'.
    if (keyCode >= 0x7800 && keyCode <= 0x8000) return static_cast<char>('1' + ((keyCode >> 8) - 0x78));
    if (keyCode == 0x8100) return '0';
    return platform::AltLetterOf(keyCode);
}

KeyCode CtrlToArrow(KeyCode keyCode) {
    using namespace platform;
    struct Map { char ctrl; KeyCode arrow; };
    static constexpr Map kMap[] = {{'S', kbLeft}, {'D', kbRight}, {'E', kbUp},   {'X', kbDown},
                                   {'A', kbHome}, {'F', kbEnd},   {'G', kbDel},  {'V', kbIns},
                                   {'R', kbPgUp}, {'C', kbPgDn},  {'H', kbBack}};
    // Only the low byte is compared, so Ctrl+S matches as 0x13 whatever its scan code; keys with a
    // zero low byte match nothing and come back unchanged.
    const int low = keyCode & 0xFF;
    for (const Map& m : kMap)
        if (low == (m.ctrl & 0x1F)) return m.arrow;
    return keyCode;
}

}  // namespace textui
