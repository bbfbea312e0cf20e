/*
 * Picks the best instruction-set level and builds its function table in layers, where each later
 * fill overwrites entries and leaves gaps to the slower code.
 */
#include "vx_ops.h"

namespace vx {

Ops BuildOps(Isa isa) {
    Ops ops;
    FillUtilScalar(ops);
    FillBlendScalar(ops);
    FillLightScalar(ops);
    FillGeomScalar(ops);
#if defined(__x86_64__)
    // Levels are ordered, so Avx2 enters both blocks; the AVX2 fills must run last to win.
    if (isa >= Isa::Sse2) {
        FillBlendSse2(ops);
        FillLightSse2(ops);
        FillGeomSse2(ops);
    }
    if (isa >= Isa::Avx2) {
        FillBlendAvx2(ops);
        FillLightAvx2(ops);
        FillGeomAvx2(ops);
    }
#else
    (void)isa;
#endif
    return ops;
}

Isa DetectIsa() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    // GCC's check includes the OS enabling the YMM state.
    if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
    // SSE2 belongs to the x86-64 baseline, so it needs no check.
    return Isa::Sse2;
#else
    return Isa::Scalar;
#endif
}

const char *IsaName(Isa isa) {
    switch (isa) {
    case Isa::Scalar: return "scalar";
    case Isa::Sse2: return "sse2";
    case Isa::Avx2: return "avx2";
    }
    return "?";
}

}  // namespace vx
