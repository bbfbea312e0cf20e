// The fixtures name only the fields they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "alloc_probe.h"
#include "platform/platform.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

namespace {

using platform::Image;

// --------------------------------------------------------------- fixtures --

// A PNG written by libpng from 0xAARRGGBB pixels in the given memory format.
std::string WritePng(const TempDir &dir, const std::string &name, png_uint_32 format, int w, int h,
                     const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &colormap = {}) {
    png_image png;
    // libpng's simplified interface wants the struct zeroed before use, apart from the version set
    // next.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(w);
    png.height = static_cast<png_uint_32>(h);
    png.format = format;
    // A colour map entry takes 4 bytes here, so the 12 bytes of the paletted fixture make 3
    // entries. An empty map gives 0.
    png.colormap_entries = static_cast<png_uint_32>(colormap.size() / 4);
    std::string path = dir / name;
    // The zero row stride tells libpng that rows are packed without gaps. EXPECT is used because
    // ASSERT returns without a value and cannot stand in a function that returns a string.
    EXPECT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0,
                                        colormap.empty() ? nullptr : colormap.data()))
        << png.message;
    return path;
}

// BMP fields are little-endian: 0x1234 is stored as 34 12. Overwrites bytes in place, so the
// string must already reach at + 2.
void Put16(std::string &s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A BMP from raw rows (top row first, unpadded bytes as the file stores them).
struct Bmp {
    // Counts the info header alone, without the 14-byte file header before it. The value 12
    // selects the old core layout with 16-bit sizes.
    uint32_t headerSize = 40;
    int32_t width = 0, height = 0;  // height < 0: stored top-down
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
    std::vector<uint32_t> masks;  // written at offset 54: in the header or after it
    std::vector<uint8_t> palette; // 4 bytes an entry (3 with a 12-byte header)
    std::vector<std::vector<uint8_t>> rows;

    // Lays the file out as headers, masks that did not fit in them, palette, then rows. Nothing
    // checks that the fields agree with the rows, which lets the failure tests claim sizes that
    // the data does not back.
    std::string Bytes() const {
        // A 12-byte header gives 26 bytes, 40 gives 54 and 124 gives 138. The floor of 54 keeps
        // the field writes below in bounds for odd sizes such as 20.
        std::string header(headerSize == 12 ? 26 : std::max<size_t>(14 + headerSize, 54), '\0');
        header[0] = 'B';
        header[1] = 'M';
        Put32(header, 14, headerSize);
        if (headerSize == 12) {
            Put16(header, 18, uint32_t(width));
            Put16(header, 20, uint32_t(height));
            Put16(header, 22, 1);
            Put16(header, 24, bitCount);
        } else {
            Put32(header, 18, uint32_t(width));
            Put32(header, 22, uint32_t(height));
            Put16(header, 26, 1);
            Put16(header, 28, bitCount);
            Put32(header, 30, compression);
            Put32(header, 46, coloursUsed);
        }
        std::string extra;
        for (size_t i = 0; i < masks.size(); ++i) {
            // With a 40-byte header the first mask would end at 58, past the 54 bytes, so it goes
            // after the header. With 124 bytes, all four end by 70 and lie inside it.
            if (54 + 4 * i + 4 <= header.size()) {
                Put32(header, 54 + 4 * i, masks[i]);
            } else {
                std::string m(4, '\0');
                Put32(m, 0, masks[i]);
                extra += m;
            }
        }
        std::string file = header + extra + std::string(palette.begin(), palette.end());
        // Byte 10 holds the offset of the pixel data, which is the length so far. This must be set
        // before the rows are added.
        Put32(file, 10, uint32_t(file.size()));
        std::vector<std::string> stored;
        for (const auto &row : rows) {
            std::string r(row.begin(), row.end());
            // Stored rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 9 bytes and
            // become 12.
            r.resize((r.size() + 3) / 4 * 4, '\0');
            stored.push_back(r);
        }
        // A positive height means that the bottom row is stored first, so the top-first rows are
        // turned over. A negative height keeps their order.
        if (height > 0)
            std::reverse(stored.begin(), stored.end());
        for (const auto &r : stored)
            file += r;
        // The total size is known only now that the rows are in.
        Put32(file, 2, uint32_t(file.size()));
        return file;
    }
};

// On a little-endian machine 0xAARRGGBB lies in memory as blue, green, red, alpha, which is what
// PNG_FORMAT_BGRA expects.
std::vector<uint8_t> AsBytes(const std::vector<uint32_t> &argb) {
    std::vector<uint8_t> bytes(argb.size() * 4);
    std::memcpy(bytes.data(), argb.data(), bytes.size());
    return bytes;
}

// ---------------------------------------------------------------- decoding --

class PlatformImage : public ::testing::Test {
protected:
    // The current directory is not changed here, unlike in the path tests, so files are named by
    // their full path.
    TempDir dir_;
};

TEST_F(PlatformImage, DecodesPngFlavoursToStraightArgb) {
    // Alpha runs from none to full. The colour of 0x00123456 must come back intact, which would
    // fail if colours were multiplied by alpha.
    const std::vector<uint32_t> argb = {0x80FF0000, 0x00123456, 0xFF00FF00,
                                        0x400000FF, 0xFFFFFFFF, 0xC0102030};
    WritePng(dir_, "alpha.png", PNG_FORMAT_BGRA, 3, 2, AsBytes(argb));
    WritePng(dir_, "rgb.png", PNG_FORMAT_RGB, 3, 1, {255, 0, 0, 0, 255, 0, 1, 2, 3});
    WritePng(dir_, "grey.png", PNG_FORMAT_GRAY, 2, 1, {0, 200});
    // Palette indices with a colour map that has one half-transparent entry.
    WritePng(dir_, "paletted.png", PNG_FORMAT_RGBA_COLORMAP, 4, 1, {0, 1, 2, 1},
             {10, 20, 30, 255, 200, 100, 50, 128, 0, 0, 0, 255});

    // Formats without alpha come back opaque: grey 200 is 0xC8 and gives 0xFFC8C8C8. Palette entry
    // 200, 100, 50, 128 gives 0x80C86432.
    struct Case {
        const char *file;
        int w, h;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"alpha.png", 3, 2, argb},
        {"rgb.png", 3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF010203}},
        {"grey.png", 2, 1, {0xFF000000, 0xFFC8C8C8}},
        {"paletted.png", 4, 1, {0xFF0A141E, 0x80C86432, 0xFF000000, 0x80C86432}},
    };
    for (const Case &c : cases) {
        Image image;
        ASSERT_TRUE(platform::LoadImageFile(dir_ / c.file, image)) << c.file;
        EXPECT_EQ(image.width, c.w) << c.file;
        EXPECT_EQ(image.height, c.h) << c.file;
        EXPECT_EQ(image.pixels, c.expected) << c.file;
    }
}

