/*
 * Checks the object records of a level file and later turns the accepted ones into level state.
 * CheckObjectRecord works during parsing: it leaves World alone, refuses malformed parameters and
 * reports what a record will take from the tables, so that ParseLevel can add up the totals.
 * SpawnObject then reads the same fields again and reports no problems, so it relies on the check
 * having passed. FramePieces and the class tests serve both sides, which keeps what is counted
 * equal to what is spawned; a change to one side's offsets or classes has to be made on the other
 * too.
 */
#include "game/level/level_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "game/actors/asteroid.h"
#include "game/actors/enemy_boss.h"
#include "game/actors/enemy_drone.h"
#include "game/actors/enemy_hunter.h"
#include "game/actors/enemy_mine.h"
#include "game/actors/enemy_spy.h"
#include "game/actors/enemy_turret.h"
#include "game/actors/gate.h"
#include "game/actors/trigger.h"
#include "game/core/angles.h"
#include "game/core/number_text.h"
#include "game/core/numbers.h"
#include "game/render/images.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/world/level_map.h"
#include "game/world/level_text.h"
#include "platform/platform.h"

namespace starvane {

const char *const kAboutText = "Game made by Korvant! visit https://starvane.example.org";

namespace {

// A missing field reads as an empty string, so callers need no size test. The result refers into
// fields and lives no longer than they do; the word helper in SpawnObject passes a temporary and
// therefore returns a copy.
const std::string &Field(const std::vector<std::string> &fields, size_t i) {
    static const std::string empty;
    return i < fields.size() ? fields[i] : empty;
}

// Takes a double so that sums beyond 16 bits can be tested before they are narrowed. NaN fails
// both comparisons and is refused.
bool FitsInt16(double v) { return v >= INT16_MIN && v <= INT16_MAX; }

std::string Quoted(const std::string &text) { return QuoteLevelText(text); }

// These classes share a parameter, an angle in degrees. SpawnObject picks the actor by the same
// list and treats whatever is left as a turret, so a class added here needs its own branch there.
bool IsEnemyWithAngle(const std::string &cls) {
    return cls == "enemy_drone" || cls == "enemy_hunter" || cls == "enemy_spy" ||
           cls == "enemy_boss" || cls == "enemy_turret";
}

bool IsPatchClass(const std::string &cls) {
    return cls == "patch" || cls == "patch2" || cls == "patch3";
}

// The pieces of an "mg" gate frame in filing order, as (x, y, name).
struct FramePiece {
    float x, y;
    const char *name;
};
std::vector<FramePiece> FramePieces(float x, float y, const std::string &count) {
    // For x = 100 and count "3" the middles stand at 150, 200 and 250, the left post at 100 and
    // the right at 300, each post being two pieces 50 apart in y: seven pieces in all. A count of
    // 0 or less leaves only the four post pieces.
    const int16_t n = Int16Or0(count);
    // The right post goes by the decimal count, the middle by its integer value.
    const float right = static_cast<float>(x + 50.0 * DecimalOr0(count) + 50.0);
    std::vector<FramePiece> pieces;
    for (int b = 1; b <= n; ++b) pieces.push_back({x + 50.0f * static_cast<float>(b), y, "gateMid"});
    pieces.push_back({x, y, "gateL"});
    pieces.push_back({x, y + 50, "gateLD"});
    pieces.push_back({right, y, "gateR"});
    pieces.push_back({right, y + 50, "gateRD"});
    return pieces;
}

std::string SceneryPicture(const std::string &name) { return "Scenery/" + name + ".png"; }
std::string SceneryNormals(const std::string &name) { return "Scenery/" + name + "Norm.png"; }

// The corner lies 25 pixels left of and above the record's position, so x = 100 gives 75.
// SpawnPatch subtracts the same 25; the two must agree, or the loader would check a different
// corner from the one laid.
PatchPlace PlaceAt(float x, float y, const std::string &name) {
    // Not rounded to 16 bits yet: the loader checks the range.
    return {static_cast<int32_t>(std::nearbyint(double(x) - 25)),
            static_cast<int32_t>(std::nearbyint(double(y) - 25)), name};
}

void SpawnPatch(float x, float y, const std::string &name, bool opaque, bool upper) {
    const int16_t image = LoadImage(SceneryPicture(name));
    const int16_t normal = upper ? LoadImage(SceneryNormals(name)) : NullImage;
    AddPatch(RoundInt16(x - 25), RoundInt16(y - 25), image, normal, opaque, upper);
}

template <class Spawned>
void TakeBodyOf(RecordBody &body) {
    // Copies only the name and radius; the flags keep the values BodyOfRecord reset them to unless
    // the caller sets them.
    body.className = Spawned::kClassName;
    body.radius = Spawned::kRadius;
}

}  // namespace

// Converts degrees to radians as text with up to 15 significant digits, the form in which an actor
// receives its angle: 0 gives "0", 180 gives kPi to that precision.
std::string EnemyAngleText(double degrees) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", degrees * kPi / 180);
    return buf;
}

