#include "vx_ops.h"

namespace vx {

void FillBlendSse2(Ops &) {}

}  // namespace vx
