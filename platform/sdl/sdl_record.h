// The window's session written as a replay (platform::StartRecording).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/input_script.h"

namespace sdl_backend {

class Recorder {
public:
    // The header: the stored settings as the file holds them (empty when
    // there is none), the seed and the clock at start.
    bool Open(const std::string &path, const std::string &settings, uint64_t seed, int64_t clockTicks,
              std::string *error);
    bool IsOpen() const { return file_ != nullptr; }
    void Write(const headless::ScriptedInput &in);
    // After each message step, so that a crash keeps what came before it.
    void Flush();
    void Finish(int frames, const std::string &report);

private:
    void Put(const std::string &line);
    void Stop();  // after a failed write: says so once and records no more
    FILE *file_ = nullptr;
    std::string path_;
};

}  // namespace sdl_backend
