// The browser has no PNG library: a `shot` of the headless script shows its picture on the
// screen canvas and the page keeps those pixels under the file's name.
#include "platform/png.h"
#include "platform/web/canvas.h"

namespace platform {

std::string WritePng(const std::string& path, const RgbImage& image) {
    web::ShowPicture(image);
    web::KeepScreenPixels(path);
    return {};
}

RgbImage ReadPng(const std::string&) { return {}; }

}  // namespace platform
