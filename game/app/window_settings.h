// The window's own section of the settings file, beside the game's: its
// client size, fullscreen and the frame cap.
#pragma once

#include "platform/platform.h"

namespace starvane {

inline constexpr const char *kWindowSection = "Window";

// The mode stored in `settings`; an absent key takes its default (the frame's
// own size, windowed, uncapped), a garbled one too, with a warning on stderr.
platform::WindowMode WindowModeFrom(const platform::Settings &settings);
// Writes the section's four keys; everything else is left as it is.
void PutWindowMode(platform::Settings &settings, const platform::WindowMode &mode);

}  // namespace starvane
