/*
 * Writes the state of the game as JSON text, from the global game variables and the actors and
 * bodies in World. ReportJson walks the fixed table of ReportFields and asks each entry for its
 * value at that moment; the helpers above the table turn strings, numbers and lists into JSON.
 * Nothing here changes the game. The text is also compared line by line with stored reports, so
 * the order, names and number format of the fields matter.
 */
#include "game/app/report.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "game/progression/catalogue.h"
#include "game/progression/progress.h"
#include "game/progression/ship.h"
#include "game/render/camera.h"
#include "game/sim/actor_list.h"
#include "game/sim/level_state.h"
#include "game/ui/game_state.h"
#include "game/ui/menus.h"
#include "game/ui/shop.h"
#include "platform/platform.h"

namespace starvane {

namespace {

std::string JsonString(const std::string &s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonInt(int64_t v) { return std::to_string(v); }

// Shortest text that reads back as the same float.
std::string JsonFloat(float v) {
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}

// Goes by slot number, so equal states give equal text. Empty slots are left out; the size test
// puts a comma before all but the first entry, and no actors give [].
std::string JsonActors() {
    std::string out = "[";
    for (int slot = 0; slot < kMaxActors; ++slot) {
        if (!World.Actors[slot]) continue;
        if (out.size() > 1) out += ", ";
        out += "{\"slot\": " + JsonInt(slot) + ", \"class\": " +
               JsonInt(static_cast<int16_t>(World.Actors[slot]->ClassId())) + "}";
    }
    return out + "]";
}

std::string JsonBodies() {
    std::string out = "[";
    for (int i = 0; i < kMaxBodies; ++i) {
        const Body &b = World.Bodies[i];
        if (!b.InUse()) continue;
        if (out.size() > 1) out += ", ";
        out += "{\"index\": " + JsonInt(i) + ", \"ClassName\": " + JsonString(b.ClassName) +
               ", \"X\": " + JsonFloat(b.X) + ", \"Y\": " + JsonFloat(b.Y) + "}";
    }
    return out + "]";
}

// The ship needs both its actor and a body in use. The index is checked before it is used on
// Bodies, so the order of the tests matters.
bool PlayerPresent() {
    return ActorAt(World.PlayerSlot) && ValidBodyIndex(World.PlayerBody) && World.Bodies[World.PlayerBody].InUse();
}

// Holds a function and not a value, so that the table can be built once and still report the
// current state.
struct ReportField {
    const char *name;
    std::function<std::string(int frames)> value;
};

// One line per field, in the order of the report.
const std::vector<ReportField> &ReportFields() {
    // Built on the first call and kept. Renaming, moving or adding an entry makes reports stored
    // in older replays differ under --verify.
    static const std::vector<ReportField> fields = {
        {"frames", [](int frames) { return JsonInt(frames); }},
        {"GameState", [](int) { return JsonInt(static_cast<int32_t>(CurrentState)); }},
        {"caption", [](int) { return JsonString(platform::Caption()); }},
        {"Level", [](int) { return JsonInt(Level); }},
        {"Money", [](int) { return JsonInt(Money); }},
        {"Hull", [](int) { return JsonInt(Hull); }},
        {"Weapon", [](int) { return JsonInt(Weapon); }},
        {"Shield", [](int) { return JsonInt(Shield); }},
        {"Engine", [](int) { return JsonInt(Engine); }},
        {"Generator", [](int) { return JsonInt(Generator); }},
        {"Selection", [](int) { return JsonInt(Selection); }},
        {"ShopMoney", [](int) { return JsonInt(ShopMoney); }},
        {"LevelCredits", [](int) { return JsonInt(LevelCredits); }},
        {"ShipHull", [](int) { return JsonFloat(ShipHull); }},
        {"ShipShield", [](int) { return JsonFloat(ShipShield); }},
        {"ShipEnergy", [](int) { return JsonFloat(ShipEnergy); }},
        {"HullFraction", [](int) { return JsonFloat(HullFraction); }},
        {"ShieldFraction", [](int) { return JsonFloat(ShieldFraction); }},
        {"EnergyFraction", [](int) { return JsonFloat(EnergyFraction); }},
        {"CameraX", [](int) { return JsonInt(CameraX); }},
        {"CameraY", [](int) { return JsonInt(CameraY); }},
        {"PlayerX", [](int) { return PlayerPresent() ? JsonFloat(World.Bodies[World.PlayerBody].X) : "null"; }},
        {"PlayerY", [](int) { return PlayerPresent() ? JsonFloat(World.Bodies[World.PlayerBody].Y) : "null"; }},
        {"actors", [](int) { return JsonActors(); }},
        {"bodies", [](int) { return JsonBodies(); }},
        {"settingsFile", [](int) { return JsonString(platform::SettingsPath()); }},
    };
    return fields;
}

}  // namespace

std::string ReportJson(int frames) {
    std::string json = "{\n";
    const auto &fields = ReportFields();
    // The last field gets no comma, which JSON forbids before the closing brace.
    for (size_t i = 0; i < fields.size(); ++i)
        json += "  " + JsonString(fields[i].name) + ": " + fields[i].value(frames) +
                (i + 1 < fields.size() ? ",\n" : "\n");
    return json + "}\n";
}

// The camera values are added, not subtracted: a body at X 500 with CameraX -300 is drawn at 200.
// Without a ship x and y keep what they held.
bool ShipOnScreen(float &x, float &y) {
    if (!PlayerPresent()) return false;
    x = World.Bodies[World.PlayerBody].X + static_cast<float>(CameraX);
    y = World.Bodies[World.PlayerBody].Y + static_cast<float>(CameraY);
    return true;
}

}  // namespace starvane