TEST_F(PlatformImage, DecodesBmpFlavours) {
    struct Case {
        const char *name;
        Bmp bmp;
        std::vector<uint32_t> expected;  // top row first
    };
    // Entries are blue, green, red and an unused byte: black, white, red, green. In the 4-bit case
    // the high half of a byte comes first, so 0x13 0x20 reads as 1, 3, 2, or white, green, red,
    // and the last half is padding.
    const std::vector<uint8_t> grey4 = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0};
    // Colour bytes are stored blue first, so 1, 2, 3 becomes 0xFF030201. Masks apply to the
    // little-endian word: 64, 3, 2, 1 is 0x01020340, whose masks give red 1, green 2, blue 3 and
    // alpha 0x40. In 565, the bytes 00 F8 form 0xF800, full red, which widens to 255.
    Case cases[] = {
        // Width 3 makes every 24-bit row need a byte of padding.
        {"24-bit bottom-up",
         {.width = 3, .height = 2, .bitCount = 24,
          .rows = {{0, 0, 255, 0, 255, 0, 255, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF030201, 0xFF060504, 0xFF090807}},
        {"24-bit, core header",
         {.headerSize = 12, .width = 2, .height = 1, .bitCount = 24, .rows = {{10, 20, 30, 40, 50, 60}}},
         {0xFF1E140A, 0xFF3C3228}},
        // Plain 32-bit files carry no alpha: the fourth byte is ignored.
        {"32-bit top-down BI_RGB",
         {.width = 2, .height = -2, .bitCount = 32,
          .rows = {{1, 2, 3, 0, 4, 5, 6, 77}, {7, 8, 9, 0, 10, 11, 12, 255}}},
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0C0B0A}},
        {"32-bit bitfields with alpha mask (V5)",
         {.headerSize = 124, .width = 2, .height = 1, .bitCount = 32, .compression = 3,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          .rows = {{1, 2, 3, 0, 4, 5, 6, 128}}},
         {0x00030201, 0x80060504}},
        {"32-bit bitfields after a 40-byte header, swapped channels",
         {.width = 1, .height = 1, .bitCount = 32, .compression = 3,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000}, .rows = {{1, 2, 3, 4}}},
         {0xFF010203}},
        {"32-bit alpha bitfields",
         {.width = 1, .height = 1, .bitCount = 32, .compression = 6,
          .masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, .rows = {{64, 3, 2, 1}}},
         {0x40010203}},
        {"16-bit 565 bitfields",
         {.width = 2, .height = 1, .bitCount = 16, .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F}, .rows = {{0x00, 0xF8, 0x1F, 0x00}}},
         {0xFFFF0000, 0xFF0000FF}},
        // Three palette entries; index 7 is past them and reads as black.
        {"8-bit paletted bottom-up",
         {.width = 5, .height = 2, .bitCount = 8, .coloursUsed = 3,
          .palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0},
          .rows = {{0, 1, 2, 7, 0}, {2, 2, 1, 1, 0}}},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFF0000,
          0xFF0000FF, 0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000}},
        {"4-bit paletted",
         {.width = 3, .height = 1, .bitCount = 4, .coloursUsed = 4, .palette = grey4,
          .rows = {{0x13, 0x20}}},
         {0xFFFFFFFF, 0xFF00FF00, 0xFFFF0000}},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same path, so the loader must read the file afresh and not
        // return an earlier picture.
        std::string path = dir_.Write("picture.bmp", c.bmp.Bytes());
        Image image;
        ASSERT_TRUE(platform::LoadImageFile(path, image)) << c.name;
        EXPECT_EQ(image.width, c.bmp.width) << c.name;
        // The sign of the height only tells the row order; the loaded image reports a positive
        // height.
        EXPECT_EQ(image.height, std::abs(c.bmp.height)) << c.name;
        EXPECT_EQ(image.pixels, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------- failures --

uint32_t Crc32(const char *data, size_t n) {
    // The checksum PNG uses for its chunks, worked out bit by bit: it starts from all ones and is
    // inverted at the end. The subtraction below yields all ones when the low bit is set and zero
    // otherwise, so the polynomial is applied without a branch.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint8_t>(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Truncated(std::string bytes, size_t keep) {
    // A keep above the current size would pad with zero bytes instead of cutting, so callers pass
    // less than the length.
    bytes.resize(keep);
    return bytes;
}

TEST_F(PlatformImage, BadFilesFailWithoutTouchingOutputOrAllocatingMuch) {
    std::vector<uint32_t> argb(64 * 64, 0xFF336699);
    std::string png = ReadAll(WritePng(dir_, "good.png", PNG_FORMAT_BGRA, 64, 64, AsBytes(argb)));
    Bmp goodBmp{.width = 4, .height = 4, .bitCount = 24, .rows = std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 9))};
    std::string bmp = goodBmp.Bytes();

    // A header that claims a size; the pixel data is whatever little follows.
    auto lying = [](int32_t w, int32_t h, uint16_t bits = 32, uint32_t headerSize = 40) {
        // No rows are given, so Bytes() yields bare headers. With a 40-byte header the whole file
        // is 54 + 64 = 118 bytes, whatever size it claims.
        Bmp b{.headerSize = headerSize, .width = w, .height = h, .bitCount = bits};
        return b.Bytes() + std::string(64, '\x55');
    };
    std::string pngHuge = png;  // IHDR's width (big-endian) at byte 16, its CRC at 29
    // The bytes 00 01 00 00 make a width of 65536.
    pngHuge[16] = 0x00, pngHuge[17] = 0x01, pngHuge[18] = 0x00, pngHuge[19] = 0x00;
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12. It is
    // renewed so that the header is intact and the width itself has to be refused.
    uint32_t crc = Crc32(pngHuge.data() + 12, 17);
    for (int i = 0; i < 4; ++i)
        pngHuge[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);

    // Complete, well-formed files that are one pixel over the limit.
    std::string pngWide = ReadAll(WritePng(dir_, "wide.png", PNG_FORMAT_GRAY, 8193, 1,
                                           std::vector<uint8_t>(8193, 7)));
    // Each 3-byte row is padded to 4, so all 8193 rows are really there and only the height is out
    // of range.
    std::string bmpTall = Bmp{.width = 1, .height = -8193, .bitCount = 24,
                              .rows = std::vector<std::vector<uint8_t>>(8193, {1, 2, 3})}
                              .Bytes();

    // Some sizes aim at the arithmetic: 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, and
    // INT32_MIN has no positive counterpart. The 8192 x 8192 case is within the side limit, so it
    // has to fail for lack of data.
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"PNG 8193 wide", pngWide},
        {"BMP 8193 tall", bmpTall},
        {"truncated PNG", Truncated(png, png.size() / 2)},
        {"PNG cut in its header", Truncated(png, 20)},
        {"PNG 65536 wide", pngHuge},
        {"truncated BMP pixels", Truncated(bmp, bmp.size() - 10)},
        {"truncated BMP header", Truncated(bmp, 30)},
        {"BMP width 100000", lying(100000, 1)},
        {"BMP height 100000", lying(1, 100000)},
        {"BMP top-down height -100000", lying(1, -100000)},
        {"BMP negative width", lying(-16, 16)},
        {"BMP height INT32_MIN", lying(16, INT32_MIN)},
        {"BMP zero size", lying(0, 0)},
        {"BMP 65536 x 65536 (size overflows 32 bits)", lying(65536, 65536)},
        {"BMP 2^31-1 square", lying(0x7FFFFFFF, 0x7FFFFFFF)},
        {"BMP core header 65535 x 65535", lying(65535, 65535, 24, 12)},
        {"BMP at the size limit but no data", lying(8192, 8192)},
        {"BMP unsupported depth", lying(4, 4, 7)},
        {"BMP unknown header size", lying(4, 4, 24, 20)},
        {"RLE-compressed BMP", [] { Bmp b{.width = 4, .height = 4, .bitCount = 8, .compression = 1}; return b.Bytes() + std::string(1024, '\0'); }()},
        {"BMP palette beyond the end", Truncated(Bmp{.width = 1, .height = 1, .bitCount = 8, .palette = std::vector<uint8_t>(1024, 1), .rows = {{0}}}.Bytes(), 200)},
        {"empty file", ""},
        {"text file", "this is not a picture\n"},
    };
    testing::internal::CaptureStderr();
    int index = 0;
    for (const Case &c : cases) {
        // A new name for each case matters because the loader warns once per path; the line count
        // after the loop depends on it.
        std::string path = dir_.Write("bad" + std::to_string(index++) + ".img", c.bytes);
        Image image;
        // A recognisable 7 x 1 image is put in place first, to show that a failed load leaves size
        // and pixels as they were.
        image.width = 7;
        image.height = 1;
        image.pixels.assign(7, 0x12345678);
        // Armed only after the path and the image are built, and read before the checks, so that
        // their own allocations do not count.
        AllocProbe probe;
        bool loaded = platform::LoadImageFile(path, image);
        size_t largest = probe.Largest();
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(image.width, 7) << c.name;
        EXPECT_EQ(image.height, 1) << c.name;
        EXPECT_EQ(image.pixels, std::vector<uint32_t>(7, 0x12345678)) << c.name;
        // The file itself is read whole; nothing much larger may be made.
        EXPECT_LT(largest, c.bytes.size() + 65536) << c.name;
    }
    std::string log = testing::internal::GetCapturedStderr();
    // Exactly one warning line per bad file: neither a silent failure nor a second message.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), index) << log;
}

