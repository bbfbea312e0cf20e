// Blend family and its masked twins, one pixel at a time. This is the
// definition the vector versions must match bit for bit.
//
// Each operation is a small rule, new = rule(source pixel, destination pixel),
// and two walkers apply a rule over a region: every position, or only the
// positions a mask selects.
#include <cstddef>
#include <cstring>

#include "vx_ops.h"

namespace {

uint32_t Channel(uint32_t pixel, int n) {
    return (pixel >> (8 * n)) & 255u;
}

// Applies f(s, d, n) to channel n = 0 (blue) .. 3 (alpha) of both pixels.
template <class F>
uint32_t EachChannel(uint32_t s, uint32_t d, F f) {
    uint32_t out = 0;
    for (int n = 0; n < 4; ++n) out |= f(Channel(s, n), Channel(d, n), n) << (8 * n);
    return out;
}

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }
uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

// --- rules -----------------------------------------------------------------

struct Paint {
    uint32_t operator()(uint32_t s, uint32_t) const { return s; }
};

struct Add {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return Min(255, s + d); });
    }
};

struct Add2D {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return (s + d + 1) >> 1; });
    }
};

struct Mod {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return (s * d) >> 8; });
    }
};

struct Mod2X {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return Min(255, (s * d) >> 7); });
    }
};

struct MaxRule {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return Max(s, d); });
    }
};

struct MinRule {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [](uint32_t s, uint32_t d, int) { return Min(s, d); });
    }
};

// The threshold is the pixel's sign bit: alpha 128 and up.
struct AlphaT {
    uint32_t operator()(uint32_t s, uint32_t d) const { return (s & 0x80000000u) ? s : d; }
};

// Denominator 256, so alpha 0 keeps d exactly and alpha 255 gives s or s - 1.
struct AlphaB {
    uint32_t operator()(uint32_t s, uint32_t d) const {
        const uint32_t a = s >> 24;
        return EachChannel(s, d, [a](uint32_t s, uint32_t d, int) { return (s * a + d * (256 - a)) >> 8; });
    }
};

// One factor per channel, taken from the same byte of k.
struct Blend {
    uint32_t k;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return EachChannel(s, d, [this](uint32_t s, uint32_t d, int n) {
            const uint32_t f = Channel(k, n);
            return (s * f + d * (256 - f)) >> 8;
        });
    }
};

struct MoveByte {
    int from, to;  // bit offsets of the source and destination bytes
    MoveByte(int32_t chSrc, int32_t chDest) : from(8 * (chSrc & 3)), to(8 * (chDest & 3)) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return (d & ~(255u << to)) | (((s >> from) & 255u) << to);
    }
};

struct MoveBit {
    uint32_t mbSrc, mbDest;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return (s & mbSrc) ? (d | mbDest) : (d & ~mbDest);
    }
};

// Mul: 128 = 1.0; Add: 128 = 0, each step worth 2. The destination is not an input.
struct VMulAdd {
    uint32_t mul, add;
    uint32_t operator()(uint32_t s, uint32_t) const {
        return EachChannel(s, 0, [this](uint32_t s, uint32_t, int n) {
            const int32_t v = int32_t((s * Channel(mul, n)) >> 7) + 2 * (int32_t(Channel(add, n)) - 128);
            return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
        });
    }
};

// --- walkers ---------------------------------------------------------------

// Row y of a buffer; computed from the start so no pointer runs past the last row.
template <class T>
T *Row(T *p, int32_t y, int32_t pitch) {
    return p + ptrdiff_t(y) * pitch;
}

template <class Rule>
void Walk(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch,
          int32_t dstPitch, Rule rule) {
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        for (int32_t x = 0; x < width; ++x) d[x] = rule(s[x], d[x]);
    }
}

template <bool kInvert, class Rule>
void WalkMaskedRows(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                    int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                    int32_t maskPitch, Rule rule) {
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t *s = Row(src, y, srcPitch);
        uint32_t *d = Row(dst, y, dstPitch);
        const uint32_t *m = Row(mask, y, maskPitch);
        for (int32_t x = 0; x < width; ++x)
            if (((m[x] & maskBits) != 0) != kInvert) d[x] = rule(s[x], d[x]);
    }
}

