/*
 * Keeps a surface of 32-bit pixels and draws other surfaces into it through the vexel library. The
 * drawing methods mostly share one path: the placed rectangles are clipped to the lock rectangle,
 * MakeRegion turns the clip into start addresses, and a library routine runs over that region with
 * the buffers' widths as row strides. DrawRotate instead passes whole buffers and a box. Loading
 * with a transform or a new size goes through LoadFromSprite, and Init sets size, blend mode and
 * lock rectangle. Pixels lie in the sprite's own buffer unless memory has been lent to it, and
 * PixelAddress hides the difference.
 */
#include "game/render/sprite.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <limits>
#include <utility>

#include "game/render/vexel_binding.h"
#include "platform/platform.h"

namespace starvane {

namespace {

using PlainOp = void (*)(const uint32_t *, uint32_t *, int32_t, int32_t, int32_t, int32_t);
using MaskedOp = void (*)(const uint32_t *, uint32_t *, const uint32_t *, int32_t, int32_t,
                          uint32_t, int32_t, int32_t, int32_t, int32_t);

// Blend modes 1..9; mode 10 (BLEND) takes the source's factor and is handled apart.
const PlainOp kPlainOps[10] = {nullptr,       vexel::PAINT, vexel::ALPHA_T, vexel::ALPHA_B,
                               vexel::ADD_2D, vexel::ADD_,  vexel::MOD_,    vexel::MOD_2X,
                               vexel::MAX_,   vexel::MIN_};
// Same order as kPlainOps, because both are indexed by the blend mode's number. The null in slot 0
// is not reached: the callers test for 1 to 9 first.
const MaskedOp kMaskedOps[10] = {nullptr,          vexel::MASK_PAINT, vexel::MASK_ALPHA_T,
                                 vexel::MASK_ALPHA_B, vexel::MASK_ADD_2D, vexel::MASK_ADD,
                                 vexel::MASK_MOD,  vexel::MASK_MOD_2X, vexel::MASK_MAX,
                                 vexel::MASK_MIN};

int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Far edge of a placed rectangle. Saturating: every clip bound lies in
// [0, Width], so a saturated edge clips exactly like the true one.
int32_t End(int32_t start, int32_t size) { return ClampToInt32(int64_t{start} + size); }

// The library's masked routines take the inverted-mask choice as a word of all ones or all zeros.
int32_t Flag(bool b) { return b ? -1 : 0; }

// 32-bit wrapping difference, for offsets the library treats as 32-bit values.
int32_t WrapSub(int32_t a, int32_t b) {
    // Subtracting as unsigned makes the wrap well defined; signed overflow would be undefined
    // behaviour.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// PixelAddress gives null just when the buffer has no entries, so asking for the first pixel is
// enough.
bool HasPixels(const Sprite &s) { return s.PixelAddress(0, 0) != nullptr; }

// Codes 4-7 turn the picture a quarter and exchange its width and height; an
// unknown code copies it as it is, at its own size.
bool Turns(int32_t Trans) { return Trans >= 4 && Trans <= 7; }

// Clipped region with each buffer's start address; built only from a
// non-empty clip, so every address lies inside its buffer.
struct Region {
    // x0 and y0 are in destination pixels. dst, src and mask all point at the pixel that belongs
    // to that corner, each in its own buffer.
    int32_t x0, y0, w, h;
    uint32_t *dst;
    const uint32_t *src;
    const uint32_t *mask;
};

Region MakeRegion(const ClipResult &c, Sprite &dst, const Sprite *src, int32_t sx,
                  int32_t sy, const Sprite *mask = nullptr, int32_t mX = 0, int32_t mY = 0) {
    Region r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0, dst.PixelAddress(c.x0, c.y0), nullptr, nullptr};
    // The source column under the clip's left edge. A picture placed at sx = -10 and clipped at x0
    // = 0 is read from column 10 on; the mask below follows the same rule with its own position.
    if (src != nullptr) r.src = src->PixelAddress(WrapSub(c.x0, sx), WrapSub(c.y0, sy));
    if (mask != nullptr) r.mask = mask->PixelAddress(WrapSub(c.x0, mX), WrapSub(c.y0, mY));
    return r;
}

float ClampBrite(float b, float lo, float hi) {
    if (!(b >= lo)) return lo;  // NaN too
    return b > hi ? hi : b;
}

}  // namespace

// With both sizes 0, Init sets the blend mode and returns, so a new sprite gets no pixels here.
Sprite::Sprite() { Init(0, 0, BlendMode::Paint); }

// ---------------------------------------------------------------- surface --

void Sprite::Init(int32_t w, int32_t h, BlendMode op) {
    // Default leaves the present blend mode alone. The mode is set before the early returns below,
    // so it changes even when the size does not.
    if (op != BlendMode::Default) op_ = op;
    if (w <= 0 && h <= 0) return;
    // An unchanged size keeps the pixels, the lock rectangle and any lent memory. Callers that
    // need a blank surface have to clear it themselves.
    if (w == width_ && h == height_) return;
    if (w > 0) width_ = w;
    if (h > 0) height_ = h;
    // Has to follow the new width_ and height_, which it checks against. A w or h of 0 or less
    // means the old size was kept, and SetLockRect then falls back to the full extent for that
    // direction.
    SetLockRect(0, w, 0, h);
    // One size still 0 leaves a buffer of no pixels: Pixels keeps Width x Height entries.
    pixels_.lent = nullptr;
    // The old pixels are dropped and the new ones are all 0; addresses taken earlier are no longer
    // valid. Widening before the multiplication keeps a large area from overflowing 32 bits.
    pixels_.own.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u);
}

