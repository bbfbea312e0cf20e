// The built library as the game sees it: loaded at run time, every operation
// bound by its plain name.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "vx_ops.h"

namespace {

class Exports : public testing::Test {
protected:
    static void SetUpTestSuite() { handle_ = dlopen(VEXEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL); }
    static void TearDownTestSuite() {
        if (handle_) dlclose(handle_);
        handle_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(handle_, nullptr) << VEXEL_LIBRARY_PATH << ": " << dlerror(); }

    template <class F>
    static F Bind(const char *name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

    static void *handle_;
};

void *Exports::handle_ = nullptr;

const char *const kNames[] = {
#define VX_NAME(NAME) #NAME,
    VEXEL_FOR_EACH_EXPORT(VX_NAME)
#undef VX_NAME
};

TEST_F(Exports, EveryOperationBindsByName) {
    for (const char *name : kNames) EXPECT_NE(dlsym(handle_, name), nullptr) << name;
}

TEST_F(Exports, CallsReachTheOperations) {
    const vx::Ops scalar = vx::BuildOps(vx::Isa::Scalar);

    if (scalar.ARGB_) {
        auto argb = Bind<decltype(&::ARGB_)>("ARGB_");
        ASSERT_NE(argb, nullptr);
        EXPECT_EQ(argb(256, 1, 2, 3), 0x00010203u);
        EXPECT_EQ(argb(-1, 0, 0, 0), scalar.ARGB_(-1, 0, 0, 0));
    }
    if (scalar.EXP2N) {
        auto exp2n = Bind<decltype(&::EXP2N)>("EXP2N");
        ASSERT_NE(exp2n, nullptr);
        EXPECT_EQ(exp2n(-1), 0x80000000u);
        EXPECT_EQ(exp2n(32), 1u);
    }
    if (scalar.ALPHA_B) {
        auto alphaB = Bind<decltype(&::ALPHA_B)>("ALPHA_B");
        ASSERT_NE(alphaB, nullptr);
        // A row long enough for any vector path, with a ragged tail, in a
        // 2-row region with a gap between the rows.
        const int32_t w = 19, h = 2, pitch = 23;
        std::vector<uint32_t> src(pitch * h), viaLib(pitch * h), viaTable;
        for (size_t i = 0; i < src.size(); ++i) {
            src[i] = uint32_t(i * 0x9E3779B9u);
            viaLib[i] = uint32_t(i * 0x7F4A7C15u);
        }
        src[0] = 0xFFC8C8C8;     // alpha 255, s = 200 over
        viaLib[0] = 0x64646464;  // d = 100 gives 199
        viaTable = viaLib;
        alphaB(src.data(), viaLib.data(), w, h, pitch, pitch);
        scalar.ALPHA_B(src.data(), viaTable.data(), w, h, pitch, pitch);
        EXPECT_EQ(viaLib[0] & 0x00FFFFFFu, 0x00C7C7C7u);
        EXPECT_EQ(viaLib, viaTable);
    }
    if (scalar.MASK_INTERSECT) {
        auto intersect = Bind<decltype(&::MASK_INTERSECT)>("MASK_INTERSECT");
        ASSERT_NE(intersect, nullptr);
        std::vector<uint32_t> a(12, 0xFF000000u), b(12, 0x80FFFFFFu);
        b[5] = 0x00FFFFFFu;
        EXPECT_EQ(intersect(a.data(), b.data(), 4, 3, 4, 4, 0xFF000000u), 11);
    }
}

// Everything the library defines for others to bind: only the operations,
// nothing of its internals (the runtime's own symbols aside).
TEST_F(Exports, DefinesNothingElse) {
    std::FILE *nm = popen("nm -D --defined-only '" VEXEL_LIBRARY_PATH "' 2>/dev/null", "r");
    if (!nm) GTEST_SKIP() << "no nm";
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, nm)) {
        char type = 0;
        char name[900];
        if (std::sscanf(line, "%*s %c %899s", &type, name) == 2) names.insert(name);
    }
    if (pclose(nm) != 0 || names.empty()) GTEST_SKIP() << "nm did not run";

    const std::set<std::string> ours(std::begin(kNames), std::end(kNames));
    for (const char *name : kNames) EXPECT_TRUE(names.count(name)) << name << " is not exported";
    for (const std::string &name : names) {
        if (ours.count(name)) continue;
        // Linker and sanitizer runtime symbols.
        bool runtime = name.rfind("_", 0) == 0 && name.rfind("_Z", 0) != 0;
        runtime = runtime || name.rfind("__", 0) == 0 || name.find("asan") != std::string::npos ||
                  name.find("ubsan") != std::string::npos;
        // clang's UBSan checks calls through function pointers against the
        // type information of function types, which it emits for them.
        runtime = runtime || name.rfind("_ZTIF", 0) == 0 || name.rfind("_ZTSF", 0) == 0;
        EXPECT_TRUE(runtime) << "unexpected export " << name;
    }
}

}  // namespace
