// Golden replays: each case in golden/replays.txt plays its replay (the
// format a recorded window session has) headless, and must give the committed report,
// stored progress and frame hashes. STARVANE_GOLDEN_UPDATE=1 rewrites the
// committed values instead (tools/golden.sh) when a change to the game is meant.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Replay {
    std::string name;
    std::string start;  // "X,Y" moves the level's start point; "-" keeps it
    std::vector<int> shots;
};

// Test names and failure messages show the case by its name.
void PrintTo(const Replay &r, std::ostream *os) { *os << r.name; }

std::string ReadText(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path &path, const std::string &text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Quote(const std::string &s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::vector<Replay> LoadManifest() {
    std::vector<Replay> replays;
    std::istringstream in(ReadText(fs::path(GOLDEN_DIR) / "replays.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Replay r;
        std::string shots;
        words >> r.name >> r.start >> shots;
        std::istringstream list(shots);
        for (std::string f; std::getline(list, f, ',');) r.shots.push_back(std::stoi(f));
        replays.push_back(r);
    }
    return replays;
}

// FNV-1a over the pixels, as the player sees them.
uint64_t PixelHash(const platform::Image &image) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : image.pixels)
        for (int k = 0; k < 4; ++k) {
            h ^= (p >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

class Golden : public testing::TestWithParam<Replay> {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "starvane-golden-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The game folder as built, or a copy of it with the start point moved.
    std::string DataFolder(const Replay &r, const std::string &ini) {
        const fs::path game = fs::path(STARVANE_HEADLESS).parent_path();
        if (r.start == "-") return game.string();
        const fs::path data = dir / "data";
        fs::copy(game, data, fs::copy_options::recursive);
        std::smatch m;
        int level = 1;
        if (std::regex_search(ini, m, std::regex("Level=([0-9]+)"))) level = std::stoi(m[1]);
        const fs::path file = data / (std::to_string(level) + ".smf");
        const std::string x = r.start.substr(0, r.start.find(',')), y = r.start.substr(r.start.find(',') + 1);
        WriteText(file, std::regex_replace(ReadText(file), std::regex("info_start\\|-?[0-9]+\\|-?[0-9]+"),
                                           "info_start|" + x + "|" + y));
        return data.string();
    }

    fs::path dir;
};

// Plays a replay; returns the report (without the settings path), the stored
// progress and the hashes of the chosen frames as one text.
std::string Play(const Replay &r, const fs::path &dir, const std::string &dataFolder, const std::string &extra,
                 const fs::path &replayFile = {}) {
    const fs::path golden(GOLDEN_DIR);
    WriteText(dir / "config/Starvane!/settings.ini", ReadText(golden / (r.name + ".ini")));
    std::string command = "cd / && LC_ALL=C XDG_CONFIG_HOME=" + Quote((dir / "config").string()) + " " +
                          Quote(STARVANE_HEADLESS) + " --data " + Quote(dataFolder) + " --replay " +
                          Quote((replayFile.empty() ? golden / (r.name + ".replay") : replayFile).string()) +
                          " --report " +
                          Quote((dir / "report.json").string()) + " " + extra;
    for (int f : r.shots)
        command += " --shot " + std::to_string(f) + ":" + Quote((dir / ("shot" + std::to_string(f) + ".png")).string());
    command += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(dir / "err");

    // The settings path is the test's own folder: keep it out of the comparison.
    std::string result = std::regex_replace(ReadText(dir / "report.json"),
                                            std::regex("\"settingsFile\": \"[^\"]*\""), "\"settingsFile\": \"\"");
    result += "-- stored progress\n" + ReadText(dir / "config/Starvane!/settings.ini");
    result += "-- frames\n";
    for (int f : r.shots) {
        platform::Image image;
        EXPECT_TRUE(platform::LoadImageFile((dir / ("shot" + std::to_string(f) + ".png")).string(), image)) << f;
        char line[64];
        std::snprintf(line, sizeof line, "%d %016llx\n", f, static_cast<unsigned long long>(PixelHash(image)));
        result += line;
    }
    return result;
}

TEST_P(Golden, ReplayGivesTheCommittedResult) {
    const Replay &r = GetParam();
    const fs::path golden(GOLDEN_DIR);
    const std::string result = Play(r, dir, DataFolder(r, ReadText(golden / (r.name + ".ini"))), "");

    const fs::path expected = golden / (r.name + ".golden");
    if (const char *update = std::getenv("STARVANE_GOLDEN_UPDATE"); update && std::string(update) == "1") {
        WriteText(expected, result);
        if (const char *shots = std::getenv("STARVANE_GOLDEN_SHOTS"))
            for (int f : r.shots)
                fs::copy_file(dir / ("shot" + std::to_string(f) + ".png"),
                              fs::path(shots) / (r.name + "-" + std::to_string(f) + ".png"),
                              fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "rewrote " << expected;
    }
    EXPECT_EQ(result, ReadText(expected)) << "a change meant to alter the game rewrites this with tools/golden.sh";
}

// The drawing's shortcuts (skipping what cannot reach the screen, reusing
// chunks and the sky) with the passes split between threads give the very
// frames of the drawing that takes no shortcut on one thread.
TEST_P(Golden, TheDrawingsShortcutsAndThreadsChangeNoFrame) {
    const Replay &r = GetParam();
    const std::string data = DataFolder(r, ReadText(fs::path(GOLDEN_DIR) / (r.name + ".ini")));
    const std::string fast = Play(r, dir / "fast", data, "--threads 3");
    const std::string reference = Play(r, dir / "reference", data, "--reference --threads 1");
    EXPECT_EQ(fast, reference);
}

// The replay with a game pad in place of the keys and the mouse button: the
// left stick for W, A, S and D (two held give a diagonal), the D-pad for the
// arrows, A for Enter, Start for Escape, the right trigger for the button.
std::string WithThePad(const std::string &replay) {
    std::istringstream in(replay);
    std::string out, line;
    int x = 0, y = 0;  // the left stick
    bool held[256] = {};
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string frame, what, a, b;
        words >> frame >> what >> a >> b;
        if (what == "key") {
            const int code = std::stoi(b);
            held[code & 255] = a == "down";
            const char *button = code == 13 ? "a" : code == 27 ? "start" : code == 38 ? "dpup" : code == 40 ? "dpdown" : nullptr;
            if (button) {
                out += frame + " pad button " + button + " " + a + "\n";
                continue;
            }
            const int nx = held[int('D')] - held[int('A')], ny = held[int('S')] - held[int('W')];
            if (nx != x) out += frame + " pad axis leftx " + std::to_string(nx) + "\n";
            if (ny != y) out += frame + " pad axis lefty " + std::to_string(ny) + "\n";
            x = nx;
            y = ny;
            continue;
        }
        if (what == "button" && a == "left") {
            out += frame + " pad axis righttrigger " + (b == "down" ? "1" : "0") + "\n";
            continue;
        }
        out += line + "\n";
    }
    return out;
}

TEST_P(Golden, APadInPlaceOfTheKeysAndTheButtonPlaysTheSameGame) {
    const Replay &r = GetParam();
    const fs::path golden(GOLDEN_DIR);
    const std::string replay = WithThePad(ReadText(golden / (r.name + ".replay")));
    ASSERT_NE(replay.find(" pad "), std::string::npos);
    ASSERT_EQ(replay.find(" key "), std::string::npos);
    WriteText(dir / "pad.replay", replay);
    const std::string result =
        Play(r, dir / "pad", DataFolder(r, ReadText(golden / (r.name + ".ini"))), "", dir / "pad.replay");
    EXPECT_EQ(result, ReadText(golden / (r.name + ".golden")));
}

INSTANTIATE_TEST_SUITE_P(Replays, Golden, testing::ValuesIn(LoadManifest()),
                         [](const testing::TestParamInfo<Replay> &info) { return info.param.name; });

}  // namespace
