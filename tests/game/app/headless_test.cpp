// starvane-headless end to end: the program as built in the game folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using shell_test::Quote;
using shell_test::ReadText;
using shell_test::TempDir;
using shell_test::WriteText;

class HeadlessRun : public testing::Test {
protected:
    // Runs starvane-headless with a private settings folder, the data folder
    // `data` and the given options; stdout and stderr go to out and err.
    // `before` goes in front of the program: "timeout -k 5 60 " (the kill for
    // a game stuck in open(), which takes SIGTERM as a close request), or
    // "ulimit -f 9 && ".
    int Run(const std::string &options, const std::string &exe = STARVANE_HEADLESS,
            const std::string &before = "") {
        const std::string command = "cd / && " + before + "env XDG_CONFIG_HOME=" + Quote(dir / "config") + " " +
                                    Quote(exe) + " --data " + Quote(dir.path.string()) + " " + options + " >" +
                                    Quote(dir / "out") + " 2>" + Quote(dir / "err");
        int status = shell_test::Run(command);
        out = ReadText(dir / "out");
        err = ReadText(dir / "err");
        return status;
    }
    // Starts the game in the background on `script`, as long as it takes, and
    // returns once the script's Alt+P has shown its message: the game is then
    // in its loop, its handlers in place, and has done what the script asked
    // before. `started` is false if that never came.
    pid_t StartUntilMessage(const std::string &script, bool &started) {
        WriteText(dir / "input.txt", script);
        std::filesystem::remove(dir / "out");
        const std::string command = "exec env XDG_CONFIG_HOME=" + Quote(dir / "config") + " " +
                                    Quote(STARVANE_HEADLESS) + " --data " + Quote(dir.path.string()) +
                                    " --frames 1000000000 --input " + Quote(dir / "input.txt") + " >" +
                                    Quote(dir / "out") + " 2>" + Quote(dir / "err");
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        exitStatus = -1;
        for (int i = 0; pid > 0 && i < 600 && ReadText(dir / "out").empty(); ++i) {
            if (waitpid(pid, &exitStatus, WNOHANG) == pid) break;  // ended early: a bad script, a failure
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        started = !ReadText(dir / "out").empty();
        return pid;
    }
    // The status of a game StartUntilMessage started, once it has ended.
    int WaitFor(pid_t pid) {
        if (exitStatus == -1 && waitpid(pid, &exitStatus, 0) != pid) exitStatus = -1;
        return exitStatus;
    }
    int exitStatus = -1;
    platform::Settings StoredSettings() {
        platform::Settings s;
        EXPECT_TRUE(platform::LoadSettings(SettingsFile(), s, nullptr));
        return s;
    }
    std::string SettingsFile() { return dir / "config/Starvane!/settings.ini"; }
    TempDir dir;
    std::string out, err;
};

TEST_F(HeadlessRun, ARunEndedByClosingWritesAllEightKeysAndTheReport) {
    ASSERT_EQ(Run("--frames 3 --report " + Quote(dir / "report.json")), 0) << err;
    platform::Settings s = StoredSettings();
    EXPECT_EQ(s["Options"]["Volume"], "3");
    EXPECT_EQ(s["Progress"]["Level"], "1");
    EXPECT_EQ(s["Progress"]["Money"], "350");
    for (const char *key : {"Weapon", "Hull", "Shield", "Engine", "Generator"})
        EXPECT_EQ(s["Inventory"][key], "0") << key;
    EXPECT_EQ(ReadText(dir / "report.json"),
              "{\n"
              "  \"frames\": 3,\n"
              "  \"GameState\": 1,\n"
              "  \"caption\": \"Form1\",\n"
              "  \"Level\": 1,\n"
              "  \"Money\": 350,\n"
              "  \"Hull\": 0,\n"
              "  \"Weapon\": 0,\n"
              "  \"Shield\": 0,\n"
              "  \"Engine\": 0,\n"
              "  \"Generator\": 0,\n"
              "  \"Selection\": 1,\n"
              "  \"ShopMoney\": 0,\n"
              "  \"LevelCredits\": 0,\n"
              "  \"ShipHull\": 0,\n"
              "  \"ShipShield\": 0,\n"
              "  \"ShipEnergy\": 0,\n"
              "  \"HullFraction\": 0,\n"
              "  \"ShieldFraction\": 0,\n"
              "  \"EnergyFraction\": 0,\n"
              "  \"CameraX\": 0,\n"
              "  \"CameraY\": 0,\n"
              "  \"PlayerX\": null,\n"
              "  \"PlayerY\": null,\n"
              "  \"actors\": [],\n"
              "  \"bodies\": [],\n"
              "  \"settingsFile\": \"" + SettingsFile() + "\"\n"
              "}\n");
}

TEST_F(HeadlessRun, AltOThenCloseStoresMoney10000) {
    WriteText(dir / "input.txt", "# Alt+O, then Alt+P\n1 key down 79 alt\n1 key up 79\n2 key down 80 alt\n");
    ASSERT_EQ(Run("--frames 2 --input " + Quote(dir / "input.txt")), 0) << err;
    EXPECT_EQ(StoredSettings()["Progress"]["Money"], "10000");
    EXPECT_EQ(out, "message: Game made by Korvant\n");
}

TEST_F(HeadlessRun, IdenticalRunsGiveIdenticalShotsAndReports) {
    WriteText(dir / "input.txt", "1 mouse 10 20\n3 key down 76 alt\n4 click left\n");
    const std::string options = "--frames 120 --clock 86399.5 --dt 0.01 --seed 7 --input " +
                                Quote(dir / "input.txt");
    std::string shots[2][2], reports[2];
    for (int run = 0; run < 2; ++run) {
        std::filesystem::remove_all(dir.path / "config");
        const std::string a = dir / ("a" + std::to_string(run) + ".png");
        const std::string b = dir / ("b" + std::to_string(run) + ".png");
        const std::string report = dir / ("r" + std::to_string(run) + ".json");
        ASSERT_EQ(Run(options + " --shot 1:" + Quote(a) + " --shot 120:" + Quote(b) + " --report " +
                      Quote(report)),
                  0)
            << err;
        shots[run][0] = ReadText(a), shots[run][1] = ReadText(b), reports[run] = ReadText(report);
    }
    ASSERT_FALSE(shots[0][0].empty());
    EXPECT_EQ(shots[0][0], shots[1][0]);
    EXPECT_EQ(shots[0][1], shots[1][1]);
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_NE(reports[0].find("\"caption\": \"100\""), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("\"Level\": 2"), std::string::npos) << reports[0];

    // The main menu's frame: the world cleared to black, shown opaque as in the window.
    platform::Image shot;
    ASSERT_TRUE(platform::LoadImageFile(dir / "a0.png", shot));
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_EQ(shot.pixels[300 * 800 + 400], 0xFF000000u);
}

// The game enters its own folder before the first frame; an installed one
// may not be writable, so relative outputs must land where the run started.
TEST_F(HeadlessRun, RelativeShotAndReportPathsAreTakenFromWhereTheRunStarted) {
    std::filesystem::create_directories(dir.path / "data");
    std::filesystem::create_directories(dir.path / "here");
    const std::string command = "cd " + Quote(dir / "here") + " && XDG_CONFIG_HOME=" + Quote(dir / "config") +
                                " " + Quote(STARVANE_HEADLESS) + " --data " + Quote(dir / "data") +
                                " --frames 2 --shot 2:shot.png --report report.json 2>" + Quote(dir / "err");
    ASSERT_EQ(shell_test::Run(command), 0) << ReadText(dir / "err");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "here/shot.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "here/report.json"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "data"));
}

TEST_F(HeadlessRun, TimedemoPrintsTimesInMillisecondsAndScreenCopies) {
    ASSERT_EQ(Run("--frames 50 --timedemo"), 0) << err;
    int frames = 0, samples = 0, used = 0;
    double seconds = 0, fps = 0, median = 0, p99 = 0, copy = 0, best = 0, medianCopies = 0, p99Copies = 0,
           peak = 0;
    ASSERT_EQ(std::sscanf(out.c_str(),
                          "timedemo: %d frames in %lf s, %lf fps, median %lf ms, p99 %lf ms\n"
                          "timedemo: screen copy %lf ms (median of %d samples, best %lf ms), median %lf copies, "
                          "p99 %lf copies, peak memory %lf MiB\n%n",
                          &frames, &seconds, &fps, &median, &p99, &copy, &samples, &best, &medianCopies,
                          &p99Copies, &peak, &used),
              11)
        << out;
    EXPECT_EQ(static_cast<size_t>(used), out.size()) << out;
    EXPECT_EQ(frames, 50);
    EXPECT_GT(seconds, 0);
    EXPECT_LE(median, p99);
    EXPECT_EQ(samples, 1);  // one every 200 frames, from the first
    EXPECT_GT(best, 0);
    EXPECT_LE(best, copy);
    EXPECT_LE(medianCopies, p99Copies);
    EXPECT_GT(peak, 1);

    // Each frame's time and drawing work, one a line.
    ASSERT_EQ(Run("--frames 50 --timedemo --frame-times " + Quote(dir / "times.txt")), 0) << err;
    std::istringstream lines(ReadText(dir / "times.txt"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "# frame ms chunks late rows sky");
    int count = 0;
    for (; std::getline(lines, line); ++count) {
        int frame = 0;
        long long chunks = -1, late = -1, rows = -1, sky = -1;
        double ms = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %lf %lld %lld %lld %lld", &frame, &ms, &chunks, &late, &rows, &sky), 6)
            << line;
        EXPECT_GE(rows, 400 * chunks);
        EXPECT_EQ(frame, count + 1);
        EXPECT_GT(ms, 0);
        EXPECT_GE(chunks, late);
        EXPECT_GE(late, 0);
        EXPECT_GE(sky, 0);
    }
    EXPECT_EQ(count, 50);
    // A file that cannot be written fails the run, saying so.
    EXPECT_EQ(Run("--frames 5 --timedemo --frame-times " + Quote(dir.path.string())), 1);
    EXPECT_NE(err.find("cannot write the frame times"), std::string::npos) << err;
}

TEST_F(HeadlessRun, BadOptionsAndScriptsExitWithStatus2) {
    WriteText(dir / "bad.txt", "1 key down 65\n\n# fine so far\n4 key sideways 65\n");
    ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);  // no writer: opening it to read would wait
    const struct { std::string options, message; } cases[] = {
        {"--frames x", "--frames"},
        {"--frames", "--frames"},
        {"--bogus", "--bogus"},
        {"--shot 0:a.png", "--shot"},
        {"--shot 3", "--shot"},
        {"--clock -1", "--clock"},
        {"--dt 1e", "--dt"},
        {"--seed -3", "--seed"},
        {"--input " + Quote(dir / "none.txt"), "none.txt"},
        {"--input " + Quote(dir / "bad.txt"), "bad.txt:4:"},
        {"--input " + Quote(dir.path.string()), "'" + dir.path.string() + "': a folder, not a file"},
        {"--input " + Quote(dir / "pipe.txt"), "pipe.txt': a pipe, not a file"},
        {"--data /no/such/folder", "--data"},
        {"--replay " + Quote(dir / "bad.txt"), "bad.txt:1: not a replay"},
        {"--replay " + Quote(dir.path.string()), "'" + dir.path.string() + "': a folder, not a file"},
        {"--replay " + Quote(dir / "replay") + " --seed 4", "--seed: a replay brings its own"},
        {"--frames 3 --verify", "--verify: only with --replay"},
        {"--frames 3 --frame-times " + Quote(dir / "times.txt"), "--frame-times: only with --timedemo"},
        {"--timedemo --frame-times", "--frame-times: a value is missing"},
        {"--replay " + Quote(dir / "replay") + " --verify", "holds no report"},
    };
    WriteText(dir / "replay", "starvane-replay 1\nframes 2\n");
    for (const auto &c : cases) {
        EXPECT_EQ(Run(c.options, STARVANE_HEADLESS, "timeout -k 5 60 "), 2) << c.options;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.options << ": " << err;
        EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << c.options;
    }
}

// A replay that stored its settings plays from them and leaves the player's
// own file alone; --verify passes on the report the replay stored and fails,
// saying where, on any other.
TEST_F(HeadlessRun, AReplayPlaysFromItsSettingsAndVerifyComparesItsReport) {
    std::filesystem::create_directories(dir / "config/Starvane!");
    WriteText(SettingsFile(), "[Progress]\nMoney=5\n");
    const std::string head = "starvane-replay 1\nseed 3\nclock 100\nsettings |[Progress]\nsettings |Money=777\n"
                             "1 key down 76 alt\n2 clock 100.5\n3 clock 100.52\n";
    WriteText(dir / "r.replay", head);
    ASSERT_EQ(Run("--replay " + Quote(dir / "r.replay") + " --report " + Quote(dir / "report.json")), 0) << err;
    const std::string report = ReadText(dir / "report.json");
    EXPECT_NE(report.find("\"frames\": 3,"), std::string::npos) << report;  // its last clock line's
    EXPECT_NE(report.find("\"Money\": 777,"), std::string::npos) << report;
    EXPECT_NE(report.find("\"Level\": 2,"), std::string::npos) << report;  // Alt+L in frame 1
    EXPECT_EQ(ReadText(SettingsFile()), "[Progress]\nMoney=5\n");

    std::string stored;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
        stored += "report |" + (line.find("settingsFile") != std::string::npos ? "  \"settingsFile\": \"elsewhere\"" : line) + "\n";
    WriteText(dir / "r.replay", head + stored);
    ASSERT_EQ(Run("--replay " + Quote(dir / "r.replay") + " --verify"), 0) << err;
    EXPECT_NE(out.find("replay verified: 3 frames"), std::string::npos) << out;
    std::string other = head + stored;
    other.replace(other.find("\"Money\": 777"), 13, "\"Money\": 778");
    WriteText(dir / "r.replay", other);
    EXPECT_EQ(Run("--replay " + Quote(dir / "r.replay") + " --verify"), 1) << err;
    EXPECT_NE(err.find("the replay stored   \"Money\": 778, the run gave   \"Money\": 777,"), std::string::npos)
        << err;
    EXPECT_EQ(ReadText(SettingsFile()), "[Progress]\nMoney=5\n");
}

// A closed terminal (SIGHUP) ends the game as the window's close button
// does, progress saved, like SIGTERM and SIGINT.
TEST_F(HeadlessRun, SigtermSigintAndSighupActAsTheCloseButton) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        std::filesystem::remove_all(dir.path / "config");
        bool started = false;
        const pid_t pid = StartUntilMessage("1 key down 79 alt\n1 key down 80 alt\n", started);  // Alt+O, Alt+P
        ASSERT_GT(pid, 0);
        kill(pid, signal);
        const int status = WaitFor(pid);
        ASSERT_TRUE(started) << "the game did not reach its loop";
        ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal";
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(dir / "err");
        EXPECT_EQ(StoredSettings()["Progress"]["Money"], "10000");
    }
}

