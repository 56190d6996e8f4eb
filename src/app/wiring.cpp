/*
 * Builds a dialog of fixed text lines and one button, runs it modally and ignores its result.
 */
#include "app/wiring.h"

#include <memory>

#include "app/app.h"
#include "platform/cp852.h"
#include "textui/dialogs.h"

namespace app {
using namespace textui;

void ShowWiringDialog() {
    struct Line {
        TRect bounds;
        std::string_view text;
    };
    static constexpr std::string_view kTitle = "SHEMA PRIKLJUCITEV LUCI SEMAFORJA";
    // Each light uses every fourth output from its own number: 1, 5, 9 and 2, 6, 10. This must
    // agree with LampsOf in card.cpp, which reads red, yellow and green of the first light from
    // bits 0, 4 and 8, so output n is bit n - 1.
    const Line lines[] = {
        {{2, 1, 66, 2}, "LUCI PRIKLUCIMO NA IZHODE 0.5A - 12X : "},
        {{2, 3, 30, 4}, "SEMAFOR 1 : "},
        {{2, 5, 30, 6}, "RDEČA  -> IZHOD 1"_cp},
        {{2, 6, 30, 7}, "RUMENA -> IZHOD 5"},
        {{2, 7, 30, 8}, "ZELENA -> IZHOD 9"},
        {{40, 3, 66, 4}, "SEMAFOR 2"},
        {{40, 5, 66, 6}, "RDEČA  -> IZHOD 2"_cp},
        {{40, 6, 66, 7}, "RUMENA -> IZHOD 6"},
        {{40, 7, 66, 8}, "ZELENA -> IZHOD 10"},
    };
    auto dialog = std::make_unique<TDialog>(TRect(3, 4, 75, 17), kTitle);
    for (const Line& line : lines) dialog->Insert(std::make_unique<TStaticText>(line.bounds, line.text));
    dialog->Insert(std::make_unique<TButton>(TRect(33, 10, 43, 12), "~O~k", cmOK, bfDefault));
    dialog->helpCtx = hcWiring;
    // However it ends, nothing changes.
    TProgram::deskTop->ExecView(dialog.get());
}

}  // namespace app