// Each edge is judged by itself, and a bad one falls back to the surface's own edge instead of
// being clamped. On a surface 100 wide, Left = -5 and Right = 40 give 0 to 40, while Left = 60 and
// Right = 50 give 60 to 100. Right and Bottom are exclusive.
void Sprite::SetLockRect(int32_t Left, int32_t Right, int32_t Top, int32_t Bottom) {
    lockLeft_ = (Left >= 0 && Left < width_) ? Left : 0;
    lockRight_ = (Right > Left && Right <= width_) ? Right : width_;
    lockTop_ = (Top >= 0 && Top < height_) ? Top : 0;
    lockBottom_ = (Bottom > Top && Bottom <= height_) ? Bottom : height_;
}

// Does no bounds check: x and y must already be clipped. Lent memory comes before the own buffer,
// but the own buffer's size still decides whether there are pixels at all.
uint32_t *Sprite::PixelAddress(int32_t x, int32_t y) {
    if (pixels_.own.empty()) return nullptr;
    return (pixels_.lent ? pixels_.lent : pixels_.own.data()) + (std::ptrdiff_t{y} * width_ + x);
}

const uint32_t *Sprite::PixelAddress(int32_t x, int32_t y) const {
    if (pixels_.own.empty()) return nullptr;
    return (pixels_.lent ? pixels_.lent : pixels_.own.data()) + (std::ptrdiff_t{y} * width_ + x);
}

// The present pixels are not copied into the memory, which must have room for width times height
// entries and stay alive until ReturnPixels or a resize by Init. A sprite without pixels ignores
// the call.
void Sprite::LendPixels(uint32_t *memory) {
    if (!pixels_.own.empty()) pixels_.lent = memory;
}

// Copies what was drawn into the lent memory back to the own buffer before letting go of it;
// without the copy the older own pixels would show again. Does nothing when no memory is lent.
void Sprite::ReturnPixels() {
    if (!pixels_.lent) return;
    std::copy(pixels_.lent, pixels_.lent + pixels_.own.size(), pixels_.own.begin());
    pixels_.lent = nullptr;
}

void Sprite::SetPixel(int32_t x, int32_t y, uint32_t c) {
    // Writing obeys the lock rectangle, while GetPixel reads from the whole surface and answers 0
    // outside it.
    if (x >= lockLeft_ && x < lockRight_ && y >= lockTop_ && y < lockBottom_) *PixelAddress(x, y) = c;
}

uint32_t Sprite::GetPixel(int32_t x, int32_t y) const {
    if (x >= 0 && x < width_ && y >= 0 && y < height_) return *PixelAddress(x, y);
    return 0;
}

void Sprite::ClearBuffer(uint32_t c) {
    // The rectangle can be empty, for one on a surface without pixels, and the clearing routine
    // must not get a null address or a size below 1.
    if (lockLeft_ >= lockRight_ || lockTop_ >= lockBottom_) return;
    vexel::CLEAR_C(PixelAddress(lockLeft_, lockTop_), lockRight_ - lockLeft_, lockBottom_ - lockTop_,
                   width_, c);
}

void Sprite::ClearRect(int32_t Left, int32_t Right, int32_t Top, int32_t Bottom, uint32_t c) {
    const ClipResult r = ClipToLock(Left, Right, Top, Bottom);
    if (!r.nonEmpty) return;
    vexel::CLEAR_C(PixelAddress(r.x0, r.y0), r.x1 - r.x0, r.y1 - r.y0, width_, c);
}

void Sprite::Present() const {
    if (HasPixels(*this)) platform::Present(PixelAddress(0, 0), width_, height_);
}

// ---------------------------------------------------------------- loading --