TEST_F(PlatformImage, WarnsOncePerPath) {
    Image image;
    std::string missing = "Ships\\NoSuchShip.png";
    std::string other = dir_.Write("junk.png", "junk");

    // Each path fails twice, but only the first failure may print. One path is missing and the
    // other exists with bad contents.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::LoadImageFile(missing, image));
    EXPECT_FALSE(platform::LoadImageFile(missing, image));
    EXPECT_FALSE(platform::LoadImageFile(other, image));
    EXPECT_FALSE(platform::LoadImageFile(other, image));
    std::string log = testing::internal::GetCapturedStderr();

    std::string expected = "starvane: warning: cannot load picture 'Ships\\NoSuchShip.png': ";
    size_t first = log.find(expected);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching again from just past the first match finds a repeated warning if there is one.
    EXPECT_EQ(log.find(expected, first + 1), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find("'" + other + "'"), std::string::npos) << log;
}

TEST_F(PlatformImage, APictureOverThePixelLimitIsRefusedBeforeItIsDecoded) {
    // 64 x 48 = 3072 pixels, as a PNG and as a 24-bit BMP.
    WritePng(dir_, "big.png", PNG_FORMAT_BGRA, 64, 48, AsBytes(std::vector<uint32_t>(64 * 48, 0xFF336699)));
    // The depth stays at its default of 24 bits, so 64 pixels take 192 bytes a row and need no
    // padding.
    dir_.Write("big.bmp", Bmp{.width = 64, .height = 48, .rows = std::vector<std::vector<uint8_t>>(48, std::vector<uint8_t>(192, 7))}.Bytes());
    for (const char *name : {"big.png", "big.bmp"}) {
        const std::string path = dir_ / name;
        Image image;
        testing::internal::CaptureStderr();
        AllocProbe probe;
        // The limit counts pixels, and 3071 is one too few for this picture.
        EXPECT_FALSE(platform::LoadImageFile(path, image, 3071)) << name;
        const size_t largest = probe.Largest();
        // The second refusal has a different limit but stays silent, because warnings are
        // remembered by path. That is why the expected text below mentions only 3071.
        EXPECT_FALSE(platform::LoadImageFile(path, image, 100)) << name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(image.width, 0) << name;
        // Decoded pixels would take 12288 bytes in one piece. The whole BMP file is 54 + 48 * 192
        // = 9270 bytes, so reading it stays under the bound while decoding would not.
        EXPECT_LT(largest, 3072u * 4) << name << ": the pixels were decoded";
        EXPECT_EQ(log, "starvane: warning: cannot load picture '" + path +
                           "': 64 x 48 pixels, more than the 3071 the game has room for\n")
            << "one warning per path";
        // A limit equal to the pixel count is enough, and the earlier refusals do not keep the
        // same path from loading.
        ASSERT_TRUE(platform::LoadImageFile(path, image, 3072)) << name;
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 48);
    }
}

