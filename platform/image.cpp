// Pictures: PNG through libpng's simplified API, BMP through our decoder.
// PNG_FORMAT_BGRA is our pixel layout in memory (0xAARRGGBB little-endian).
#include "platform/detail.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <set>

#include <png.h>

namespace platform {

namespace {

// The largest picture file worth reading: a maximal uncompressed BMP.
constexpr size_t kMaxPictureFileBytes =
    size_t{kMaxImageSide} * kMaxImageSide * 4 + (size_t{1} << 20);

// Works in libpng's two stages: the first reads only the header, so the size can be checked before
// memory for the pixels is taken; the second decodes. The data must stay valid until the second is
// done, and out is replaced only on success.
bool DecodePng(const uint8_t *data, size_t size, Image &out, std::string &reason, uint64_t maxPixels) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        reason = png.message;
        return false;
    }
    if (png.width == 0 || png.height == 0 || png.width > kMaxImageSide || png.height > kMaxImageSide) {
        reason = "size " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                 " out of range";
        // Once the first stage has succeeded, libpng holds memory of its own, so each early return
        // before finish_read has to free it.
        png_image_free(&png);
        return false;
    }
    // Widened to 64 bits first, so the product of two 32-bit sides cannot wrap and slip under the
    // limit.
    if (uint64_t{png.width} * png.height > maxPixels) {
        reason = detail::TooManyPixels(png.width, png.height, maxPixels);
        png_image_free(&png);
        return false;
    }
    // Set after the header is read, which would otherwise overwrite it. libpng then converts
    // whatever the file holds to four bytes a pixel, matching the one 32-bit element per pixel
    // allocated below.
    png.format = PNG_FORMAT_BGRA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(size_t{png.width} * png.height);
    // finish_read frees the png_image's internals whether it succeeds or not.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        reason = png.message;
        return false;
    }
    out = std::move(image);
    return true;
}

bool DecodePicture(const std::string &path, Image &out, std::string &reason, uint64_t maxPixels) {
    std::string bytes;
    if (!detail::ReadWholeFile(path, bytes, kMaxPictureFileBytes, reason))
        return false;
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, here and for BMP, so that a very short or empty file is not read
    // past its end.
    if (bytes.size() >= 8 && std::memcmp(data, kPngSignature, 8) == 0)
        return DecodePng(data, bytes.size(), out, reason, maxPixels);
    if (bytes.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        return detail::DecodeBmp(data, bytes.size(), out, reason, maxPixels);
    reason = "neither a PNG nor a BMP file";
    return false;
}

}  // namespace

std::string detail::TooManyPixels(int64_t w, int64_t h, uint64_t maxPixels) {
    return std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " + std::to_string(maxPixels) +
           " the game has room for";
}

bool LoadImageFile(const std::string &gamePath, Image &out, uint64_t maxPixels) {
    std::string reason;
    if (DecodePicture(ResolveGamePath(gamePath), out, reason, maxPixels))
        return true;
    // The game asks for a missing picture again for each new actor; say it once.
    static std::set<std::string> warned;
    // insert reports true only for a name not yet in the set. The key is the path as the game
    // wrote it, so two spellings of one file each get a warning. The load is still tried on every
    // call, so a file that turns up later is found.
    if (warned.insert(gamePath).second)
        std::fprintf(stderr, "starvane: warning: cannot load picture '%s': %s\n", gamePath.c_str(),
                     reason.c_str());
    return false;
}

// Expects w * h pixels without gaps between the rows, in the layout the loader produces.
bool SavePng(const std::string &path, const uint32_t *pixels, int w, int h, std::string *error) {
    if (!pixels || w <= 0 || h <= 0) {
        if (error)
            *error = "cannot save '" + path + "': empty picture";
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = PNG_FORMAT_BGRA;
    // The first 0 keeps the samples as they are instead of converting from 16 bits; the second is
    // the row stride, where 0 means tightly packed rows.
    if (!png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) {
        if (error)
            *error = "cannot save '" + path + "': " + png.message;
        return false;
    }
    return true;
}

}  // namespace platform
