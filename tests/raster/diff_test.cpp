// Differential test: every faster level of the dispatch table against the
// scalar code, which defines each operation. Random buffers biased toward
// edge values, regions inside larger buffers full of guard pixels, every
// extra argument across its legal range; whole buffers compared bit for bit.
//
// VEXEL_SEED=<n> replays a run; VEXEL_SOAK=1 enables the long DiffSoak suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "vx_ops.h"

#if defined(__SANITIZE_ADDRESS__)
#define VX_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature instead of a predefined macro. The test sits
// in an #if of its own because a preprocessor without __has_feature could not parse the call in
// the outer condition.
#define VX_SANITIZED 1
#endif
#endif
#if defined(VX_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// splitmix64: small, and the same sequence on every platform.
struct Rng {
    // The whole state of the generator. A case depends on nothing random but this number and the
    // order of the draws, so adding, removing or reordering a draw in a generator changes the
    // cases an old seed produces.
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint32_t U32() { return uint32_t(Next() >> 32); }
    // n must not be 0. The modulo slightly favours small values, which does not matter for the
    // small n used here.
    uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
    // The span is computed in 64 bits because hi - lo + 1 can exceed int32_t. Range(-2, 3) takes
    // the draw modulo 6 and adds 0..5 to -2. hi must be at least lo: with hi == lo - 1 the modulus
    // would be 0.
    int32_t Range(int32_t lo, int32_t hi) {  // inclusive
        return int32_t(int64_t(lo) + int64_t(Next() % uint64_t(int64_t(hi) - lo + 1)));
    }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result lies in [0, 1) and never reaches 1.
    double Unit() { return double(Next() >> 11) * 0x1.0p-53; }
    template <class T, size_t N>
    T Pick(const T (&items)[N]) {
        return items[Below(N)];
    }
};

struct Profile {
    const char *name;
    // Cases per table entry. RunEntry stops earlier after repeated failures.
    int iterations;
    int32_t maxW, maxH;  // region sizes
    int32_t maxPicture;  // sides of whole pictures (flips, rotation sources, resize)
};

// Values follow the field order: iterations, maxW, maxH, maxPicture. maxW must stay at 71 or more
// and maxH at 11 or more, since the last branches of Width and Height draw from ranges that start
// there.
const Profile kQuick{"quick", 240, 300, 24, 48};
const Profile kSoak{"soak", 6000, 1100, 64, 160};

enum class Fill { Pixels, Mask };

// The two ends and the middle of the byte range with their neighbours, where saturation, rounding
// and sign handling are most likely to differ between scalar and vector code.
uint32_t EdgeByte(Rng &r) {
    static const uint32_t kEdges[] = {0, 1, 127, 128, 254, 255};
    return r.Pick(kEdges);
}

// Four equally likely kinds: fully random, four edge bytes, a per-byte mix of edge and random, and
// a random colour under an edge value in the top byte.
uint32_t BiasedPixel(Rng &r) {
    uint32_t p = 0;
    switch (r.Below(4)) {
    case 0: return r.U32();
    case 1:
        for (int c = 0; c < 4; ++c) p |= EdgeByte(r) << (8 * c);
        return p;
    case 2:
        for (int c = 0; c < 4; ++c) p |= (r.Chance(50) ? EdgeByte(r) : r.Below(256)) << (8 * c);
        return p;
    default: return (r.U32() & 0x00FFFFFFu) | EdgeByte(r) << 24;
    }
}

// Mask pixels lean on the top byte: 0x80000000 and 0x7F000000 differ in bit 31 and in all the bits
// below it, so a test of the wrong bit shows. The single-bit case does the same for the other
// positions.
uint32_t MaskPixel(Rng &r) {
    switch (r.Below(8)) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu;
    case 2: return 0xFF000000u;
    case 3: return 0x80000000u;
    case 4: return 0x7F000000u;
    case 5: return 1u << r.Below(32);
    case 6: return r.U32();
    default: return BiasedPixel(r);
    }
}

// A 32-bit pattern argument (blend factors, light vectors, bit masks).
uint32_t Pattern(Rng &r) {
    static const uint32_t kCommon[] = {0u,          0xFFFFFFFFu, 0x80808080u, 0xFF000000u,
                                       0x00FFFFFFu, 0x80000000u, 0x7F7F7F7Fu, 0x01010101u};
    switch (r.Below(3)) {
    case 0: return r.Pick(kCommon);
    case 1: return BiasedPixel(r);
    default: return r.U32();
    }
}

// Runs of one style, so that vector blocks see uniform content (the
// all-transparent or all-masked shortcuts) as well as mixed content.
void FillRuns(Rng &r, uint32_t *p, size_t n, Fill fill) {
    // Draws a new value at each call, so the styles below differ in how often they call it.
    auto gen = [&] { return fill == Fill::Mask ? MaskPixel(r) : BiasedPixel(r); };
    size_t i = 0;
    while (i < n) {
        // Four runs in five are 1 to 12 pixels long, the others 1 to 64. Short runs change inside
        // a vector block, long ones fill several blocks with one style.
        size_t len = 1 + r.Below(r.Chance(20) ? 64 : 12);
        // Style 0 draws each pixel anew, style 1 repeats c, and style 2 varies the colour under
        // the top byte of c. c is drawn for style 0 too, though unused there.
        uint32_t style = r.Below(3), c = gen();
        // The second condition cuts the last run off at n, so no pixel past the region is written;
        // with n == 0 the outer loop does not run at all.
        for (; len != 0 && i < n; --len, ++i) {
            if (style == 0)
                p[i] = gen();
            else if (style == 1)
                p[i] = c;
            else
                p[i] = (gen() & 0x00FFFFFFu) | (c & 0xFF000000u);
        }
    }
}

// Description of one buffer, not the memory an operation works on: Run copies init for each call,
// so all levels start from the same content.
struct Buf {
    std::string name;
    // Start content of the whole allocation, guards included. FindStray compares against it after
    // the scalar run.
    std::vector<uint32_t> init;
    size_t origin = 0;               // element of the region's (or picture's) first pixel
    int32_t pitch = 1;               // for locating a difference
    std::vector<uint8_t> mayChange;  // per byte; empty for buffers that are only read
};

using Ptrs = const std::vector<uint32_t *> &;

// Names a place by buffer index and element offset instead of by pointer, because each run puts
// its copies of the buffers at new addresses. At turns it into a pointer for the run at hand.
struct View {
    int buf = 0;
    size_t origin = 0;
    int32_t pitch = 1;
    uint32_t *At(Ptrs p) const { return p[size_t(buf)] + origin; }
};

