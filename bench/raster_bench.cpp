// Per-frame pixel operations of vexel against memcpy and pixman in one run,
// through the table chosen for this CPU and through the scalar table. Ends
// with a table of ratios and whether each target is met; never fails.
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace {

struct Size {
    int32_t w, h;
    // "/800x600", the suffix of every benchmark name at this size.
    std::string Suffix() const {
        char text[32];
        std::snprintf(text, sizeof text, "/%dx%d", int(w), int(h));
        return text;
    }
};

const Size kSizes[] = {{800, 600}, {400, 400}, {150, 150}};

// Fixed seed, so the pictures are the same on each run. It must not be zero, because xorshift maps
// zero to zero and would then return nothing else. Data and FramePasses share this one stream, so
// changing the order they are built in changes their contents.
uint64_t g_rng = 0x243F6A8885A308D3ull;
uint32_t Random() {
    g_rng ^= g_rng << 13;
    g_rng ^= g_rng >> 7;
    g_rng ^= g_rng << 17;
    return uint32_t(g_rng >> 16);
}

// A plausible normal: mostly facing the viewer.
uint32_t RandomNormal() {
    // x and y run from -80 to 80, so x * x + y * y is at most 12800, below 127 * 127 = 16129. The
    // root stays real and z falls between 57 and 127.
    int32_t x = int32_t(Random() % 161) - 80, y = int32_t(Random() % 161) - 80;
    int32_t z = int32_t(std::sqrt(std::max(0.0, 127.0 * 127.0 - x * x - y * y)));
    return uint32_t(255) << 24 | uint32_t(x + 128) << 16 | uint32_t(y + 128) << 8 | uint32_t(z + 128);
}

// Buffers for one region size: pictures of random pixels, a mask about half
// set in runs like a sprite's shape, a normal map and an environment.
struct Data {
    Size size;
    std::vector<uint32_t> src, dst, mask, normals, env, small, large;
    pixman_image_t *pixSrc = nullptr, *pixDst = nullptr;

    // Fills the buffers first and wraps src and dst in pixman images last. The images point into
    // the vectors' storage without owning it, so neither vector may be resized afterwards.
    explicit Data(Size s) : size(s) {
        size_t n = size_t(s.w) * size_t(s.h);
        src.resize(n);
        dst.resize(n);
        mask.resize(n);
        normals.resize(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = Random();
            dst[i] = Random();
            normals[i] = RandomNormal();
        }
        for (size_t i = 0; i < n;) {
            // Runs of 1 to 64 pixels share one alpha, full or zero by a coin toss, and go on
            // across row ends. The low 24 bits stay random, so a pixel's mask state has to be read
            // from the bits in kMaskBits alone.
            size_t run = 1 + Random() % 64;
            uint32_t alpha = Random() & 1 ? 0xFF000000u : 0u;
            for (; run != 0 && i < n; --run, ++i) mask[i] = alpha | (Random() & 0x00FFFFFFu);
        }
        env.resize(256 * 256);
        for (auto &p : env) p = Random();
        // Rounds down: a side of 150 gives 112 here and 187 in large. The RESIZE entries repeat
        // the same arithmetic for their source sizes, so the two places must change together.
        small.resize(size_t(s.w * 3 / 4) * size_t(s.h * 3 / 4));
        for (auto &p : small) p = Random();
        large.resize(size_t(s.w * 5 / 4) * size_t(s.h * 5 / 4));
        for (auto &p : large) p = Random();
        // pixman takes the row stride in bytes, 3200 for a width of 800, while the vexel calls
        // below pass strides in pixels.
        pixSrc = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, src.data(), s.w * 4);
        pixDst = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, dst.data(), s.w * 4);
    }
    // The images go before the pixels they point to: members are destroyed after this body has
    // run.
    ~Data() {
        pixman_image_unref(pixSrc);
        pixman_image_unref(pixDst);
    }
    int64_t Pixels() const { return int64_t(size.w) * size.h; }
};

// Held by pointer so that a Data keeps its address while the vector grows; the registered
// benchmarks keep references to it.
std::vector<std::unique_ptr<Data>> g_data;

using Body = std::function<void(const vx::Ops &, Data &)>;