// The record block|100|100|50 30 gives x1 = y1 = 75, x2 = 125 and y2 = 105. CheckObjectRecord
// tests these same sums against the 16-bit range beforehand.
Block BlockOfRecord(float x, float y, const std::vector<std::string> &fields) {
    const std::vector<std::string> words = ParameterWords(Field(fields, 3));
    Block b;
    b.Active = true;
    b.w = Int16Or0(Field(words, 0));
    b.h = Int16Or0(Field(words, 1));
    b.x1 = RoundInt16(x - 25);
    b.y1 = RoundInt16(y - 25);
    b.x2 = RoundInt16(double(b.w) + b.x1);
    b.y2 = RoundInt16(double(b.h) + b.y1);
    b.Bounce1 = b.Bounce2 = 0.5f;
    b.Crush = false;
    return b;
}

// Describes the body a record would make without spawning anything. On false there is no body and
// the contents of body are not to be used: for a rock of unknown shape the name and flags are
// already filled in.
bool BodyOfRecord(const std::vector<std::string> &fields, RecordBody &body) {
    body = RecordBody{};
    const std::string &cls = Field(fields, 0);
    if (cls == "enemy_ast") {
        body.className = Asteroid::kClassName;
        body.blastProof = Asteroid::kBlastProof;
        body.explosive = true;
        // Nothing gives a rock a velocity, and blasts pass it by.
        body.stays = true;
        // Without a shape the radius is the largest of all shapes, an upper bound for whichever
        // one is drawn: radii of 20, 35 and 30 would give 35.
        body.randomShape = fields.size() < 4 || fields[3].empty();
        if (body.randomShape) {
            for (int s = 1; s <= kAsteroidShapes; ++s)
                body.radius = std::max(body.radius, AsteroidRadius(std::to_string(s)));
        } else {
            body.radius = AsteroidRadius(fields[3]);
        }
        return body.radius > 0;  // an unknown shape makes no body
    }
    if (cls == "enemy_drone") TakeBodyOf<Drone>(body);
    else if (cls == "enemy_hunter") TakeBodyOf<Hunter>(body);
    else if (cls == "enemy_spy") TakeBodyOf<Spy>(body);
    else if (cls == "enemy_boss") TakeBodyOf<Boss>(body);
    else if (cls == "enemy_mine") {
        TakeBodyOf<Mine>(body);
        body.explosive = true;
    }
    else if (cls == "enemy_turret") {
        TakeBodyOf<Turret>(body);
        body.blastProof = Turret::kBlastProof;
        // Its velocity is never set, and blasts pass it by.
        body.stays = true;
    } else {
        return false;
    }
    return true;
}

