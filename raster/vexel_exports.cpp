// The exported entry points: each forwards to the table chosen for this CPU
// when the library is loaded.
#include "vx_ops.h"

namespace {

// The first call builds the table and later calls return the same one, so the CPU is examined once
// per process. Every entry point below goes through here.
const vx::Ops &Active() {
    // C++ guarantees that a function-local static is initialised once, even when several threads
    // make the first call together; the others wait for it. The table is const from then on, so
    // reads need no lock.
    static const vx::Ops ops = vx::BuildOps(vx::DetectIsa());
    return ops;
}

}  // namespace

extern "C" {

// The Ops member has the same name as this function, but the body calls through the member's
// pointer, so there is no recursion. The member's type comes from the declaration in vexel.h by
// decltype, so a changed signature must be changed there, here and in the functions the fills
// install.
uint32_t ARGB_(int32_t a, int32_t r, int32_t g, int32_t b) {
    return Active().ARGB_(a, r, g, b);
}

uint32_t EXP2N(int32_t n) {
    // Ops members start as nullptr and nothing here tests them. A new operation therefore needs an
    // entry from a scalar fill, or this kind of call would jump through a null pointer on a CPU
    // where no faster level sets it.
    return Active().EXP2N(n);
}

// The source comes first, the reverse of memcpy. Both pointers are plain addresses, and swapping
// them compiles whenever the source is not const.
void COPY_MEMORY(const void *src, void *dst, uint32_t count) {
    Active().COPY_MEMORY(src, dst, count);
}

// The header lists this entry, with MASK_CLEAR_C and MASK_INTERSECT, under FillBlendSse2 although
// it mixes no pictures, so look for its SSE2 form in the blend family.
void CLEAR_C(uint32_t *dst, int32_t width, int32_t height, int32_t dstPitch, uint32_t colour) {
    Active().CLEAR_C(dst, width, height, dstPitch, colour);
}

// Here maskBits sits between the size and the pitches, and colour comes after them. Both are
// uint32_t, so exchanging them gives no compiler error.
void MASK_CLEAR_C(uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t dstPitch, int32_t maskPitch, uint32_t colour, int32_t notMask) {
    Active().MASK_CLEAR_C(dst, mask, width, height, maskBits, dstPitch, maskPitch, colour, notMask);
}

// Both pictures are const and the answer is the return value, passed back unchanged. The pitches
// follow the order of the pointers.
int32_t MASK_INTERSECT(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height, int32_t aPitch, int32_t bPitch, uint32_t bits) {
    return Active().MASK_INTERSECT(a, b, width, height, aPitch, bPitch, bits);
}

// Pointers go source then destination, and the pitches keep that order. The operations from here
// to ALPHA_B share this exact signature, so the compiler would accept a forwarder that called a
// neighbour's entry; only the name in the body ties them together.
void PAINT(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().PAINT(src, dst, width, height, srcPitch, dstPitch);
}

void ADD_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().ADD_(src, dst, width, height, srcPitch, dstPitch);
}

void ADD_2D(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().ADD_2D(src, dst, width, height, srcPitch, dstPitch);
}

void MOD_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().MOD_(src, dst, width, height, srcPitch, dstPitch);
}

void MOD_2X(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().MOD_2X(src, dst, width, height, srcPitch, dstPitch);
}

void MAX_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().MAX_(src, dst, width, height, srcPitch, dstPitch);
}

void MIN_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().MIN_(src, dst, width, height, srcPitch, dstPitch);
}

void ALPHA_T(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().ALPHA_T(src, dst, width, height, srcPitch, dstPitch);
}

void ALPHA_B(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch) {
    Active().ALPHA_B(src, dst, width, height, srcPitch, dstPitch);
}

// The plain two-picture layout with one operand added at the end. V_MUL_ADD and the two MOVE
// operations extend it in the same way.
void BLEND(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, uint32_t k) {
    Active().BLEND(src, dst, width, height, srcPitch, dstPitch, k);
}

// The two selectors are signed here but unsigned in MOVE_BIT. Integer conversion is implicit, so
// mixing up the two calls compiles. No range check is made before forwarding.
void MOVE_BYTE(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, int32_t chSrc, int32_t chDest) {
    Active().MOVE_BYTE(src, dst, width, height, srcPitch, dstPitch, chSrc, chDest);
}

void MOVE_BIT(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, uint32_t mbSrc, uint32_t mbDest) {
    Active().MOVE_BIT(src, dst, width, height, srcPitch, dstPitch, mbSrc, mbDest);
}

// Both operands are uint32_t and mul comes first; swapped arguments would go through unnoticed.
void V_MUL_ADD(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, uint32_t mul, uint32_t add) {
    Active().V_MUL_ADD(src, dst, width, height, srcPitch, dstPitch, mul, add);
}