// The set of benchmarks, in registration order, for the table at the end.
struct Op {
    const char *name;
    bool (*present)(const vx::Ops &);
    Body body;
};

// clang-format off
#define VX_OP(NAME, ...) Op{#NAME, [](const vx::Ops &o) { return o.NAME != nullptr; }, __VA_ARGS__}
// clang-format on

constexpr uint32_t kMaskBits = 0xFF000000u;

// Both strides are the region's width, since the rows are packed. __VA_OPT__ adds the comma only
// when there are extra arguments. dst isn't refilled between iterations or benchmarks, so a call
// starts from whatever the one before it left there.
#define VX_TWO(NAME, ...)                                                \
    VX_OP(NAME, [](const vx::Ops &o, Data &d) {                          \
        o.NAME(d.src.data(), d.dst.data(), d.size.w, d.size.h, d.size.w, \
               d.size.w __VA_OPT__(, ) __VA_ARGS__);                     \
    })
#define VX_MASKED(NAME, ...)                                                                                 \
    VX_OP(NAME, [](const vx::Ops &o, Data &d) {                                                              \
        o.NAME(d.src.data(), d.dst.data(), d.mask.data(), d.size.w, d.size.h, kMaskBits, d.size.w, d.size.w, \
               d.size.w, 0 __VA_OPT__(, ) __VA_ARGS__);                                                      \
    })

// Rotated draw of a same-size picture about its centre into the whole region.
template <auto M>
void Rotate(const vx::Ops &o, Data &d) {
    const int32_t w = d.size.w, h = d.size.h;
    // Sine and cosine of 0.5 radians in 16.16 fixed point: 31420 and 57513.
    const int32_t sn = int32_t(std::lround(std::sin(0.5) * 65536)),
                  cs = int32_t(std::lround(std::cos(0.5) * 65536));
    (o.*M)(d.src.data(), d.dst.data(), 0, 0, w, h, w / 2, h / 2, w / 2, h / 2, w, h, w, sn, cs);
}