// Key taps 20 frames apart from frame 1; `frame` is where the next would go.
std::string Taps(std::initializer_list<int> keys, int &frame) {
    std::string script;
    frame = 1;
    for (int key : keys) {
        script += std::to_string(frame) + " key down " + std::to_string(key) + "\n" + std::to_string(frame + 1) +
                  " key up " + std::to_string(key) + "\n";
        frame += 20;
    }
    return script;
}

// Progress is saved as it is made: a kill soon after a purchase or a
// completed mission loses neither, though the save at exit never comes.
TEST_F(HeadlessRun, AKillAfterAPurchaseOrACompletedMissionLosesNeither) {
    // A start, and an exit 200 px to its right.
    std::string level = "2\r\ninfo_start|100|300\r\nexit|300|250|100 100";
    for (int row = 0; row < 16; ++row) level += "\r\n" + std::string(40, '0');
    WriteText(dir / "1.smf", level);
    constexpr int kEnter = 13, kUp = 38, kDown = 40, kD = 68;
    int frame = 0;
    // Into the shop, down to the hulls, into the list, down to hull "2", buy it.
    std::string purchase = Taps({kEnter, kDown, kEnter, kDown, kEnter}, frame);
    purchase += std::to_string(frame) + " key down 80 alt\n";
    // Into the shop, up to "Вперед!", fly right into the exit.
    std::string mission = Taps({kEnter, kUp, kEnter}, frame);
    mission += std::to_string(frame) + " key down " + std::to_string(kD) + "\n400 key down 80 alt\n";
    const struct {
        const char *name;
        std::string script;
        const char *level, *money, *hull;
    } cases[] = {
        {"purchase", purchase, "1", "25", "1"},
        {"mission", mission, "2", "350", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path / "config");
        bool started = false;
        const pid_t pid = StartUntilMessage(c.script, started);
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        WaitFor(pid);
        ASSERT_TRUE(started) << "the game did not get that far";
        platform::Settings s = StoredSettings();
        EXPECT_EQ(s["Progress"]["Level"], c.level);
        EXPECT_EQ(s["Progress"]["Money"], c.money);
        EXPECT_EQ(s["Inventory"]["Hull"], c.hull);
    }
}

