/*
 * Turns the command line into runner options and returns the headless run's result as the exit
 * code; arguments that do not parse end with code 2.
 */
#include <cstdio>

#include "game/shell/headless_runner.h"

int main(int argc, char **argv) {
    RunnerOptions options;
    std::string error;
    if (!ParseRunnerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "starvane-headless: %s\n", error.c_str());
        return 2;
    }
    return RunHeadless(options);
}
