/*
 * vexel: stateless operations on 32-bit ARGB pixel buffers.
 *
 * Pixels are 0xAARRGGBB (bytes blue, green, red, alpha in memory), straight
 * alpha. Region operations take, for every buffer, a pointer to the region's
 * top-left pixel and that buffer's pitch in pixels; width and height are
 * shared. Nothing is clipped or checked: the caller keeps every region inside
 * its buffers, passes width, height >= 1 and never overlaps a destination
 * with a source at another position.
 */
#ifndef VEXEL_H
#define VEXEL_H

#include <stdint.h>

#if defined(VEXEL_BUILD)
/* Keeps the functions exported when the library is compiled with hidden default visibility. Users
   of the header do not define VEXEL_BUILD and get an empty macro. */
#define VEXEL_API __attribute__((visibility("default")))
#else
#define VEXEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* utilities */
VEXEL_API uint32_t ARGB_(int32_t a, int32_t r, int32_t g, int32_t b);
/* The scalar implementation uses the low five bits of n, so 32 gives 1 rather than 0. */
VEXEL_API uint32_t EXP2N(int32_t n);
/* Source comes first, the reverse of memcpy, and count is in bytes, not pixels. */
VEXEL_API void COPY_MEMORY(const void *src, void *dst, uint32_t count);
VEXEL_API void CLEAR_C(uint32_t *dst, int32_t width, int32_t height, int32_t dstPitch, uint32_t colour);
/* Writes colour where the mask test passes and leaves the other pixels alone. notMask comes last
   here, after colour, unlike in the masked blend family. */
VEXEL_API void MASK_CLEAR_C(uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height,
                            uint32_t maskBits, int32_t dstPitch, int32_t maskPitch, uint32_t colour,
                            int32_t notMask);
/* Returns the number of positions where a, b and bits have at least one set bit in common; neither
   mask is changed. */
VEXEL_API int32_t MASK_INTERSECT(const uint32_t *a, const uint32_t *b, int32_t width, int32_t height,
                                 int32_t aPitch, int32_t bPitch, uint32_t bits);

/* blend family: (src, dst, width, height, srcPitch, dstPitch, extras) */
#define VEXEL_TWO_BUFFER_ARGS \
    const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, int32_t srcPitch, int32_t dstPitch
/* PAINT through ALPHA_B share one signature, so a single function pointer type fits them and a
   table can hold them side by side. */