// Without SIGXFSZ ignored the limit killed the game silently.
TEST_F(HeadlessRun, PastTheFileSizeLimitTheSaveFailsWithAMessageAndKeepsTheOldFile) {
    // A long key the save keeps outgrows the limit; stderr stays well inside it.
    const std::string old = "[Notes]\nText=" + std::string(200000, 'x') + "\n[Progress]\nMoney=999\n";
    std::filesystem::create_directories(dir.path / "config/Starvane!");
    WriteText(SettingsFile(), old);
    WriteText(dir / "input.txt", "1 key down 79 alt\n");  // Alt+O: something new to save
    EXPECT_EQ(Run("--frames 2 --input " + Quote(dir / "input.txt"), STARVANE_HEADLESS, "ulimit -f 100 && "), 1);
    EXPECT_NE(err.find("starvane: error: cannot write the settings: '"), std::string::npos) << err;
    EXPECT_NE(err.find("File too large"), std::string::npos) << err;
    EXPECT_EQ(ReadText(SettingsFile()), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path / "config/Starvane!"),
                            std::filesystem::directory_iterator()),
              1)
        << "a temporary was left behind";
}

TEST_F(HeadlessRun, AFolderOrAPipeInPlaceOfTheSettingsStopsStartUpWithTheReason) {
    for (const char *kind : {"folder", "pipe"}) {
        std::filesystem::remove_all(dir.path / "config");
        std::filesystem::create_directories(dir.path / "config/Starvane!");
        if (kind == std::string("folder"))
            std::filesystem::create_directory(SettingsFile());
        else
            ASSERT_EQ(mkfifo(SettingsFile().c_str(), 0644), 0);
        EXPECT_EQ(Run("--frames 3", STARVANE_HEADLESS, "timeout -k 5 60 "), 1) << kind;
        EXPECT_NE(err.find("starvane: error: cannot read the settings: '" + SettingsFile() + "': a " + kind +
                           ", not a file"),
                  std::string::npos)
            << err;
    }
}

