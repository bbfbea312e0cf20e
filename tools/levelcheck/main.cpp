// starvane-levelcheck FILE...: checks level files the way the game loads
// them and reports their table use and their sense. Exit status 0 when every
// file is fine, 1 when any is not, 2 on wrong use.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/levelcheck/level_check.h"

using namespace starvane;

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: starvane-levelcheck LEVEL.smf...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::printf("%s: cannot read the file\n", argv[i]);
            status = 1;
            continue;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const LevelCheck check = CheckLevel(bytes.str());
        std::fputs(FormatLevelCheck(argv[i], check).c_str(), stdout);
        if (!check.Ok()) status = 1;
    }
    return status;
}
