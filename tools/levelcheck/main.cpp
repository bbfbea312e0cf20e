// starvane-levelcheck FILE...: checks level files the way the game loads
// them and reports their table use and their sense. Exit status 0 when every
// file is fine, 1 when any is not, 2 on wrong use.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/levelcheck/level_check.h"

using namespace starvane;

namespace {

const char kUsage[] =
    "usage: starvane-levelcheck [--] LEVEL.smf...\n"
    "  checks each level the way the game loads it: its table use, a clear start,\n"
    "  a reachable exit, gates that open, enemies and asteroids that start free;\n"
    "  exit status 0 when every file is fine, 1 when any is not\n"
    "  --help     show this and exit\n";

int Usage(const std::string &error) {
    std::fprintf(stderr, "starvane-levelcheck: error: %s\n%s", error.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<const char *> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option '" + arg + "'");
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) return Usage("no level file given");
    int status = 0;
    for (const char *file : files) {
        std::string bytes, error;
        bool tooLarge = false;
        LevelCheck check;
        if (platform::ReadFile(file, bytes, kMaxLevelFileBytes, &error, &tooLarge)) {
            check = CheckLevel(bytes);
        } else if (tooLarge) {
            check.parseError = LevelFileTooLarge();  // refused unread, as the game does
        } else {
            std::printf("cannot read %s\n", error.c_str());
            status = 1;
            continue;
        }
        std::fputs(FormatLevelCheck(file, check).c_str(), stdout);
        if (!check.Ok()) status = 1;
    }
    return status;
}
