// dronvik-boardwiring OUTDIR: the wiring picture of each board pin map, as
// OUTDIR/board-NAME.svg and OUTDIR/board-NAME.png.
#include <cstdio>
#include <fstream>
#include <string>

#include "boardwiring/wiring.h"

extern "C" {
#include "pinmap.h"
}

// Draws each variant in turn and stops at the first one that cannot be written, leaving earlier
// pictures in place. Returns 2 for wrong usage and 1 for a failed write.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dronvik-boardwiring OUTDIR\n", stderr);
        return 2;
    }
    for (int variant = 0; variant < VARIANT_COUNT; ++variant) {
        const std::string base = std::string(argv[1]) + "/board-" + board_pin_maps[variant].name;
        std::ofstream svg(base + ".svg", std::ios::binary | std::ios::trunc);
        svg << boardwiring::WiringSvg(variant);
        // Closing flushes the file, so a late write error shows in the stream state tested below.
        svg.close();
        const std::string problem = platform::WritePng(base + ".png", boardwiring::WiringPicture(variant));
        if (!svg || !problem.empty()) {
            std::fprintf(stderr, "dronvik-boardwiring: cannot write %s: %s\n", base.c_str(), problem.c_str());
            return 1;
        }
    }
    return 0;
}
