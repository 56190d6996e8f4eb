/*
 * Draws a text panel naming the connected board, its firmware, protocol and layout, with a last
 * line that says whether it answers. Draw takes one snapshot through Now(), paints from it and
 * keeps it in drawn_; Changed compares that with a fresh snapshot.
 */
#include "cardpanel/boardpanel.h"

#include "cardpanel/layout.h"
#include "cardpanel/painter.h"
#include "platform/cp852.h"

namespace cardpanel {
namespace {

enum Colour : std::uint8_t { kBlack = 0, kLightGrey = 7, kDarkGrey = 8, kLightGreen = 10, kLightRed = 12, kYellow = 14 };

constexpr int kLeft = 8, kLine = 12;
constexpr std::size_t kMaxChars = (kContentRight - kLeft) / kCharWidth;

}  // namespace

int BoardPanel::Width() const { return kPanelWidth; }

// Identity() and Answering() are cheap: the host asks every frame.
bool BoardPanel::Changed() const { return !drawn_ || !(*drawn_ == Now()); }

void BoardPanel::Draw(platform::FrameBuffer& frame) {
    const Shown now = Now();
    Painter paint(frame);
    paint.Fill({0, 0, kPanelWidth, kHeight}, kBlack);
    int y = kInputsTop;
    paint.Text(kLeft, y, "PLOŠČA USB"_cp, kYellow);
    // The title takes ten cells, so a rule from the eleventh leaves one cell blank.
    paint.HorizontalLine(kLeft + 11 * kCharWidth, kContentRight, y + 4, kDarkGrey);
    y += 2 * kLine;
    std::string device = now.identity.device;
    // A long device name loses its beginning, since the end tells devices apart; three dots plus
    // kMaxChars - 3 characters fill the line exactly.
    if (device.size() > kMaxChars) device = "..." + device.substr(device.size() - (kMaxChars - 3));
    paint.Text(kLeft, y, device, kLightGrey);
    y += kLine;
    paint.Text(kLeft, y, "PROGRAM " + std::to_string(now.identity.firmware) + ", PROTOKOL " + std::to_string(now.identity.protocol),
               kLightGrey);
    y += kLine;
    paint.Text(kLeft, y, std::string("RAZPORED: ") + (now.identity.direct ? "direct" : "card"), kLightGrey);
    y += 2 * kLine;
    if (now.answering)
        paint.Text(kLeft, y, "PLOŠČA ODGOVARJA"_cp, kLightGreen);
    else
        paint.Text(kLeft, y, "PLOŠČA NE ODGOVARJA"_cp, kLightRed);
    drawn_ = now;
}

}  // namespace cardpanel
