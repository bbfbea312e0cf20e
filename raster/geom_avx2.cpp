#include "vx_ops.h"

namespace vx {

void FillGeomAvx2(Ops &) {}

}  // namespace vx