struct Case {
    std::vector<Buf> bufs;
    std::string args;
    // Runs after the generator has returned, and once per level, so the generators capture by
    // value. The pointer list has the same order as bufs.
    std::function<uint64_t(const vx::Ops &, Ptrs)> call;  // returns the export's result, if any
};

// Builds one case: buffers, argument description and the call.
struct Gen {
    // Held by reference: the caller's generator and profile must outlive this object.
    Rng &rng;
    const Profile &prof;
    Case c;
    std::ostringstream args;

    // Regions of this case have no gaps between rows (walkers may take such
    // rows as one).
    bool gapless = false;

    Gen(Rng &r, const Profile &p) : rng(r), prof(p) {}

    // Arg and Hex only collect text for failure messages. A replay draws the values again from the
    // seed and does not read this text.
    void Arg(const char *name, int64_t v) { args << name << '=' << v << ' '; }
    void Hex(const char *name, uint32_t v) {
        char text[16];
        // Two characters of prefix, eight digits and the terminator make 11 bytes, which fit in
        // text.
        std::snprintf(text, sizeof text, "0x%08" PRIX32, v);
        args << name << '=' << text << ' ';
    }

    // Half of the widths are 1 to 17. An SSE2 register holds 4 pixels and an AVX2 register 8, so
    // these cover no full block, one or two full blocks, and the possible leftovers after them.
    // Another 30 percent are 18 to 70, the rest up to maxW.
    int32_t Width() {
        uint32_t pick = rng.Below(100);
        if (pick < 50) return rng.Range(1, 17);
        if (pick < 80) return rng.Range(18, 70);
        return rng.Range(71, prof.maxW);
    }
    // Mostly few rows: row handling repeats, so the time is better spent on more cases than on
    // tall ones.
    int32_t Height() {
        uint32_t pick = rng.Below(100);
        if (pick < 60) return rng.Range(1, 3);
        if (pick < 90) return rng.Range(4, 10);
        return rng.Range(11, prof.maxH);
    }
    int32_t Side() {  // one side of a whole picture
        uint32_t pick = rng.Below(100);
        if (pick < 50) return rng.Range(1, 17);
        return rng.Range(1, prof.maxPicture);
    }

    // Appends a buffer of size elements and returns its index. The push_back may move the earlier
    // Buf objects, so references to them must not be kept across this call; the indices stay
    // valid.
    int NewBuf(const char *name, size_t size, bool out) {
        Buf b;
        b.name = name;
        b.init.resize(size);
        for (auto &v : b.init) v = rng.U32();  // guard pixels
        // Four flags per element, all forbidden at first. MayChange or the generator itself then
        // opens the bytes the operation may write.
        if (out) b.mayChange.assign(size * 4, 0);
        c.bufs.push_back(std::move(b));
        return int(c.bufs.size()) - 1;
    }

    // A w x h region inside a buffer. pitch 0 and left -1 choose a layout:
    // gapless or with gaps between rows, guard rows around it, or tight, the
    // allocation starting and ending exactly at the region so that the
    // sanitizer sees any read past either end.
    View Region(const char *name, int32_t w, int32_t h, Fill fill, bool out, int32_t pitch = 0,
                int32_t left = -1) {
        // Tight needs both the pitch and the left edge to be free, and w > 0. Otherwise a region
        // of width 0 and height 1 would give a buffer of size 0.
        bool tight = pitch == 0 && left < 0 && w > 0 && rng.Chance(30);
        // max(w, 1) keeps the pitch positive for width 0, which Locate needs for its division.
        // gapless takes effect only here, so it must be set before the regions are made, and a
        // pitch passed by the caller overrides it.
        if (pitch == 0) pitch = std::max(w, 1) + (gapless || rng.Chance(35) ? 0 : rng.Range(1, 9));
        if (left < 0) left = tight ? 0 : rng.Range(0, pitch - w);
        int32_t top = tight ? 0 : rng.Range(1, 2), bottom = tight ? 0 : rng.Range(1, 2);
        // With w=5, h=3, pitch=7 the tight size is 2*7+5 = 19, so the last pixel is the last
        // element. With top=1 and bottom=2 the same region takes (1+3+2)*7 = 42 elements, and
        // left=1 puts its origin at 1*7+1 = 8.
        size_t size =
            tight ? size_t(h - 1) * size_t(pitch) + size_t(w) : size_t(top + h + bottom) * size_t(pitch);
        View v;
        v.buf = NewBuf(name, size, out);
        v.origin = size_t(top) * size_t(pitch) + size_t(left);
        v.pitch = pitch;
        // NewBuf has just appended this buffer, so back() is the one v.buf refers to.
        Buf &b = c.bufs.back();
        b.origin = v.origin;
        b.pitch = pitch;
        // Only pixels inside the region get the biased fill. Gaps and guard rows keep the random
        // values from NewBuf.
        for (int32_t y = 0; y < h; ++y)
            FillRuns(rng, &b.init[v.origin + size_t(y) * size_t(pitch)], size_t(w), fill);
        args << name << "{pitch=" << pitch << " at=" << v.origin << (tight ? " tight" : "") << "} ";
        return v;
    }

    // A gapless picture of count pixels, with guards before and after or tight.
    View Picture(const char *name, size_t count, int32_t width, Fill fill, bool out) {
        // A picture of 0 pixels is never tight, so its buffer still holds at least two guards and
        // the index used for filling below stays in range.
        bool tight = count > 0 && rng.Chance(30);
        size_t before = tight ? 0 : size_t(rng.Range(1, 9)), after = tight ? 0 : size_t(rng.Range(1, 9));
        View v;
        v.buf = NewBuf(name, before + count + after, out);
        v.origin = before;
        // For reports only, as the pixels are contiguous anyway. At least 1, because flips can
        // have width 0 and Locate divides by it.
        v.pitch = std::max(width, 1);
        Buf &b = c.bufs.back();
        b.origin = before;
        b.pitch = v.pitch;
        FillRuns(rng, &b.init[before], count, fill);
        args << name << "{at=" << before << (tight ? " tight" : "") << "} ";
        return v;
    }

    // Alias of another region's buffer at the same position (allowed: only
    // overlap at another position is outside the contract).
    View Alias(const View &of, const char *name) {
        // The text is fixed, so the view passed in must be that of dst. No new buffer is made; the
        // flags of dst then also govern writes through the alias.
        args << name << "=dst ";
        return of;
    }