void Sprite::LoadFromFile(const std::string &fName, int32_t Trans, int32_t w, int32_t h,
                          uint64_t maxPixels) {
    // The file is first loaded plainly into a temporary sprite, then turned and sized from there.
    // On this route the blend mode becomes Paint, the temporary's own; the plain route below keeps
    // the mode this sprite had.
    if (Trans != 0 || w > 0 || h > 0) {
        Sprite loaded;
        loaded.LoadFromFile(fName, 0, 0, 0, maxPixels);
        if (!HasPixels(loaded)) return;  // a failed load leaves this sprite as it was
        LoadFromSprite(loaded, Trans, w, h, false);
        return;
    }
    platform::Image image;
    if (!platform::LoadImageFile(fName, image, maxPixels)) return;
    // Checked before Init, so a picture with too few pixels leaves this sprite untouched and the
    // copy cannot read past the end.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return;
    Init(image.width, image.height, BlendMode::Default);
    vexel::COPY_MEMORY(image.pixels.data(), PixelAddress(0, 0),
                       static_cast<uint32_t>(static_cast<size_t>(width_) * height_ * 4));
}

void Sprite::LoadFromObject(const platform::TextSurface &Src, int32_t Trans, int32_t w,
                                  int32_t h, bool Crop) {
    const int32_t w0 = Src.width, h0 = Src.height;
    if (Trans != 0 || w > 0 || h > 0) {
        Sprite picture;
        picture.LoadFromObject(Src, 0, 0, 0, false);
        LoadFromSprite(picture, Trans, w, h, Crop);
        return;
    }
    Init(w0, h0, BlendMode::Paint);
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    // Init keeps the old size for a width or height of 0, so the sizes are compared again before
    // copying. Without this an empty source could be read as if it filled the old surface.
    if (width_ != w0 || height_ != h0 || count == 0 || Src.pixels.size() < count) return;
    vexel::COPY_MEMORY(Src.pixels.data(), PixelAddress(0, 0), static_cast<uint32_t>(count * 4));
}

void Sprite::LoadFromSprite(const Sprite &Src, int32_t Trans, int32_t w, int32_t h,
                                  bool Crop) {
    if (&Src == this) {  // the library never reads and writes the same block
        // Init below also wipes the buffer when the size changes, so the pixels must be copied out
        // beforehand.
        const Sprite copy = Src;
        LoadFromSprite(copy, Trans, w, h, Crop);
        return;
    }
    // Noted before the missing sizes are filled in, as w and h are both set afterwards. A single
    // missing size takes the source's, without keeping the proportions: a 100 x 50 source with w =
    // 200 and h = 0 becomes 200 x 50.
    const bool sized = w > 0 || h > 0;
    if (w <= 0) w = Src.width_;
    if (h <= 0) h = Src.height_;
    const int32_t sw = Src.width_, sh = Src.height_;

    if (!sized) {
        // Without a requested size a quarter turn changes the surface's shape: a 100 x 50 source
        // gives 50 x 100.
        if (Turns(Trans)) std::swap(w, h);
        Init(w, h, Src.op_);
        if (HasPixels(Src) && HasPixels(*this))
            CopyTransformed(Src.PixelAddress(0, 0), PixelAddress(0, 0), sw, sh, Trans);
        return;
    }

    // A requested size is the finished one, after any turn, so w and h are not exchanged here.
    Init(w, h, Src.op_);
    // An empty source leaves the sized buffer as Init made it.
    if (!HasPixels(Src) || !HasPixels(*this)) return;

    // Cropping copies the top-left part unscaled and ignores Trans. It needs a requested size,
    // since the branch above has already returned without one.
    if (Crop) {
        // The requested size should not exceed the source's; copy no more than it has.
        vexel::PAINT(Src.PixelAddress(0, 0), PixelAddress(0, 0), std::min(width_, sw),
                     std::min(height_, sh), sw, width_);
        return;
    }
    if (Trans == 0) {
        vexel::RESIZE(Src.PixelAddress(0, 0), PixelAddress(0, 0), sw, sh, width_, height_);
    } else if (int64_t{w} * h > int64_t{sw} * sh) {
        // Growing: transform at the source's size, then resize.
        std::vector<uint32_t> scratch(static_cast<size_t>(sw) * static_cast<size_t>(sh));
        CopyTransformed(Src.PixelAddress(0, 0), scratch.data(), sw, sh, Trans);
        // The scratch picture's size after the transform: a 20 x 10 source turned a quarter is
        // read as 10 x 20 when it is stretched to the final size.
        const int32_t tw = Turns(Trans) ? sh : sw, th = Turns(Trans) ? sw : sh;
        vexel::RESIZE(scratch.data(), PixelAddress(0, 0), tw, th, width_, height_);
    } else {
        // Shrinking (or the same area): resize, then transform the smaller picture.
        const int32_t rw = Turns(Trans) ? h : w, rh = Turns(Trans) ? w : h;
        // The size before the turn, so that the turn ends at w x h. For a 20 x 40 result with code
        // 4 the source is resized to 40 x 20, then turned.
        std::vector<uint32_t> scratch(static_cast<size_t>(w) * static_cast<size_t>(h));
        vexel::RESIZE(Src.PixelAddress(0, 0), scratch.data(), sw, sh, rw, rh);
        CopyTransformed(scratch.data(), PixelAddress(0, 0), rw, rh, Trans);
    }
}

