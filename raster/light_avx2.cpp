#include "vx_ops.h"

namespace vx {

void FillLightAvx2(Ops &) {}

}  // namespace vx
