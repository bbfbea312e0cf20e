// Internal: one table of function pointers per instruction-set level.
// The scalar code defines every operation; faster levels override the
// entries they implement and must give bit-identical results.
#pragma once

#include "vexel.h"

namespace vx {

enum class Isa : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

struct Ops {
#define VX_MEMBER(name) decltype(&::name) name = nullptr;
    VEXEL_FOR_EACH_EXPORT(VX_MEMBER)
#undef VX_MEMBER
};

// Family fill functions: each sets the entries its family implements at that
// level and leaves the others as they are.
void FillUtilScalar(Ops &ops);
void FillBlendScalar(Ops &ops);  // blend, masked blend
void FillLightScalar(Ops &ops);
void FillGeomScalar(Ops &ops);

void FillBlendSse2(Ops &ops);  // also CLEAR_C, MASK_CLEAR_C, MASK_INTERSECT
void FillLightSse2(Ops &ops);
void FillGeomSse2(Ops &ops);

void FillBlendAvx2(Ops &ops);
void FillLightAvx2(Ops &ops);
void FillGeomAvx2(Ops &ops);

// The table for one level: scalar entries overridden by every level up to isa.
Ops BuildOps(Isa isa);

// The best level this CPU (and OS) supports.
Isa DetectIsa();

const char *IsaName(Isa isa);

}  // namespace vx
