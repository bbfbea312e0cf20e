#include <cstdio>

#include "game/app/headless_runner.h"

int main(int argc, char **argv) {
    starvane::RunnerOptions options;
    std::string error;
    if (!starvane::ParseRunnerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "starvane-headless: %s\n", error.c_str());
        return 2;
    }
    return starvane::RunHeadless(options);
}
