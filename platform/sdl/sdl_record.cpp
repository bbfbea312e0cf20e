/*
 * Writes a session as text: a header from Open, a line for each Write, then the frame count and
 * report from Finish. The file_ pointer is also the state: while it is null, writing, flushing and
 * finishing do nothing. A failed write or flush clears it through Stop, so the caller can carry on
 * without checking.
 */
#include "platform/sdl/sdl_record.h"

#include <cerrno>
#include <cstring>
#include <sstream>

namespace sdl_backend {
namespace {

// Each line of a stored file behind its word, so that the replay gives it back.
std::string Stored(const char *word, const std::string &text) {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool any = false;
    while (std::getline(lines, line)) {
        out += std::string(word) + " |" + line + "\n";
        any = true;
    }
    // Empty text still leaves one line, the word with nothing behind the bar.
    return any ? out : std::string(word) + " |\n";
}

}  // namespace

bool Recorder::Open(const std::string &path, const std::string &settings, uint64_t seed, int64_t clockTicks,
                    std::string *error) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (error) *error = "cannot write the replay '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    headless::ScriptedInput start;
    start.kind = headless::ScriptedInput::Kind::Clock;
    start.ticks = clockTicks;
    // Only the part after the last space goes into the header.
    const std::string clock = headless::ScriptLine(start);  // "1 clock S"
    Put("starvane-replay 1\n# Recorded by starvane; plays with: starvane-headless --replay FILE [--verify]\n"
        "seed " + std::to_string(seed) + "\nclock " + clock.substr(clock.rfind(' ') + 1) + "\n" +
        Stored("settings", settings));
    Flush();
    // Null here when the header could not be written or flushed, since Stop has cleared it.
    return file_ != nullptr;
}

void Recorder::Stop() {
    // Reported before fclose, which may change errno.
    std::fprintf(stderr, "starvane: warning: cannot write the replay '%s': %s; recording stops\n", path_.c_str(),
                 std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
}

void Recorder::Put(const std::string &text) {
    if (file_ && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Stop();
}

void Recorder::Write(const headless::ScriptedInput &in) { Put(headless::ScriptLine(in) + "\n"); }

void Recorder::Flush() {
    if (file_ && std::fflush(file_) != 0) Stop();
}

void Recorder::Finish(int frames, const std::string &report) {
    if (!file_) return;
    Put("frames " + std::to_string(frames) + "\n" + Stored("report", report));
    // Put may have stopped the recording, hence the second test. Closing writes out what is still
    // buffered, so a late failure shows here; the stream is gone either way and must not be closed
    // again.
    if (file_ && std::fclose(file_) != 0)
        std::fprintf(stderr, "starvane: warning: cannot write the replay '%s': %s\n", path_.c_str(),
                     std::strerror(errno));
    file_ = nullptr;
}

}  // namespace sdl_backend
