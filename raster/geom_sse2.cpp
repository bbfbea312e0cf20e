#include "vx_ops.h"

namespace vx {

void FillGeomSse2(Ops &) {}

}  // namespace vx