    // v must belong to a buffer made with out == true, since the flags of a read-only buffer are
    // an empty vector. A width or height of 0 marks nothing, so any write then counts as stray.
    void MayChange(const View &v, int32_t w, int32_t h) {
        Buf &b = c.bufs[size_t(v.buf)];
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                size_t e = v.origin + size_t(y) * size_t(v.pitch) + size_t(x);
                std::memset(&b.mayChange[e * 4], 1, 4);
            }
    }

    // The value 0, which selects no mask bit at all, is included on purpose, as are single bits
    // anywhere in the pixel.
    uint32_t MaskBits() {
        static const uint32_t kTypical[] = {0xFF000000u, 0x80000000u, 0x20000000u,
                                            0xFFFFFFFFu, 0x00FFFFFFu, 0u};
        switch (rng.Below(3)) {
        case 0: return rng.Pick(kTypical);
        case 1: return 1u << rng.Below(32);
        default: return rng.U32();
        }
    }
    // One time in five an arbitrary integer: the levels must agree with the scalar code on how
    // values other than 0, 1 and -1 are read.
    int32_t NotMask() {
        static const int32_t kValues[] = {0, 1, -1};
        return rng.Chance(80) ? rng.Pick(kValues) : int32_t(rng.U32());
    }
};

// ---- extra arguments of the blend family -------------------------------------

struct NoExtra {
    // Make of these argument types draws the values, notes them in the text and returns a tuple.
    // The case generators append its elements to the call with std::apply, so their order must
    // match the last parameters of the export.
    static std::tuple<> Make(Gen &) { return {}; }
};
struct BlendK {
    static std::tuple<uint32_t> Make(Gen &g) {
        uint32_t k = Pattern(g.rng);
        g.Hex("k", k);
        return {k};
    }
};
struct Channels {
    // Half of the draws are 0..3, a quarter lie a little or well outside that, and a quarter are
    // any 32-bit value, so the levels must also treat out-of-range channels as the scalar code
    // does.
    static int32_t One(Rng &r) {
        switch (r.Below(4)) {
        case 0:
        case 1: return r.Range(0, 3);
        case 2: return r.Range(-9, 300);
        default: return int32_t(r.U32());
        }
    }
    static std::tuple<int32_t, int32_t> Make(Gen &g) {
        int32_t s = One(g.rng), d = One(g.rng);
        g.Arg("chSrc", s);
        g.Arg("chDest", d);
        return {s, d};
    }
};
struct BitMasks {
    static std::tuple<uint32_t, uint32_t> Make(Gen &g) {
        // The destination mask comes from the pattern generator half of the time, so many pairs
        // select overlapping or unequal sets of bits.
        uint32_t s = g.MaskBits(), d = g.rng.Chance(50) ? g.MaskBits() : Pattern(g.rng);
        g.Hex("mbSrc", s);
        g.Hex("mbDest", d);
        return {s, d};
    }
};
struct MulAdd {
    static std::tuple<uint32_t, uint32_t> Make(Gen &g) {
        uint32_t m = Pattern(g.rng), a = Pattern(g.rng);
        g.Hex("mul", m);
        g.Hex("add", a);
        return {m, a};
    }
};

// ---- case generators, one per argument family --------------------------------

template <auto M, class X>
void TwoBuffer(Gen &g) {
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    // dst comes first so that src can alias it.
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    // One case in ten works in place. Code that reads several pixels ahead or stores before it has
    // loaded shows up here.
    View src = g.rng.Chance(10) ? g.Alias(dst, "src") : g.Region("src", w, h, Fill::Pixels, false);
    g.MayChange(dst, w, h);
    auto extra = X::Make(g);
    // The lambda copies the views, sizes and extra arguments. M is a pointer to a member of the
    // table, so o.*M picks the function of whichever level is passed in.
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        std::apply([&](auto... e) { (o.*M)(src.At(p), dst.At(p), w, h, src.pitch, dst.pitch, e...); }, extra);
        return 0;
    };
}

// A share of the masked cases has all its regions gapless.
void MaybeGapless(Gen &g) {
    // Has to run before the first Region call, which reads the flag while choosing the pitch.
    g.gapless = g.rng.Chance(25);
    if (g.gapless) g.args << "gapless ";
}

// Same scheme as TwoBuffer with a mask region, its bits and notMask added. The extra arguments go
// last in the call, after notMask.
template <auto M, class X>
void Masked(Gen &g) {
    MaybeGapless(g);
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    View src = g.rng.Chance(10) ? g.Alias(dst, "src") : g.Region("src", w, h, Fill::Pixels, false);
    // With the mask aliased to dst, each write also changes mask content, so a level that reloads
    // the mask after storing a pixel gives another result than the scalar code.
    View mask = g.rng.Chance(15) ? g.Alias(dst, "mask") : g.Region("mask", w, h, Fill::Mask, false);
    g.MayChange(dst, w, h);
    uint32_t bits = g.MaskBits();
    int32_t notMask = g.NotMask();
    g.Hex("maskBits", bits);
    g.Arg("notMask", notMask);
    auto extra = X::Make(g);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        std::apply(
            [&](auto... e) {
                (o.*M)(src.At(p), dst.At(p), mask.At(p), w, h, bits, src.pitch, dst.pitch, mask.pitch,
                       notMask, e...);
            },
            extra);
        return 0;
    };
}

// ---- utilities ------------------------------------------------------------------

int32_t AnyInt(Rng &r) {
    // The range -300..300 crosses both ends of a byte, so clamping and truncation give different
    // results there.
    switch (r.Below(3)) {
    case 0: return r.Range(-300, 300);
    case 1: return r.Range(0, 255);
    default: return int32_t(r.U32());
    }
}

void GenArgb(Gen &g) {
    int32_t a = AnyInt(g.rng), r = AnyInt(g.rng), gr = AnyInt(g.rng), b = AnyInt(g.rng);
    g.Arg("a", a);
    g.Arg("r", r);
    g.Arg("g", gr);
    g.Arg("b", b);
    // No buffers take part; the return value is the only thing FindDiff can compare.
    g.c.call = [=](const vx::Ops &o, Ptrs) -> uint64_t { return o.ARGB_(a, r, gr, b); };
}

void GenExp2n(Gen &g) {
    int32_t n = g.rng.Chance(50) ? g.rng.Range(-70, 70) : int32_t(g.rng.U32());
    g.Arg("n", n);
    g.c.call = [=](const vx::Ops &o, Ptrs) -> uint64_t { return o.EXP2N(n); };
}

