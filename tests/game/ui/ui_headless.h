// Runs starvane-headless on an input script and reads back its report, its
// shots and its settings file.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace ui_test {

constexpr int kEnter = 13, kEscape = 27, kUp = 38, kDown = 40;

inline std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string &path, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string Quote(const std::string &s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Key taps spaced well beyond the 0.15 s key repeat at the default 0.01 s a
// frame: each tap is pressed before frame `frame` and released one frame on.
struct Script {
    int frame = 1;
    std::string text;
    Script &Tap(int key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            text += std::to_string(frame) + " key down " + std::to_string(key) + "\n";
            text += std::to_string(frame + 1) + " key up " + std::to_string(key) + "\n";
            frame += 20;
        }
        return *this;
    }
    Script &Line(const std::string &line) {
        text += line + "\n";
        return *this;
    }
};

class HeadlessGame : public testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-ui-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string Path(const std::string &name) const { return (dir / name).string(); }
    std::string SettingsFile() const { return Path("config/Starvane!/settings.ini"); }

    // Plays the script for `frames` frames (fewer when the game exits first);
    // `extra` adds options such as shots. Returns the exit status.
    // Every run starts from the settings given to StoreSettings (none: a new
    // player), unless keepSettings asks for the file the last run wrote.
    int Play(const Script &script, int frames, const std::string &extra = "") {
        if (!keepSettings) {
            std::filesystem::remove_all(dir / "config");
            if (!storedIni.empty()) WriteText(SettingsFile(), storedIni);
        }
        WriteText(Path("input.txt"), script.text);
        const std::string command =
            "cd / && LC_ALL=C XDG_CONFIG_HOME=" + Quote(Path("config")) + " " + Quote(STARVANE_HEADLESS) +
            " --data " + Quote(Path("data")) + " --frames " + std::to_string(frames) + " --input " +
            Quote(Path("input.txt")) + " --report " + Quote(Path("report.json")) + " " + extra + " >" +
            Quote(Path("out")) + " 2>" + Quote(Path("err"));
        const int status = std::system(command.c_str());
        out = ReadText(Path("out"));
        err = ReadText(Path("err"));
        report = ReadText(Path("report.json"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // An integer field of the last report; INT64_MIN when it is missing.
    int64_t Field(const std::string &name) const {
        const std::string key = "\"" + name + "\": ";
        const size_t at = report.find(key);
        if (at == std::string::npos) return INT64_MIN;
        return std::stoll(report.substr(at + key.size()));
    }

    void StoreSettings(const std::string &ini) { storedIni = ini; }
    platform::Settings StoredSettings() const {
        platform::Settings s;
        EXPECT_TRUE(platform::LoadSettings(SettingsFile(), s, nullptr));
        return s;
    }

    platform::Image Shot(const std::string &name) const {
        platform::Image image;
        EXPECT_TRUE(platform::LoadImageFile(Path(name), image)) << name;
        return image;
    }

    std::filesystem::path dir;
    std::string out, err, report;
    std::string storedIni;
    bool keepSettings = false;
};

// Pixels of a shot by kind of colour. Shots are opaque, as the window shows
// the frame: the dim background is plain black there. Glyph edges are darker
// shades of their colour, so grey and white are told apart by the brightest.
struct ColourCount {
    int background = 0, blue = 0, neutral = 0, red = 0, green = 0, other = 0;
    uint32_t brightestNeutral = 0;
};

inline ColourCount CountColours(const platform::Image &image, int x0, int y0, int x1, int y1) {
    ColourCount c;
    for (int y = y0; y < y1 && y < image.height; ++y)
        for (int x = x0; x < x1 && x < image.width; ++x) {
            const uint32_t p = image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (p == 0xFF000000u) ++c.background;
            else if (r == 0 && g == 0 && b > 0) ++c.blue;
            else if (r == 0 && b == 0 && g > 0) ++c.green;
            else if (g == 0 && b == 0 && r > 0) ++c.red;
            else if (r == g && g == b && r > 0) ++c.neutral, c.brightestNeutral = std::max(c.brightestNeutral, r);
            else ++c.other;
        }
    return c;
}

}  // namespace ui_test