// w and h are the size of from; after codes 4 to 7 the rows in to are h pixels long. Both blocks
// hold w * h pixels and must not be the same one. Code 0 and unknown codes end in the plain copy.
void Sprite::CopyTransformed(const uint32_t *from, uint32_t *to, int32_t w, int32_t h,
                                   int32_t Trans) {
    if (w <= 0 || h <= 0) return;
    switch (Trans) {
        case 1: vexel::FLIP_X(from, to, w, h); break;
        case 2: vexel::FLIP_Y(from, to, w, h); break;
        case 3: vexel::FLIP_XY(from, to, w, h); break;
        case 4: vexel::ROT_CCW(from, to, w, h); break;
        case 5: vexel::ROT_CW(from, to, w, h); break;
        case 6: vexel::FLIP_X_ROT_CCW(from, to, w, h); break;
        case 7: vexel::FLIP_Y_ROT_CCW(from, to, w, h); break;
        default:
            vexel::COPY_MEMORY(from, to,
                               static_cast<uint32_t>(static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
            break;
    }
}

// --------------------------------------------------------------- clipping --

ClipResult Sprite::ClipToBuffer(int32_t left, int32_t right, int32_t top,
                                      int32_t bottom) const {
    // Clips to the whole surface and not to the lock rectangle. MaskInterSector uses it, because
    // it only reads and the lock limits drawing.
    ClipResult r;
    r.x0 = std::max(0, left);
    r.x1 = std::min(width_, right);
    r.y0 = std::max(0, top);
    r.y1 = std::min(height_, bottom);
    r.nonEmpty = r.x0 < r.x1 && r.y0 < r.y1;
    return r;
}

// Edges are half-open, so rectangles that merely touch give an empty result. x1 can then be below
// x0, which is why callers test nonEmpty before they form sizes or addresses.
ClipResult Sprite::ClipToLock(int32_t left, int32_t right, int32_t top, int32_t bottom) const {
    ClipResult r;
    r.x0 = std::max(lockLeft_, left);
    r.x1 = std::min(lockRight_, right);
    r.y0 = std::max(lockTop_, top);
    r.y1 = std::min(lockBottom_, bottom);
    r.nonEmpty = r.x0 < r.x1 && r.y0 < r.y1;
    return r;
}

ClipResult Sprite::ClipToLockAndMask(int32_t left, int32_t right, int32_t top, int32_t bottom,
                                           int32_t mLeft, int32_t mRight, int32_t mTop,
                                           int32_t mBottom) const {
    ClipResult r;
    // The overlap of three rectangles: lock, picture and mask. Nothing is drawn where the mask
    // picture does not reach, even with the mask inverted.
    r.x0 = std::max({lockLeft_, left, mLeft});
    r.x1 = std::min({lockRight_, right, mRight});
    r.y0 = std::max({lockTop_, top, mTop});
    r.y1 = std::min({lockBottom_, bottom, mBottom});
    r.nonEmpty = r.x0 < r.x1 && r.y0 < r.y1;
    return r;
}

// ---------------------------------------------------------------- drawing --

// left, right, top, bottom of sprite S placed with its top-left pixel at (x, y)
#define VX_SRC_RECT(S, x, y) (x), End((x), (S).width_), (y), End((y), (S).height_)

void Sprite::Draw(const Sprite &Src, int32_t sx, int32_t sy, BlendMode Op) {
    DrawPart(Src, sx, sy, 0, 0, Src.width_, Src.height_, Op);
}

void Sprite::DrawPart(const Sprite &Src, int32_t sx, int32_t sy, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, BlendMode Op) {
    // left, top, right and bottom are in the source's pixels, and trimming them to the picture
    // keeps the reads inside its buffer.
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, Src.width_), bottom = std::min(bottom, Src.height_);
    if (left >= right || top >= bottom) return;
    // (sx, sy) is where the whole picture's top-left would lie, not the part's: columns 10 to 20
    // with sx = 100 land on 110 to 120. That is why MakeRegion below can take sx and sy unchanged.
    const ClipResult c = ClipToLock(End(sx, left), End(sx, right), End(sy, top), End(sy, bottom));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    // Resolved before the choice below, so that a source whose own mode is Blend gets its factor.
    // A number outside 1 to 9 that is not Blend draws nothing.
    if (Op == BlendMode::Default) Op = Src.op_;
    if (Op == BlendMode::Blend)
        vexel::BLEND(r.src, r.dst, r.w, r.h, Src.width_, width_, Src.blendFactor_);
    else if (const int32_t i = static_cast<int32_t>(Op); i >= 1 && i < 10)
        kPlainOps[i](r.src, r.dst, r.w, r.h, Src.width_, width_);
}

void Sprite::MaskDraw(const Sprite &Src, const Sprite &SrcMask, int32_t sx,
                            int32_t sy, int32_t mX, int32_t mY, uint32_t Mask, bool NotMask,
                            BlendMode Op) {
    // Picture and mask are placed independently, the picture at (sx, sy) and the mask at (mX, mY),
    // both in this surface's pixels.
    const ClipResult c = ClipToLockAndMask(VX_SRC_RECT(Src, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy, &SrcMask, mX, mY);
    if (Op == BlendMode::Default) Op = Src.op_;
    if (Op == BlendMode::Blend)
        vexel::MASK_BLEND(r.src, r.dst, r.mask, r.w, r.h, Mask, Src.width_, width_,
                          SrcMask.width_, Flag(NotMask), Src.blendFactor_);
    else if (const int32_t i = static_cast<int32_t>(Op); i >= 1 && i < 10)
        kMaskedOps[i](r.src, r.dst, r.mask, r.w, r.h, Mask, Src.width_, width_, SrcMask.width_,
                       Flag(NotMask));
}

void Sprite::ADraw(const Sprite &Src, int32_t sx, int32_t sy, uint32_t k) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(Src, sx, sy));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    // Takes the factor k from the caller; the source's own blend mode and factor play no part.
    vexel::BLEND(r.src, r.dst, r.w, r.h, Src.width_, width_, k);
}