// Built once on first use and kept for the whole run. RegisterAll holds references to the bodies
// inside it, so the list must not change after that.
const std::vector<Op> &Ops() {
    static const std::vector<Op> ops = {
        VX_OP(CLEAR_C, [](const vx::Ops &o,
                          Data &d) { o.CLEAR_C(d.dst.data(), d.size.w, d.size.h, d.size.w, 0xFF102030u); }),
        VX_OP(MASK_CLEAR_C,
              [](const vx::Ops &o, Data &d) {
                  // The place of kMaskBits differs from entry to entry: after the size here, after
                  // 0x00A0A0E0u in MASK_DPBM, directly after the mask in MASK_DPBM_POINT.
                  o.MASK_CLEAR_C(d.dst.data(), d.mask.data(), d.size.w, d.size.h, kMaskBits, d.size.w,
                                 d.size.w, 0xFF102030u, 0);
              }),
        VX_TWO(PAINT),
        VX_TWO(ADD_),
        VX_TWO(ADD_2D),
        VX_TWO(MOD_),
        VX_TWO(MOD_2X),
        VX_TWO(MAX_),
        VX_TWO(MIN_),
        VX_TWO(ALPHA_T),
        VX_TWO(ALPHA_B),
        VX_TWO(BLEND, 0x80604020u),
        VX_TWO(MOVE_BYTE, 3, 0),
        VX_TWO(MOVE_BIT, 0x80000000u, 0x01000000u),
        VX_TWO(V_MUL_ADD, 0x90909090u, 0x78787878u),
        VX_MASKED(MASK_PAINT),
        VX_MASKED(MASK_ADD),
        VX_MASKED(MASK_ADD_2D),
        VX_MASKED(MASK_MOD),
        VX_MASKED(MASK_MOD_2X),
        VX_MASKED(MASK_MAX),
        VX_MASKED(MASK_MIN),
        VX_MASKED(MASK_ALPHA_T),
        VX_MASKED(MASK_ALPHA_B),
        VX_MASKED(MASK_BLEND, 0x80604020u),
        VX_MASKED(MASK_MOVE_BYTE, 3, 0),
        VX_MASKED(MASK_MOVE_BIT, 0x80000000u, 0x01000000u),
        VX_MASKED(MASK_V_MUL_ADD, 0x90909090u, 0x78787878u),
        VX_OP(DPBM_,
              [](const vx::Ops &o, Data &d) {
                  o.DPBM_(d.normals.data(), d.dst.data(), d.size.w, d.size.h, 0x00A0A0E0u, d.size.w,
                          d.size.w);
              }),
        VX_OP(MASK_DPBM,
              [](const vx::Ops &o, Data &d) {
                  o.MASK_DPBM(d.normals.data(), d.dst.data(), d.mask.data(), d.size.w, d.size.h, 0x00A0A0E0u,
                              kMaskBits, d.size.w, d.size.w, d.size.w, 0);
              }),
        VX_OP(DPBM_POINT,
              [](const vx::Ops &o, Data &d) {
                  o.DPBM_POINT(d.normals.data(), d.dst.data(), d.size.w, d.size.h, d.size.w, d.size.w,
                               d.size.w / 2, d.size.h / 2, 100, 1 << 20);
              }),
        VX_OP(MASK_DPBM_POINT,
              [](const vx::Ops &o, Data &d) {
                  o.MASK_DPBM_POINT(d.normals.data(), d.dst.data(), d.mask.data(), kMaskBits, d.size.w,
                                    d.size.h, d.size.w, d.size.w, d.size.w, d.size.w / 2, d.size.h / 2, 100,
                                    1 << 20, 0);
              }),
        VX_OP(EBM_,
              [](const vx::Ops &o, Data &d) {
                  o.EBM_(d.normals.data(), d.dst.data(), d.env.data(), d.size.w, d.size.h, d.size.w, d.size.w,
                         256, 256);
              }),
        VX_OP(EBM_EX,
              [](const vx::Ops &o, Data &d) {
                  o.EBM_EX(d.normals.data(), d.dst.data(), d.env.data(), d.size.w, d.size.h, d.size.w,
                           d.size.w, 256, 256, 0, 0, d.size.h);
              }),
        VX_OP(DRAW_ROT, Rotate<&vx::Ops::DRAW_ROT>),
        VX_OP(DRAW_ROT_AA, Rotate<&vx::Ops::DRAW_ROT_AA>),
        Op{"RESIZE_grow", [](const vx::Ops &o) { return o.RESIZE != nullptr; },
           [](const vx::Ops &o, Data &d) {
               o.RESIZE(d.small.data(), d.dst.data(), d.size.w * 3 / 4, d.size.h * 3 / 4, d.size.w, d.size.h);
           }},
        Op{"RESIZE_shrink", [](const vx::Ops &o) { return o.RESIZE != nullptr; },
           [](const vx::Ops &o, Data &d) {
               o.RESIZE(d.large.data(), d.dst.data(), d.size.w * 5 / 4, d.size.h * 5 / 4, d.size.w, d.size.h);
           }},
    };
    return ops;
}

#undef VX_TWO
#undef VX_MASKED
#undef VX_OP

// Three short repetitions, of which the fastest counts: other processes on
// the machine only ever slow a repetition down. Flags given override these.
double g_minTime = 0.05;
// Zero in either setting means that it was given on the command line, and Register then leaves it
// to the library.
int g_repetitions = 3;

// Wraps one call in a timed loop. The callable is copied into the benchmark, but d is kept by
// reference and must outlive the run.
void Register(const std::string &name, Data &d, std::function<void()> call) {
    auto *b = benchmark::RegisterBenchmark(name.c_str(), [&d, call](benchmark::State &state) {
        for (auto _ : state) {
            call();
            // Makes the compiler treat memory as read here, so it can't drop a copy whose result
            // nobody looks at.
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * d.Pixels());
    });
    if (g_minTime > 0) b->MinTime(g_minTime);
    if (g_repetitions > 0) b->Repetitions(g_repetitions);
}

// The passes every game frame makes over the whole screen, on one thread and
// in the game's order and strips: the sky painted and the lower map layer
// (alpha 254 where a tile is, clear in its holes) blended over it; the light:
// a lit middle multiplied and reset, the ambient rest halved; the upper layer
// blended over the rows it covers. Against memcpy, this is the frame's floor
// in screen copies, sprites, text and logic aside.
struct FramePasses {
    static constexpr int32_t kW = 800, kH = 600, kStrip = 16;
    static constexpr int32_t kLitLeft = 150, kLitRight = 650, kLitTop = 100, kLitBottom = 500;
    static constexpr int32_t kUpperTop = 0, kUpperBottom = 240;
    std::vector<uint32_t> sky, lower, upper, light, frame;

