#include "vx_ops.h"

namespace vx {

void FillBlendScalar(Ops &) {}

}  // namespace vx
