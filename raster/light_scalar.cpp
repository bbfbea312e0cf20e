#include "vx_ops.h"

namespace vx {

void FillLightScalar(Ops &) {}

}  // namespace vx