// On true, needs holds what the record takes; on false, problem holds the reason in Russian. The
// two coordinates are not tested here, since ParseLevel has already parsed them as 16-bit
// integers.
bool CheckObjectRecord(const std::vector<std::string> &fields, RecordNeeds &needs,
                       std::string &problem) {
    needs = RecordNeeds{};
    const std::string &cls = Field(fields, 0);
    const float x = Int16Or0(Field(fields, 1)), y = Int16Or0(Field(fields, 2));
    const std::string &param = Field(fields, 3);
    const std::string of = " записи " + Quoted(cls);
    const auto needParam = [&] {
        // The field only has to exist: "light|10|20|" passes here with an empty parameter, which
        // is left to the tests of the value itself.
        if (fields.size() >= 4) return true;
        problem = "у" + of + " нет четвёртого поля (параметра после третьего «|»)";
        return false;
    };
    // Exactly n words separated by single blanks.
    const auto needWords = [&](size_t n, const char *what, std::vector<std::string> &words) {
        // words is filled for the caller, who may index it only after true, when it holds exactly
        // n non-empty entries.
        words = ParameterWords(param);
        bool ok = words.size() == n;
        for (const auto &w : words) ok = ok && !w.empty();
        if (!ok) problem = "параметр " + Quoted(param) + of + ": нужно " + what;
        return ok;
    };
    const auto badNumber = [&](const std::string &word, const char *what) {
        problem = "параметр" + of + ": " + what + " " + Quoted(word) + " — не число нужного вида";
        return false;
    };
    std::vector<std::string> words;

    if (cls == "light" || cls == "light_level") {
        if (!needParam()) return false;
        double v = 0;
        // Follows the same steps as SpawnObject, through float and then to the nearest integer,
        // and tests the result: 32767.4 rounds to 32767 and passes, 32767.6 rounds to 32768 and is
        // refused.
        if (!ParseLevelDecimal(param, v) || !FitsInt16(std::nearbyint(double(static_cast<float>(v)))))
            return badNumber(param, "значение света (число от −32768 до 32767)");
        needs.lights = cls == "light";
    } else if (cls == "block") {
        if (!needParam() || !needWords(2, "два целых числа через пробел: ширину и высоту", words))
            return false;
        int16_t w = 0, h = 0;
        if (!ParseInt16(words[0], w) || w < 1) return badNumber(words[0], "ширина (целое от 1 до 32767)");
        if (!ParseInt16(words[1], h) || h < 1) return badNumber(words[1], "высота (целое от 1 до 32767)");
        // Both corners must fit in 16 bits. At x = 32000 a width of 792 ends at 32767 and passes;
        // 793 is refused.
        if (!FitsInt16(x - 25.0) || !FitsInt16(y - 25.0) || !FitsInt16(x - 25.0 + w) ||
            !FitsInt16(y - 25.0 + h)) {
            problem = "блок" + of + " выходит за пределы координат (от −32768 до 32767)";
            return false;
        }
        needs.blocks = 1;
    } else if (IsEnemyWithAngle(cls)) {
        if (!needParam()) return false;
        double degrees = 0;
        if (!ParseLevelDecimal(param, degrees)) return badNumber(param, "угол в градусах");
        needs.actors = needs.bodies = 1;
        // A turret also lays a decal under itself. The name is a label for error messages, not a
        // picture file, though ParseLevel counts it among the distinct names.
        if (cls == "enemy_turret") needs.patches.push_back(PlaceAt(x, y, "основание турели"));
    } else if (cls == "enemy_ast" || cls == "enemy_mine") {
        // The parameter is not tested. A rock of unknown shape is still counted as a body although
        // BodyOfRecord finds none, so the total can be too high but not too low.
        needs.actors = needs.bodies = 1;
    } else if (cls == "gate") {
        if (!needParam() ||
            !needWords(3, "три слова через пробел: длину, сторону (L или другое слово) и имя цели",
                       words))
            return false;
        int16_t length = 0;
        if (!ParseInt16(words[0], length) || length < 1)
            return badNumber(words[0], "длина ворот (целое от 1 до 32767)");
        // The free end travels between 60 pixels and the closed length.
        const double reach = std::max<double>(length, 60);
        const bool left = words[1] == "L";
        // At x = 1000 a length of 40 is raised to a reach of 60: side L spans 975 to 1035, the
        // other side 965 to 1025. Both ends must fit, as the block's edge moves between them.
        const double lo = left ? x - 25.0 : x + 25.0 - reach, hi = left ? x - 25.0 + reach : x + 25.0;
        if (!FitsInt16(lo) || !FitsInt16(hi) || !FitsInt16(y - 55.0) || !FitsInt16(y + 25.0)) {
            problem = "ворота" + of + " выходят за пределы координат (от −32768 до 32767)";
            return false;
        }
        needs.actors = needs.blocks = 1;
    } else if (cls == "trigger") {
        if (!needParam() ||
            !needWords(4, "четыре слова через пробел: ширину, высоту, имя цели и условие", words))
            return false;
        double w = 0, h = 0;
        if (!ParseLevelDecimal(words[0], w)) return badNumber(words[0], "ширина");
        if (!ParseLevelDecimal(words[1], h)) return badNumber(words[1], "высота");
        const std::string &condition = words[3];
        const size_t op = condition.find_first_of("<=>");
        int16_t threshold = 0;
        // A condition without an operator is accepted as a plain word. Otherwise the split goes by
        // the order below and not by position: "a=b<3" is cut at "<", and only "3" has to be an
        // integer.
        if (op != std::string::npos) {
            // The first operator in the order < = > splits the word.
            size_t at = condition.find('<');
            if (at == std::string::npos) at = condition.find('=');
            if (at == std::string::npos) at = condition.find('>');
            if (!ParseInt16(condition.substr(at + 1), threshold))
                return badNumber(condition, "условие (класс, знак <, = или > и целое число)");
        }
        needs.actors = 1;
    } else if (IsPatchClass(cls)) {
        if (!needParam()) return false;
        if (!SafeSceneryName(param)) {
            problem = "имя картинки " + Quoted(param) + of +
                      " недопустимо: нужно имя файла из папки Scenery без «/», «\\», «:» и «..»";
            return false;
        }
        needs.patches.push_back(PlaceAt(x, y, param));
        needs.pictures.push_back(SceneryPicture(param));
        if (cls == "patch3") needs.pictures.push_back(SceneryNormals(param));
    } else if (cls == "mg") {
        if (!needParam()) return false;
        double n = 0;
        int16_t n16 = 0;
        // The count has to pass both parsers, because FramePieces reads it as a decimal for the
        // right post and as an integer for the middles.
        if (!ParseLevelDecimal(param, n) || !ParseInt16(param, n16))
            return badNumber(param, "число средних частей (от −32768 до 32767)");
        // Middles come first, from left to right, so a huge count is cut short: at x = 0 piece 656
        // has its corner at 32775 and ends the loop. ParseLevel then refuses the file for that
        // corner.
        for (const FramePiece &p : FramePieces(x, y, param)) {
            needs.patches.push_back(PlaceAt(p.x, p.y, p.name));
            // Each piece is an upper-layer decal: a picture and its normals.
            needs.pictures.push_back(SceneryPicture(p.name));
            needs.pictures.push_back(SceneryNormals(p.name));
            // A frame wider than the map fails anyway; stop collecting there.
            if (needs.patches.back().x > INT16_MAX) break;
        }
    } else if (cls == "scroll") {
        if (!needParam() ||
            !needWords(2, "два числа через пробел: скорость прокрутки по x и по y", words))
            return false;
        for (const auto &w : words) {
            double v = 0;
            // The speeds are stored as float, so a value beyond its range is refused here.
            if (!ParseLevelDecimal(w, v) || std::fabs(v) > std::numeric_limits<float>::max())
                return badNumber(w, "скорость прокрутки");
        }
    } else if (cls == "exit") {
        if (!needParam() || !needWords(2, "два целых числа через пробел: ширину и высоту", words))
            return false;
        int16_t w = 0, h = 0;
        if (!ParseInt16(words[0], w) || w < 1) return badNumber(words[0], "ширина (целое от 1 до 32767)");
        if (!ParseInt16(words[1], h) || h < 1) return badNumber(words[1], "высота (целое от 1 до 32767)");
    }
    // "info_start", "about" and unknown classes need nothing beyond the position.
    return true;
}