VEXEL_API void PAINT(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void ADD_(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void ADD_2D(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void MOD_(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void MOD_2X(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void MAX_(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void MIN_(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void ALPHA_T(VEXEL_TWO_BUFFER_ARGS);
VEXEL_API void ALPHA_B(VEXEL_TWO_BUFFER_ARGS);
/* Extras follow the shared arguments, so the leading six stay in the same place as for the
   functions without extras. */
VEXEL_API void BLEND(VEXEL_TWO_BUFFER_ARGS, uint32_t k);
VEXEL_API void MOVE_BYTE(VEXEL_TWO_BUFFER_ARGS, int32_t chSrc, int32_t chDest);
VEXEL_API void MOVE_BIT(VEXEL_TWO_BUFFER_ARGS, uint32_t mbSrc, uint32_t mbDest);
VEXEL_API void V_MUL_ADD(VEXEL_TWO_BUFFER_ARGS, uint32_t mul, uint32_t add);

/* masked twins: (src, dst, mask, width, height, maskBits, srcPitch, dstPitch,
   maskPitch, notMask, extras); a position is processed when
   ((mask & maskBits) != 0) != (notMask != 0) */
#define VEXEL_MASKED_ARGS                                                                        \
    const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width, int32_t height,      \
        uint32_t maskBits, int32_t srcPitch, int32_t dstPitch, int32_t maskPitch, int32_t notMask
/* The masked signature is not the plain one with a tail added: mask sits before width, and
   maskBits sits between height and srcPitch. Neighbouring integers convert silently, so a swapped
   argument still compiles. */
VEXEL_API void MASK_PAINT(VEXEL_MASKED_ARGS);
/* The trailing underscore of ADD_, MOD_, MAX_ and MIN_ is dropped in the masked names, which
   matters to code that builds one name from the other. */
VEXEL_API void MASK_ADD(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_ADD_2D(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_MOD(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_MOD_2X(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_MAX(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_MIN(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_ALPHA_T(VEXEL_MASKED_ARGS);
VEXEL_API void MASK_ALPHA_B(VEXEL_MASKED_ARGS);
/* Extras come after notMask, in the same order as in the unmasked function. */
VEXEL_API void MASK_BLEND(VEXEL_MASKED_ARGS, uint32_t k);
VEXEL_API void MASK_MOVE_BYTE(VEXEL_MASKED_ARGS, int32_t chSrc, int32_t chDest);
VEXEL_API void MASK_MOVE_BIT(VEXEL_MASKED_ARGS, uint32_t mbSrc, uint32_t mbDest);
VEXEL_API void MASK_V_MUL_ADD(VEXEL_MASKED_ARGS, uint32_t mul, uint32_t add);

/* bump-mapped lighting; src and bump are normal maps (r,g,b = x,y,z + 128) */
VEXEL_API void DPBM_(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height, uint32_t light,
                     int32_t srcPitch, int32_t dstPitch);
/* light is packed like a pixel, with its colour bytes biased by 128 as in the normal map. It
   stands before maskBits, and both are uint32_t, so the compiler cannot catch a swap. */
VEXEL_API void MASK_DPBM(const uint32_t *src, uint32_t *dst, const uint32_t *mask, int32_t width,
                         int32_t height, uint32_t light, uint32_t maskBits, int32_t srcPitch,
                         int32_t dstPitch, int32_t maskPitch, int32_t notMask);
/* dx0 and dy0 place the light relative to the region's first pixel, so it stands over column dx0
   and row dy0. To draw a region in pieces, subtract each piece's offset from them. The result is
   grey with alpha 0, whereas DPBM_ puts the intensity into alpha as well. */
VEXEL_API void DPBM_POINT(const uint32_t *src, uint32_t *dst, int32_t width, int32_t height,
                          int32_t srcPitch, int32_t dstPitch, int32_t dx0, int32_t dy0, int32_t lz,
                          int32_t k);
/* maskBits directly follows mask here and notMask is last, a different order from MASK_DPBM. */
VEXEL_API void MASK_DPBM_POINT(const uint32_t *src, uint32_t *dst, const uint32_t *mask,
                               uint32_t maskBits, int32_t width, int32_t height, int32_t srcPitch,
                               int32_t dstPitch, int32_t maskPitch, int32_t dx0, int32_t dy0,
                               int32_t lz, int32_t k, int32_t notMask);
/* env has no pitch argument: its rows are read as envW pixels each with no gap. Red picks the
   column and green the row, scaled by size / 256, so an environment 512 wide is sampled at every
   second column. */
VEXEL_API void EBM_(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
                    int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH);
/* env goes between mask and maskBits; mask and env have the same type, so exchanging them
   compiles. */
VEXEL_API void MASK_EBM(const uint32_t *bump, uint32_t *dst, const uint32_t *mask, const uint32_t *env,
                        uint32_t maskBits, int32_t width, int32_t height, int32_t bumpPitch,
                        int32_t dstPitch, int32_t maskPitch, int32_t envW, int32_t envH,
                        int32_t notMask);
/* The lookup also moves with the pixel's position. dstPitch sets the horizontal step as well as
   the row distance, and dstH sets the vertical step: a pitch of 512 moves half a coordinate unit
   per pixel. x0 and y0 give the position of the region's first pixel, so pieces drawn with their
   own offsets join up. */
VEXEL_API void EBM_EX(const uint32_t *bump, uint32_t *dst, const uint32_t *env, int32_t width,
                      int32_t height, int32_t bumpPitch, int32_t dstPitch, int32_t envW, int32_t envH,
                      int32_t x0, int32_t y0, int32_t dstH);
/* notMask comes before x0, y0 and dstH, so it is not the last argument as it is in MASK_EBM. */
VEXEL_API void MASK_EBM_EX(const uint32_t *bump, uint32_t *dst, const uint32_t *mask,
                           const uint32_t *env, uint32_t maskBits, int32_t width, int32_t height,
                           int32_t bumpPitch, int32_t dstPitch, int32_t maskPitch, int32_t envW,
                           int32_t envH, int32_t notMask, int32_t x0, int32_t y0, int32_t dstH);

/* geometry on whole gapless pictures; turns write an h x w picture */
VEXEL_API void FLIP_X(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
VEXEL_API void FLIP_Y(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
VEXEL_API void FLIP_XY(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
/* w and h describe the source. A 4 x 3 picture becomes 3 x 4, so dst rows are h pixels long. */
VEXEL_API void ROT_CW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
VEXEL_API void ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
VEXEL_API void FLIP_X_ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
VEXEL_API void FLIP_Y_ROT_CCW(const uint32_t *src, uint32_t *dst, int32_t w, int32_t h);
/* rotated draw into the box [x0,x1) x [y0,y1) of dst; sin, cos in 16.16 */
VEXEL_API void DRAW_ROT(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                        int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos);
/* Takes the same arguments as DRAW_ROT, so the two can be exchanged at a call. A sine or cosine of
   1.0 is passed as 65536, and since x1 and y1 are exclusive, a box from 0 to 10 covers ten
   columns. */
VEXEL_API void DRAW_ROT_AA(const uint32_t *src, uint32_t *dst, int32_t x0, int32_t y0, int32_t x1,
                           int32_t y1, int32_t sx, int32_t sy, int32_t dX, int32_t dY, int32_t srcW,
                           int32_t srcH, int32_t dstPitch, int32_t sin, int32_t cos);
/* There is no pitch for either picture, so a part of a larger buffer cannot be described unless it
   spans whole rows. */
VEXEL_API void RESIZE(const uint32_t *src, uint32_t *dst, int32_t srcW, int32_t srcH, int32_t dstW,
                      int32_t dstH);

#ifdef __cplusplus
}
#endif

/* Every export by name, for binding tables and tests. */
#define VEXEL_FOR_EACH_EXPORT(X)                                                                  \
    X(ARGB_) X(EXP2N) X(COPY_MEMORY) X(CLEAR_C) X(MASK_CLEAR_C) X(MASK_INTERSECT)                \
    X(PAINT) X(ADD_) X(ADD_2D) X(MOD_) X(MOD_2X) X(MAX_) X(MIN_) X(ALPHA_T) X(ALPHA_B)           \
    X(BLEND) X(MOVE_BYTE) X(MOVE_BIT) X(V_MUL_ADD)                                               \
    X(MASK_PAINT) X(MASK_ADD) X(MASK_ADD_2D) X(MASK_MOD) X(MASK_MOD_2X) X(MASK_MAX)              \
    X(MASK_MIN) X(MASK_ALPHA_T) X(MASK_ALPHA_B) X(MASK_BLEND) X(MASK_MOVE_BYTE)                  \
    X(MASK_MOVE_BIT) X(MASK_V_MUL_ADD)                                                           \
    X(DPBM_) X(MASK_DPBM) X(DPBM_POINT) X(MASK_DPBM_POINT) X(EBM_) X(EBM_EX) X(MASK_EBM)         \
    X(MASK_EBM_EX)                                                                               \
    X(FLIP_X) X(FLIP_Y) X(FLIP_XY) X(ROT_CW) X(ROT_CCW) X(FLIP_X_ROT_CCW) X(FLIP_Y_ROT_CCW)      \
    X(DRAW_ROT) X(DRAW_ROT_AA) X(RESIZE)

#endif
