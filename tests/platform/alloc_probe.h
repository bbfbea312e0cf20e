// While an AllocProbe lives, the largest single operator-new request is
// recorded: proof that a lying header is refused before any buffer is made.
#pragma once

#include <cstddef>

class AllocProbe {
public:
    AllocProbe();
    ~AllocProbe();
    AllocProbe(const AllocProbe &) = delete;
    AllocProbe &operator=(const AllocProbe &) = delete;
    size_t Largest() const;
};
