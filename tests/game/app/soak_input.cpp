#include "soak_input.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace soak {

namespace {

constexpr int kEnter = 13, kEscape = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
constexpr int kW = 87, kA = 65, kS = 83, kD = 68, kO = 79;

// splitmix64: small, and the same on every platform and compiler.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    int Between(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }
    bool Chance(double p) { return Unit() < p; }

private:
    uint64_t state_;
};

struct Entry {
    int frame;
    std::string text;
};

class Writer {
public:
    Writer(uint64_t seed, int frames, double frameSeconds)
        : rng(seed), frames_(frames), frameSeconds_(frameSeconds) {}

    int Frames(double seconds) const { return std::max(1, int(std::lround(seconds / frameSeconds_))); }
    int Seconds(double lo, double hi) { return Frames(lo + (hi - lo) * rng.Unit()); }
    bool Room(int at) const { return at < frames_; }

    void Add(int frame, const std::string &text) {
        if (frame >= 1 && frame <= frames_) entries_.push_back({frame, text});
    }
    // Down at `at`, up `hold` frames later (by the last frame at the latest).
    void Hold(int at, int hold, const std::string &downText, const std::string &upText) {
        if (!Room(at)) return;
        Add(at, downText);
        Add(std::min(at + std::max(hold, 1), frames_), upText);
    }
    void HoldKey(int at, int hold, int code, bool alt = false) {
        Hold(at, hold, "key down " + std::to_string(code) + (alt ? " alt" : ""), "key up " + std::to_string(code));
    }
    // A menu key: a short press, and the next one beyond the key repeat.
    int Tap(int at, int code) {
        HoldKey(at, rng.Between(1, 4), code);
        return at + Seconds(0.22, 0.7);
    }
    void MouseTo(int at, int x, int y) { Add(at, "mouse " + std::to_string(x) + " " + std::to_string(y)); }

    std::string Text() {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry &a, const Entry &b) { return a.frame < b.frame; });
        std::ostringstream out;
        for (const Entry &e : entries_) out << e.frame << ' ' << e.text << '\n';
        return out.str();
    }

    Rng rng;
    // Where the last menu trip was meant to end: in the shop, with "Назад"
    // highlighted. The script cannot see whether it did.
    bool inShop = false;

private:
    int frames_;
    double frameSeconds_;
    std::vector<Entry> entries_;
};

// The ship flown for a while: each of W, A, S and D, the pointer and the
// fire button go their own way, pressed and let go after human-like times.
int Fly(Writer &w, int at) {
    const int end = at + w.Seconds(1, 40);
    for (int code : {kW, kA, kS, kD}) {
        // Some stretches favour one direction: long holds, short pauses.
        const bool favoured = w.rng.Chance(0.3);
        for (int t = at + w.Seconds(0, 1.5); t < end;) {
            const int hold = favoured ? w.Seconds(0.5, 6) : w.Seconds(0.05, 2.5);
            w.HoldKey(t, std::min(hold, end - t), code);
            t += hold + (favoured ? w.Seconds(0.05, 0.8) : w.Seconds(0.1, 3));
        }
    }
    // The pointer: small moves around a point that now and then jumps.
    int x = w.rng.Between(0, 799), y = w.rng.Between(0, 599);
    for (int t = at; t < end; t += w.rng.Between(1, 12)) {
        if (w.rng.Chance(0.05)) {
            x = w.rng.Between(0, 799), y = w.rng.Between(0, 599);
        } else {
            x = std::clamp(x + w.rng.Between(-40, 40), 0, 799);
            y = std::clamp(y + w.rng.Between(-40, 40), 0, 599);
        }
        w.MouseTo(t, x, y);
    }
    for (int t = at + w.Seconds(0, 2); t < end;) {
        if (w.rng.Chance(0.15)) {
            w.Add(t, w.rng.Chance(0.8) ? "click left" : "click right");
            t += w.Seconds(0.1, 1);
            continue;
        }
        const int hold = w.Seconds(0.05, 4);
        const char *button = w.rng.Chance(0.9) ? "left" : "right";
        w.Hold(t, std::min(hold, end - t), std::string("button ") + button + " down",
               std::string("button ") + button + " up");
        t += hold + w.Seconds(0.1, 3);
    }
    return end;
}

// Escape, a look at the pause menu, then on, back to the shop or a restart.
int Pause(Writer &w, int at) {
    at = w.Tap(at, kEscape) + w.Seconds(0, 2.5);
    switch (w.rng.Between(0, 3)) {
    case 0: return w.Tap(at, kEscape);
    case 1: return w.Tap(at, kEnter);                         // "Продолжить"
    case 2:  // "Главное меню": the shop
        w.inShop = true;
        return w.Tap(w.Tap(at, kDown), kEnter);
    default: return w.Tap(w.Tap(w.Tap(at, kDown), kDown), kEnter);  // "Рестарт миссии"
    }
}

// Into the mission from the main menu, a death or a completed level.
int Start(Writer &w, int at) { return w.Tap(w.Tap(w.Tap(at, kEnter), kUp), kEnter); }

// From the shop's first item ("Назад") up onto "Вперед!" and Enter.
int StartFromShop(Writer &w, int at) {
    w.inShop = false;
    return w.Tap(w.Tap(at, kUp), kEnter);
}

// From the shop's first item: down to a list, along it, Enter (a purchase,
// which returns to the shop, or a refusal, which does not), then on into the
// mission.
int Shop(Writer &w, int at) {
    for (int n = w.rng.Between(1, 6); n > 0; --n) at = w.Tap(at, kDown);
    at = w.Tap(at, kEnter);
    for (int n = w.rng.Between(0, 6); n > 0; --n) at = w.Tap(at, w.rng.Chance(0.7) ? kDown : kUp);
    return StartFromShop(w, w.Tap(at, kEnter));
}

// Menu keys at random, arrows and other keys among them.
int Menus(Writer &w, int at) {
    static const int kKeys[] = {kEnter, kEnter, kEnter, kEnter, kUp, kUp, kDown, kDown, kDown,
                                kLeft, kRight, kSpace};
    for (int n = w.rng.Between(1, 8); n > 0; --n) {
        // Escape leaves the main menu, ending the run: rarely.
        const int code = w.rng.Chance(0.04) ? kEscape : kKeys[w.rng.Between(0, int(std::size(kKeys)) - 1)];
        at = w.Tap(at, code);
    }
    return at;
}

}  // namespace

std::string MakeScript(uint64_t seed, int frames, double frameSeconds) {
    Writer w(seed, frames, frameSeconds);
    // The main menu, now and then a look at the shop first, then the mission.
    int at = w.Seconds(0.05, 1);
    if (w.rng.Chance(0.5)) at = Shop(w, w.Tap(at, kEnter));
    at = Start(w, at);
    while (w.Room(at)) {
        const int pick = w.rng.Between(0, 99);
        if (w.inShop) at = pick < 20 ? Shop(w, at) : StartFromShop(w, at);
        else if (pick < 45) at = Fly(w, at);
        else if (pick < 63) at = Start(w, at);
        else if (pick < 73) at = Pause(w, at);
        else if (pick < 85) at = Menus(w, at);
        else if (pick < 92) at = Shop(w, at);
        else if (pick < 99) at += w.Seconds(0.5, 5);  // hands off
        else {  // Alt+O, the developer key for money: something to buy with
            w.HoldKey(at, 2, kO, true);
            at += w.Seconds(0.3, 1);
        }
    }
    return w.Text();
}

}  // namespace soak
