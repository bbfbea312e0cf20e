// The programs as command-line tools: --help, wrong use, and file names taken
// from where the user stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using shell_test::Quote;
using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

// What one program run left behind. RunIn fills it, and status starts at -1 so that an unfilled
// Result does not look like a success.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a program from `cwd` with a private settings folder and no display.
Result RunIn(const TempDir &dir, const std::string &cwd, const std::string &exe, const std::string &args) {
    // The shell changes folder first and opens the redirections after that, so the paths built
    // from dir have to be absolute. args goes in unquoted: the shell splits it into words, and a
    // caller must quote a path itself, as the --data case does. When cd fails, && keeps the
    // program from running and the status is not 0.
    const std::string command = "cd " + Quote(cwd) + " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" +
                                Quote(dir / "config") + " " + Quote(exe) + " " + args + " >" + Quote(dir / "out") +
                                " 2>" + Quote(dir / "err");
    Result r;
    r.status = shell_test::Run(command);
    // Read only once the command has ended. Each run truncates out and err, so one TempDir can
    // serve a whole table of runs.
    r.out = ReadText(dir / "out");
    r.err = ReadText(dir / "err");
    return r;
}

// Without a newline find gives npos, and substr then returns the whole text.
std::string FirstLine(const std::string &text) { return text.substr(0, text.find('\n')); }
// "a\nb\nc" gives "b"; a text without a newline has no second line and gives an empty string.
std::string SecondLine(const std::string &text) {
    const size_t a = text.find('\n');
    return a == std::string::npos ? std::string() : FirstLine(text.substr(a + 1));
}

TEST(CommandLine, EveryProgramAnswersHelpAndRefusesWrongUseWithItsUsage) {
    TempDir dir;
    const struct {
        // Two rows mix --help with other options: it must win after a valid option and also ahead
        // of an unknown one.
        std::string exe, name, args, error;  // error: the first line for the wrong use; empty: --help
    } cases[] = {
        {STARVANE_GAME, "starvane", "--help", ""},
        {STARVANE_GAME, "starvane", "--cap --help", ""},
        {STARVANE_GAME, "starvane", "--bogus", "starvane: error: unknown option '--bogus'"},
        {STARVANE_GAME, "starvane", "--cap level1", "starvane: error: unexpected argument 'level1'"},
        {STARVANE_HEADLESS, "starvane-headless", "--help", ""},
        {STARVANE_HEADLESS, "starvane-headless", "--frames 3 --help --bogus", ""},
        {STARVANE_HEADLESS, "starvane-headless", "--bogus", "starvane-headless: error: unknown option '--bogus'"},
        {STARVANE_HEADLESS, "starvane-headless", "--frames", "starvane-headless: error: --frames: a value is missing"},
        {STARVANE_HEADLESS, "starvane-headless", "stray",
         "starvane-headless: error: unexpected argument 'stray'"},
        {STARVANE_LEVELCHECK, "starvane-levelcheck", "--help", ""},
        {STARVANE_LEVELCHECK, "starvane-levelcheck", "", "starvane-levelcheck: error: no level file given"},
        {STARVANE_LEVELCHECK, "starvane-levelcheck", "--strict 1.smf",
         "starvane-levelcheck: error: unknown option '--strict'"},
        {STARVANE_ART, "starvane-art", "--help", ""},
        {STARVANE_ART, "starvane-art", "", "starvane-art: error: nothing to do: give --out, --icons, --sheet or --scene"},
        {STARVANE_ART, "starvane-art", "--sheet", "starvane-art: error: --sheet: a value is missing"},
        {STARVANE_ART, "starvane-art", "--colour red", "starvane-art: error: unknown option '--colour'"},
        {STARVANE_ART, "starvane-art", "pictures", "starvane-art: error: unexpected argument 'pictures'"},
        {STARVANE_SOUNDS, "starvane-sounds", "--help", ""},
        {STARVANE_SOUNDS, "starvane-sounds", "", "starvane-sounds: error: nothing to do: give --out or --sheet"},
        {STARVANE_SOUNDS, "starvane-sounds", "--out", "starvane-sounds: error: --out: a value is missing"},
        {STARVANE_SOUNDS, "starvane-sounds", "--loud x", "starvane-sounds: error: unknown option '--loud'"},
        {STARVANE_SOUNDVIEW, "starvane-soundview", "--help", ""},
        {STARVANE_SOUNDVIEW, "starvane-soundview", "a.wav", "starvane-soundview: error: give IN.wav OUT.png"},
        {STARVANE_SOUNDVIEW, "starvane-soundview", "--raw 10 1 a.raw b.png",
         "starvane-soundview: error: --raw: rate '10' is not 1000-192000"},
        {STARVANE_SOUNDVIEW, "starvane-soundview", "--wide a.wav b.png",
         "starvane-soundview: error: unknown option '--wide'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + " " + c.args);
        // All cases share dir, so a config folder made by one program would also fail every later
        // case.
        const Result r = RunIn(dir, dir.path.string(), c.exe, c.args);
        const std::string usage = "usage: " + c.name;
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
            // rfind with position 0 looks at the start only: the result is 0 when the text begins
            // with the usage line, npos otherwise.
            EXPECT_EQ(r.out.rfind(usage, 0), 0u) << r.out;
            EXPECT_NE(r.out.find("--help"), std::string::npos) << r.out;
            EXPECT_EQ(r.err, "");
        } else {
            // Wrong use exits with 2 and writes to stderr alone, the error first and the usage on
            // the line below it.
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_EQ(FirstLine(r.err), c.error);
            EXPECT_EQ(SecondLine(r.err).rfind(usage, 0), 0u) << r.err;
            EXPECT_EQ(r.out, "");
        }
        // Neither answer starts the game, so nothing is stored.
        EXPECT_FALSE(std::filesystem::exists(dir.path / "config"));
    }
}

