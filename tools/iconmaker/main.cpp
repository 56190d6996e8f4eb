// Writes the program's icon as PNG files for the desktop's icon theme:
//   iconmaker OUTPUT_FOLDER SIZE...   (OUTPUT_FOLDER/SIZExSIZE/apps/dronvik.png)
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/icon.h"

// Renders the program's icon once for each size given and saves it as an RGBA PNG in a folder
// named after that size, so 48 goes to 48x48/apps. Sizes are handled in order, and the first
// failed write ends the run, leaving the earlier files in place.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: iconmaker OUTPUT_FOLDER SIZE...\n";
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const std::string edge = std::to_string(size);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / (edge + "x" + edge) / "apps";
        std::filesystem::create_directories(folder);
        const platform::RgbaImage icon = platform::ProgramIcon(size);
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = png.height = static_cast<png_uint_32>(icon.width);
        png.format = PNG_FORMAT_RGBA;
        const std::string path = (folder / "dronvik.png").string();
        // The first 0 turns off conversion to 8 bits. The second, the row stride, tells libpng
        // that rows are packed without padding: 192 bytes for a row of 48 RGBA pixels. RGBA needs
        // no colour map, hence the null.
        if (!png_image_write_to_file(&png, path.c_str(), 0, icon.rgba.data(), 0, nullptr)) {
            std::cerr << "iconmaker: cannot write " << path << ": " << png.message << "\n";
            return 1;
        }
    }
    return 0;
}
