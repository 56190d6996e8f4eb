#pragma once
// The page's two canvases: the emulated screen and the card panel beside it. Each takes a
// picture at its own size; the page scales the canvases, never the pictures.
#include <string>

#include "platform/framebuffer.h"
#include "platform/png.h"

namespace platform::web {

enum class Canvas : int { Screen = 0, Panel = 1 };

void Show(Canvas canvas, const RgbImage& image);
void Show(Canvas canvas, const FrameBuffer& frame);
// Keeps the pixels the screen canvas shows now under `name`, where the page's tests read them.
void KeepScreenPixels(const std::string& name);

}  // namespace platform::web
