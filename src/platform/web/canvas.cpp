#include "platform/web/canvas.h"

#include <emscripten.h>

// The page (page/dronvik.js) owns the canvas; these hand it pixels and names.
EM_JS(void, dronvik_show, (const void* rgb, int width, int height), {
    Module.dronvikPage.show(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
EM_JS(void, dronvik_keep_screen, (const char* name), { Module.dronvikPage.keepScreen(UTF8ToString(name)); });

namespace platform::web {

void ShowPicture(const RgbImage& image) {
    static_assert(sizeof(Rgb) == 3);
    dronvik_show(image.pixels.data(), image.width, image.height);
}

void KeepScreenPixels(const std::string& name) { dronvik_keep_screen(name.c_str()); }

}  // namespace platform::web