void GenCopyMemory(Gen &g) {
    // Half of the counts are at most 64 bytes, four in ten at most 600, and one in ten goes up to
    // maxW * 16, which is 4800 for the quick profile. 0 is possible in each branch.
    uint32_t pick = g.rng.Below(10);
    uint32_t count = uint32_t(pick < 5   ? g.rng.Range(0, 64)
                              : pick < 9 ? g.rng.Range(0, 600)
                                         : g.rng.Range(0, g.prof.maxW * 16));
    // Independent byte offsets 0..7 make source and destination misaligned against words and
    // against each other.
    size_t srcOff = g.rng.Below(8), dstOff = g.rng.Below(8);
    bool tight = g.rng.Chance(30);
    // Rounds the bytes up to words and adds one more. Offset 5 and count 10 need 15 bytes, so
    // (5+10+3)/4 = 4 words, plus 1. The extra word also matters for offset 4 and count 0: a single
    // word has only flags 0..3, and the index mayChange[4] below would be out of range.
    size_t srcWords = (srcOff + count + 3) / 4 + (tight ? 0 : g.rng.Below(4)) + 1;
    size_t dstWords = (dstOff + count + 3) / 4 + (tight ? 0 : g.rng.Below(4)) + 1;
    g.Arg("count", count);
    g.Arg("srcByte", int64_t(srcOff));
    g.Arg("dstByte", int64_t(dstOff));
    int src = g.NewBuf("src", srcWords, false), dst = g.NewBuf("dst", dstWords, true);
    // Marks exact bytes rather than pixels, so an overrun inside a partly written word is found.
    // origin and pitch keep their defaults of 0 and 1, so Locate prints the element number as y
    // and 0 as x.
    std::memset(&g.c.bufs[size_t(dst)].mayChange[dstOff], 1, count);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        o.COPY_MEMORY(reinterpret_cast<const uint8_t *>(p[size_t(src)]) + srcOff,
                      reinterpret_cast<uint8_t *>(p[size_t(dst)]) + dstOff, count);
        return 0;
    };
}

void GenClear(Gen &g) {
    // Width 0 still gets a buffer with guards, and MayChange then marks nothing.
    int32_t w = g.rng.Chance(5) ? 0 : g.Width(), h = g.Height();  // width 0 writes nothing
    g.Arg("w", w);
    g.Arg("h", h);
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    g.MayChange(dst, w, h);
    uint32_t colour = Pattern(g.rng);
    g.Hex("colour", colour);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        o.CLEAR_C(dst.At(p), w, h, dst.pitch, colour);
        return 0;
    };
}

void GenMaskClear(Gen &g) {
    MaybeGapless(g);
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    View mask = g.rng.Chance(15) ? g.Alias(dst, "mask") : g.Region("mask", w, h, Fill::Mask, false);
    g.MayChange(dst, w, h);
    uint32_t bits = g.MaskBits(), colour = Pattern(g.rng);
    int32_t notMask = g.NotMask();
    g.Hex("maskBits", bits);
    g.Hex("colour", colour);
    g.Arg("notMask", notMask);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        o.MASK_CLEAR_C(dst.At(p), mask.At(p), w, h, bits, dst.pitch, mask.pitch, colour, notMask);
        return 0;
    };
}

void GenMaskIntersect(Gen &g) {
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    View a = g.Region("a", w, h, Fill::Mask, false);
    // The view is copied without a note in the arguments, so a text with no b{...} means that the
    // same region was passed twice.
    View b = g.rng.Chance(10) ? a : g.Region("b", w, h, Fill::Mask, false);
    uint32_t bits = g.MaskBits();
    g.Hex("bits", bits);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        // Neither buffer is an output, so any write is stray. The cast keeps a negative result
        // from being sign-extended to 64 bits in the report.
        return uint32_t(o.MASK_INTERSECT(a.At(p), b.At(p), w, h, a.pitch, b.pitch, bits));
    };
}

// ---- lighting -------------------------------------------------------------------

uint32_t Light(Gen &g) {
    uint32_t light = Pattern(g.rng);
    if (g.rng.Chance(40)) light &= 0x00FFFFFFu;  // what the sprite class passes
    g.Hex("light", light);
    return light;
}

// The lighting generators give source, mask and destination separate buffers and never alias them.
template <bool kMasked>
void GenDirectional(Gen &g) {
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    View src = g.Region("src", w, h, Fill::Pixels, false);
    // The empty View would point into buffer 0, but the unmasked branch of the call does not use
    // it.
    View mask = kMasked ? g.Region("mask", w, h, Fill::Mask, false) : View{};
    g.MayChange(dst, w, h);
    uint32_t light = Light(g);
    uint32_t bits = kMasked ? g.MaskBits() : 0;
    int32_t notMask = kMasked ? g.NotMask() : 0;
    if (kMasked) {
        g.Hex("maskBits", bits);
        g.Arg("notMask", notMask);
    }
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        // Both branches are compiled in each instantiation; the template argument only selects
        // which one runs.
        if (kMasked)
            o.MASK_DPBM(src.At(p), dst.At(p), mask.At(p), w, h, light, bits, src.pitch, dst.pitch, mask.pitch,
                        notMask);
        else
            o.DPBM_(src.At(p), dst.At(p), w, h, light, src.pitch, dst.pitch);
        return 0;
    };
}

// Point light inside the contract: |lz| * k < 2^31 and the squared distance
// (largest at a corner of the region) below 2^31 and never 0.
struct PointLight {
    int32_t dx0, dy0, lz, k;
};

// Draws whole candidates until one meets the contract. Arguments are noted only on acceptance, so
// rejected tries leave no trace in the text but do advance the generator.
PointLight MakePointLight(Gen &g, int32_t w, int32_t h) {
    Rng &r = g.rng;
    for (;;) {
        PointLight l{};
        switch (r.Below(4)) {
        case 0: l.k = 1 << 20; break;
        case 1: l.k = 1 << 21; break;
        case 2: l.k = r.Range(0, 4096); break;
        default: l.k = r.Range(0, 1 << 21);
        }
        // Largest |lz| whose product with k stays below 2^31: for k = 1<<20 it is 2047, for 1<<21
        // it is 1023. k can be 0, which must not reach the division; the cap of 30000 applies
        // then.
        int32_t mMax = l.k > 0 ? std::min<int32_t>(INT32_MAX / l.k, 30000) : 30000;
        int32_t m = r.Chance(50) ? r.Range(1, std::min(mMax, 120))
                                 : r.Range(1, std::min(mMax, r.Chance(50) ? 3000 : 30000));
        // m is at least 1, so lz is never 0 and neither is the squared distance, even for a pixel
        // with both offsets 0.
        l.lz = r.Chance(25) ? -m : m;
        auto offset = [&](int32_t span) {
            switch (r.Below(3)) {
            case 0: return r.Range(-20, span + 20);
            case 1: return r.Range(-3000, 3000);
            default: return r.Range(-30000, 30000);
            }
        };
        l.dx0 = offset(w);
        l.dy0 = offset(h);
        // The distance along a row changes by 1 per pixel, so its largest size is at one of the
        // two ends. With dx0 = -3 and w = 5 the ends give 3 and 7.
        int64_t ddx = std::max(std::abs(int64_t(l.dx0)), std::abs(int64_t(l.dx0) - (w - 1)));
        int64_t ddy = std::max(std::abs(int64_t(l.dy0)), std::abs(int64_t(l.dy0) - (h - 1)));
        // Summed in 64 bits, since the terms can pass the limit: offsets and m all at 30000 give
        // 2,700,000,000 against 2,147,483,648 and are rejected.
        if (ddx * ddx + ddy * ddy + int64_t(m) * m < (int64_t(1) << 31)) {
            g.Arg("dx0", l.dx0);
            g.Arg("dy0", l.dy0);
            g.Arg("lz", l.lz);
            g.Arg("k", l.k);
            return l;
        }
    }
}

