// The headless runner's input script on any text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// Parses any text as an input script and aborts when the outcome breaks a promise: accepted inputs
// have frame numbers from 1 up, and a refusal comes with a message.
extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<headless::ScriptedInput> inputs;
    std::string error;
    if (headless::ParseScript(text, inputs, error)) {
        for (const headless::ScriptedInput &in : inputs)
            if (in.frame < 1) std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