// The masked layout: the mask pointer is third, maskBits stands between the size and the pitches,
// the three pitches follow pointer order, and notMask closes the list. The operations up to
// MASK_ALPHA_B share this signature, so a wrong name in a body would compile here too.
void MASK_PAINT(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_PAINT(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_ADD(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_ADD(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_ADD_2D(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_ADD_2D(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_MOD(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_MOD(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_MOD_2X(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_MOD_2X(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_MAX(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_MAX(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_MIN(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_MIN(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_ALPHA_T(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_ALPHA_T(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

void MASK_ALPHA_B(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_ALPHA_B(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

// Operands special to an operation come after notMask, so k stays last as in BLEND. The masked
// MOVE operations and MASK_V_MUL_ADD follow the same rule; the lighting operations further down do
// not.
void MASK_BLEND(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask, uint32_t k) {
    Active().MASK_BLEND(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, k);
}

void MASK_MOVE_BYTE(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask, int32_t chSrc, int32_t chDest) {
    Active().MASK_MOVE_BYTE(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, chSrc, chDest);
}

void MASK_MOVE_BIT(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask, uint32_t mbSrc, uint32_t mbDest) {
    Active().MASK_MOVE_BIT(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, mbSrc, mbDest);
}

void MASK_V_MUL_ADD(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask, uint32_t mul, uint32_t add) {
    Active().MASK_V_MUL_ADD(src, dst, mask, width, height, maskBits, srcPitch, dstPitch, maskPitch, notMask, mul, add);
}

// Unlike the operand of BLEND, light comes before the pitches, directly after the size.
void DPBM_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, uint32_t light, int32_t srcPitch, int32_t dstPitch) {
    Active().DPBM_(src, dst, width, height, light, srcPitch, dstPitch);
}

// Two uint32_t values stand side by side, light first and then maskBits. Reversing them compiles
// and would hand the mask test the light value.
void MASK_DPBM(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height, uint32_t light, uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask) {
    Active().MASK_DPBM(src, dst, mask, width, height, light, maskBits, srcPitch, dstPitch, maskPitch, notMask);
}

// This variant takes no packed light value. Four signed numbers after the pitches take its place,
// in the order dx0, dy0, lz, k.
void DPBM_POINT(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, int32_t dx0, int32_t dy0, int32_t lz, int32_t k) {
    Active().DPBM_POINT(src, dst, width, height, srcPitch, dstPitch, dx0, dy0, lz, k);
}

// Here maskBits comes before the size, while MASK_DPBM has it after. Copying an argument list from
// one call to the other would shift width and height without a compile error.
void MASK_DPBM_POINT(const uint32_t *src, uint32_t *dst, const uint32_t *mask, uint32_t maskBits, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t dx0, int32_t dy0, int32_t lz, int32_t k, int32_t notMask) {
    Active().MASK_DPBM_POINT(src, dst, mask, maskBits, width, height, srcPitch, dstPitch, maskPitch, dx0, dy0, lz, k, notMask);
}

// The third pointer is env, where the masked operations have their mask. It is described by a
// width and a height instead of a pitch, so no row padding can be stated for it.
void EBM_(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width, int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH) {
    Active().EBM_(bump, dst, env, width, height, bumpPitch, dstPitch, envW, envH);
}

// With a mask added, env moves to fourth place. Both are const uint32_t pointers, so the order is
// not checked by the compiler.
void MASK_EBM(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env, uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask) {
    Active().MASK_EBM(bump, dst, mask, env, maskBits, width, height, bumpPitch, dstPitch, maskPitch, envW, envH, notMask);
}

// Extends EBM_ with x0, y0 and dstH at the end, leaving the shared arguments in the same places.
void EBM_EX(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width, int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH, int32_t x0, int32_t y0, int32_t dstH) {
    Active().EBM_EX(bump, dst, env, width, height, bumpPitch, dstPitch, envW, envH, x0, y0, dstH);
}

// The three extra values follow notMask, so notMask is not the last argument here as it is in
// MASK_EBM.
void MASK_EBM_EX(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env, uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH, int32_t notMask, int32_t x0, int32_t y0, int32_t dstH) {
    Active().MASK_EBM_EX(bump, dst, mask, env, maskBits, width, height, bumpPitch, dstPitch, maskPitch, envW, envH, notMask, x0, y0, dstH);
}

// The flips and quarter turns take one size and no pitch, so a caller has no way to describe
// padded rows or a rectangle inside a wider picture.
void FLIP_X(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().FLIP_X(src, dst, w, h);
}

void FLIP_Y(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().FLIP_Y(src, dst, w, h);
}

void FLIP_XY(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().FLIP_XY(src, dst, w, h);
}

// A quarter turn swaps the sides: 40 by 80 pixels becomes 80 by 40. Only one size is passed, so
// the destination's shape has to be derived from it.
void ROT_CW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().ROT_CW(src, dst, w, h);
}

void ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().ROT_CCW(src, dst, w, h);
}

void FLIP_X_ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().FLIP_X_ROT_CCW(src, dst, w, h);
}

void FLIP_Y_ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h) {
    Active().FLIP_Y_ROT_CCW(src, dst, w, h);
}

// Thirteen int32_t arguments follow the pointers, so the compiler cannot notice a misplaced one.
// Note that sin comes before cos; inside this function both names hide the C library functions.
void DRAW_ROT(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW, int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    Active().DRAW_ROT(src, dst, x0, y0, x1, y1, sx, sy, dX, dY, srcW, srcH, dstPitch, sin, cos);
}

// The argument list matches DRAW_ROT one for one, so a caller can switch between the two without
// changing its arguments.
void DRAW_ROT_AA(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW, int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos) {
    Active().DRAW_ROT_AA(src, dst, x0, y0, x1, y1, sx, sy, dX, dY, srcW, srcH, dstPitch, sin, cos);
}

// There are sizes but no pitches. According to vx_resize.h the SSE2 and AVX2 levels share one
// driver and differ in the two passes they hand it, so a change to that driver affects both
// levels. Each level has to stay bit-identical to the scalar result.
void RESIZE(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH) {
    Active().RESIZE(src, dst, srcW, srcH, dstW, dstH);
}

}  // extern "C"
