// Library utilities, on every instruction-set level this CPU has.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace {

// Isa values are walked as integers from 0 through the detected one. The bound is inclusive, so
// the CPU's best level is tested too, and a detected value of 0 still yields one entry.
std::vector<vx::Isa> Levels() {
    std::vector<vx::Isa> levels;
    for (int i = 0; i <= int(vx::DetectIsa()); ++i) levels.push_back(vx::Isa(i));
    return levels;
}

// gtest accepts only unique names made of letters, digits and underscores here, so what IsaName
// returns has to fit that.
std::string LevelName(const testing::TestParamInfo<vx::Isa> &info) {
    return vx::IsaName(info.param);
}

class UtilTest : public testing::TestWithParam<vx::Isa> {
  protected:
    vx::Ops ops = vx::BuildOps(GetParam());
};

TEST_P(UtilTest, ArgbUsesLowBytesOnly) {
    struct Case {
        int32_t a, r, g, b;
        uint32_t want;
    };
    // Each argument is cut to its low 8 bits, not clamped: 256 gives 00 where clamping would give
    // FF, -2 gives FE, 511 (0x1FF) gives FF, and 0x12345678 gives 78.
    const Case cases[] = {
        {128, 128, 128, 128, 0x80808080}, {255, 0, 0, 0, 0xFF000000}, {256, 1, 2, 3, 0x00010203},
        {-1, -2, 511, 0x12345678, 0xFFFEFF78}, {0x7FFFFFFF, int32_t(0x80000000), 0, 0, 0xFF000000},
    };
    for (const Case &c : cases) EXPECT_EQ(ops.ARGB_(c.a, c.r, c.g, c.b), c.want) << c.a << " " << c.r;
}

TEST_P(UtilTest, Exp2nWrapsModulo32) {
    struct Case {
        int32_t n;
        uint32_t want;
    };
    // Only the low five bits of n choose the shift: -1 has them all set and gives bit 31, while
    // INT32_MIN has them all clear and gives 1.
    const Case cases[] = {{0, 1},        {5, 32},  {31, 0x80000000},        {32, 1},
                          {-1, 0x80000000}, {-32, 1}, {INT32_MIN, 1}, {INT32_MAX, 0x80000000}};
    for (const Case &c : cases) EXPECT_EQ(ops.EXP2N(c.n), c.want) << c.n;
}

TEST_P(UtilTest, CopyMemoryCopiesExactlyCountBytes) {
    for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 64u, 1001u}) {
        // The eight spare bytes show an overrun: dst must keep 0xEE there. No source byte in any
        // of these spare ranges equals 0xEE, so a copy that runs on would be seen.
        std::vector<uint8_t> src(count + 8), dst(count + 8, 0xEE);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
        ops.COPY_MEMORY(src.data(), dst.data(), count);
        for (size_t i = 0; i < dst.size(); ++i)
            ASSERT_EQ(dst[i], i < count ? src[i] : 0xEE) << "count " << count << " byte " << i;
    }
}

TEST_P(UtilTest, ClearCFillsRegionOnly) {
    for (int32_t w : {0, 1, 3, 4, 7, 8, 13, 16, 19, 31}) {
        SCOPED_TRACE(w);
        // The pitch counts pixels, not bytes. Three guard pixels end each row, and at width 0 the
        // whole buffer is guard.
        const int32_t pitch = w + 3, h = 3;
        std::vector<uint32_t> buf(size_t(pitch) * h, 0x11111111);
        ops.CLEAR_C(buf.data(), w, h, pitch, 0xFF102030);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < pitch; ++x)
                ASSERT_EQ(buf[size_t(y) * pitch + x], x < w ? 0xFF102030u : 0x11111111u) << x << "," << y;
    }
}