template <bool kMasked>
void GenPoint(Gen &g) {
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    View dst = g.Region("dst", w, h, Fill::Pixels, true);
    View src = g.Region("src", w, h, Fill::Pixels, false);
    View mask = kMasked ? g.Region("mask", w, h, Fill::Mask, false) : View{};
    g.MayChange(dst, w, h);
    // Drawn after the size is known, as the contract depends on the region's far corner.
    PointLight l = MakePointLight(g, w, h);
    uint32_t bits = kMasked ? g.MaskBits() : 0;
    int32_t notMask = kMasked ? g.NotMask() : 0;
    if (kMasked) {
        g.Hex("maskBits", bits);
        g.Arg("notMask", notMask);
    }
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        if (kMasked)
            o.MASK_DPBM_POINT(src.At(p), dst.At(p), mask.At(p), bits, w, h, src.pitch, dst.pitch, mask.pitch,
                              l.dx0, l.dy0, l.lz, l.k, notMask);
        else
            o.DPBM_POINT(src.At(p), dst.At(p), w, h, src.pitch, dst.pitch, l.dx0, l.dy0, l.lz, l.k);
        return 0;
    };
}

int32_t EnvSide(Rng &r) {
    // Powers of two with the neighbours of 256, and a side of 1, where wrapping or clamping of
    // coordinates is easiest to get wrong.
    static const int32_t kTypical[] = {256, 64, 1, 255, 257, 128};
    return r.Chance(40) ? r.Pick(kTypical) : r.Range(1, 300);
}

// kExtended: EBM_EX, whose destination is a picture dstPitch wide and dstH
// high with the region at (x0, y0).
template <bool kMasked, bool kExtended>
void GenEnv(Gen &g) {
    int32_t w = g.Width(), h = g.Height();
    g.Arg("w", w);
    g.Arg("h", h);
    // With 0 and -1 Region picks the layout itself. The extended variants replace both, which
    // rules out the tight layout and guarantees guard rows.
    int32_t dstPitch = 0, dstH = 0, x0 = -1, y0 = 0;
    if (kExtended) {
        switch (g.rng.Below(3)) {
        case 0: dstPitch = w + g.rng.Range(0, 20); break;
        case 1: dstPitch = std::max(w, 800); break;
        default: dstPitch = g.rng.Range(w, 2000);
        }
        switch (g.rng.Below(3)) {
        case 0: dstH = h + g.rng.Range(0, 20); break;
        case 1: dstH = std::max(h, 600); break;
        default: dstH = g.rng.Range(h, 2000);
        }
        // Keeps the region inside the picture: w = 50 in a pitch of 60 allows x0 from 0 to 10.
        // Region receives the same x0 as its left edge, so the argument and the pointer agree.
        x0 = g.rng.Range(0, dstPitch - w);
        y0 = g.rng.Range(0, dstH - h);
        g.Arg("x0", x0);
        g.Arg("y0", y0);
        g.Arg("dstH", dstH);
    }
    // Only the rows around the region are allocated; the rest of the
    // destination picture is never touched.
    View dst = g.Region("dst", w, h, Fill::Pixels, true, dstPitch, x0);
    View bump = g.Region("bump", w, h, Fill::Pixels, false);
    View mask = kMasked ? g.Region("mask", w, h, Fill::Mask, false) : View{};
    int32_t envW = EnvSide(g.rng), envH = EnvSide(g.rng);
    g.Arg("envW", envW);
    g.Arg("envH", envH);
    // Made after the regions, at most 300 x 300 pixels. It is read-only, so any change to it is
    // reported.
    View env = g.Picture("env", size_t(envW) * size_t(envH), envW, Fill::Pixels, false);
    g.MayChange(dst, w, h);
    uint32_t bits = kMasked ? g.MaskBits() : 0;
    int32_t notMask = kMasked ? g.NotMask() : 0;
    if (kMasked) {
        g.Hex("maskBits", bits);
        g.Arg("notMask", notMask);
    }
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        if (kMasked && kExtended)
            o.MASK_EBM_EX(bump.At(p), dst.At(p), mask.At(p), env.At(p), bits, w, h, bump.pitch, dst.pitch,
                          mask.pitch, envW, envH, notMask, x0, y0, dstH);
        else if (kMasked)
            o.MASK_EBM(bump.At(p), dst.At(p), mask.At(p), env.At(p), bits, w, h, bump.pitch, dst.pitch,
                       mask.pitch, envW, envH, notMask);
        else if (kExtended)
            o.EBM_EX(bump.At(p), dst.At(p), env.At(p), w, h, bump.pitch, dst.pitch, envW, envH, x0, y0, dstH);
        else
            o.EBM_(bump.At(p), dst.At(p), env.At(p), w, h, bump.pitch, dst.pitch, envW, envH);
        return 0;
    };
}

// ---- geometry -------------------------------------------------------------------

// kTurn: the output is h pixels wide.
template <auto M, bool kTurn>
void GenFlip(Gen &g) {
    // Either side is 0 in about one case in 25. The pictures then hold only guards, and nothing
    // may change.
    int32_t w = g.rng.Chance(4) ? 0 : g.Side(), h = g.rng.Chance(4) ? 0 : g.Side();
    g.Arg("w", w);
    g.Arg("h", h);
    size_t n = size_t(w) * size_t(h);
    View src = g.Picture("src", n, w, Fill::Pixels, false);
    // The pitch matters only for locating a difference, so it follows the output's width, which is
    // h after a turn.
    View dst = g.Picture("dst", n, kTurn ? h : w, Fill::Pixels, true);
    // The output is contiguous and covers all n pixels in either orientation, so it is marked as a
    // single row of n.
    g.MayChange(dst, int32_t(n), n ? 1 : 0);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        (o.*M)(src.At(p), dst.At(p), w, h);
        return 0;
    };
}

