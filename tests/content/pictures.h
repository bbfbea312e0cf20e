// The art tool's pictures, drawn once for all the content suites.
#pragma once

#include "content/art/catalogue.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace art_test {

// Drawing everything takes a moment; the suites share one run.
inline const std::vector<art::Picture> &All() {
    static const std::vector<art::Picture> pictures = art::BuildAll();
    return pictures;
}

inline const art::Image &Find(const std::string &path) {
    static const std::map<std::string, const art::Image *> byPath = [] {
        std::map<std::string, const art::Image *> m;
        for (const art::Picture &p : All())
            m[p.path] = &p.image;
        return m;
    }();
    auto it = byPath.find(path);
    if (it == byPath.end()) {
        ADD_FAILURE() << "no picture " << path;
        static const art::Image empty;
        return empty;
    }
    return *it->second;
}

inline int Alpha(uint32_t p) { return int(p >> 24); }

}  // namespace art_test
