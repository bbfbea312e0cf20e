#include "vx_ops.h"

namespace vx {

void FillBlendAvx2(Ops &) {}

}  // namespace vx