void Sprite::MulAddS2X(const Sprite &Src, int32_t sx, int32_t sy, uint32_t Mul,
                             uint32_t Add) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(Src, sx, sy));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    // Mul and Add go to the library as they are, and the source's blend mode is not consulted. The
    // byte and bit moves below work the same way with their channel and bit arguments.
    vexel::V_MUL_ADD(r.src, r.dst, r.w, r.h, Src.width_, width_, Mul, Add);
}

void Sprite::MaskMulAddS2X(const Sprite &Src, const Sprite &SrcMask, int32_t sx,
                                 int32_t sy, int32_t mX, int32_t mY, uint32_t Mul, uint32_t Add,
                                 uint32_t Mask, bool NotMask) {
    const ClipResult c = ClipToLockAndMask(VX_SRC_RECT(Src, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy, &SrcMask, mX, mY);
    vexel::MASK_V_MUL_ADD(r.src, r.dst, r.mask, r.w, r.h, Mask, Src.width_, width_, SrcMask.width_,
                          Flag(NotMask), Mul, Add);
}

void Sprite::MoveByte(const Sprite &Src, int32_t sx, int32_t sy, int32_t chSrc,
                            int32_t chDest) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(Src, sx, sy));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    vexel::MOVE_BYTE(r.src, r.dst, r.w, r.h, Src.width_, width_, chSrc, chDest);
}

void Sprite::MoveBit(const Sprite &Src, int32_t sx, int32_t sy, uint32_t mbSrc,
                           uint32_t mbDest) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(Src, sx, sy));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    vexel::MOVE_BIT(r.src, r.dst, r.w, r.h, Src.width_, width_, mbSrc, mbDest);
}

