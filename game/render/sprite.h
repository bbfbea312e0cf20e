// Sprite: the game's one image type. It owns a gapless ARGB buffer, a
// lock rectangle that limits all drawing into it, a default blend mode and a
// blend factor. Every drawing method clips, works out addresses and makes one
// call into the raster library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
struct TextSurface;
}

namespace starvane {

// How a drawing combines the source with the destination; the numbers are the
// ones a sprite stores and level data never sees.
enum class BlendMode : int32_t {
    Default = 0,  // Draw: the source's own mode; Init: keep the sprite's mode
    Paint = 1,    // copy
    AlphaTest = 2,
    AlphaBlend = 3,
    Add2D = 4,
    Add = 5,
    Multiply = 6,
    Multiply2X = 7,
    Max = 8,
    Min = 9,
    Blend = 10,  // mixed by the source's blend factor
};

struct ClipResult {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool nonEmpty = false;
};

class Sprite {
public:
    Sprite();

    // ---- surface
    void Init(int32_t w, int32_t h, BlendMode op);
    void SetLockRect(int32_t Left, int32_t Right, int32_t Top, int32_t Bottom);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    BlendMode Op() const { return op_; }
    void Op(BlendMode NewOp) { op_ = NewOp; }
    uint32_t BlendFactor() const { return blendFactor_; }
    void BlendFactor(uint32_t f) { blendFactor_ = f; }
    int32_t LockLeft() const { return lockLeft_; }
    int32_t LockRight() const { return lockRight_; }
    int32_t LockTop() const { return lockTop_; }
    int32_t LockBottom() const { return lockBottom_; }
    // Address of pixel (x, y); unchecked. nullptr for a sprite without a buffer.
    uint32_t *PixelAddress(int32_t x, int32_t y);
    const uint32_t *PixelAddress(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t c);
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void ClearBuffer(uint32_t c);
    void ClearRect(int32_t Left, int32_t Right, int32_t Top, int32_t Bottom, uint32_t c);

    // ---- loading; Trans: 0 none, 1 FLIP_X, 2 FLIP_Y, 3 FLIP_XY, 4 ROT_CCW,
    // 5 ROT_CW, 6 FLIP_X_ROT_CCW, 7 FLIP_Y_ROT_CCW; w, h <= 0: source size.
    // A file of more than maxPixels pixels is refused unread, like a missing one.
    void LoadFromFile(const std::string &fName, int32_t Trans, int32_t w, int32_t h,
                      uint64_t maxPixels = UINT64_MAX);
    void LoadFromObject(const platform::TextSurface &Src, int32_t Trans, int32_t w, int32_t h,
                        bool Crop);
    void LoadFromSprite(const Sprite &Src, int32_t Trans, int32_t w, int32_t h, bool Crop);

    // Shows the whole buffer in the window.
    void Present() const;
    // From now on draws into memory lent by someone else: Width x Height
    // pixels, gapless, alive until the sprite is given other memory. What it
    // holds stands for the sprite's pixels. nullptr: back to the own buffer,
    // as it was left.
    void LendPixels(uint32_t *memory);
    // Back to the own buffer, which takes over what the lent memory holds.
    void ReturnPixels();
    bool DrawsIntoLentPixels() const { return pixels_.lent != nullptr; }