    // The light starts at the same 0x80808080 that Run resets it to, so the first iteration does
    // the same work as later ones.
    FramePasses() : sky(kW * kH), lower(kW * kH), upper(kW * kH), light(kW * kH, 0x80808080u), frame(kW * kH) {
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const size_t i = size_t(y) * kW + size_t(x);
                sky[i] = 0xFF000000u | (Random() & 0xFFFFFFu);
                // Works on 40 x 40 tiles and empties about one in eleven. Tile (1, 5) gives 7 + 15
                // = 22 and is a hole; tile (1, 0) gives 7 and isn't.
                const bool hole = ((x / 40) * 7 + (y / 40) * 3) % 11 == 0;
                lower[i] = hole ? 0u : 0xFE000000u | (Random() & 0xFFFFFFu);
                upper[i] = (x / 20 + y / 20) % 4 == 0 ? 0xFE000000u | (Random() & 0xFFFFFFu) : 0u;
            }
    }

    void Run(const vx::Ops &o) {
        // Both operations finish a strip before the next begins, while its frame rows are likely
        // still in cache. 600 is not a multiple of 16, so the last strip, at y = 592, has 8 rows.
        for (int32_t y = 0; y < kH; y += kStrip) {
            const int32_t n = std::min(kStrip, kH - y);
            o.PAINT(At(sky, 0, y), At(frame, 0, y), kW, n, kW, kW);
            o.ALPHA_B(At(lower, 0, y), At(frame, 0, y), kW, n, kW, kW);
        }
        for (int32_t y = 0; y < kH; y += kStrip) {
            const int32_t n = std::min(kStrip, kH - y);
            // A strip is taken whole as lit or unlit. The one at y = 96 reaches row 111 and counts
            // as lit, as does the one at y = 496, so the lit rows are 96 to 511.
            if (y + n <= kLitTop || y >= kLitBottom) {
                Halve(o, 0, kW, y, n);
                continue;
            }
            Halve(o, 0, kLitLeft, y, n);
            o.MOD_(At(light, kLitLeft, y), At(frame, kLitLeft, y), kLitRight - kLitLeft, n, kW, kW);
            // Has to follow MOD_, which reads this light. Resetting it here leaves the buffer
            // ready for the next Run.
            o.CLEAR_C(At(light, kLitLeft, y), kLitRight - kLitLeft, n, kW, 0x80808080u);
            Halve(o, kLitRight, kW, y, n);
        }
        // Comes after the light passes, so the upper layer isn't darkened by them.
        o.ALPHA_B(At(upper, 0, kUpperTop), At(frame, 0, kUpperTop), kW, kUpperBottom - kUpperTop, kW, kW);
    }

private:
    static uint32_t *At(std::vector<uint32_t> &v, int32_t x, int32_t y) { return v.data() + size_t(y) * kW + x; }
    void Halve(const vx::Ops &o, int32_t left, int32_t right, int32_t y, int32_t n) {
        o.V_MUL_ADD(At(frame, left, y), At(frame, left, y), right - left, n, kW, kW, 0x40404040u, 0x80808080u);
    }
};