// A box edge pair inside [0, size]; sometimes empty or reversed.
std::pair<int32_t, int32_t> BoxSpan(Rng &r, int32_t size) {
    // size must be at least 1. Three in twenty take the full span, one in twenty is empty or
    // reversed, and the rest are half-open spans with at least one pixel: with size 10 and a = 9,
    // the end can only be 10.
    uint32_t pick = r.Below(20);
    if (pick < 3) return {0, size};
    if (pick == 3) {
        int32_t a = r.Range(0, size);
        return {a, r.Range(0, a)};  // a >= b: nothing in this direction
    }
    int32_t a = r.Range(0, size - 1);
    return {a, r.Range(a + 1, size)};
}

template <auto M>
void GenRotate(Gen &g) {
    Rng &r = g.rng;
    int32_t srcW = g.Side(), srcH = g.Side();
    // At most 96 wide in the quick profile, min(300, 2*48), and 320 in the soak.
    int32_t dstW = r.Range(1, std::min(g.prof.maxW, 2 * g.prof.maxPicture)), dstH = g.Side();
    g.Arg("srcW", srcW);
    g.Arg("srcH", srcH);
    View src = g.Picture("src", size_t(srcW) * size_t(srcH), srcW, Fill::Pixels, false);
    View dst = g.Region("dst", dstW, dstH, Fill::Pixels, true);
    const auto xs = BoxSpan(r, dstW), ys = BoxSpan(r, dstH);
    const int32_t x0 = xs.first, x1 = xs.second, y0 = ys.first, y1 = ys.second;
    g.Arg("x0", x0);
    g.Arg("y0", y0);
    g.Arg("x1", x1);
    g.Arg("y1", y1);
    // If either direction is empty or reversed, no pixel is marked and the operation must leave
    // the whole buffer alone.
    if (x1 > x0 && y1 > y0) {
        // A copy with a shifted origin but the same buffer and pitch, so only the box is marked
        // while the rest of the destination region counts as guard.
        View box = dst;
        box.origin += size_t(y0) * size_t(dst.pitch) + size_t(x0);
        g.MayChange(box, x1 - x0, y1 - y0);
    }
    // Both points may lie outside their pictures, by up to 2 pixels for the source and 8 for the
    // destination.
    int32_t sx = r.Range(-2, srcW + 2), sy = r.Range(-2, srcH + 2);
    int32_t dX = r.Range(-8, dstW + 8), dY = r.Range(-8, dstH + 8);
    int32_t sn, cs;
    if (r.Chance(20)) {  // arbitrary pairs: shears and mirrors as well
        sn = r.Range(-(1 << 18), 1 << 18);
        cs = r.Range(-(1 << 18), 1 << 18);
    } else {
        // Quarter turns, where one of the two rounded factors becomes exactly 0 and samples line
        // up with the pixel grid.
        static const double kQuarter[] = {0.0, 1.5707963267948966, 3.141592653589793, 4.71238898038469};
        double angle = r.Chance(25) ? r.Pick(kQuarter) : r.Unit() * 6.283185307179586;
        double scale = r.Chance(30) ? 1.0 : 0.25 + r.Unit() * 3.75;
        // Fixed point with 65536 for 1.0. The scale runs from 0.25 to just under 4, so the largest
        // factor is 65536 / 0.25 = 262144, the same 1 << 18 that bounds the arbitrary pairs. The
        // values are rounded once here, so all levels get identical integers.
        sn = int32_t(std::lround(std::sin(angle) * 65536.0 / scale));
        cs = int32_t(std::lround(std::cos(angle) * 65536.0 / scale));
    }
    g.Arg("sx", sx);
    g.Arg("sy", sy);
    g.Arg("dX", dX);
    g.Arg("dY", dY);
    g.Arg("sin", sn);
    g.Arg("cos", cs);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        (o.*M)(src.At(p), dst.At(p), x0, y0, x1, y1, sx, sy, dX, dY, srcW, srcH, dst.pitch, sn, cs);
        return 0;
    };
}

void GenResize(Gen &g) {
    Rng &r = g.rng;
    int32_t srcW = r.Range(1, 64), srcH = r.Range(1, 64);
    // Each axis keeps its size in at least one case of five, which covers stretching in one
    // direction only.
    int32_t dstW = r.Chance(20) ? srcW : r.Range(1, 64), dstH = r.Chance(20) ? srcH : r.Range(1, 64);
    // True only for the soak profile, whose pictures go up to 160; the quick one stays within 64.
    if (g.prof.maxPicture > 64 && r.Chance(30)) {
        srcW = g.Side();
        dstW = g.Side();
    }
    g.Arg("srcW", srcW);
    g.Arg("srcH", srcH);
    g.Arg("dstW", dstW);
    g.Arg("dstH", dstH);
    View src = g.Picture("src", size_t(srcW) * size_t(srcH), srcW, Fill::Pixels, false);
    View dst = g.Picture("dst", size_t(dstW) * size_t(dstH), dstW, Fill::Pixels, true);
    g.MayChange(dst, dstW, dstH);
    g.c.call = [=](const vx::Ops &o, Ptrs p) -> uint64_t {
        o.RESIZE(src.At(p), dst.At(p), srcW, srcH, dstW, dstH);
        return 0;
    };
}

// ---- the table --------------------------------------------------------------------

struct Entry {
    const char *name;
    bool (*present)(const vx::Ops &);
    // Compares function addresses, which tells whether a level has its own code or took over that
    // of a lower one.
    bool (*same)(const vx::Ops &, const vx::Ops &);
    void (*gen)(Gen &);
};

// clang-format off
#define VX_ENTRY(NAME, ...)                                                      \
    Entry{#NAME, [](const vx::Ops &o) { return o.NAME != nullptr; },            \
          [](const vx::Ops &a, const vx::Ops &b) { return a.NAME == b.NAME; }, \
          __VA_ARGS__}
// clang-format on
#define VX_TWO(NAME, X) VX_ENTRY(NAME, TwoBuffer<&vx::Ops::NAME, X>)
#define VX_MASKED(NAME, X) VX_ENTRY(NAME, Masked<&vx::Ops::NAME, X>)