// The sense of the mask is chosen once, outside the loops.
template <class Rule>
void WalkMasked(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch,
                int32_t maskPitch, int32_t notMask, Rule rule) {
    if (notMask != 0)
        WalkMaskedRows<true>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, rule);
    else
        WalkMaskedRows<false>(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, rule);
}

// --- exports ---------------------------------------------------------------

template <class Rule>
void Plain(VEXEL_TWO_BUFFER_ARGS) {
    Walk(src, dst, width, height, srcPitch, dstPitch, Rule{});
}

template <class Rule>
void Masked(VEXEL_MASKED_ARGS) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, Rule{});
}

// Row blocks; memmove because src may be dst itself.
void PaintRows(VEXEL_TWO_BUFFER_ARGS) {
    if (srcPitch == width && dstPitch == width) {  // gapless rows are one block
        std::memmove(dst, src, size_t(width) * size_t(height) * 4);
        return;
    }
    for (int32_t y = 0; y < height; ++y)
        std::memmove(Row(dst, y, dstPitch), Row(src, y, srcPitch), size_t(width) * 4);
}

void BlendRows(VEXEL_TWO_BUFFER_ARGS, uint32_t k) {
    Walk(src, dst, width, height, srcPitch, dstPitch, Blend{k});
}
void MaskBlendRows(VEXEL_MASKED_ARGS, uint32_t k) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, Blend{k});
}

void MoveByteRows(VEXEL_TWO_BUFFER_ARGS, int32_t chSrc, int32_t chDest) {
    Walk(src, dst, width, height, srcPitch, dstPitch, MoveByte(chSrc, chDest));
}
void MaskMoveByteRows(VEXEL_MASKED_ARGS, int32_t chSrc, int32_t chDest) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               MoveByte(chSrc, chDest));
}

void MoveBitRows(VEXEL_TWO_BUFFER_ARGS, uint32_t mbSrc, uint32_t mbDest) {
    Walk(src, dst, width, height, srcPitch, dstPitch, MoveBit{mbSrc, mbDest});
}
void MaskMoveBitRows(VEXEL_MASKED_ARGS, uint32_t mbSrc, uint32_t mbDest) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               MoveBit{mbSrc, mbDest});
}

void VMulAddRows(VEXEL_TWO_BUFFER_ARGS, uint32_t mul, uint32_t add) {
    Walk(src, dst, width, height, srcPitch, dstPitch, VMulAdd{mul, add});
}
void MaskVMulAddRows(VEXEL_MASKED_ARGS, uint32_t mul, uint32_t add) {
    WalkMasked(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask,
               VMulAdd{mul, add});
}

}  // namespace

namespace vx {

void FillBlendScalar(Ops &ops) {
    ops.PAINT = PaintRows;
    ops.ADD_ = Plain<Add>;
    ops.ADD_2D = Plain<Add2D>;
    ops.MOD_ = Plain<Mod>;
    ops.MOD_2X = Plain<Mod2X>;
    ops.MAX_ = Plain<MaxRule>;
    ops.MIN_ = Plain<MinRule>;
    ops.ALPHA_T = Plain<AlphaT>;
    ops.ALPHA_B = Plain<AlphaB>;
    ops.BLEND = BlendRows;
    ops.MOVE_BYTE = MoveByteRows;
    ops.MOVE_BIT = MoveBitRows;
    ops.V_MUL_ADD = VMulAddRows;

    ops.MASK_PAINT = Masked<Paint>;
    ops.MASK_ADD = Masked<Add>;
    ops.MASK_ADD_2D = Masked<Add2D>;
    ops.MASK_MOD = Masked<Mod>;
    ops.MASK_MOD_2X = Masked<Mod2X>;
    ops.MASK_MAX = Masked<MaxRule>;
    ops.MASK_MIN = Masked<MinRule>;
    ops.MASK_ALPHA_T = Masked<AlphaT>;
    ops.MASK_ALPHA_B = Masked<AlphaB>;
    ops.MASK_BLEND = MaskBlendRows;
    ops.MASK_MOVE_BYTE = MaskMoveByteRows;
    ops.MASK_MOVE_BIT = MaskMoveBitRows;
    ops.MASK_V_MUL_ADD = MaskVMulAddRows;
}

}  // namespace vx
