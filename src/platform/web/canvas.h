#pragma once
// A headless script's pictures on the page's canvas, at their own size, where the page's
// tests read them.
#include <string>

#include "platform/png.h"

namespace platform::web {

void ShowPicture(const RgbImage& image);
// Keeps the pixels the canvas shows now under `name`.
void KeepScreenPixels(const std::string& name);

}  // namespace platform::web
