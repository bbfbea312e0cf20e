/*
 * Checks the run-time binding to the raster library. At compile time the bound names are held to
 * the types of the global declarations, and in this process a few calls must return real results.
 * A binding that fails ends its process, so those cases run in a child probe, whose exit status
 * and redirected output are then compared with a table.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "game/render/vexel_binding.h"
#include "sprite_test_util.h"

using namespace starvane;

namespace {

// Strips the reference from the bound name and the pointer from the global function's address,
// leaving two plain function types to compare.
#define VEXEL_SAME_TYPE(name)                                                                 \
    static_assert(std::is_same_v<std::remove_reference_t<decltype(vexel::name)>,              \
                                 std::remove_pointer_t<decltype(&::name)>>,                   \
                  #name " must keep the export's signature");
VEXEL_FOR_EACH_EXPORT(VEXEL_SAME_TYPE)
#undef VEXEL_SAME_TYPE

TEST(BindTest, CallsReachTheBuiltLibraryAndStayBound) {
    // Each argument keeps its low 8 bits: 256 becomes 00 and does not spill over.
    EXPECT_EQ(vexel::ARGB_(256, 1, 2, 3), 0x00010203u);
    EXPECT_EQ(vexel::ARGB_(128, 128, 128, 128), 0x80808080u);  // second call: the kept binding
    EXPECT_EQ(vexel::EXP2N(-1), 0x80000000u);
    // Two pixels are cleared; the third shows a write past the end.
    uint32_t px[3] = {1, 2, 3};
    vexel::CLEAR_C(px, 2, 1, 2, 7u);
    EXPECT_EQ(px[0], 7u);
    EXPECT_EQ(px[1], 7u);
    EXPECT_EQ(px[2], 3u);
}

std::string ReadAll(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ProbeCase {
    const char *name;
    bool useStub;         // else an empty folder
    const char *exportName;
    int exitStatus;
    std::string (*expectedStderr)(const std::string &libraryPath);  // nullptr: none expected
    const char *expectedStdout;
};

TEST(BindFailure, MissingLibraryOrExportEndsTheProgram) {
    const ProbeCase cases[] = {
        {"no library", false, "ARGB_", 1,
         [](const std::string &lib) { return "cannot load the raster library '" + lib + "': "; },
         ""},
        {"no export", true, "EXP2N", 1,
         [](const std::string &lib) {
             return "the raster library '" + lib + "' has no operation 'EXP2N'\n";
         },
         ""},
        {"export present", true, "ARGB_", 0, nullptr, "12345678\n"},
    };
    for (const ProbeCase &c : cases) {
        SCOPED_TRACE(c.name);
        sprite_test::TempDir tmp;
        const std::string dir = c.useStub ? std::string(VEXEL_STUB_LIBRARY_DIR) : tmp.path();
        const std::string out = tmp.path() + "/out.txt", err = tmp.path() + "/err.txt";
        const std::string command = std::string("'") + GFX_BIND_PROBE + "' '" + dir + "' " +
                                    c.exportName + " >'" + out + "' 2>'" + err + "'";
        const int status = std::system(command.c_str());
        // WEXITSTATUS means something only after a normal exit, so stop here otherwise.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        EXPECT_EQ(ReadAll(out), c.expectedStdout);
        const std::string stderrText = ReadAll(err);
        // Searched as a substring, since the loader's own reason follows the expected text in the
        // first case.
        if (c.expectedStderr != nullptr)
            EXPECT_NE(stderrText.find(c.expectedStderr(dir + "/libvexel.so")), std::string::npos)
                << stderrText;
        else
            EXPECT_EQ(stderrText, "");
    }
}

}  // namespace
