/*
 * Turns an image of RGB pixels into a PNG, on disk or in memory, and reads a PNG back into such an
 * image, through libpng's simplified API. Both writers describe the image with the same helper
 * before they hand over the pixels. A row stride of 0 tells libpng that the rows follow each other
 * without padding.
 */
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

png_image Described(const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // libpng takes the pixel vector as raw bytes, so a padded Rgb would shift every colour after
    // the first pixel.
    static_assert(sizeof(Rgb) == 3);
    return png;
}

}  // namespace

std::string WritePng(const std::string& path, const RgbImage& image) {
    png_image png = Described(image);
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        return "cannot write " + path + ": " + png.message;
    return {};
}

std::string EncodePng(const RgbImage& image) {
    png_image png = Described(image);
    png_alloc_size_t size = 0;
    // Without a buffer libpng only works out the size; the second call fills the buffer made from
    // it.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) return {};
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) return {};
    bytes.resize(size);
    return bytes;
}

RgbImage ReadPng(const std::string& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    // Set between the two read calls, this makes libpng convert whatever the file holds to three
    // bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    RgbImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return {};
    return image;
}

}  // namespace platform
