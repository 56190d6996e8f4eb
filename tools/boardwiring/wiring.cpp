/*
 * Draws a board pin map as a wiring diagram, once as SVG text and once as a pixel image.
 * WiredLines walks the map's two chips of three ports and yields a row for each wired line, with
 * DirectPart naming what the direct map connects there and ArduinoPin naming the pin. WiringSvg
 * and WiringPicture both lay out those rows with the same constants, so a change to the layout has
 * to be made in both.
 */
#include "boardwiring/wiring.h"

#include <cstdio>
#include <tuple>

#include "graph/font8x8.h"
#include "platform/framebuffer.h"

extern "C" {
#include "pinmap.h"
}

namespace boardwiring {
namespace {

constexpr int kRowHeight = 20, kTop = 56, kBoardLeft = 16, kBoardRight = 232, kPinRight = 300, kWireEnd = 420;
constexpr int kWidth = 900;
// Palette indices of the wires, as the default 16-colour palette has them.
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kMagenta = 5, kBrown = 6, kGrey = 8, kWhite = 15;
// Position is the palette index, so index 4 is red here as kRed is in the picture; reordering
// would colour the SVG unlike the PNG.
constexpr const char* kSvgColours[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500",
                                         "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff",
                                         "#ffff55", "#ffffff"};

std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// What the direct map's line at card port `address` bit `bit` drives or reads.
std::pair<std::string, int> DirectPart(unsigned address, int bit, const port_map& port) {
    const std::string n = std::to_string(bit + 1);
    if (port.kind == PORT_ANALOG) return {"A/D in: potentiometer wiper (0-5 V)", kMagenta};
    if (port.kind == PORT_PWM) return {"D/A out: 10 kohm, then 1 uF to GND", kMagenta};
    switch (address) {
    // Four bits a motor: bit 5 is output 6, motor 2 IN2.
    case 0x240: return {"output " + n + " / motor " + (bit < 4 ? "1" : "2") + " IN" + std::to_string(bit % 4 + 1), kRed};
    case 0x241:
        // Bits 0 to 3 carry on the numbering of 0x240: bit 2 is output 11, motor 3 IN3. Bits 4 to
        // 7 become lamp bits 12 to 15.
        if (bit < 4) return {"output " + std::to_string(bit + 9) + " / motor 3 IN" + n, kRed};
        return {"lamp bit " + std::to_string(bit + 8), kRed};
    // Counted from bit 4, which is IN1.
    case 0x242: return {"relay module IN" + std::to_string(bit - 3) + " (low = on)", kBlue};
    default: return {"input " + n + ": button to GND", kGreen};
    }
}

}  // namespace

std::string ArduinoPin(int avrPin) {
    const int port = AVR_PIN_PORT(avrPin), bit = AVR_PIN_BIT(avrPin);
    // Port B has no regular order on the header, hence a table by bit; ports C and L below run
    // downwards, so PC0 is D37 and PC7 is D30.
    static const int kPortB[8] = {53, 52, 51, 50, 10, 11, 12, 13};
    switch (port) {
    case AVR_A: return "D" + std::to_string(22 + bit);
    case AVR_B: return "D" + std::to_string(kPortB[bit]);
    case AVR_C: return "D" + std::to_string(37 - bit);
    case AVR_L: return "D" + std::to_string(49 - bit);
    case AVR_F: return "A" + std::to_string(bit);
    case AVR_K: return "A" + std::to_string(8 + bit);
    default: break;
    }
    // Only these single pins of ports H and E have a header name here; what is left gets its AVR
    // name, such as PH3.
    if (avrPin == AVR_PIN(AVR_H, 6)) return "D9";
    if (avrPin == AVR_PIN(AVR_E, 4)) return "D2";
    return std::string("P") + "ABCDEFGHJKL"[port] + std::to_string(bit);
}

std::vector<WiredLine> WiredLines(int variant) {
    const pin_map& map = board_pin_maps[variant];
    std::vector<WiredLine> lines;
    for (int chip = 0; chip < 2; ++chip) {
        for (int p = 0; p < 3; ++p) {
            const port_map& port = map.ports[chip][p];
            // Chip 0 sits at 0x240 and chip 1 at 0x250, so port 2 of chip 1 is 0x252.
            const unsigned address = 0x240u + 0x10u * static_cast<unsigned>(chip) + static_cast<unsigned>(p);
            // An analog port is one wire, not eight: it gets a single row whose id has no bit
            // number. Its ADC channel is also the bit on port F.
            if (port.kind == PORT_ANALOG) {
                const int pin = AVR_PIN(AVR_F, port.channel);
                lines.push_back({"0x" + Hex(address, 3), ArduinoPin(pin), DirectPart(address, 0, port).first, kMagenta});
                continue;
            }
            for (int bit = 0; bit < 8; ++bit) {
                const line_map& line = port.lines[bit];
                if (line.kind == LINE_NONE) continue;
                WiredLine wired{"0x" + Hex(address, 3) + "." + std::to_string(bit), ArduinoPin(line.pin), "", kBrown};
                if (variant == VARIANT_DIRECT) {
                    std::tie(wired.part, wired.colour) = DirectPart(address, bit, port);
                } else {
                    wired.part = "panel: card port 0x" + Hex(address, 3) + " bit " + std::to_string(bit);
                    wired.colour = chip == 0 ? kRed : kGreen;
                }
                lines.push_back(wired);
            }
        }
    }
    // Comes last in both maps and is not tied to a card port, so the list is never empty.
    lines.push_back({"strap", ArduinoPin(VARIANT_STRAP_PIN),
                     variant == VARIANT_CARD ? "strap: to GND (card map)" : "strap: open (direct map)", kGrey});
    return lines;
}

std::string WiringSvg(int variant) {
    const auto lines = WiredLines(variant);
    // 24 rows, for example, give 56 + 480 + 16 = 552.
    const int height = kTop + static_cast<int>(lines.size()) * kRowHeight + 16;
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
                      std::to_string(height) + "\" font-family=\"monospace\" font-size=\"14\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg += "<text x=\"16\" y=\"28\" font-size=\"18\">dronvik board, pin map " + std::string(board_pin_maps[variant].name) +
           "</text>\n";
    // The board runs from kTop - 8 to 16 above the bottom edge: at height 552 it starts at 48 and
    // is 488 high, ending at 536.
    svg += "<rect x=\"" + std::to_string(kBoardLeft) + "\" y=\"" + std::to_string(kTop - 8) + "\" width=\"" +
           std::to_string(kBoardRight - kBoardLeft) + "\" height=\"" + std::to_string(height - kTop - 8) +
           "\" fill=\"#00aaaa\" stroke=\"#000000\"/>\n";
    svg += "<text x=\"24\" y=\"" + std::to_string(kTop + 12) + "\">Arduino Mega 2560</text>\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const WiredLine& line = lines[i];
        // The wire sits mid-row, 10 down; the text's y is its baseline, hence 5 lower.
        const std::string y = std::to_string(kTop + static_cast<int>(i) * kRowHeight + 10);
        const std::string baseline = std::to_string(kTop + static_cast<int>(i) * kRowHeight + 15);
        // Ids, pins and parts go in unescaped, so none may hold a character that XML treats as
        // markup.
        svg += "<g id=\"" + line.id + "\">";
        svg += "<text x=\"" + std::to_string(kBoardRight - 48) + "\" y=\"" + baseline + "\">" + line.pin + "</text>";
        svg += "<line x1=\"" + std::to_string(kBoardRight) + "\" y1=\"" + y + "\" x2=\"" + std::to_string(kWireEnd) +
               "\" y2=\"" + y + "\" stroke=\"" + kSvgColours[line.colour] + "\" stroke-width=\"3\"/>";
        svg += "<text x=\"" + std::to_string(kPinRight - 60) + "\" y=\"" + baseline + "\" font-size=\"11\">" + line.id +
               "</text>";
        svg += "<text x=\"" + std::to_string(kWireEnd + 8) + "\" y=\"" + baseline + "\">" + line.part + "</text>";
        svg += "</g>\n";
    }
    svg += "</svg>\n";
    return svg;
}

