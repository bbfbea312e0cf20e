// The frame's size: everything is drawn into an 800 x 600 back buffer.
#pragma once

namespace starvane {

constexpr int kScreenW = 800, kScreenH = 600;

}  // namespace starvane