void Sprite::MaskMoveByte(const Sprite &Src, const Sprite &SrcMask, int32_t sx,
                                int32_t sy, int32_t mX, int32_t mY, int32_t chSrc, int32_t chDest,
                                uint32_t Mask, bool NotMask) {
    const ClipResult c = ClipToLockAndMask(VX_SRC_RECT(Src, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy, &SrcMask, mX, mY);
    vexel::MASK_MOVE_BYTE(r.src, r.dst, r.mask, r.w, r.h, Mask, Src.width_, width_, SrcMask.width_,
                          Flag(NotMask), chSrc, chDest);
}

void Sprite::MaskMoveBit(const Sprite &Src, const Sprite &SrcMask, int32_t sx,
                               int32_t sy, int32_t mX, int32_t mY, uint32_t mbSrc, uint32_t mbDest,
                               uint32_t Mask, bool NotMask) {
    const ClipResult c = ClipToLockAndMask(VX_SRC_RECT(Src, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy, &SrcMask, mX, mY);
    vexel::MASK_MOVE_BIT(r.src, r.dst, r.mask, r.w, r.h, Mask, Src.width_, width_, SrcMask.width_,
                         Flag(NotMask), mbSrc, mbDest);
}

void Sprite::MaskClearBuffer(const Sprite &SrcMask, int32_t mX, int32_t mY, uint32_t c,
                                   uint32_t Mask, bool NotMask) {
    const ClipResult clip = ClipToLock(VX_SRC_RECT(SrcMask, mX, mY));
    if (!clip.nonEmpty) return;
    // There is no source picture, so src stays null and the mask's rectangle alone is clipped
    // against the lock.
    const Region r = MakeRegion(clip, *this, nullptr, 0, 0, &SrcMask, mX, mY);
    vexel::MASK_CLEAR_C(r.dst, r.mask, r.w, r.h, Mask, width_, SrcMask.width_, c, Flag(NotMask));
}

int32_t Sprite::MaskInterSector(const Sprite &Src, int32_t sx, int32_t sy,
                                      uint32_t Mask) const {
    const ClipResult c = ClipToBuffer(VX_SRC_RECT(Src, sx, sy));
    // Without overlap the answer is 0 and the library is not called.
    if (!c.nonEmpty) return 0;
    const uint32_t *src = Src.PixelAddress(WrapSub(c.x0, sx), WrapSub(c.y0, sy));
    return vexel::MASK_INTERSECT(src, PixelAddress(c.x0, c.y0), c.x1 - c.x0, c.y1 - c.y0, Src.width_,
                                 width_, Mask);
}

void Sprite::TileDraw(const Sprite &Src, int32_t dX, int32_t dY, int32_t w, int32_t h,
                            int32_t sx, int32_t sy, BlendMode Op) {
    const int32_t savedLeft = lockLeft_, savedRight = lockRight_;
    const int32_t savedTop = lockTop_, savedBottom = lockBottom_;
    const int32_t tw = Src.width_, th = Src.height_;
    // In 64 bits, so an area near the end of the 32-bit range does not wrap round to a negative
    // edge.
    const int64_t areaRight = int64_t{dX} + w, areaBottom = int64_t{dY} + h;

    // Narrow the lock rectangle to the area; any exit below restores it.
    if (tw <= 0 || th <= 0) goto restore;
    // The lock is only ever narrowed: an area that starts left of it leaves the edge alone, and
    // one that starts at or past its right edge has nothing to draw.
    if (dX > lockLeft_) {
        if (dX >= lockRight_) goto restore;
        lockLeft_ = dX;
    }
    if (dY > lockTop_) {
        if (dY >= lockBottom_) goto restore;
        lockTop_ = dY;
    }
    if (areaRight <= lockLeft_) goto restore;
    if (areaRight < lockRight_) lockRight_ = static_cast<int32_t>(areaRight);
    if (areaBottom <= lockTop_) goto restore;
    if (areaBottom < lockBottom_) lockBottom_ = static_cast<int32_t>(areaBottom);

    {
        // First copy's offset, congruent to the shift and in [-tile, -1].
        const int64_t offX = sx - static_cast<int64_t>(std::floor((double(sx) + tw) / tw)) * tw;
        // With th = 64, a shift of 10 gives 10 - 64 = -54, and -70 gives -70 + 64 = -6. A shift of
        // 0 gives -64, a copy that ends just where the area begins.
        const int64_t offY = sy - static_cast<int64_t>(std::floor((double(sy) + th) / th)) * th;
        // Counted from the requested area and not from the narrowed lock, so the pattern does not
        // slide when the area is partly clipped.
        int64_t x0 = dX + offX, y = dY + offY;
        // Copies entirely left of or above the lock rectangle would clip to
        // nothing; start at the first one that reaches into it.
        if (x0 + tw <= lockLeft_) x0 += ((lockLeft_ - x0) / tw) * tw;
        // For lockTop_ = 0, th = 64 and y = -300, four whole tiles are skipped and y becomes -44.
        // Moving by whole tiles keeps the pattern in phase.
        if (y + th <= lockTop_) y += ((lockTop_ - y) / th) * th;
        for (; y <= lockBottom_ - 1; y += th)
            for (int64_t x = x0; x <= lockRight_ - 1; x += tw)
                Draw(Src, static_cast<int32_t>(x), static_cast<int32_t>(y), Op);
    }

// Every path out of the method has to pass here, or the narrowed lock would go on clipping later
// drawing.
restore:
    lockLeft_ = savedLeft;
    lockRight_ = savedRight;
    lockTop_ = savedTop;
    lockBottom_ = savedBottom;
}

void Sprite::DrawRotate(const Sprite &Src, int32_t sx, int32_t sy, int32_t dX,
                              int32_t dY, float Angle, bool AA) {
    if (lockLeft_ >= lockRight_ || lockTop_ >= lockBottom_) return;
    const int32_t tw = Src.width_, th = Src.height_;
    const double angle = Angle;
    // Sine and cosine in 16.16 fixed point, where 65536 stands for 1. Angle is in radians.
    const int64_t Sn = std::llrint(std::sin(angle) * 65536.0);
    const int64_t Cs = std::llrint(std::cos(angle) * 65536.0);

    // The turned source's corners in 16.16 destination coordinates; 64-bit
    // because far-away positions do not fit 32 bits.
    int64_t minX = std::numeric_limits<int64_t>::max(), maxX = std::numeric_limits<int64_t>::min();
    int64_t minY = minX, maxY = maxX;
    const int64_t cornersX[2] = {0, tw}, cornersY[2] = {0, th};
    for (int64_t px : cornersX) {
        for (int64_t py : cornersY) {
            // The source point (sx, sy) lands on the centre of pixel (dX, dY), which the added
            // 32768, half a pixel, stands for. At angle 0 a 32 wide picture with sx = 16 and dX =
            // 100 spans 84.5 to 116.5, so the box below runs from 84 to 117, its end exclusive.
            const int64_t X = int64_t{dX} * 65536 + 32768 + (px - sx) * Cs + (py - sy) * Sn;
            // Sn is subtracted here, so with a positive angle a point right of the pivot moves up
            // the screen.
            const int64_t Y = int64_t{dY} * 65536 + 32768 - (px - sx) * Sn + (py - sy) * Cs;
            minX = std::min(minX, X), maxX = std::max(maxX, X);
            minY = std::min(minY, Y), maxY = std::max(maxY, Y);
        }
    }
    // Integer division truncates toward zero, as the box rule wants. Clamping
    // into the lock rectangle keeps the values in 32 bits and an empty box empty.
    const int64_t x0 = std::clamp<int64_t>(minX / 65536, lockLeft_, lockRight_);
    const int64_t y0 = std::clamp<int64_t>(minY / 65536, lockTop_, lockBottom_);
    const int64_t x1 = std::clamp<int64_t>(maxX / 65536 + 1, lockLeft_, lockRight_);
    const int64_t y1 = std::clamp<int64_t>(maxY / 65536 + 1, lockTop_, lockBottom_);
    // Tested before the call, which takes the addresses of both buffers' first pixels and so needs
    // both to exist.
    if (x0 >= x1 || y0 >= y1 || !HasPixels(Src) || !HasPixels(*this)) return;

    const auto rot = AA ? vexel::DRAW_ROT_AA : vexel::DRAW_ROT;
    // The routine gets whole buffers and a box in destination pixels, unlike the region-based
    // calls, because a turned picture has no single source address for the box's corner.
    rot(Src.PixelAddress(0, 0), PixelAddress(0, 0), static_cast<int32_t>(x0), static_cast<int32_t>(y0),
        static_cast<int32_t>(x1), static_cast<int32_t>(y1), sx, sy, dX, dY, tw, th, width_,
        static_cast<int32_t>(Sn), static_cast<int32_t>(Cs));
}

// ------------------------------------------------------------ lit drawing --

uint32_t Sprite::PackLightVector(int32_t Lx, int32_t Ly, int32_t Lz, float Brite) {
    // The result holds x, y and z in one byte each, from high to low, with 128 standing for 0. NaN
    // brightness counts as 0.
    const double b = ClampBrite(Brite, 0.0f, 1.0f);
    // In double: exact while the squared length fits 32 bits, and an over-long
    // vector keeps its direction instead of wrapping.
    const double length2 = double(Lx) * Lx + double(Ly) * Ly + double(Lz) * Lz;
    // The same word comes out below for a brightness of 0; returning early avoids the division by
    // zero.
    if (length2 == 0) return 0x00808080u;  // no direction: no directional light
    // Scales the vector to a length just under 127.5, so a component rounds to at most 127 and the
    // byte to at most 255. A full 127.5 could round to 128 and carry into the next byte. For (0,
    // 0, 10) at brightness 1, z becomes 255 while x and y stay 128.
    const float f = static_cast<float>(b * 127.4999 / std::sqrt(length2));
    const auto component = [f](int32_t v) {
        return static_cast<uint32_t>(std::lrint(double{f} * v) + 128);
    };
    return (component(Lx) << 16) | (component(Ly) << 8) | component(Lz);
}

void Sprite::DrawDPBM(const Sprite &Src, int32_t sx, int32_t sy, int32_t Lx, int32_t Ly,
                            int32_t Lz, float Brite, bool PointLite) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(Src, sx, sy));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy);
    if (PointLite) {
        // Brightness in fixed point with 20 fraction bits: 0.5 becomes 524288. A point light may
        // be negative, down to -2, while PackLightVector limits a directional one to 0 to 1.
        const int32_t k = static_cast<int32_t>(std::lrint(ClampBrite(Brite, -2.0f, 2.0f) * 1048576.0));
        // Lx and Ly are a position on this surface, made relative to the clipped region's corner:
        // a light at 300 over a region that starts at 250 is passed as 50. Without this the light
        // would shift whenever the picture is clipped.
        vexel::DPBM_POINT(r.src, r.dst, r.w, r.h, Src.width_, width_, WrapSub(Lx, r.x0),
                          WrapSub(Ly, r.y0), Lz, k);
    } else {
        // Here Lx, Ly and Lz are a direction, so the region's corner does not matter.
        vexel::DPBM_(r.src, r.dst, r.w, r.h, PackLightVector(Lx, Ly, Lz, Brite), Src.width_, width_);
    }
}

