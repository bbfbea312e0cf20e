// Every test binds the library that was just built, not one beside the test program.
#include <gtest/gtest.h>

#include "game/render/vexel_binding.h"

using namespace starvane;

int main(int argc, char **argv) {
    vexel::SetLibraryDir(VEXEL_TEST_LIBRARY_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