namespace {

// Right and bottom are exclusive, and pixels outside the frame are skipped, so callers may draw
// past the edge.
void Fill(platform::FrameBuffer& frame, int left, int top, int right, int bottom, int colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (frame.Contains(x, y)) frame.Set(x, y, static_cast<std::uint8_t>(colour));
}

// Text in the 8x8 font, doubled upwards for `scale` 2.
void Text(platform::FrameBuffer& frame, int x, int y, const std::string& text, int colour, int scale = 1) {
    for (const char c : text) {
        // Through unsigned char, or a byte above 127 could become a negative index.
        const auto* glyph = &graph::kDefaultFont[static_cast<std::size_t>(static_cast<unsigned char>(c)) * graph::kGlyphSize];
        for (int row = 0; row < graph::kGlyphSize; ++row)
            for (int column = 0; column < 8; ++column)
                if (glyph[row] & (0x80 >> column))
                    Fill(frame, x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, colour);
        x += 8 * scale;
    }
}

}  // namespace

// Sizes the frame from the row count first, since Fill and Text drop what falls outside it. Text y
// is the top of the glyph here, not a baseline as in the SVG.
platform::RgbImage WiringPicture(int variant) {
    const auto lines = WiredLines(variant);
    platform::FrameBuffer frame;
    frame.Resize(kWidth, kTop + static_cast<int>(lines.size()) * kRowHeight + 16);
    frame.Fill(kWhite);
    Text(frame, 16, 14, std::string("dronvik board, pin map ") + board_pin_maps[variant].name, kBlack, 2);
    // Index 3 is the #00aaaa that the SVG uses for the board.
    Fill(frame, kBoardLeft, kTop - 8, kBoardRight, frame.Height() - 16, 3);
    Text(frame, 24, kTop + 2, "Arduino Mega 2560", kBlack);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const WiredLine& line = lines[i];
        const int y = kTop + static_cast<int>(i) * kRowHeight;
        Text(frame, kBoardRight - 48, y + 6, line.pin, kBlack);
        Fill(frame, kBoardRight, y + 9, kWireEnd, y + 12, line.colour);
        Text(frame, kPinRight - 60, y + 1, line.id, kBlack);
        Text(frame, kWireEnd + 8, y + 6, line.part, kBlack);
    }
    return platform::ImageOf(frame);
}

}  // namespace boardwiring
