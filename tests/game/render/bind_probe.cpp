// Child process for the binding tests: bind_probe <library dir> <export>
// points the binding at the folder and calls the export (ARGB_ or EXP2N),
// printing the result; a failed binding ends it through platform::Fatal.
#include <cstdio>
#include <cstring>

#include "game/render/vexel_binding.h"

using namespace starvane;

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    vexel::SetLibraryDir(argv[1]);
    uint32_t result;
    if (std::strcmp(argv[2], "ARGB_") == 0)
        result = vexel::ARGB_(1, 2, 3, 4);
    else if (std::strcmp(argv[2], "EXP2N") == 0)
        result = vexel::EXP2N(3);
    else
        return 2;
    std::printf("%08X\n", static_cast<unsigned>(result));
    return 0;
}
