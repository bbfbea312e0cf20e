// Fixture levels for the world tests: a temporary folder made current for
// the test, level files written with CR LF, and the level tables' state.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/level/level_loader.h"
#include "game/render/images.h"
#include "game/sim/level_state.h"

using namespace starvane;

namespace world_test {

// A temporary folder that is the current directory while it lives.
struct TempCwd {
    std::filesystem::path path, old;
    TempCwd() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-world-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
        old = std::filesystem::current_path();
        std::filesystem::current_path(path);
    }
    ~TempCwd() {
        std::error_code ec;
        std::filesystem::current_path(old, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempCwd(const TempCwd &) = delete;
    TempCwd &operator=(const TempCwd &) = delete;
};

inline std::string Join(const std::vector<std::string> &lines, const std::string &sep = "\r\n") {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? sep : "") + lines[i];
    return out;
}

inline void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A level from its record lines and map rows; the count line is added.
inline std::string Level(const std::vector<std::string> &records, const std::vector<std::string> &rows) {
    std::vector<std::string> lines{std::to_string(records.size())};
    lines.insert(lines.end(), records.begin(), records.end());
    lines.insert(lines.end(), rows.begin(), rows.end());
    return Join(lines);
}

// An image table as start-up leaves it, without the rest of InitGame.
inline void FreshImages() {
    ResetImages();
    testing::internal::CaptureStderr();  // the missing pictures
    LoadImage("notex.bmp");
    NullImage = LoadImage("null.png");
    testing::internal::GetCapturedStderr();
}

inline ParsedLevel MustParse(const std::string &text) {
    ParsedLevel level;
    LevelError error;
    EXPECT_TRUE(ParseLevel(text, level, error)) << "line " << error.line << ": " << error.problem;
    return level;
}

// Parses and applies; missing pictures are expected and kept off the log.
inline void MustLoad(const std::string &text) {
    ParsedLevel level = MustParse(text);
    testing::internal::CaptureStderr();
    ApplyLevel(std::move(level));
    testing::internal::GetCapturedStderr();
}

}  // namespace world_test
