// Helpers shared by the files of the shared layer; not part of its interface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::detail {

// Reads a whole regular file. Fails (with a reason) on a missing or unreadable
// file and on one larger than maxBytes, which is not read (tooLarge set).
bool ReadWholeFile(const std::string &path, std::string &out, size_t maxBytes, std::string &reason,
                   bool *tooLarge = nullptr);

// Decodes a BMP held in memory into straight ARGB, top row first. `out` is
// written only on success; a picture of more than maxPixels is refused
// before its pixels are decoded.
bool DecodeBmp(const uint8_t *data, size_t size, Image &out, std::string &reason, uint64_t maxPixels);
// The reason for refusing a w x h picture over maxPixels.
std::string TooManyPixels(int64_t w, int64_t h, uint64_t maxPixels);

// SIGINT and SIGTERM act as the window's close button: the backends turn a
// caught signal into a Close event in their message step.
void InstallCloseSignals();
bool TakeCloseSignal();  // true once per signal caught

}  // namespace platform::detail
