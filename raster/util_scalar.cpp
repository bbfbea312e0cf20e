#include "vx_ops.h"

namespace vx {

void FillUtilScalar(Ops &) {}

}  // namespace vx
