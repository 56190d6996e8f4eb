/*
 * Turns text into QR codes, either as half-block characters for a terminal or as black squares on
 * a printable sheet of slips. Both ways go through one encoder that yields a square grid of dark
 * and light modules, where an empty grid stands for text that could not be encoded. The terminal
 * drawing then returns "", while the sheet still prints the slip's text without a picture.
 */
#include "serve/codesheet.h"

#include <qrencode.h>

#include <memory>

#include "cli/figure.h"
#include "platform/cp852.h"

namespace serve {

namespace {

// The modules of a QR code, dark as true, row by row; width 0 when it cannot be made.
struct QrModules {
    int width = 0;
    std::vector<bool> dark;
    // Anything outside the grid counts as light, so the quiet zone needs no case of its own.
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < width && dark[static_cast<std::size_t>(y * width + x)]; }
};

QrModules Encode(const std::string& text) {
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), QRcode_free);
    QrModules modules;
    if (!code) return modules;
    modules.width = code->width;
    // Only the lowest bit of a module's byte is its colour; the others tell what kind of module it
    // is.
    for (int i = 0; i < code->width * code->width; ++i) modules.dark.push_back((code->data[i] & 1) != 0);
    return modules;
}

}  // namespace

std::string TerminalQr(const std::string& text) {
    const QrModules qr = Encode(text);
    if (qr.width == 0) return {};
    // Dark modules as spaces on a light quiet zone of two modules: a terminal's own
    // background is dark, so light blocks draw the light modules.
    constexpr int kQuiet = 2;
    std::string out;
    for (int y = -kQuiet; y < qr.width + kQuiet; y += 2) {
        for (int x = -kQuiet; x < qr.width + kQuiet; ++x) {
            // With a width of 21 there are 25 rows, drawn in 13 lines. The last line starts at y =
            // 22 and has no second row, so its lower half stays blank.
            const bool topLight = !qr.At(x, y), bottomLight = y + 1 < qr.width + kQuiet && !qr.At(x, y + 1);
            out += topLight && bottomLight ? "█" : topLight ? "▀" : bottomLight ? "▄" : " ";
        }
        out += '\n';
    }
    return out;
}

std::string CodesSheetPng(const ClassInfo& classInfo, const std::vector<Student>& codes, const std::string& url) {
    // A4 at about 150 dpi: two slips a row.
    constexpr int kWidth = 1240, kSlipHeight = 250, kColumns = 2, kModule = 4;
    // Rounded up: 5 codes take 3 rows, 750 pixels. No codes still give one blank row, so the
    // picture never has zero height.
    const int rows = std::max<int>(1, static_cast<int>((codes.size() + kColumns - 1) / kColumns));
    cli::Figure figure;
    figure.width = kWidth;
    figure.height = rows * kSlipHeight;
    const platform::Rgb black{0, 0, 0}, grey{160, 160, 160};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int left = static_cast<int>(i % kColumns) * (kWidth / kColumns), top = static_cast<int>(i / kColumns) * kSlipHeight;
        figure.boxes.push_back({left, top, kWidth / kColumns, 1, grey});
        figure.boxes.push_back({left, top, 1, kSlipHeight, grey});
        const QrModules qr = Encode(url + "?code=" + codes[i].code);
        for (int y = 0; y < qr.width; ++y)
            for (int x = 0; x < qr.width; ++x)
                if (qr.At(x, y)) figure.boxes.push_back({left + 16 + x * kModule, top + 20 + y * kModule, kModule, kModule, black});
        const int textLeft = left + 32 + qr.width * kModule, textWidth = kWidth / kColumns - (textLeft - left) - 8;
        figure.AddLabel(textLeft, top + 30, platform::Utf8ToCp852(classInfo.name), black, 2, textWidth);
        figure.AddLabel(textLeft, top + 80, codes[i].code, black, 4, textWidth);
        figure.AddLabel(textLeft, top + 150, url, black, 2, textWidth);
        if (!codes[i].name.empty()) figure.AddLabel(textLeft, top + 190, platform::Utf8ToCp852(codes[i].name), grey, 2, textWidth);
    }
    return platform::EncodePng(cli::Rasterize(figure));
}

}  // namespace serve