TEST_F(PlatformImage, LoadsThroughCaseInsensitiveGamePath) {
    WritePng(dir_, "Drone.png", PNG_FORMAT_BGRA, 1, 1, AsBytes({0xFF010203}));
    Image image;
    // Both the backslash and the capitals must be resolved, so the loader follows the game-path
    // rules that plain ReadFile does not.
    ASSERT_TRUE(platform::LoadImageFile(dir_.path() + "\\DRONE.PNG", image));
    EXPECT_EQ(image.pixels, std::vector<uint32_t>{0xFF010203});
}

// ------------------------------------------------------------------ saving --

TEST_F(PlatformImage, SavePngRoundTripsEveryByteAndIsDeterministic) {
    std::vector<uint32_t> argb(37 * 11);
    // A fixed seed and wrapping unsigned arithmetic give the same varied pixels on every run,
    // alpha included.
    uint32_t state = 12345;
    for (uint32_t &px : argb) {
        state = state * 1664525u + 1013904223u;
        px = state;
    }
    argb[0] = 0x00FFFFFF;  // colour under zero alpha survives too
    std::string error;
    ASSERT_TRUE(platform::SavePng(dir_ / "a.png", argb.data(), 37, 11, &error)) << error;
    ASSERT_TRUE(platform::SavePng(dir_ / "b.png", argb.data(), 37, 11, &error)) << error;
    // Equal bytes from two saves mean that nothing such as a time stamp or the file name gets into
    // the output.
    EXPECT_EQ(ReadAll(dir_ / "a.png"), ReadAll(dir_ / "b.png"));

    Image image;
    ASSERT_TRUE(platform::LoadImageFile(dir_ / "a.png", image));
    EXPECT_EQ(image.width, 37);
    EXPECT_EQ(image.height, 11);
    EXPECT_EQ(image.pixels, argb);
}

TEST_F(PlatformImage, SavePngReportsFailures) {
    uint32_t px = 0;
    std::string error;
    // The folder "none" does not exist, so the file cannot be created, and the message has to name
    // the path.
    EXPECT_FALSE(platform::SavePng(dir_ / "none/x.png", &px, 1, 1, &error));
    EXPECT_NE(error.find("none/x.png"), std::string::npos) << error;
    // Cleared so that the next check proves the zero-width call wrote a message of its own.
    error.clear();
    EXPECT_FALSE(platform::SavePng(dir_ / "empty.png", &px, 0, 1, &error));
    EXPECT_FALSE(error.empty());
    // Null pixels are refused, and the error pointer is optional: passing null must not crash
    // while the failure is reported.
    EXPECT_FALSE(platform::SavePng(dir_ / "null.png", nullptr, 1, 1, nullptr));
}

}  // namespace
