/*
 * Loads the shared library at VEXEL_LIBRARY_PATH and looks up exports by name, then checks that a
 * missing library or export comes back as null.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformLibrary, BindsExportsByName) {
    std::string error;
    void *library = platform::OpenLibrary(VEXEL_LIBRARY_PATH, &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(platform::LibrarySymbol(library, "PAINT"), nullptr);
    EXPECT_NE(platform::LibrarySymbol(library, "ARGB_"), nullptr);
    EXPECT_EQ(platform::LibrarySymbol(library, "NO_SUCH_EXPORT"), nullptr);
    EXPECT_EQ(platform::LibrarySymbol(nullptr, "PAINT"), nullptr);
}

TEST(PlatformLibrary, MissingLibraryReportsWhy) {
    std::string error;
    EXPECT_EQ(platform::OpenLibrary("/nonexistent/libvexel.so", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libvexel.so"), std::string::npos) << error;
    // The error pointer is optional: without one, the failure shows only as the null result.
    EXPECT_EQ(platform::OpenLibrary("/nonexistent/libvexel.so", nullptr), nullptr);
}

}  // namespace
