#include "tools/levelcheck/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>

#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/core/screen.h"
#include "game/level/level_objects.h"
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

struct Gate {
    int32_t line;
    std::string name;
    Rect closed;
};

struct Trigger {
    int32_t line;
    std::string target, condition;
};

std::string Str(const char *fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string At(int32_t line) { return Str("line %d", line); }

// The gate's block as its Spawn lays it, closed.
Rect GateBlock(float x, float y, int16_t length, bool left) {
    Rect r;
    const double cx = double(x) - 25, cy = double(y) - 25;
    r.y1 = static_cast<int32_t>(std::nearbyint(cy - 30));
    r.y2 = r.y1 + 80;
    if (left) {
        r.x1 = static_cast<int32_t>(std::nearbyint(cx));
        r.x2 = r.x1 + length;
    } else {
        r.x2 = static_cast<int32_t>(std::nearbyint(cx + 50));
        r.x1 = r.x2 - length;
    }
    return r;
}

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

void CheckSense(const ParsedLevel &level, LevelCheck &out) {
    bool haveStart = false, haveExit = false, haveScroll = false;
    int32_t startX = 0, startY = 0, startLine = 0;
    Rect exit, window;
    std::vector<Rect> blocks;
    std::vector<Gate> gates;
    std::vector<Trigger> triggers;

    // Later records of the same setting replace earlier ones, as in the game.
    for (const LevelRecord &r : level.records) {
        const std::string &cls = r.fields[0];
        const std::string param = r.fields.size() > 3 ? r.fields[3] : std::string();
        const std::vector<std::string> w = ParameterWords(param);
        const auto word = [&](size_t i) { return i < w.size() ? w[i] : std::string(); };
        if (cls == "info_start") {
            haveStart = true;
            startX = RoundInt16(r.x);
            startY = RoundInt16(r.y);
            startLine = r.line;
        } else if (cls == "exit") {
            haveExit = true;
            exit.x1 = RoundInt16(r.x);
            exit.y1 = RoundInt16(r.y);
            // The game adds in 16 bits; the loader keeps the sum in range.
            exit.x2 = exit.x1 + Int16Or0(word(0));
            exit.y2 = exit.y1 + Int16Or0(word(1));
        } else if (cls == "scroll") {
            haveScroll = true;
            window.x1 = RoundInt16(r.x);
            window.y1 = RoundInt16(r.y);
            window.x2 = window.x1 + kScreenW;
            window.y2 = window.y1 + kScreenH;
        } else if (cls == "block") {
            Rect b;
            b.x1 = RoundInt16(r.x - 25);
            b.y1 = RoundInt16(r.y - 25);
            b.x2 = b.x1 + Int16Or0(word(0));
            b.y2 = b.y1 + Int16Or0(word(1));
            blocks.push_back(b);
        } else if (cls == "gate") {
            gates.push_back({r.line, word(2), GateBlock(r.x, r.y, Int16Or0(word(0)), word(1) == "L")});
        } else if (cls == "trigger") {
            triggers.push_back({r.line, word(2), word(3)});
        }
    }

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
        if (g.closed.HasInside(startX, startY))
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
    };
    CheckSense(level, out);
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