    // ---- drawing (this sprite is the destination)
    void Draw(const Sprite &Src, int32_t sx, int32_t sy, BlendMode Op);
    // Draw limited to the part [left, right) x [top, bottom) of Src (in Src's
    // own pixels), Src placed with its top-left pixel at (sx, sy).
    void DrawPart(const Sprite &Src, int32_t sx, int32_t sy, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, BlendMode Op);
    void MaskDraw(const Sprite &Src, const Sprite &SrcMask, int32_t sx, int32_t sy,
                  int32_t mX, int32_t mY, uint32_t Mask, bool NotMask, BlendMode Op);
    void ADraw(const Sprite &Src, int32_t sx, int32_t sy, uint32_t k);
    void MulAddS2X(const Sprite &Src, int32_t sx, int32_t sy, uint32_t Mul, uint32_t Add);
    void MaskMulAddS2X(const Sprite &Src, const Sprite &SrcMask, int32_t sx, int32_t sy,
                       int32_t mX, int32_t mY, uint32_t Mul, uint32_t Add, uint32_t Mask,
                       bool NotMask);
    void MoveByte(const Sprite &Src, int32_t sx, int32_t sy, int32_t chSrc, int32_t chDest);
    void MoveBit(const Sprite &Src, int32_t sx, int32_t sy, uint32_t mbSrc, uint32_t mbDest);
    void MaskMoveByte(const Sprite &Src, const Sprite &SrcMask, int32_t sx, int32_t sy,
                      int32_t mX, int32_t mY, int32_t chSrc, int32_t chDest, uint32_t Mask,
                      bool NotMask);
    void MaskMoveBit(const Sprite &Src, const Sprite &SrcMask, int32_t sx, int32_t sy,
                     int32_t mX, int32_t mY, uint32_t mbSrc, uint32_t mbDest, uint32_t Mask,
                     bool NotMask);
    void MaskClearBuffer(const Sprite &SrcMask, int32_t mX, int32_t mY, uint32_t c,
                         uint32_t Mask, bool NotMask);
    int32_t MaskInterSector(const Sprite &Src, int32_t sx, int32_t sy, uint32_t Mask) const;
    void TileDraw(const Sprite &Src, int32_t dX, int32_t dY, int32_t w, int32_t h, int32_t sx,
                  int32_t sy, BlendMode Op);
    void DrawRotate(const Sprite &Src, int32_t sx, int32_t sy, int32_t dX, int32_t dY,
                    float Angle, bool AA);

    // ---- lit drawing (overwrites the destination with light values)
    void DrawDPBM(const Sprite &Src, int32_t sx, int32_t sy, int32_t Lx, int32_t Ly,
                  int32_t Lz, float Brite, bool PointLite);
    void MaskDrawDPBM(const Sprite &Src, const Sprite &SrcMask, int32_t sx, int32_t sy,
                      int32_t mX, int32_t mY, uint32_t Mask, int32_t Lx, int32_t Ly, int32_t Lz,
                      float Brite, bool NotMask, bool PointLite);
    void DrawEBM(const Sprite &SRCBump, const Sprite &SRCCol, int32_t sx, int32_t sy,
                 bool DestLookup);
    void MaskDrawEBM(const Sprite &SRCBump, const Sprite &SrcMask,
                     const Sprite &SRCCol, int32_t sx, int32_t sy, int32_t mX, int32_t mY,
                     uint32_t Mask, bool NotMask, bool DestLookup);

    // Packed directional light: red, green, blue = X, Y, Z + 128, alpha 0.
    static uint32_t PackLightVector(int32_t Lx, int32_t Ly, int32_t Lz, float Brite);

private:
    ClipResult ClipToBuffer(int32_t left, int32_t right, int32_t top, int32_t bottom) const;
    ClipResult ClipToLock(int32_t left, int32_t right, int32_t top, int32_t bottom) const;
    ClipResult ClipToLockAndMask(int32_t left, int32_t right, int32_t top, int32_t bottom,
                                 int32_t mLeft, int32_t mRight, int32_t mTop,
                                 int32_t mBottom) const;
    static void CopyTransformed(const uint32_t *from, uint32_t *to, int32_t w, int32_t h,
                                int32_t Trans);

    int32_t width_ = 0;
    int32_t height_ = 0;
    BlendMode op_ = BlendMode::Paint;
    int32_t lockLeft_ = 0, lockRight_ = 0, lockTop_ = 0, lockBottom_ = 0;
    // A copy of a sprite drawing into lent memory gets its own pixels.
    struct Pixels {
        std::vector<uint32_t> own;
        uint32_t *lent = nullptr;
        Pixels() = default;
        Pixels(const Pixels &other) : own(other.Copy()) {}
        Pixels &operator=(const Pixels &other) {
            if (this != &other) {
                own = other.Copy();
                lent = nullptr;
            }
            return *this;
        }
        Pixels(Pixels &&) noexcept = default;
        Pixels &operator=(Pixels &&) noexcept = default;
        std::vector<uint32_t> Copy() const { return lent ? std::vector<uint32_t>(lent, lent + own.size()) : own; }
    };
    Pixels pixels_;
    uint32_t blendFactor_ = 0;
};

}  // namespace starvane