// Generators with a comma in their template arguments, such as GenEnv<false, true>, are split by
// the preprocessor; the variadic tail of VX_ENTRY puts them together again.
const Entry kEntries[] = {
    VX_ENTRY(ARGB_, GenArgb),
    VX_ENTRY(EXP2N, GenExp2n),
    VX_ENTRY(COPY_MEMORY, GenCopyMemory),
    VX_ENTRY(CLEAR_C, GenClear),
    VX_ENTRY(MASK_CLEAR_C, GenMaskClear),
    VX_ENTRY(MASK_INTERSECT, GenMaskIntersect),
    VX_TWO(PAINT, NoExtra),
    VX_TWO(ADD_, NoExtra),
    VX_TWO(ADD_2D, NoExtra),
    VX_TWO(MOD_, NoExtra),
    VX_TWO(MOD_2X, NoExtra),
    VX_TWO(MAX_, NoExtra),
    VX_TWO(MIN_, NoExtra),
    VX_TWO(ALPHA_T, NoExtra),
    VX_TWO(ALPHA_B, NoExtra),
    VX_TWO(BLEND, BlendK),
    VX_TWO(MOVE_BYTE, Channels),
    VX_TWO(MOVE_BIT, BitMasks),
    VX_TWO(V_MUL_ADD, MulAdd),
    VX_MASKED(MASK_PAINT, NoExtra),
    VX_MASKED(MASK_ADD, NoExtra),
    VX_MASKED(MASK_ADD_2D, NoExtra),
    VX_MASKED(MASK_MOD, NoExtra),
    VX_MASKED(MASK_MOD_2X, NoExtra),
    VX_MASKED(MASK_MAX, NoExtra),
    VX_MASKED(MASK_MIN, NoExtra),
    VX_MASKED(MASK_ALPHA_T, NoExtra),
    VX_MASKED(MASK_ALPHA_B, NoExtra),
    VX_MASKED(MASK_BLEND, BlendK),
    VX_MASKED(MASK_MOVE_BYTE, Channels),
    VX_MASKED(MASK_MOVE_BIT, BitMasks),
    VX_MASKED(MASK_V_MUL_ADD, MulAdd),
    VX_ENTRY(DPBM_, GenDirectional<false>),
    VX_ENTRY(MASK_DPBM, GenDirectional<true>),
    VX_ENTRY(DPBM_POINT, GenPoint<false>),
    VX_ENTRY(MASK_DPBM_POINT, GenPoint<true>),
    VX_ENTRY(EBM_, GenEnv<false, false>),
    VX_ENTRY(EBM_EX, GenEnv<false, true>),
    VX_ENTRY(MASK_EBM, GenEnv<true, false>),
    VX_ENTRY(MASK_EBM_EX, GenEnv<true, true>),
    VX_ENTRY(FLIP_X, GenFlip<&vx::Ops::FLIP_X, false>),
    VX_ENTRY(FLIP_Y, GenFlip<&vx::Ops::FLIP_Y, false>),
    VX_ENTRY(FLIP_XY, GenFlip<&vx::Ops::FLIP_XY, false>),
    VX_ENTRY(ROT_CW, GenFlip<&vx::Ops::ROT_CW, true>),
    VX_ENTRY(ROT_CCW, GenFlip<&vx::Ops::ROT_CCW, true>),
    VX_ENTRY(FLIP_X_ROT_CCW, GenFlip<&vx::Ops::FLIP_X_ROT_CCW, true>),
    VX_ENTRY(FLIP_Y_ROT_CCW, GenFlip<&vx::Ops::FLIP_Y_ROT_CCW, true>),
    VX_ENTRY(DRAW_ROT, GenRotate<&vx::Ops::DRAW_ROT>),
    VX_ENTRY(DRAW_ROT_AA, GenRotate<&vx::Ops::DRAW_ROT_AA>),
    VX_ENTRY(RESIZE, GenResize),
};

// The list macro applies this to each export, which yields 0 +1 +1 and so on, a constant usable at
// compile time.
#define VX_COUNT(NAME) +1
// Compares numbers, not names: an export added to the list stops the build until an entry is added
// here.
static_assert(sizeof kEntries / sizeof kEntries[0] == 0 VEXEL_FOR_EACH_EXPORT(VX_COUNT),
              "every export needs a case generator");
#undef VX_COUNT

// ---- the harness --------------------------------------------------------------------

void PrintTo(const Entry &e, std::ostream *os) {
    *os << e.name;
}

// The call in flight, for the sanitizer's report: it ends the process
// before the test can name the arguments.
std::string g_inFlight;

#if defined(VX_SANITIZED)
// Called by the sanitizer while the process is dying, so it only prints text that was prepared
// before the call.
void PrintInFlight() {
    std::fprintf(stderr, "while running %s\n", g_inFlight.c_str());
}
#endif

struct Outcome {
    std::vector<std::vector<uint32_t>> bufs;
    uint64_t result = 0;
};

// Runs one level on its own copies, so neither c nor the outcome of another level is touched. base
// keeps the order of c.bufs, which the indices in View rely on.
Outcome Run(const vx::Ops &ops, const Case &c) {
    Outcome out;
    out.bufs.reserve(c.bufs.size());
    std::vector<uint32_t *> base;
    for (const Buf &b : c.bufs) {
        out.bufs.emplace_back(b.init);  // a fresh exact-size block: overruns reach its redzone
        base.push_back(out.bufs.back().data());
    }
    out.result = c.call(ops, base);
    return out;
}

// Where element e of a buffer lies relative to its region's first pixel.
std::string Locate(const Buf &b, size_t e) {
    int64_t rel = int64_t(e) - int64_t(b.origin), pitch = b.pitch;
    // Rounds down for elements before the region, where plain division would round towards zero.
    // With pitch 10, rel = -3 gives y = -1 and x = 7, the eighth column of the row above.
    int64_t y = rel >= 0 ? rel / pitch : -((-rel + pitch - 1) / pitch);
    std::ostringstream s;
    s << b.name << " element " << e << " (x=" << rel - y * pitch << ", y=" << y
      << " from the region's start)";
    return s.str();
}

std::string Hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, v);
    return text;
}

// Writes outside what the operation may change, by the reference itself.
std::string FindStray(const Case &c, const Outcome &o) {
    for (size_t i = 0; i < c.bufs.size(); ++i) {
        const Buf &b = c.bufs[i];
        // Comparing whole vectors first keeps the usual case, an unchanged input, cheap.
        if (o.bufs[i] == b.init) continue;
        for (size_t e = 0; e < b.init.size(); ++e) {
            if (o.bufs[i][e] == b.init[e]) continue;
            for (int byte = 0; byte < 4; ++byte) {
                // Flags are in memory order and the shift takes byte 0 from the low bits, which
                // matches the little-endian x86 targets of these levels.
                uint32_t shift = uint32_t(8 * byte);
                bool changed = ((o.bufs[i][e] ^ b.init[e]) >> shift & 255u) != 0;
                // An empty flag vector marks a read-only buffer, where any change is stray. The
                // first one found ends the search.
                if (changed && (b.mayChange.empty() || !b.mayChange[e * 4 + size_t(byte)]))
                    return Locate(b, e) + " changed from " + Hex32(b.init[e]) + " to " + Hex32(o.bufs[i][e]);
            }
        }
    }
    return {};
}