void Sprite::MaskDrawDPBM(const Sprite &Src, const Sprite &SrcMask, int32_t sx,
                                int32_t sy, int32_t mX, int32_t mY, uint32_t Mask, int32_t Lx,
                                int32_t Ly, int32_t Lz, float Brite, bool NotMask, bool PointLite) {
    const ClipResult c = ClipToLockAndMask(VX_SRC_RECT(Src, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    if (!c.nonEmpty) return;
    const Region r = MakeRegion(c, *this, &Src, sx, sy, &SrcMask, mX, mY);
    if (PointLite) {
        const int32_t k = static_cast<int32_t>(std::lrint(ClampBrite(Brite, -2.0f, 2.0f) * 1048576.0));
        // Mask stands before the size here but after the light vector in the directional call
        // below; both are plain 32-bit values, so the compiler would not notice a swap.
        vexel::MASK_DPBM_POINT(r.src, r.dst, r.mask, Mask, r.w, r.h, Src.width_, width_,
                               SrcMask.width_, WrapSub(Lx, r.x0), WrapSub(Ly, r.y0), Lz, k,
                               Flag(NotMask));
    } else {
        vexel::MASK_DPBM(r.src, r.dst, r.mask, r.w, r.h, PackLightVector(Lx, Ly, Lz, Brite), Mask,
                         Src.width_, width_, SrcMask.width_, Flag(NotMask));
    }
}

void Sprite::DrawEBM(const Sprite &SRCBump, const Sprite &SRCCol, int32_t sx,
                           int32_t sy, bool DestLookup) {
    const ClipResult c = ClipToLock(VX_SRC_RECT(SRCBump, sx, sy));
    // SRCCol is handed over whole with its size and is not clipped, so it has to have pixels even
    // when the bump picture is visible.
    if (!c.nonEmpty || !HasPixels(SRCCol)) return;  // no environment: nothing to look up
    const Region r = MakeRegion(c, *this, &SRCBump, sx, sy);
    // The lookup by destination also needs the region's corner and this surface's height, since
    // r.dst alone does not tell where on the surface it lies.
    if (DestLookup)
        vexel::EBM_EX(r.src, r.dst, SRCCol.PixelAddress(0, 0), r.w, r.h, SRCBump.width_, width_,
                      SRCCol.width_, SRCCol.height_, r.x0, r.y0, height_);
    else
        vexel::EBM_(r.src, r.dst, SRCCol.PixelAddress(0, 0), r.w, r.h, SRCBump.width_, width_,
                    SRCCol.width_, SRCCol.height_);
}

void Sprite::MaskDrawEBM(const Sprite &SRCBump, const Sprite &SrcMask,
                               const Sprite &SRCCol, int32_t sx, int32_t sy, int32_t mX,
                               int32_t mY, uint32_t Mask, bool NotMask, bool DestLookup) {
    const ClipResult c =
        ClipToLockAndMask(VX_SRC_RECT(SRCBump, sx, sy), VX_SRC_RECT(SrcMask, mX, mY));
    // The environment is checked as in DrawEBM; the mask needs no such check, because a mask
    // without pixels already gives an empty clip.
    if (!c.nonEmpty || !HasPixels(SRCCol)) return;
    const Region r = MakeRegion(c, *this, &SRCBump, sx, sy, &SrcMask, mX, mY);
    if (DestLookup)
        vexel::MASK_EBM_EX(r.src, r.dst, r.mask, SRCCol.PixelAddress(0, 0), Mask, r.w, r.h,
                           SRCBump.width_, width_, SrcMask.width_, SRCCol.width_, SRCCol.height_,
                           Flag(NotMask), r.x0, r.y0, height_);
    else
        vexel::MASK_EBM(r.src, r.dst, r.mask, SRCCol.PixelAddress(0, 0), Mask, r.w, r.h, SRCBump.width_,
                        width_, SrcMask.width_, SRCCol.width_, SRCCol.height_, Flag(NotMask));
}

#undef VX_SRC_RECT

}  // namespace starvane