// The tables and passes are static because the benchmarks run after this function has returned,
// and their lambdas use them without capturing them.
void RegisterAll() {
    static const vx::Ops fast = vx::BuildOps(vx::DetectIsa());
    static const vx::Ops scalar = vx::BuildOps(vx::Isa::Scalar);
    for (const Size &s : kSizes) g_data.push_back(std::make_unique<Data>(s));
    static FramePasses passes;
    // Name and pixel count come from the first Data, so the first entry of kSizes must stay
    // 800x600, the size FramePasses has built in.
    Register("frame_passes" + g_data.front()->size.Suffix(), *g_data.front(), [] { passes.Run(fast); });

    for (auto &dp : g_data) {
        Data &d = *dp;
        const std::string sz = d.size.Suffix();
        const size_t bytes = size_t(d.Pixels()) * 4;
        Register("memcpy" + sz, d, [&d, bytes] { std::memcpy(d.dst.data(), d.src.data(), bytes); });
        for (auto [label, op] : {std::pair{"SRC", PIXMAN_OP_SRC}, std::pair{"OVER", PIXMAN_OP_OVER},
                                 std::pair{"ADD", PIXMAN_OP_ADD}}) {
            pixman_op_t pop = op;
            Register(std::string("pixman_") + label + sz, d, [&d, pop] {
                pixman_image_composite32(pop, d.pixSrc, nullptr, d.pixDst, 0, 0, 0, 0, 0, 0, d.size.w,
                                         d.size.h);
            });
        }
    }
    for (auto &dp : g_data) {
        Data &d = *dp;
        const std::string sz = d.size.Suffix();
        for (const Op &op : Ops()) {
            // The scalar table decides for both variants: an operation missing there is reported
            // on stderr and neither is registered.
            if (!op.present(scalar)) {
                std::fprintf(stderr, "%s: not built yet, skipped\n", op.name);
                continue;
            }
            const Body &body = op.body;
            // The chosen table runs under the plain name and the scalar one with "/scalar"
            // appended. PrintTable puts the same names together to look up the times.
            Register(op.name + sz, d, [&d, &body] { body(fast, d); });
            Register(op.name + sz + "/scalar", d, [&d, &body] { body(scalar, d); });
        }
    }
}

// Collects real time per iteration of every repetition and shows only the
// fastest repetition of each benchmark.
class Collector : public benchmark::ConsoleReporter {
public:
    explicit Collector(OutputOptions options) : ConsoleReporter(options) {}

    // Keyed by the registered name, size suffix included, such as "PAINT/800x600", with one entry
    // per repetition.
    std::map<std::string, std::vector<double>> seconds;

    void ReportRuns(const std::vector<Run> &runs) override {
        const Run *best = nullptr;
        for (const Run &r : runs) {
            // Skips aggregates such as mean and median, failed runs, and runs without iterations,
            // which PerIteration couldn't divide by.
            if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
            seconds[r.run_name.function_name].push_back(PerIteration(r));
            if (!best || PerIteration(r) < PerIteration(*best)) best = &r;
        }
        if (best) ConsoleReporter::ReportRuns({*best});
    }

    // Fastest repetition; negative when not measured.
    double Time(const std::string &name) const {
        auto it = seconds.find(name);
        if (it == seconds.end() || it->second.empty()) return -1;
        return *std::min_element(it->second.begin(), it->second.end());
    }

private:
    static double PerIteration(const Run &r) { return r.real_accumulated_time / double(r.iterations); }
};

struct Target {
    const char *op;
    const char *baseline;  // another benchmark, or nullptr for a pixel rate
    double limit;          // 0: reported only
};

