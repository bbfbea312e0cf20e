#include <gtest/gtest.h>

#include "game/gfx/vexel_bind.h"

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    vexel::SetLibraryDir(VEXEL_DIR);  // the tests live apart from the game folder
    return RUN_ALL_TESTS();
}
