#include "tools/levelcheck/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <optional>

#include "game/actors/asteroid.h"
#include "game/actors/gate.h"
#include "game/actors/trigger.h"
#include "game/combat/motion.h"
#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/level/level_objects.h"
#include "game/progression/catalogue.h"
#include "game/render/images.h"
#include "game/render/lights.h"
#include "game/world/level_map.h"
#include "game/world/level_text.h"

namespace starvane {

namespace {

// World rectangle [x1, x2) x [y1, y2).
struct Rect {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool Overlaps(const Rect &o) const { return x1 < o.x2 && o.x1 < x2 && y1 < o.y2 && o.y1 < y2; }
    bool HasInside(int32_t x, int32_t y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};

Rect RectOf(const Block &b) { return {b.x1, b.y1, b.x2, b.y2}; }

struct Gate {
    int32_t line;
    std::string name;
    bool left;
    Block closed;
};

struct Trigger {
    int32_t line;
    std::string target, condition;
    float zone[4];  // x1, y1, x2, y2, as the trigger keeps them
    TriggerCondition parsed;
};

struct RecordBlock {
    int32_t line;
    Block block;
};

// A record whose object has a body, where the level puts it.
struct PlacedBody {
    int32_t line;
    RecordBody body;
    float x, y;
};

// What the checks read from the records. Later records of the same setting
// replace earlier ones, as in the game.
struct LevelFacts {
    bool haveStart = false, haveExit = false, haveScroll = false;
    int32_t startX = 0, startY = 0, startLine = 0;
    Rect exit, window;
    std::vector<RecordBlock> blocks;
    std::vector<Gate> gates;
    std::vector<Trigger> triggers;
    std::vector<PlacedBody> bodies;
};

std::string Str(const char *fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string At(int32_t line) { return Str("line %d", line); }

// The body class names a trigger can count: what each Spawn writes.
bool CountableClass(const std::string &name) {
    static const char *const kNames[] = {"player",     "enemy_drone", "enemy_hunter", "enemy_turret",
                                         "enemy_mine", "enemy_spy",   "enemy_boss",   "asteroid"};
    return std::any_of(std::begin(kNames), std::end(kNames), [&](const char *n) { return name == n; });
}

// Splits a trigger condition the way the trigger does: the first of <, =, >.
bool SplitCondition(const std::string &condition, std::string &watch) {
    for (char op : {'<', '=', '>'}) {
        const size_t at = condition.find(op);
        if (at != std::string::npos) {
            watch = condition.substr(0, at);
            return true;
        }
    }
    return false;
}

LevelFacts ReadFacts(const ParsedLevel &level) {
    LevelFacts f;
    for (const LevelRecord &r : level.records) {
        const std::string &cls = r.fields[0];
        static const std::string kNoParameter;
        const std::string &param = r.fields.size() > 3 ? r.fields[3] : kNoParameter;
        const std::vector<std::string> w = ParameterWords(param);
        const auto word = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
        RecordBody body;
        if (cls == "info_start") {
            f.haveStart = true;
            f.startX = RoundInt16(r.x);
            f.startY = RoundInt16(r.y);
            f.startLine = r.line;
        } else if (cls == "exit") {
            f.haveExit = true;
            f.exit.x1 = RoundInt16(r.x);
            f.exit.y1 = RoundInt16(r.y);
            // The game adds in 16 bits; the loader keeps the sum in range.
            f.exit.x2 = f.exit.x1 + Int16Or0(word(0));
            f.exit.y2 = f.exit.y1 + Int16Or0(word(1));
        } else if (cls == "scroll") {
            f.haveScroll = true;
            f.window.x1 = RoundInt16(r.x);
            f.window.y1 = RoundInt16(r.y);
            f.window.x2 = f.window.x1 + kScreenW;
            f.window.y2 = f.window.y1 + kScreenH;
        } else if (cls == "block") {
            f.blocks.push_back({r.line, BlockOfRecord(r.x, r.y, r.fields)});
        } else if (cls == "gate") {
            const bool left = word(1) == "L";
            f.gates.push_back({r.line, word(2), left, ClosedGateBlock(r.x, r.y, Int16Or0(word(0)), left)});
        } else if (cls == "trigger") {
            Trigger t{r.line, word(2), word(3), {}, ParseTriggerCondition(word(3))};
            t.zone[0] = r.x;
            t.zone[1] = r.y;
            t.zone[2] = t.zone[0] + static_cast<float>(DecimalOr0(word(0)));
            t.zone[3] = t.zone[1] + static_cast<float>(DecimalOr0(word(1)));
            f.triggers.push_back(t);
        } else if (BodyOfRecord(r.fields, body)) {
            f.bodies.push_back({r.line, body, r.x, r.y});
        }
    }
    return f;
}

// Bodies clear of the walls. A body that touches a block when the level
// loads is dealt with at its first move: a charged one explodes, any other
// is shoved out, maybe through the wall.
std::string NameOf(const PlacedBody &p) {
    if (p.body.className == Asteroid::kClassName)
        return p.body.randomShape ? Str("the asteroid of random shape (radius up to %g)", double(p.body.radius))
                                  : Str("the asteroid (radius %g)", double(p.body.radius));
    return "the " + p.body.className + Str(" (radius %g)", double(p.body.radius));
}

std::string CellText(int32_t col, int32_t row) { return Str("(column %d, row %d)", col, row); }

int32_t CellOf(double v) { return static_cast<int32_t>(std::floor(v / kCell)); }

// The cell of a merged map block nearest to (x, y).
std::string NearestCellText(float x, float y, const Block &b) {
    const double cx = std::clamp(double(x), double(b.x1), double(b.x2) - 0.5);
    const double cy = std::clamp(double(y), double(b.y1), double(b.y2) - 0.5);
    return CellText(CellOf(cx), CellOf(cy));
}

double DistanceTo(float x, float y, const Block &b) {
    const double dx = std::max({double(b.x1) - x, 0.0, double(x) - b.x2});
    const double dy = std::max({double(b.y1) - y, 0.0, double(y) - b.y2});
    return std::sqrt(dx * dx + dy * dy);
}

void CheckBodiesClear(const ParsedLevel &level, const LevelFacts &f, LevelCheck &out) {
    for (const PlacedBody &p : f.bodies) {
        double nearest = std::numeric_limits<double>::infinity();
        std::string touched;
        const auto consider = [&](const Block &b, auto what) {
            if (CircleRectSide(p.x, p.y, p.body.radius, b) == 0) return;
            const double d = DistanceTo(p.x, p.y, b);
            if (d < nearest) {
                nearest = d;
                touched = what();
            }
        };
        for (const Block &b : level.mapBlocks)
            consider(b, [&] { return "the solid map cell " + NearestCellText(p.x, p.y, b); });
        for (const RecordBlock &b : f.blocks)
            consider(b.block, [&] { return "the \"block\" record on " + At(b.line); });
        for (const Gate &g : f.gates)
            consider(g.closed, [&] { return "the closed gate \"" + g.name + "\" (" + At(g.line) + ")"; });
        if (touched.empty()) continue;
        out.problems.push_back(At(p.line) + ": body in a wall: " + NameOf(p) +
                               Str(" at (%g, %g), in cell ", double(p.x), double(p.y)) +
                               CellText(CellOf(p.x), CellOf(p.y)) + ", touches " + touched +
                               " when the level loads: " +
                               (p.body.explosive ? "it explodes at once" : "the game shoves it out"));
    }
}

// The bodies of the class a trigger counts that are inside its zone when the
// level loads.
std::vector<const PlacedBody *> CountedAtStart(const Trigger &t, const LevelFacts &f) {
    std::vector<const PlacedBody *> counted;
    for (const PlacedBody &p : f.bodies)
        if (p.body.className == t.parsed.watchClass && t.zone[0] < p.x && p.x < t.zone[2] && t.zone[1] < p.y &&
            p.y < t.zone[3])
            counted.push_back(&p);
    return counted;
}

// Whether the trigger waits for the count to fall: "class<n" with n or more
// inside, or "class=n" with more than n. A count below 0 never comes.
bool WaitsForFewer(const Trigger &t, size_t inside) {
    const int64_t n = t.parsed.threshold, count = static_cast<int64_t>(inside);
    return (t.parsed.comparison == 1 && n >= 1 && count >= n) || (t.parsed.comparison == 2 && n >= 0 && count > n);
}

std::string WaitText(const Trigger &t) {
    return Str(t.parsed.comparison == 1 ? "fewer than %d " : "exactly %d ", t.parsed.threshold) + t.parsed.watchClass +
           Str(" are inside its zone (%g, %g)-(%g, %g)", double(t.zone[0]), double(t.zone[1]), double(t.zone[2]),
               double(t.zone[3]));
}

// Where the centre of a circle of radius r may be without touching any of
// the obstacles, by the game's own circle-rectangle test, sampled over a
// rectangle of the world. Samples sit half way between whole pixels: every
// cell, block and gate edge is a whole pixel and so is every body radius,
// so the free space for a centre is bounded by whole pixels and a sample
// falls inside any free gap, however narrow. A straight door is judged
// exactly: a body passes when the door is wider than its diameter. Only a
// crooked gap between rounded corners narrower than a pixel can be missed.
// Areas too big for a byte a pixel are sampled every 2, 4, ... pixels.
class Clearance {
public:
    static constexpr int64_t kMaxSamples = int64_t(1) << 24;

    Clearance(const Rect &area, float radius, const std::vector<Block> &obstacles) : x0_(area.x1), y0_(area.y1) {
        while (int64_t(area.x2 - area.x1) / step_ * (int64_t(area.y2 - area.y1) / step_) > kMaxSamples) step_ *= 2;
        w_ = std::max((area.x2 - area.x1 + step_ - 1) / step_, 1);
        h_ = std::max((area.y2 - area.y1 + step_ - 1) / step_, 1);
        blocked_.assign(size_t(w_) * size_t(h_), 0);
        for (const Block &b : obstacles) {
            // Only samples within the radius of the block can touch it.
            const int32_t i0 = std::max(ColumnAtOrAfter(b.x1 - radius), 0);
            const int32_t i1 = std::min(ColumnAtOrAfter(b.x2 + radius), w_ - 1);
            const int32_t j0 = std::max(RowAtOrAfter(b.y1 - radius), 0);
            const int32_t j1 = std::min(RowAtOrAfter(b.y2 + radius), h_ - 1);
            for (int32_t j = j0; j <= j1; ++j)
                for (int32_t i = i0; i <= i1; ++i) {
                    uint8_t &cell = blocked_[Index(i, j)];
                    if (!cell) cell = CircleRectSide(X(i), Y(j), radius, b) != 0;
                }
        }
    }

    int32_t W() const { return w_; }
    int32_t H() const { return h_; }
    int32_t Step() const { return step_; }
    float X(int32_t i) const { return static_cast<float>(x0_ + (i + 0.5) * step_); }
    float Y(int32_t j) const { return static_cast<float>(y0_ + (j + 0.5) * step_); }
    size_t Index(int32_t i, int32_t j) const { return size_t(j) * size_t(w_) + size_t(i); }
    bool Inside(int32_t i, int32_t j) const { return i >= 0 && j >= 0 && i < w_ && j < h_; }
    bool Free(int32_t i, int32_t j) const { return Inside(i, j) && !blocked_[Index(i, j)]; }
    // The first sample at or after a coordinate (w or h past the last).
    int32_t ColumnAtOrAfter(double x) const { return static_cast<int32_t>(std::ceil((x - x0_) / step_ - 0.5)); }
    int32_t RowAtOrAfter(double y) const { return static_cast<int32_t>(std::ceil((y - y0_) / step_ - 0.5)); }

private:
    int32_t x0_, y0_, w_ = 0, h_ = 0, step_ = 1;
    std::vector<uint8_t> blocked_;
};

// Where a body's centre got out of the zone: over one of its edges, as the
// stretch of that edge no obstacle covers, or into the open space past
// everything there is, where nothing stops it.
struct Opening {
    enum Edge { Left, Right, Top, Bottom, Open } edge;
    double lo, hi;  // along the edge; for Open the point reached
    bool operator==(const Opening &) const = default;
};

Opening OpeningAt(Opening::Edge edge, const float z[4], double along, const std::vector<Block> &obstacles) {
    const bool upright = edge == Opening::Left || edge == Opening::Right;
    const double line = edge == Opening::Left ? z[0] : edge == Opening::Right ? z[2] : edge == Opening::Top ? z[1] : z[3];
    Opening o{edge, upright ? z[1] : z[0], upright ? z[3] : z[2]};
    for (const Block &b : obstacles) {
        const double a1 = upright ? b.x1 : b.y1, a2 = upright ? b.x2 : b.y2;
        const double s1 = upright ? b.y1 : b.x1, s2 = upright ? b.y2 : b.x2;
        if (line < a1 || a2 < line) continue;
        if (s2 <= along) o.lo = std::max(o.lo, s2);
        else if (s1 >= along) o.hi = std::min(o.hi, s1);
    }
    return o;
}

std::string OpeningText(const Opening &o, const float z[4]) {
    switch (o.edge) {
        case Opening::Left:
        case Opening::Right:
            return Str("the zone's %s edge (x %g) at y %g-%g, %g px wide", o.edge == Opening::Left ? "left" : "right",
                       double(z[o.edge == Opening::Left ? 0 : 2]), o.lo, o.hi, o.hi - o.lo);
        case Opening::Top:
        case Opening::Bottom:
            return Str("the zone's %s edge (y %g) at x %g-%g, %g px wide", o.edge == Opening::Top ? "top" : "bottom",
                       double(z[o.edge == Opening::Top ? 1 : 3]), o.lo, o.hi, o.hi - o.lo);
        case Opening::Open:
            break;
    }
    return Str("the open space past the map near (%g, %g)", o.lo, o.hi);
}

// The places a body's centre can reach from where it starts, flooded over
// the samples part by part; a part ends at the zone's edges.
class ZoneFlood {
public:
    ZoneFlood(const Clearance &room, const float zone[4], const std::vector<Block> &obstacles, const bool cut[4])
        : room_(room), zone_(zone), obstacles_(obstacles), cut_(cut),
          part_(size_t(room.W()) * size_t(room.H()), -1) {}

    // The part of sample (i, j), flooded now if it is new.
    int32_t PartOf(int32_t i, int32_t j) {
        if (part_[room_.Index(i, j)] < 0) Flood(i, j);
        return part_[room_.Index(i, j)];
    }
    const std::vector<Opening> &ExitsOf(int32_t part) const { return exits_[size_t(part)]; }

private:
    void Flood(int32_t si, int32_t sj) {
        const int32_t id = static_cast<int32_t>(exits_.size());
        std::vector<Opening> &exits = exits_.emplace_back();
        std::vector<std::pair<int32_t, int32_t>> queue{{si, sj}};
        part_[room_.Index(si, sj)] = id;
        for (size_t q = 0; q < queue.size(); ++q) {
            const auto [i, j] = queue[q];
            const float x = room_.X(i), y = room_.Y(j);
            // The trigger counts centres strictly inside: on the edge is out.
            std::optional<Opening> out;
            if (!(zone_[0] < x)) out = OpeningAt(Opening::Left, zone_, y, obstacles_);
            else if (!(x < zone_[2])) out = OpeningAt(Opening::Right, zone_, y, obstacles_);
            else if (!(zone_[1] < y)) out = OpeningAt(Opening::Top, zone_, x, obstacles_);
            else if (!(y < zone_[3])) out = OpeningAt(Opening::Bottom, zone_, x, obstacles_);
            else if ((i == 0 && cut_[0]) || (j == 0 && cut_[1]) || (i == room_.W() - 1 && cut_[2]) ||
                     (j == room_.H() - 1 && cut_[3]))
                out = Opening{Opening::Open, std::round(x), std::round(y)};
            if (out) {
                const bool again = std::any_of(exits.begin(), exits.end(), [&](const Opening &o) {
                    return o == *out || (o.edge == Opening::Open && out->edge == Opening::Open);
                });
                if (!again) exits.push_back(*out);
                continue;
            }
            const int32_t next[4][2] = {{i + 1, j}, {i - 1, j}, {i, j + 1}, {i, j - 1}};
            for (const auto &n : next) {
                if (!room_.Free(n[0], n[1]) || part_[room_.Index(n[0], n[1])] >= 0) continue;
                part_[room_.Index(n[0], n[1])] = id;
                queue.emplace_back(n[0], n[1]);
            }
        }
    }

    const Clearance &room_;
    const float *zone_;
    const std::vector<Block> &obstacles_;
    const bool *cut_;
    std::vector<int32_t> part_;
    std::vector<std::vector<Opening>> exits_;
};

// The samples a body starts from: those around its centre, or, for a body
// set into a wall, where its first move can shove it (up to 4 px clear).
std::vector<std::pair<int32_t, int32_t>> StartSamples(const Clearance &room, float x, float y, float r) {
    std::vector<std::pair<int32_t, int32_t>> starts;
    const int32_t ci = room.ColumnAtOrAfter(x), cj = room.RowAtOrAfter(y);
    for (int32_t j = cj - 1; j <= cj; ++j)
        for (int32_t i = ci - 1; i <= ci; ++i)
            if (room.Free(i, j)) starts.emplace_back(i, j);
    if (!starts.empty()) return starts;
    const double reach = double(r) + 4;
    for (int32_t j = room.RowAtOrAfter(y - reach); j < room.RowAtOrAfter(y + reach); ++j)
        for (int32_t i = room.ColumnAtOrAfter(x - reach); i < room.ColumnAtOrAfter(x + reach); ++i) {
            const double dx = double(room.X(i)) - x, dy = double(room.Y(j)) - y;
            if (room.Free(i, j) && dx * dx + dy * dy <= reach * reach) starts.emplace_back(i, j);
        }
    return starts;
}

// Counted bodies that can leave their zone alive. A trigger waiting for
// fewer of a class means their death, and one that flies out of the zone
// fires it as well. Gates that only this trigger moves stay closed until it
// fires; a gate another trigger moves may be open by then, so it counts as
// open. Turrets and asteroids never move and need no look.
void CheckCountedBodiesStay(const ParsedLevel &level, const LevelFacts &f, LevelCheck &out) {
    // Past every block there is nothing to stop a body.
    Rect world{0, 0, level.map.W * kCell, level.map.H * kCell};
    const auto take = [&](const Block &b) {
        world = {std::min<int32_t>(world.x1, b.x1), std::min<int32_t>(world.y1, b.y1),
                 std::max<int32_t>(world.x2, b.x2), std::max<int32_t>(world.y2, b.y2)};
    };
    for (const RecordBlock &b : f.blocks) take(b.block);
    for (const Gate &g : f.gates) take(g.closed);

    for (const Trigger &t : f.triggers) {
        std::vector<const PlacedBody *> counted = CountedAtStart(t, f);
        if (!WaitsForFewer(t, counted.size())) continue;
        std::erase_if(counted, [](const PlacedBody *p) { return p->body.stays; });
        if (counted.empty()) continue;
        // One class, one size: only asteroids come in several, and they stay.
        const float r = counted.front()->body.radius;

        // The zone and a pixel around it, cut to what a body touching the
        // outermost block from outside could reach.
        const int32_t margin = static_cast<int32_t>(std::ceil(r)) + 3;
        const Rect around{static_cast<int32_t>(std::floor(t.zone[0])) - 1,
                          static_cast<int32_t>(std::floor(t.zone[1])) - 1,
                          static_cast<int32_t>(std::ceil(t.zone[2])) + 1,
                          static_cast<int32_t>(std::ceil(t.zone[3])) + 1};
        const Rect area{std::max(around.x1, world.x1 - margin), std::max(around.y1, world.y1 - margin),
                        std::min(around.x2, world.x2 + margin), std::min(around.y2, world.y2 + margin)};
        if (area.x2 <= area.x1 || area.y2 <= area.y1) continue;
        const bool cut[4] = {area.x1 > around.x1, area.y1 > around.y1, area.x2 < around.x2, area.y2 < around.y2};

        std::vector<Block> obstacles(level.mapBlocks.begin(), level.mapBlocks.end());
        for (const RecordBlock &b : f.blocks) obstacles.push_back(b.block);
        std::string openGates;  // those near enough to matter, for the report
        const Rect near{area.x1 - margin, area.y1 - margin, area.x2 + margin, area.y2 + margin};
        for (const Gate &g : f.gates) {
            Block b = g.closed;
            const bool othersMoveIt = std::any_of(f.triggers.begin(), f.triggers.end(), [&](const Trigger &o) {
                return &o != &t && o.target == g.name && o.parsed.comparison != 0;
            });
            if (othersMoveIt) {
                SetGateLength(b, g.left, kGateStub);
                if (near.Overlaps(RectOf(g.closed)))
                    openGates += (openGates.empty() ? "\"" : ", \"") + g.name + "\" (" + At(g.line) + ")";
            }
            obstacles.push_back(b);
        }

        const Clearance room(area, r, obstacles);
        ZoneFlood flood(room, t.zone, obstacles, cut);
        std::vector<std::vector<int32_t>> linesOf;  // by part
        for (const PlacedBody *p : counted)
            for (const auto &[i, j] : StartSamples(room, p->x, p->y, r)) {
                const size_t part = size_t(flood.PartOf(i, j));
                if (linesOf.size() <= part) linesOf.resize(part + 1);
                if (linesOf[part].empty() || linesOf[part].back() != p->line) linesOf[part].push_back(p->line);
            }
        for (size_t part = 0; part < linesOf.size(); ++part) {
            const std::vector<Opening> &exits = flood.ExitsOf(static_cast<int32_t>(part));
            if (exits.empty() || linesOf[part].empty()) continue;
            std::string lines, where;
            for (int32_t l : linesOf[part]) lines += (lines.empty() ? "" : ", ") + std::to_string(l);
            for (const Opening &o : exits) where += (where.empty() ? "" : "; ") + OpeningText(o, t.zone);
            out.problems.push_back(
                At(t.line) + ": counted body can leave the zone: the trigger fires \"" + t.target + "\" once " +
                WaitText(t) + ", but the " + t.parsed.watchClass +
                (linesOf[part].size() > 1 ? " of lines " : " of line ") + lines +
                Str(" (radius %g, %g px across) can leave it alive through ", double(r), 2.0 * r) + where +
                (openGates.empty() ? "" : "; gates other triggers move count as open: " + openGates) +
                (room.Step() > 1 ? Str(" (sampled every %d px)", room.Step()) : ""));
        }
    }
}

// Whether a weapon can destroy a body. Bullets hit every body of the other
// side; a bomb hurts only through its blast, which passes blast-proof
// bodies by.
bool WeaponHurts(const WeaponRecord &w, const RecordBody &b) { return !(w.isBomb && b.blastProof); }

// Gates that wait for the death of bodies one of the shop's weapons cannot
// destroy: a ship fitted with it could never open them.
void CheckGatesOpenable(const LevelFacts &f, LevelCheck &out) {
    WeaponRecord shop[kCatalogueSize];
    FillWeapons(shop, [](const std::string &) -> int16_t { return 0; });
    for (const Trigger &t : f.triggers) {
        const std::vector<const PlacedBody *> counted = CountedAtStart(t, f);
        if (!WaitsForFewer(t, counted.size())) continue;
        const auto gate = std::find_if(f.gates.begin(), f.gates.end(), [&](const Gate &g) { return g.name == t.target; });
        if (gate == f.gates.end()) continue;
        std::string weapons;
        for (const WeaponRecord &w : shop)
            if (!w.name.empty() && std::any_of(counted.begin(), counted.end(), [&](const PlacedBody *p) {
                    return !WeaponHurts(w, p->body);
                }))
                weapons += (weapons.empty() ? "\"" : ", \"") + w.name + "\"" + (w.isBomb ? " (bombs)" : "");
        if (weapons.empty()) continue;
        out.problems.push_back(At(t.line) + ": gate waits on what a weapon cannot destroy: the trigger opens the gate \"" +
                               gate->name + "\" (" + At(gate->line) + ") once " + WaitText(t) +
                               ", but a ship fitted with " + weapons + " cannot destroy them: blasts pass " +
                               t.parsed.watchClass + " bodies by");
    }
}

void CheckSense(const ParsedLevel &level, const LevelFacts &f, LevelCheck &out) {
    const auto &triggers = f.triggers;
    const auto &gates = f.gates;
    const bool haveStart = f.haveStart, haveExit = f.haveExit, haveScroll = f.haveScroll;
    const int32_t startX = f.startX, startY = f.startY, startLine = f.startLine;
    const Rect exit = f.exit, window = f.window;
    std::vector<Rect> blocks;
    for (const RecordBlock &b : f.blocks) blocks.push_back(RectOf(b.block));

    // Gates and triggers: every gate is opened by a trigger that can fire,
    // every trigger moves a gate.
    for (const Trigger &t : triggers) {
        std::string watch;
        if (!SplitCondition(t.condition, watch))
            out.problems.push_back(At(t.line) + ": the trigger's condition \"" + t.condition +
                                   "\" has no <, = or >, so it never fires");
        else if (!CountableClass(watch))
            out.problems.push_back(At(t.line) + ": the trigger counts bodies of class \"" + watch +
                                   "\", which no body has (asteroids are \"asteroid\")");
        const bool known = std::any_of(gates.begin(), gates.end(), [&](const Gate &g) { return g.name == t.target; });
        if (!known) out.problems.push_back(At(t.line) + ": the trigger fires \"" + t.target + "\", which no gate is named");
    }
    for (const Gate &g : gates) {
        int32_t opener = 0;
        for (const Trigger &t : triggers)
            if (t.target == g.name && opener == 0) opener = t.line;
        if (opener == 0)
            out.problems.push_back(At(g.line) + ": no trigger fires the gate \"" + g.name + "\", so it never opens");
        else
            out.notes.push_back("gate \"" + g.name + "\" (" + At(g.line) + ") is opened by the trigger on " + At(opener));
    }

    if (!haveStart) {
        out.problems.push_back("no \"info_start\" record: the ship would start where the previous level put it");
        return;
    }
    const LevelMap &map = level.map;
    const Rect mapArea{0, 0, map.W * kCell, map.H * kCell};
    const auto startText = Str("start (%d, %d)", startX, startY);
    if (!(startX >= 0 && startY >= 0 && startX < mapArea.x2 && startY < mapArea.y2)) {
        out.problems.push_back(At(startLine) + ": the " + startText + " lies outside the map");
        return;
    }
    const int32_t startCol = startX / kCell, startRow = startY / kCell;
    bool startBlocked = false;
    if (!TilePassable(map.TileMap[map.Index(startCol, startRow)])) {
        out.problems.push_back(At(startLine) + ": the " + startText + Str(" is inside a solid map cell (column %d, row %d)", startCol, startRow));
        startBlocked = true;
    }
    for (const Rect &b : blocks)
        if (b.HasInside(startX, startY) && !startBlocked) {
            out.problems.push_back(At(startLine) + ": the " + startText + " is inside a \"block\" record");
            startBlocked = true;
        }
    for (const Gate &g : gates)
        if (RectOf(g.closed).HasInside(startX, startY))
            out.problems.push_back(At(startLine) + ": the " + startText + " is inside the closed gate \"" + g.name + "\"");
    if (haveScroll && !window.HasInside(startX, startY))
        out.problems.push_back(At(startLine) + ": the " + startText + " lies outside the first scroll window");
    if (!startBlocked) out.notes.push_back(startText + " is clear");

    if (!haveExit) {
        out.problems.push_back("no \"exit\" record: the level could not be completed");
        return;
    }
    const auto exitText = Str("exit (%d, %d, %d x %d)", exit.x1, exit.y1, exit.x2 - exit.x1, exit.y2 - exit.y1);
    if (startBlocked) return;

    // Cells the ship can cross: passable kinds not overlapped by a block
    // record. Gates count as open: a trigger can take them away.
    std::vector<uint8_t> open(map.TileMap.size(), 0), seen(map.TileMap.size(), 0);
    for (int32_t row = 0; row < map.H; ++row)
        for (int32_t col = 0; col < map.W; ++col) {
            const Rect cell{col * kCell, row * kCell, col * kCell + kCell, row * kCell + kCell};
            open[map.Index(col, row)] =
                TilePassable(map.TileMap[map.Index(col, row)]) &&
                std::none_of(blocks.begin(), blocks.end(), [&](const Rect &b) { return b.Overlaps(cell); });
        }
    std::deque<std::pair<int32_t, int32_t>> queue;
    bool reached = false, exitInMap = false;
    const auto inExit = [&](int32_t col, int32_t row) {
        return exit.Overlaps({col * kCell, row * kCell, col * kCell + kCell, row * kCell + kCell});
    };
    for (int32_t row = 0; row < map.H; ++row)
        for (int32_t col = 0; col < map.W; ++col) exitInMap = exitInMap || inExit(col, row);
    if (open[map.Index(startCol, startRow)]) {
        seen[map.Index(startCol, startRow)] = 1;
        queue.emplace_back(startCol, startRow);
    }
    while (!queue.empty() && !reached) {
        const auto [col, row] = queue.front();
        queue.pop_front();
        reached = inExit(col, row);
        const int32_t next[4][2] = {{col + 1, row}, {col - 1, row}, {col, row + 1}, {col, row - 1}};
        for (const auto &n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= map.W || n[1] >= map.H) continue;
            const size_t i = map.Index(n[0], n[1]);
            if (!open[i] || seen[i]) continue;
            seen[i] = 1;
            queue.emplace_back(n[0], n[1]);
        }
    }
    if (!exitInMap)
        out.problems.push_back("the " + exitText + " lies outside the map");
    else if (!reached)
        out.problems.push_back("the " + exitText + " cannot be reached from the start, even with every gate open");
    else
        out.notes.push_back("the " + exitText + " is reachable from the start with every gate open");
}

}  // namespace

LevelCheck CheckLevel(const std::string &fileBytes) {
    LevelCheck out;
    ParsedLevel level;
    out.parsed = ParseLevel(fileBytes, level, out.parseError);
    if (!out.parsed) return out;

    int32_t lights = 0, actors = 0, bodies = 0;
    for (const LevelRecord &r : level.records) {
        ++out.recordsByClass[r.fields[0]];
        RecordNeeds needs;
        std::string problem;
        CheckObjectRecord(r.fields, needs, problem);  // passed already inside ParseLevel
        (r.fields[0] == "gate" ? out.gateBlocks : out.recordBlocks) += needs.blocks;
        lights += needs.lights;
        actors += needs.actors;
        bodies += needs.bodies;
    }
    out.mapW = level.map.W;
    out.mapH = level.map.H;
    out.mapBlocks = static_cast<int32_t>(level.mapBlocks.size());
    // The player's ship takes one more actor slot and one more body.
    out.tables = {
        {"drawing rectangles", static_cast<int32_t>(level.drawRects.size()), kMaxDrawRects},
        {"blocks", out.recordBlocks + out.gateBlocks + out.mapBlocks, kMaxBlocks},
        {"point lights", lights, kMaxLights},
        {"actors", actors, kMaxActors - 1},
        {"bodies", bodies, kMaxBodies - 1},
        {"decals", level.decals, kMaxLevelDecals},
        {"decal pictures", level.pictures, kMaxLevelPictures},
    };
    const LevelFacts facts = ReadFacts(level);
    CheckSense(level, facts, out);
    CheckBodiesClear(level, facts, out);
    CheckCountedBodiesStay(level, facts, out);
    CheckGatesOpenable(facts, out);
    return out;
}

std::string FormatLevelCheck(const std::string &name, const LevelCheck &check) {
    if (!check.parsed) return name + ": REFUSED by the loader: " + LevelErrorMessage(name, check.parseError) + "\n";
    std::string text = name + (check.Ok() ? ": ok\n" : ": PROBLEMS\n");
    int32_t records = 0;
    std::string classes;
    for (const auto &[cls, n] : check.recordsByClass) {
        records += n;
        classes += (classes.empty() ? "" : ", ") + cls + " " + std::to_string(n);
    }
    text += Str("  map: %d x %d cells\n", check.mapW, check.mapH);
    text += Str("  records: %d (", records) + classes + ")\n";
    for (const TableUse &t : check.tables) {
        text += Str("  %-19s %4d of %4d", (std::string(t.name) + ":").c_str(), t.used, t.limit);
        if (std::string(t.name) == "blocks")
            text += Str(" (records %d, gates %d, map %d)", check.recordBlocks, check.gateBlocks, check.mapBlocks);
        text += "\n";
    }
    for (const std::string &n : check.notes) text += "  ok: " + n + "\n";
    for (const std::string &p : check.problems) text += "  PROBLEM: " + p + "\n";
    return text;
}

}  // namespace starvane