// A class not listed below does nothing. Start, scroll and exit are single settings in World, so a
// later record of the same class replaces the earlier one.
void SpawnObject(const std::string &className, float x, float y,
                 const std::vector<std::string> &fields) {
    const std::string &cls = className;
    const std::string &param = Field(fields, 3);
    // Split only for the classes that read words: a long parameter is not copied for nothing.
    const auto word = [&](size_t i) { return Field(ParameterWords(param), i); };

    if (cls == "info_start") {
        World.StartX = RoundInt16(x);
        World.StartY = RoundInt16(y);
    } else if (cls == "light_level" || cls == "light") {
        const int16_t value = RoundInt16(static_cast<float>(DecimalOr0(param)));
        World.Lights.Add(x, y, value, cls == "light_level");
    } else if (cls == "block") {
        const int16_t index = AppendBlock();
        // With no free slot the block is dropped silently; the totals kept by ParseLevel prevent
        // that for a checked level.
        if (index < 0) return;
        World.Blocks[index] = BlockOfRecord(x, y, fields);
    } else if (cls == "enemy_ast") {
        // A missing and an empty shape both arrive as "", the case that BodyOfRecord marks as
        // randomShape.
        const std::string data = fields.size() >= 4 ? param : std::string();
        SpawnActor(std::make_unique<Asteroid>(), x, y, data);
    } else if (IsEnemyWithAngle(cls)) {
        std::string data = EnemyAngleText(DecimalOr0(param));
        if (cls == "enemy_turret") data.insert(0, 1, 'R');
        std::unique_ptr<Actor> enemy;
        if (cls == "enemy_drone") enemy = std::make_unique<Drone>();
        else if (cls == "enemy_hunter") enemy = std::make_unique<Hunter>();
        else if (cls == "enemy_spy") enemy = std::make_unique<Spy>();
        else if (cls == "enemy_boss") enemy = std::make_unique<Boss>();
        else enemy = std::make_unique<Turret>();
        SpawnActor(std::move(enemy), x, y, data);
    } else if (cls == "enemy_mine") {
        SpawnActor(std::make_unique<Mine>(), x, y, "");
    } else if (cls == "gate") {
        SpawnActor(std::make_unique<Gate>(), x, y, param);
    } else if (cls == "trigger") {
        SpawnActor(std::make_unique<Trigger>(), x, y, param);
    } else if (cls == "patch") {
        SpawnPatch(x, y, param, false, false);
    } else if (cls == "patch2") {
        SpawnPatch(x, y, param, true, false);
    } else if (cls == "patch3") {
        SpawnPatch(x, y, param, false, true);
    } else if (cls == "mg") {
        for (const FramePiece &p : FramePieces(x, y, param)) {
            char px[32], py[32];
            std::snprintf(px, sizeof px, "%.9g", double(p.x));
            std::snprintf(py, sizeof py, "%.9g", double(p.y));
            // Each piece goes through the patch3 branch, one level deep. That branch takes the
            // position from the float arguments; the texts only complete the record, and nine
            // digits are enough to restore a float exactly.
            SpawnObject("patch3", p.x, p.y, {"patch3", px, py, p.name});
        }
    } else if (cls == "scroll") {
        World.ScrollSpeedX = static_cast<float>(DecimalOr0(word(0)));
        World.ScrollSpeedY = static_cast<float>(DecimalOr0(word(1)));
        World.ScrollMode = true;
        World.ScrollX = RoundInt16(x);
        World.ScrollY = RoundInt16(y);
    } else if (cls == "exit") {
        World.ExitX = RoundInt16(x);
        World.ExitY = RoundInt16(y);
        World.ExitW = Int16Or0(word(0));
        World.ExitH = Int16Or0(word(1));
    } else if (cls == "about") {
        platform::ShowMessage(kAboutText);
    }
}

}  // namespace starvane
