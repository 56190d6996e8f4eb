#pragma once
// PNG files of what a screen shows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framebuffer.h"

namespace platform {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row
};

RgbImage ImageOf(const FrameBuffer& frame);
// Writes the image; returns an error text, empty on success.
std::string WritePng(const std::string& path, const RgbImage& image);
// The PNG file's bytes, in memory; empty on failure.
std::string EncodePng(const RgbImage& image);
// Reads a PNG written by WritePng (tests look at pixels of shots); empty image on failure.
RgbImage ReadPng(const std::string& path);

}  // namespace platform