TEST_F(HeadlessRun, PipesInPlaceOfAPictureOrALevelAreRefusedNotWaitedOn) {
    ASSERT_EQ(mkfifo((dir / "notex.bmp").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "1.smf").c_str(), 0644), 0);
    int frame = 0;
    WriteText(dir / "input.txt", Taps({13, 38, 13}, frame));  // the shop's "Вперед!"
    ASSERT_EQ(Run("--frames " + std::to_string(frame) + " --input " + Quote(dir / "input.txt") + " --report " +
                      Quote(dir / "report.json"),
                  STARVANE_HEADLESS, "timeout -k 5 60 "),
              0)
        << err;
    EXPECT_NE(err.find("cannot load picture 'notex.bmp': a pipe, not a file"), std::string::npos) << err;
    EXPECT_NE(out.find("message: "), std::string::npos) << out;
    EXPECT_NE(out.find("1.smf"), std::string::npos) << out;
    EXPECT_NE(ReadText(dir / "report.json").find("\"GameState\": 2,"), std::string::npos);  // back in the shop
}

// The game works in its own folder: a relative XDG_CONFIG_HOME would have put
// the progress there. It is ignored, as the XDG rules say.
TEST_F(HeadlessRun, ARelativeXdgConfigHomeGivesWayToHomesConfig) {
    std::filesystem::create_directories(dir.path / "data");
    std::filesystem::create_directories(dir.path / "home");
    const std::string command = "cd " + Quote(dir / "data") + " && env XDG_CONFIG_HOME=config HOME=" +
                                Quote(dir / "home") + " " + Quote(STARVANE_HEADLESS) + " --data " +
                                Quote(dir / "data") + " --frames 2 2>" + Quote(dir / "err");
    ASSERT_EQ(shell_test::Run(command), 0) << ReadText(dir / "err");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path / "home/.config/Starvane!/settings.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path / "data"));
}

TEST_F(HeadlessRun, AFailureEndsWithStatus1AndWritesNoSettings) {
    // The program without the raster library beside it.
    const std::string lonely = dir / "bin/starvane-headless";
    std::filesystem::create_directories(dir.path / "bin");
    std::filesystem::copy_file(STARVANE_HEADLESS, lonely);
    EXPECT_EQ(Run("--frames 3", lonely), 1);
    EXPECT_NE(err.find("starvane: error: cannot load the raster library"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

}  // namespace
