#include "vx_ops.h"

namespace vx {

void FillGeomScalar(Ops &) {}

}  // namespace vx
