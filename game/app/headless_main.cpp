/*
 * Parses the command line and hands the options to RunHeadless, whose result is the exit status; 2
 * marks a wrong option.
 */
#include <cstdio>

#include "game/app/headless_runner.h"

int main(int argc, char **argv) {
    starvane::RunnerOptions options;
    std::string error;
    if (!starvane::ParseRunnerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "starvane-headless: error: %s\n%s", error.c_str(), starvane::RunnerUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(starvane::RunnerUsage(), stdout);
        return 0;
    }
    return starvane::RunHeadless(options);
}