// The game enters its own folder before it writes anything: names given
// relative to where the user stands must still land there.
TEST(CommandLine, TheHeadlessRunnersFileNamesAreTakenFromTheStartingFolder) {
    TempDir dir;
    const std::filesystem::path gameDir = std::filesystem::path(STARVANE_HEADLESS).parent_path();
    // Makes work as well, which must exist before RunIn can change into it.
    std::filesystem::create_directories(dir.path / "work/shots");
    const std::string cwd = dir / "work";
    // The game folder is itself given relative to work, so --data is put to the same test as the
    // file names.
    const std::string data = std::filesystem::relative(gameDir, cwd).string();
    WriteText(dir / "work/keys.txt", "1 key down 79 alt\n");
    // The names come in three forms: bare, in a subfolder and with a leading "./".
    const Result r = RunIn(dir, cwd, STARVANE_HEADLESS,
                           "--data " + Quote(data) + " --frames 3 --input keys.txt --shot 2:shots/two.png "
                           "--report ./report.json");
    ASSERT_EQ(r.status, 0) << r.err;
    platform::Image shot;
    EXPECT_TRUE(platform::LoadImageFile(dir / "work/shots/two.png", shot));
    EXPECT_EQ(shot.width, 800);
    const std::string report = ReadText(dir / "work/report.json");
    // A new player's money is 350, as the next test expects, so 10000 shows that keys.txt was
    // found and its key press played.
    EXPECT_NE(report.find("\"Money\": 10000"), std::string::npos) << report;
    // Names resolved after the change of folder would have put the files here.
    EXPECT_FALSE(std::filesystem::exists(gameDir / "report.json"));
    EXPECT_FALSE(std::filesystem::exists(gameDir / "shots"));
}

// Only the player's program keeps the window's section; a headless run
// carries it through as it found it, garbled or not, and never waits.
TEST(CommandLine, AHeadlessRunLeavesTheWindowSectionAlone) {
    TempDir dir;
    // RunIn points XDG_CONFIG_HOME at dir/config, so this is the file the run loads and stores.
    const std::string file = dir / "config/Starvane!/settings.ini";
    const platform::SettingsSection window = {{"Width", "x"}, {"Height", "99999"}, {"Fullscreen", "1"}, {"Cap", "1"}};
    ASSERT_TRUE(platform::SaveSettings(file, {{"Window", window}}, nullptr));
    const Result r = RunIn(dir, dir.path.string(), STARVANE_HEADLESS, "--frames 2");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Window/"), std::string::npos) << r.err;
    platform::Settings s;
    ASSERT_TRUE(platform::LoadSettings(file, s, nullptr));
    // Compares the whole section: a key corrected, added or dropped fails.
    EXPECT_EQ(s["Window"], window);
    // The file was saved with a Window section only, so finding Money proves that the run rewrote
    // it; otherwise the check above would pass on an untouched file.
    EXPECT_EQ(s["Progress"]["Money"], "350");
}

}  // namespace
