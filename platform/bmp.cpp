// A small BMP decoder: uncompressed 1/4/8-bit paletted, 16-bit, 24-bit and
// 32-bit files (BI_RGB, BI_BITFIELDS, BI_ALPHABITFIELDS), bottom-up and
// top-down. Every header field is distrusted: sizes are checked in 64 bits
// against the file before anything is allocated.
#include "platform/detail.h"

#include <vector>

namespace platform::detail {

namespace {

enum : uint32_t { kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6 };

// Assembling the value from single bytes makes it independent of the host's byte order and of the
// alignment of p. The caller must have checked that the bytes exist.
uint32_t Le16(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// One colour channel of a 16/32-bit pixel given by its mask, scaled to 0..255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;  // largest value after shifting; 0 for an absent channel
};

// Derives shift and range from the mask: 0x03E0 has its lowest set bit at 5 and spans five bits,
// so shift is 5 and max is 31.
Channel MakeChannel(uint32_t mask) {
    Channel ch;
    ch.mask = mask;
    // A zero mask has no set bit to end the shift search below, so it returns early with max 0,
    // which Extract takes as absent.
    if (!mask)
        return ch;
    while (!((mask >> ch.shift) & 1u))
        ++ch.shift;
    int bits = 0;
    // The bound on bits keeps the shift count below 32 for a mask that reaches the top bit; a full
    // 32-bit mask stops at 32, which is why max is computed in 64 bits.
    while (bits < 32 - ch.shift && (mask >> ch.shift) >> bits)
        ++bits;
    ch.max = (uint64_t{1} << bits) - 1;
    return ch;
}

// Scales with rounding to nearest: 16 in a five-bit channel gives (16 * 255 + 15) / 31 = 132. The
// 64-bit product keeps wide channels from overflowing.
uint32_t Extract(const Channel &ch, uint32_t px, uint32_t absent) {
    if (!ch.max)
        return absent;
    uint64_t v = (px & ch.mask) >> ch.shift;
    return static_cast<uint32_t>((v * 255 + ch.max / 2) / ch.max);  // max is odd: no ties
}

}  // namespace

// Works in file order: headers, masks, palette, pixels. Each stage compares the file size with the
// bytes it needs before reading them, so these checks must stay ahead of the reads.
bool DecodeBmp(const uint8_t *data, size_t size, Image &out, std::string &reason, uint64_t maxPixels) {
    // 18 bytes cover the 14-byte file header and the header size field that follows it, the two
    // things read before the header kind is known.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') {
        reason = size < 18 ? "truncated header" : "not a BMP file";
        return false;
    }
    const uint64_t pixelOffset = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);

    int64_t width = 0, height = 0;
    uint32_t bitCount = 0, compression = kBiRgb, coloursUsed = 0;
    uint32_t paletteEntrySize = 4;
    if (headerSize == 12) {  // BITMAPCOREHEADER: 16-bit unsigned sizes, always bottom-up
        if (size < 14 + 12) {
            reason = "truncated header";
            return false;
        }
        width = Le16(data + 18);
        height = Le16(data + 20);
        bitCount = Le16(data + 24);
        paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        if (size < 14 + 40) {
            reason = "truncated header";
            return false;
        }
        width = static_cast<int32_t>(Le32(data + 18));
        // The height is signed: a negative value marks rows stored top-down. Holding it in 64 bits
        // lets even the lowest 32-bit value be negated below.
        height = static_cast<int32_t>(Le32(data + 22));
        bitCount = Le16(data + 28);
        compression = Le32(data + 30);
        coloursUsed = Le32(data + 46);
    } else {
        reason = "unsupported BMP header";
        return false;
    }

    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) {
        reason = "size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }
    if (static_cast<uint64_t>(width * height) > maxPixels) {
        reason = TooManyPixels(width, height, maxPixels);
        return false;
    }

    const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
    const bool masked = bitCount == 16 || bitCount == 32;
    if (!paletted && !masked && bitCount != 24) {
        reason = "unsupported bit depth " + std::to_string(bitCount);
        return false;
    }
    if (compression != kBiRgb &&
        !(masked && (compression == kBiBitfields || compression == kBiAlphaBitfields))) {
        reason = "unsupported compression " + std::to_string(compression);
        return false;
    }

    // Masks: in the header from V2 (52 bytes) on, else right after a 40-byte
    // header. Both land at file offset 54. BI_RGB has fixed masks and no alpha.
    Channel red, green, blue, alpha;
    if (compression == kBiRgb) {
        red = MakeChannel(bitCount == 16 ? 0x7C00u : 0xFF0000u);
        green = MakeChannel(bitCount == 16 ? 0x03E0u : 0x00FF00u);
        blue = MakeChannel(bitCount == 16 ? 0x001Fu : 0x0000FFu);
    } else {
        // A fourth mask is present if the compression says so or the header is long enough to
        // contain it. Three masks end at byte 66, four at byte 70.
        const bool hasAlphaMask = compression == kBiAlphaBitfields || headerSize >= 56;
        if (size < (hasAlphaMask ? 70u : 66u)) {
            reason = "truncated header";
            return false;
        }
        red = MakeChannel(Le32(data + 54));
        green = MakeChannel(Le32(data + 58));
        blue = MakeChannel(Le32(data + 62));
        if (hasAlphaMask)
            alpha = MakeChannel(Le32(data + 66));
    }

    std::vector<uint32_t> palette;
    if (paletted) {
        // A colour count of zero, or one above what the depth can index, means the full table: at
        // 4 bits, 0 and 300 both give 16 entries, while 10 gives 10.
        uint64_t entries = uint64_t{1} << bitCount;
        if (coloursUsed && coloursUsed < entries)
            entries = coloursUsed;
        const uint64_t paletteOffset = 14 + uint64_t{headerSize};
        if (paletteOffset + entries * paletteEntrySize > size) {
            reason = "truncated palette";
            return false;
        }
        palette.resize(static_cast<size_t>(entries));
        for (size_t i = 0; i < palette.size(); ++i) {
            const uint8_t *p = data + paletteOffset + i * paletteEntrySize;
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored
            // and the colour made opaque.
            palette[i] = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 |
                         static_cast<uint32_t>(p[1]) << 8 | p[0];
        }
    }

    // Rows are padded to 4 bytes; the last row's padding may be missing.
    const uint64_t w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    // At 24 bits a row 5 pixels wide has 15 bytes of data and a stride of 16.
    const uint64_t rowBytes = (w * bitCount + 7) / 8;
    const uint64_t stride = (w * bitCount + 31) / 32 * 4;
    if (pixelOffset + stride * (h - 1) + rowBytes > size) {
        reason = "truncated pixel data";
        return false;
    }

    Image image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.resize(static_cast<size_t>(w * h));
    for (uint64_t y = 0; y < h; ++y) {
        // Output is top row first, so a bottom-up file is read from its last stored row backwards.
        const uint8_t *row = data + pixelOffset + stride * (topDown ? y : h - 1 - y);
        uint32_t *dst = image.pixels.data() + y * w;
        for (uint64_t x = 0; x < w; ++x) {
            uint32_t px;
            if (paletted) {
                uint64_t bit = x * bitCount;
                // The leftmost pixel is in the highest bits of a byte. At 4 bits, x = 3 starts at
                // bit 12: byte 1, shifted by 0, the low half.
                uint32_t index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // A shortened palette can leave pixel values without an entry; they become opaque
                // black instead of reading past the table.
                px = index < palette.size() ? palette[index] : 0xFF000000u;
            } else if (bitCount == 24) {
                const uint8_t *p = row + x * 3;
                px = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 |
                     static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else {
                uint32_t raw = bitCount == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
                // Without an alpha mask the pixel is opaque, and a missing colour channel counts
                // as 0.
                px = Extract(alpha, raw, 255) << 24 | Extract(red, raw, 0) << 16 |
                     Extract(green, raw, 0) << 8 | Extract(blue, raw, 0);
            }
            dst[x] = px;
        }
    }
    out = std::move(image);
    return true;
}

}  // namespace platform::detail
