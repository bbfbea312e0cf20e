// Run-time binding to libvexel.so. vexel::NAME has the type of the export
// ::NAME of raster/vexel.h; its first call loads the library (once) and looks
// NAME up, and every later call goes straight through the kept pointer. A
// library or export that cannot be found ends the program (platform::Fatal).
#pragma once

#include <string>

#include "raster/vexel.h"

namespace starvane {

namespace vexel {

// Folder to load libvexel.so from instead of the program's (beside it, or
// lib/starvane once installed); only has an effect before the first call of
// any export.
void SetLibraryDir(const std::string &dir);
// Looks every export up now, so that no thread but this one ever binds.
void BindAll();

namespace bind_detail {

enum class Slot : int {
#define VEXEL_BIND_SLOT(name) name,
    VEXEL_FOR_EACH_EXPORT(VEXEL_BIND_SLOT)
#undef VEXEL_BIND_SLOT
    Count
};

using AnyFn = void (*)();
extern AnyFn gBound[static_cast<int>(Slot::Count)];
AnyFn Bind(Slot slot);  // loads the library if needed and looks the export up

template <Slot S, class F>
struct Entry;

template <Slot S, class R, class... A>
struct Entry<S, R (*)(A...)> {
    static R Call(A... args) {
        AnyFn fn = gBound[static_cast<int>(S)];
        if (fn == nullptr) fn = Bind(S);
        return reinterpret_cast<R (*)(A...)>(fn)(args...);
    }
};

}  // namespace bind_detail

// vexel::PAINT(...), vexel::ARGB_(...), ...: references to functions of
// exactly the export's type.
#define VEXEL_BIND_DECLARE(name) \
    inline constexpr auto &name = bind_detail::Entry<bind_detail::Slot::name, decltype(&::name)>::Call;
VEXEL_FOR_EACH_EXPORT(VEXEL_BIND_DECLARE)
#undef VEXEL_BIND_DECLARE

}  // namespace vexel

}  // namespace starvane