// Mask pixels alternate between two patterns that differ in one bit.
TEST_P(UtilTest, MaskClearCFollowsMaskSense) {
    struct Case {
        uint32_t maskBits;
        int32_t notMask;
        bool fillsSetBit, fillsClearBit;
    };
    // With notMask 0 a pixel is filled where mask & maskBits is nonzero; any other notMask, -1 and
    // 5 included, fills where it is zero. So maskBits 0 fills nothing in the first sense and
    // everything in the second.
    const Case cases[] = {
        {0x01000000, 0, true, false}, {0x01000000, 1, false, true}, {0x01000000, -1, false, true},
        {0, 0, false, false},         {0, 5, true, true},           {0xFFFFFFFF, 0, true, true},
    };
    for (const Case &c : cases) {
        for (int32_t w : {1, 3, 4, 7, 8, 13, 16, 19, 31}) {
            SCOPED_TRACE(testing::Message() << "bits " << c.maskBits << " notMask " << c.notMask << " width " << w);
            const int32_t h = 2, dstPitch = w + 2, maskPitch = w + 5;
            std::vector<uint32_t> dst(size_t(dstPitch) * h, 7), mask(size_t(maskPitch) * h);
            for (size_t i = 0; i < mask.size(); ++i) mask[i] = i % 2 ? 0x01000000 : 0x02000000;
            ops.MASK_CLEAR_C(dst.data(), mask.data(), w, h, c.maskBits, dstPitch, maskPitch, 0xABCDEF01, c.notMask);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < dstPitch; ++x) {
                    // The pattern follows the index in the whole mask, padding included. At width
                    // 4 the mask pitch is 9, so row 1 starts on an odd index, with the set bit;
                    // using the wrong pitch breaks the match.
                    const bool setBit = (size_t(y) * maskPitch + x) % 2 == 1;
                    const bool filled = x < w && (setBit ? c.fillsSetBit : c.fillsClearBit);
                    ASSERT_EQ(dst[size_t(y) * dstPitch + x], filled ? 0xABCDEF01u : 7u) << x << "," << y;
                }
        }
    }
}

TEST_P(UtilTest, MaskIntersectCountsSharedBits) {
    const uint32_t opaque[6] = {0xFF000000, 0xFF123456, 0x80000000, 0x01000000, 0xFFFFFFFF, 0x7F000000};
    EXPECT_EQ(ops.MASK_INTERSECT(opaque, opaque, 3, 2, 3, 3, 0xFF000000), 6);
    // The top bytes are complements of those in opaque or zero, such as 0x80 against 0x7F, so no
    // pair shares a bit under 0xFF000000. With bits 0x10 only the second pair matches.
    const uint32_t low[6] = {0x00FFFFFF, 0x00FFFFFF, 0x7FFFFFFF, 0xFEFFFFFF, 0, 0x80FFFFFF};
    EXPECT_EQ(ops.MASK_INTERSECT(opaque, low, 3, 2, 3, 3, 0xFF000000), 0);
    // bits restricts the test: the shared 0x00FFFFFF bits count only when asked for
    EXPECT_EQ(ops.MASK_INTERSECT(opaque, low, 3, 2, 3, 3, 0x00000010), 1);
    // pitches differ; neither buffer is written
    const uint32_t a[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // With pitch 3 the second row is b[3] and b[4], both 1, giving 1 + 2 = 3. Reading b with a's
    // pitch of 4 would give 2.
    const uint32_t b[6] = {1, 0, 1, 1, 1, 0};
    EXPECT_EQ(ops.MASK_INTERSECT(a, b, 2, 2, 4, 3, 1), 3);
}

// Widths 1..40 reach every vector step and tail of every level.
TEST_P(UtilTest, MaskIntersectMatchesDirectCount) {
    std::mt19937 rng(99);
    for (int32_t w = 1; w <= 40; ++w) {
        const int32_t h = 3, ap = w + 1, bp = w + 6;
        std::vector<uint32_t> a(size_t(ap) * h), b(size_t(bp) * h);
        // ANDing random words thins the bits: a quarter stay set here and an eighth in bits. About
        // one pixel in five then matches, so both outcomes occur often.
        for (uint32_t &p : a) p = rng() & rng();
        for (uint32_t &p : b) p = rng() & rng();
        const uint32_t bits = rng() & rng() & rng();
        int32_t want = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) want += (a[size_t(y) * ap + x] & b[size_t(y) * bp + x] & bits) != 0;
        ASSERT_EQ(ops.MASK_INTERSECT(a.data(), b.data(), w, h, ap, bp, bits), want) << "width " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, UtilTest, testing::ValuesIn(Levels()), LevelName);

}  // namespace