// Compares guards as well as output. The scalar run has already passed FindStray, so a guard that
// a faster level overwrites appears here as a difference. An empty string means that both agree.
std::string FindDiff(const Case &c, const Outcome &ref, const Outcome &got, const char *level) {
    std::ostringstream s;
    if (ref.result != got.result)
        s << "result: scalar " << ref.result << ", " << level << ' ' << got.result << '\n';
    for (size_t i = 0; i < c.bufs.size(); ++i) {
        if (ref.bufs[i] == got.bufs[i]) continue;
        // SIZE_MAX stands for no difference yet, as element 0 is a valid position.
        size_t first = SIZE_MAX, count = 0;
        for (size_t e = 0; e < ref.bufs[i].size(); ++e)
            if (ref.bufs[i][e] != got.bufs[i][e]) {
                if (first == SIZE_MAX) first = e;
                ++count;
            }
        if (count != 0)
            s << "  first difference: " << Locate(c.bufs[i], first) << ": scalar "
              << Hex32(ref.bufs[i][first]) << ", " << level << ' ' << Hex32(got.bufs[i][first]) << " (was "
              << Hex32(c.bufs[i].init[first]) << "); " << count << " elements differ\n";
    }
    return s.str();
}

// 64-bit FNV-1a of the name. Mixed into the seed it gives each entry its own cases, independent of
// its place in the table and of which tests are selected.
uint64_t Fnv(const char *s) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (; *s; ++s) h = (h ^ uint8_t(*s)) * 0x100000001B3ull;
    return h;
}

uint64_t BaseSeed() {
    const char *env = std::getenv("VEXEL_SEED");
    // An empty variable counts as unset. Base 0 lets strtoull accept the 0x form printed in the
    // reports as well as decimal.
    return env && *env ? std::strtoull(env, nullptr, 0) : 0x5eed2024ull;
}

void RunEntry(const Entry &entry, const Profile &prof) {
    const vx::Ops scalar = vx::BuildOps(vx::Isa::Scalar);
    // The skip returns from this function at once; without scalar code there is nothing to compare
    // with.
    if (!entry.present(scalar)) GTEST_SKIP() << entry.name << " has no scalar code yet";

    struct Level {
        vx::Isa isa;
        vx::Ops ops;
    };
    std::vector<Level> levels;
    std::string coverage;
    // Goes from lower to higher levels and stops at the first one the CPU lacks, so unsupported
    // instructions are never run. This relies on the enumerators being in ascending order.
    for (vx::Isa isa : {vx::Isa::Sse2, vx::Isa::Avx2}) {
        if (isa > vx::DetectIsa()) break;
        vx::Ops ops = vx::BuildOps(isa);
        // A level is tested only if its function differs from the scalar one and from those of the
        // levels already kept; running inherited code again would prove nothing new.
        bool fresh = entry.present(ops) && !entry.same(ops, scalar);
        for (const Level &l : levels) fresh = fresh && !entry.same(ops, l.ops);
        coverage += std::string(" ") + vx::IsaName(isa) + (fresh ? "=own" : "=inherited");
        if (fresh) levels.push_back({isa, ops});
    }

#if defined(VX_SANITIZED)
    __sanitizer_set_death_callback(PrintInFlight);
#endif
    const uint64_t base = BaseSeed(), seed = base ^ Fnv(entry.name);
    std::printf("[   seed   ] %s %s: VEXEL_SEED=0x%" PRIx64 ", levels:%s\n", entry.name, prof.name, base,
                coverage.c_str());

    int failures = 0;
    // The limit is checked between iterations, so a case that fails at two levels can take the
    // count past 3.
    for (int it = 0; it < prof.iterations && failures < 3; ++it) {
        // Each iteration has its own seed, independent of how many numbers earlier ones drew. The
        // multiplier is odd, so different iterations never start from the same state.
        Rng rng{seed + uint64_t(it) * 0xD1B54A32D192ED03ull};
        Gen g(rng, prof);
        entry.gen(g);
        Case &c = g.c;
        // Taken only after the generator has finished, as it writes its arguments along the way.
        c.args = g.args.str();

        auto describe = [&](const char *level) {
            std::ostringstream s;
            s << entry.name << " at " << level << " with " << c.args << "(VEXEL_SEED=0x" << std::hex << base
              << std::dec << " iteration " << it << ')';
            return s.str();
        };
        // Must be set before the call, since a sanitizer report ends the process inside it.
        g_inFlight = describe("scalar");
        const Outcome ref = Run(scalar, c);
        std::string stray = FindStray(c, ref);
        if (!stray.empty()) {
            ADD_FAILURE() << entry.name << " (scalar) writes outside its output: " << stray
                          << "\n  args: " << c.args << "\n  VEXEL_SEED=0x" << std::hex << base << std::dec
                          << " iteration " << it;
            ++failures;
            // A reference that wrote outside its output cannot judge the others, so the faster
            // levels are not run on this case.
            continue;
        }
        for (const Level &l : levels) {
            g_inFlight = describe(vx::IsaName(l.isa));
            // The level gets fresh copies of the same buffers, and the single scalar outcome
            // serves for all levels.
            std::string diff = FindDiff(c, ref, Run(l.ops, c), vx::IsaName(l.isa));
            if (diff.empty()) continue;
            ADD_FAILURE() << entry.name << " at " << vx::IsaName(l.isa) << " differs from scalar\n"
                          << "  args: " << c.args << "\n"
                          << diff << "  VEXEL_SEED=0x" << std::hex << base << std::dec << " iteration " << it;
            ++failures;
        }
    }
}

// Used as the last part of the test name. GoogleTest accepts letters, digits and underscores
// there, which export names satisfy as identifiers.
std::string EntryName(const testing::TestParamInfo<Entry> &info) {
    return info.param.name;
}

// Two fixtures with no content of their own, so that the quick and the long suite can be filtered
// separately.
class Diff : public testing::TestWithParam<Entry> {};
class DiffSoak : public testing::TestWithParam<Entry> {};

TEST_P(Diff, MatchesScalar) {
    RunEntry(GetParam(), kQuick);
}

TEST_P(DiffSoak, MatchesScalar) {
    const char *soak = std::getenv("VEXEL_SOAK");
    // Any non-empty value enables the suite, 0 included.
    if (!soak || !*soak) GTEST_SKIP() << "set VEXEL_SOAK=1 for the long run";
    RunEntry(GetParam(), kSoak);
}

// With the empty prefix the tests are named like Diff.MatchesScalar/PAINT, which can be given to
// --gtest_filter to run a single export.
INSTANTIATE_TEST_SUITE_P(, Diff, testing::ValuesIn(kEntries), EntryName);
INSTANTIATE_TEST_SUITE_P(, DiffSoak, testing::ValuesIn(kEntries), EntryName);

}  // namespace