// op and baseline must be spelled as registered, without the size. A row whose name matches
// nothing measured is left out of the table without a message.
const Target kTargets[] = {
    {"PAINT", "memcpy", 1.1},
    {"CLEAR_C", "memcpy", 1.1},
    {"ADD_", "memcpy", 1.5},
    {"ADD_2D", "memcpy", 1.5},
    {"MOD_", "memcpy", 1.5},
    {"MOD_2X", "memcpy", 1.5},
    {"MAX_", "memcpy", 1.5},
    {"MIN_", "memcpy", 1.5},
    {"V_MUL_ADD", "memcpy", 1.5},
    {"ALPHA_T", "memcpy", 2.0},
    {"ALPHA_B", "pixman_OVER", 1.0},
    {"BLEND", "pixman_OVER", 1.0},
    {"frame_passes", "memcpy", 0},
    {"MOVE_BYTE", "memcpy", 0},
    {"MOVE_BIT", "memcpy", 0},
    {"PAINT", "pixman_SRC", 0},
    {"ADD_", "pixman_ADD", 0},
    {"MASK_CLEAR_C", "CLEAR_C", 1.5},
    {"MASK_PAINT", "PAINT", 1.5},
    {"MASK_ADD", "ADD_", 1.5},
    {"MASK_ADD_2D", "ADD_2D", 1.5},
    {"MASK_MOD", "MOD_", 1.5},
    {"MASK_MOD_2X", "MOD_2X", 1.5},
    {"MASK_MAX", "MAX_", 1.5},
    {"MASK_MIN", "MIN_", 1.5},
    {"MASK_ALPHA_T", "ALPHA_T", 1.5},
    {"MASK_ALPHA_B", "ALPHA_B", 1.5},
    {"MASK_BLEND", "BLEND", 1.5},
    {"MASK_MOVE_BYTE", "MOVE_BYTE", 1.5},
    {"MASK_MOVE_BIT", "MOVE_BIT", 1.5},
    {"MASK_V_MUL_ADD", "V_MUL_ADD", 1.5},
    {"MASK_DPBM", "DPBM_", 1.5},
    {"MASK_DPBM_POINT", "DPBM_POINT", 1.5},
    {"DPBM_", "ALPHA_B", 2.0},
    {"DPBM_POINT", nullptr, 0},
    {"MASK_DPBM_POINT", nullptr, 0},
    {"EBM_", nullptr, 0},
    {"EBM_EX", nullptr, 0},
    {"DRAW_ROT", nullptr, 0},
    {"DRAW_ROT_AA", nullptr, 0},
    {"RESIZE_grow", nullptr, 0},
    {"RESIZE_shrink", nullptr, 0},
};

// Tells a vexel operation, which has a "/scalar" twin, from memcpy, the pixman entries and
// frame_passes, which have none.
bool IsOp(const char *name) {
    for (const Op &op : Ops())
        if (std::strcmp(op.name, name) == 0) return true;
    return false;
}

void PrintTable(const Collector &c) {
    std::printf("\nvexel at %s; ratios are real time per call, both sides from this run\n",
                vx::IsaName(vx::DetectIsa()));
    int met = 0, missed = 0;
    for (const Size &s : kSizes) {
        const std::string sz = s.Suffix();
        const double pixels = double(s.w) * s.h;
        for (const Target &t : kTargets) {
            const double fast = c.Time(t.op + sz), scalar = c.Time(t.op + sz + "/scalar");
            // Not measured: filtered out on the command line, or not run at this size, as with
            // frame_passes outside 800x600.
            if (fast < 0) continue;
            const std::string label = std::string(t.op) + sz;
            if (!t.baseline) {
                std::printf("%-28s %9.1f Mpx/s (scalar %.1f Mpx/s)\n", label.c_str(), pixels / fast * 1e-6,
                            scalar > 0 ? pixels / scalar * 1e-6 : 0.0);
                continue;
            }
            // A twin's baseline is the same table's plain operation.
            const std::string base = std::string(t.baseline) + sz;
            // The scalar time is set against the scalar baseline where there is one. memcpy and
            // pixman have a single variant, so both ratios use that.
            const double b = c.Time(base), bScalar = IsOp(t.baseline) ? c.Time(base + "/scalar") : b;
            if (b <= 0) continue;
            const double ratio = fast / b;
            std::printf("%-28s vs %-12s %6.2fx", label.c_str(), t.baseline, ratio);
            if (t.limit > 0) {
                // Compared before rounding: 1.504 against a limit of 1.5 is a MISS although it
                // prints as 1.50x. Rows with limit 0 count neither as met nor as missed.
                const bool ok = ratio <= t.limit;
                std::printf(" (target <= %.1fx) %-4s", t.limit, ok ? "ok" : "MISS");
                ok ? ++met : ++missed;
            } else {
                std::printf(" (reported)         ");
            }
            if (scalar > 0 && bScalar > 0) std::printf("  scalar %.2fx", scalar / bScalar);
            std::printf("\n");
        }
    }
    std::printf("targets met: %d, missed: %d\n", met, missed);
}

}  // namespace

int main(int argc, char **argv) {
    // Looks for the flags before Initialize, which takes the ones it knows out of argv, and before
    // RegisterAll, where Register reads the two settings.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            g_minTime = 0;
        else if (std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0)
            g_repetitions = 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    Collector collector(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_ColorTabular
                                               : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintTable(collector);
    // The benchmarks refer to these buffers, so they are freed only after the last one has run.
    g_data.clear();
    return 0;
}
