// PNG files into a sprite. The chunks' checksums are put right first: a
// mutated chunk would otherwise almost never get past libpng's CRC check.
#include <vector>

#include "picture_fuzz.h"

namespace {

// Recomputes the CRC of each chunk in a copy of the input, then loads that copy into a sprite.
// FixChecksums walks the chunks and calls Crc32 for each, before LoadPicture checks the signature.
uint32_t Crc32(const uint8_t *p, size_t n) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void FixChecksums(std::vector<uint8_t> &png) {
    // Skips the 8-byte signature; the first chunk follows it.
    size_t at = 8;
    // A chunk takes at least 12 bytes: length, type and CRC, 4 each.
    while (at + 12 <= png.size()) {
        const uint64_t length = uint64_t(png[at]) << 24 | uint64_t(png[at + 1]) << 16 |
                                uint64_t(png[at + 2]) << 8 | png[at + 3];
        // The loop condition keeps this subtraction from wrapping. A length running past the end
        // stops the walk and leaves the remaining bytes as they came.
        if (length > png.size() - at - 12) break;
        const size_t end = at + 8 + size_t(length);
        // The CRC covers the type and the data but not the length field, hence the offset and the
        // extra 4.
        const uint32_t crc = Crc32(png.data() + at + 4, size_t(length) + 4);
        for (int i = 0; i < 4; ++i) png[end + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        at = end + 4;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::BindVexel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
    std::vector<uint8_t> png(data, data + size);
    FixChecksums(png);
    return fuzz::LoadPicture(png.data(), png.size(), kSignature, sizeof kSignature, "picture.png");
}
