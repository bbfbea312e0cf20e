#include <gtest/gtest.h>

#include "game/render/vexel_binding.h"

using namespace starvane;

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    vexel::SetLibraryDir(STARVANE_TEST_VEXEL_DIR);  // the tests live apart from the game folder
    return RUN_ALL_TESTS();
}
