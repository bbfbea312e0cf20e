/*
 * Watches a rectangle and fires a named target when the number of bodies of one class in it meets
 * a condition. Spawn reads the zone, target and condition from the data words. Control then counts
 * at intervals through CountBodiesInZone, and Fired blocks further counts until Use clears it.
 */
#include "game/actors/trigger.h"

#include <cmath>
#include <vector>

#include "game/core/number_text.h"
#include "game/sim/level_state.h"
#include "game/world/level_text.h"
#include "game/world/targets.h"
#include "platform/platform.h"

namespace starvane {

namespace {

constexpr int64_t kCheckInterval = platform::kTicksPerSecond / 10;

}  // namespace

int32_t CountBodiesInZone(const float zone[4], const std::string &watchClass) {
    int32_t count = 0;
    for (const Body &b : World.Bodies)
        if (b.Kind == BodyKind::InUse && zone[0] < b.X && b.X < zone[2] && zone[1] < b.Y && b.Y < zone[3] &&
            b.ClassName == watchClass)
            ++count;
    return count;
}

TriggerCondition ParseTriggerCondition(const std::string &condition) {
    TriggerCondition c;
    // The first operator found in the order < = > splits the condition.
    static const char kOps[] = {'<', '=', '>'};
    // "enemy_spy<3" gives class enemy_spy, comparison 1 and threshold 3. The search goes by
    // operator and not by position, so "a>b<3" splits at the < and watches the class "a>b".
    for (int16_t k = 0; k < 3; ++k) {
        const size_t at = condition.find(kOps[k]);
        if (at == std::string::npos) continue;
        c.watchClass = condition.substr(0, at);
        // Up to the next operator of the same kind, as a split would give.
        const size_t end = condition.find(kOps[k], at + 1);
        const std::string number = condition.substr(at + 1, end == std::string::npos ? end : end - at - 1);
        // A threshold that is no number leaves a trigger that never fires.
        if (ParseInt16(number, c.threshold)) c.comparison = static_cast<int16_t>(k + 1);
        break;
    }
    return c;
}

void Trigger::Use(int16_t) { Fired = false; }

void Trigger::Spawn(int16_t, float pX, float pY, const std::string &Data) {
    // The spawn point is the zone's top-left corner, not its centre; width and height are added to
    // it below.
    Zone[0] = pX;
    Zone[1] = pY;
    // Spread the counts of triggers created together over several frames.
    NextCheck = platform::ClockTicks() +
                static_cast<int64_t>(std::nearbyint(double(platform::Random()) * 0.1 * platform::kTicksPerSecond));

    const std::vector<std::string> words = ParameterWords(Data);
    const auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
    // A size of 0 leaves a zone that holds no body, since the bounds are strict. Its count of 0
    // can still satisfy a condition such as class<1.
    Zone[2] = Zone[0] + static_cast<float>(DecimalOr0(word(0)));
    Zone[3] = Zone[1] + static_cast<float>(DecimalOr0(word(1)));
    TargetName = word(2);

    const TriggerCondition c = ParseTriggerCondition(word(3));
    WatchClass = c.watchClass;
    Comparison = c.comparison;
    Threshold = c.threshold;
}

void Trigger::Control(bool &remove) {
    remove = false;
    const int64_t now = platform::ClockTicks();
    // NextCheck stands still while Fired is set, so a trigger re-armed after a longer wait counts
    // on its very next Control.
    if (Fired || now <= NextCheck) return;
    NextCheck = now + kCheckInterval;
    const int32_t count = CountBodiesInZone(Zone, WatchClass);
    // Comparison 0 matches none of the three cases, which is how an unreadable condition never
    // fires.
    const bool holds = (Comparison == 1 && count < Threshold) || (Comparison == 2 && count == Threshold) ||
                       (Comparison == 3 && count > Threshold);
    if (!holds) return;
    FireTarget(TargetName);
    Fired = true;
}

}  // namespace starvane
