#include "vx_ops.h"

namespace vx {

void FillLightSse2(Ops &) {}

}  // namespace vx
