// Helpers shared by the files of the shared layer; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::detail {

// Why a file of this st_mode is not read as data ("a folder, not a file");
// nullptr for a regular file.
const char *NotAFileReason(unsigned mode);

// Reads a whole regular file. Fails (with a reason) on a missing or unreadable
// file, on one larger than maxBytes (not read; tooLarge set), and at once on
// a folder, a pipe or a device. `missing`, when given, tells a file that does
// not exist.
bool ReadWholeFile(const std::string &path, std::string &out, size_t maxBytes, std::string &reason,
                   bool *missing = nullptr, bool *tooLarge = nullptr);

// Decodes a BMP held in memory into straight ARGB, top row first. `out` is
// written only on success; a picture of more than maxPixels is refused
// before its pixels are decoded.
bool DecodeBmp(const uint8_t *data, size_t size, Image &out, std::string &reason, uint64_t maxPixels);
// The reason for refusing a w x h picture over maxPixels.
std::string TooManyPixels(int64_t w, int64_t h, uint64_t maxPixels);

// SIGINT, SIGTERM and SIGHUP act as the window's close button: the backends
// turn a caught signal into a Close event in their message step. SIGXFSZ is
// ignored, so that a write past the file-size limit fails instead of killing.
void InstallSignals();
bool TakeCloseSignal();  // true once per signal caught

// The once-a-second timer of both backends, on the game clock: due at the
// start of a message step when the clock has passed another whole second
// since `start`; at most one a step, and one that fell behind is not caught up.
inline bool TimerDue(int64_t start, int64_t clock, int64_t &secondsTicked) {
    const int64_t elapsed = static_cast<int64_t>(static_cast<uint64_t>(clock) - static_cast<uint64_t>(start));
    const int64_t seconds = elapsed >= 0 ? elapsed / kTicksPerSecond : 0;
    if (seconds <= secondsTicked) return false;
    secondsTicked = seconds;
    return true;
}

}  // namespace platform::detail
