// The input script of the headless runner, and the replays built on it.
#include "platform/input_script.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <sstream>
#include <tuple>

namespace headless {
namespace {

bool ParseInt(const std::string &word, long lo, long hi, long &out) {
    const char *first = word.data(), *last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && first != last && out >= lo && out <= hi;
}

bool ParseFloat(const std::string &word, float &out) {
    const char *first = word.data(), *last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out, std::chars_format::fixed);
    return ec == std::errc() && end == last && first != last && std::isfinite(out);
}

// Seconds with at most four decimals, exactly as clock ticks.
bool ParseTicks(const std::string &word, int64_t &ticks) {
    const size_t dot = word.find('.');
    const std::string whole = word.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : word.substr(dot + 1);
    if (whole.empty() || whole.size() > 12 || fraction.size() > 4 || (dot != std::string::npos && fraction.empty()))
        return false;
    for (char c : whole + fraction)
        if (c < '0' || c > '9') return false;
    ticks = std::stoll(whole) * platform::kTicksPerSecond;
    int64_t scale = platform::kTicksPerSecond;
    for (char c : fraction) {
        scale /= 10;
        ticks += (c - '0') * scale;
    }
    return true;
}

std::string TicksText(int64_t ticks) {
    const int64_t whole = ticks / platform::kTicksPerSecond, part = ticks % platform::kTicksPerSecond;
    std::string text = std::to_string(whole);
    if (part != 0) {
        std::string digits = std::to_string(part + platform::kTicksPerSecond).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// The fewest digits that read back as the same float.
std::string FloatText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

bool ParseButton(const std::string &word, Button &out) {
    if (word == "left") out = Button::Left;
    else if (word == "right") out = Button::Right;
    else return false;
    return true;
}

// One line without its comment; empty lines have no words and are skipped.
bool ParseLine(const std::vector<std::string> &w, ScriptedInput &in, std::string &why) {
    long frame = 0;
    if (!ParseInt(w[0], 1, 1000000000, frame)) {
        why = "the frame number '" + w[0] + "' is not a whole number of at least 1";
        return false;
    }
    in.frame = static_cast<int>(frame);
    const std::string what = w.size() > 1 ? w[1] : "";
    if (what == "key") {
        if (w.size() < 4 || (w[2] != "down" && w[2] != "up")) {
            why = "expected: F key down|up CODE [shift] [ctrl] [alt]";
            return false;
        }
        long code = 0;
        if (!ParseInt(w[3], 0, 255, code)) {
            why = "the key code '" + w[3] + "' is not a number from 0 to 255";
            return false;
        }
        in.kind = ScriptedInput::Kind::Event;
        in.event.type = w[2] == "down" ? platform::EventType::KeyDown : platform::EventType::KeyUp;
        in.event.key = static_cast<int>(code);
        for (size_t i = 4; i < w.size(); ++i) {
            int bit = w[i] == "shift" ? platform::ModShift
                      : w[i] == "ctrl" ? platform::ModCtrl
                      : w[i] == "alt"  ? platform::ModAlt
                                       : 0;
            if (bit == 0 || (in.event.mods & bit)) {
                why = "unexpected modifier '" + w[i] + "'";
                return false;
            }
            in.event.mods |= bit;
        }
        return true;
    }
    if (what == "mouse") {
        if (w.size() != 4 || !ParseFloat(w[2], in.event.x) || !ParseFloat(w[3], in.event.y)) {
            why = "expected: F mouse X Y";
            return false;
        }
        in.kind = ScriptedInput::Kind::Event;
        in.event.type = platform::EventType::MouseMove;
        return true;
    }
    if (what == "button") {
        if (w.size() != 4 || !ParseButton(w[2], in.button) || (w[3] != "down" && w[3] != "up")) {
            why = "expected: F button left|right down|up";
            return false;
        }
        in.kind = w[3] == "down" ? ScriptedInput::Kind::ButtonDown : ScriptedInput::Kind::ButtonUp;
        return true;
    }
    if (what == "click") {
        if (w.size() != 3 || !ParseButton(w[2], in.button)) {
            why = "expected: F click left|right";
            return false;
        }
        in.kind = ScriptedInput::Kind::Click;
        return true;
    }
    if (what == "pad") {
        const std::string part = w.size() > 2 ? w[2] : "";
        if (part == "button") {
            if (w.size() != 5 || !platform::pad::ButtonByName(w[3], in.padButton) ||
                (w[4] != "down" && w[4] != "up")) {
                why = "expected: F pad button NAME down|up, NAME one of a, b, x, y, back, guide, start, "
                      "leftstick, rightstick, leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright";
                return false;
            }
            in.kind = ScriptedInput::Kind::PadButton;
            in.down = w[4] == "down";
            return true;
        }
        if (part == "axis") {
            if (w.size() != 5 || !platform::pad::AxisByName(w[3], in.padAxis) || !ParseFloat(w[4], in.value)) {
                why = "expected: F pad axis NAME VALUE, NAME one of leftx, lefty, rightx, righty, lefttrigger, "
                      "righttrigger";
                return false;
            }
            const bool trigger = in.padAxis == platform::pad::Axis::LeftTrigger ||
                                 in.padAxis == platform::pad::Axis::RightTrigger;
            if (in.value > 1 || in.value < (trigger ? 0 : -1)) {
                why = std::string("the value of ") + w[3] + " is from " + (trigger ? "0" : "-1") + " to 1";
                return false;
            }
            in.kind = ScriptedInput::Kind::PadAxis;
            return true;
        }
        why = "expected: F pad button NAME down|up, or F pad axis NAME VALUE";
        return false;
    }
    if (what == "clock") {
        if (w.size() != 3 || !ParseTicks(w[2], in.ticks)) {
            why = "expected: F clock S, S seconds with at most four decimals";
            return false;
        }
        in.kind = ScriptedInput::Kind::Clock;
        return true;
    }
    why = "unknown entry '" + what + "' (key, mouse, button, click, pad or clock)";
    return false;
}

constexpr const char *kReplayMark = "starvane-replay";

// A replay's own line, which names no frame: true when `w` is one, with
// `why` set when it is wrong.
bool ReplayLine(const std::vector<std::string> &w, Replay &r, bool &sawFrames, std::string &why) {
    const std::string &what = w[0];
    if (what == "seed") {
        uint64_t seed = 0;
        const char *first = w.size() == 2 ? w[1].data() : nullptr;
        auto [end, ec] = first ? std::from_chars(first, first + w[1].size(), seed) : std::from_chars_result{};
        if (!first || w[1].empty() || ec != std::errc() || end != first + w[1].size()) why = "expected: seed N";
        else r.seed = seed;
    } else if (what == "clock") {
        if (w.size() != 2 || !ParseTicks(w[1], r.clockTicks)) why = "expected: clock S, S seconds with at most four decimals";
    } else if (what == "dt") {
        if (w.size() != 2 || !ParseTicks(w[1], r.dtTicks)) why = "expected: dt S, S seconds with at most four decimals";
    } else if (what == "frames") {
        long n = 0;
        if (w.size() != 2 || !ParseInt(w[1], 0, 1000000000, n)) why = "expected: frames N, from 0 to 1000000000";
        r.frames = static_cast<int>(n);
        sawFrames = true;
    } else if (what == kReplayMark) {
        why = "the 'starvane-replay' line comes first, once";
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool ParseReplay(const std::string &text, Replay &out, std::string &error) {
    Replay r;
    std::string script;
    std::istringstream lines(text);
    std::string line;
    bool marked = false, sawFrames = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        // The stored files' lines are kept as they are, comments and all.
        for (auto [word, into, has] : {std::tuple{"settings |", &r.settings, &r.hasSettings},
                                       std::tuple{"report |", &r.report, &r.hasReport}}) {
            if (line.rfind(word, 0) != 0) continue;
            *into += line.substr(std::string(word).size()) + "\n";
            *has = true;
            line.clear();
        }
        std::string bare = line;
        if (size_t hash = bare.find('#'); hash != std::string::npos) bare.resize(hash);
        std::istringstream words(bare);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) {
            script += '\n';  // keeps the line numbers of the script's errors
            continue;
        }
        if (!marked) {
            if (w.size() != 2 || w[0] != kReplayMark || w[1] != "1") {
                error = "line " + std::to_string(number) + ": not a replay: its first line is not 'starvane-replay 1'";
                return false;
            }
            marked = true;
            script += '\n';
            continue;
        }
        std::string why;
        if (ReplayLine(w, r, sawFrames, why)) {
            if (!why.empty()) {
                error = "line " + std::to_string(number) + ": " + why;
                return false;
            }
            script += '\n';
            continue;
        }
        script += line + '\n';
    }
    if (!marked) {
        error = "line 1: not a replay: its first line is not 'starvane-replay 1'";
        return false;
    }
    if (!ParseScript(script, r.script, error)) return false;
    if (!sawFrames) {
        bool any = false;
        for (const ScriptedInput &in : r.script)
            if (in.kind == ScriptedInput::Kind::Clock && (!any || in.frame > r.frames)) {
                r.frames = in.frame;
                any = true;
            }
        if (!any) {
            error = "line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) +
                    ": the replay says neither how many frames it runs (frames N) nor any frame's clock";
            return false;
        }
    }
    out = std::move(r);
    return true;
}

std::string ScriptLine(const ScriptedInput &in) {
    const std::string f = std::to_string(in.frame) + " ";
    switch (in.kind) {
    case ScriptedInput::Kind::Event:
        if (in.event.type == platform::EventType::MouseMove)
            return f + "mouse " + FloatText(in.event.x) + " " + FloatText(in.event.y);
        if (in.event.type == platform::EventType::KeyDown || in.event.type == platform::EventType::KeyUp) {
            std::string line = f + "key " + (in.event.type == platform::EventType::KeyDown ? "down " : "up ") +
                               std::to_string(in.event.key);
            if (in.event.mods & platform::ModShift) line += " shift";
            if (in.event.mods & platform::ModCtrl) line += " ctrl";
            if (in.event.mods & platform::ModAlt) line += " alt";
            return line;
        }
        return f + "# an event the script has no line for";
    case ScriptedInput::Kind::ButtonDown:
    case ScriptedInput::Kind::ButtonUp:
        return f + "button " + (in.button == Button::Left ? "left " : "right ") +
               (in.kind == ScriptedInput::Kind::ButtonDown ? "down" : "up");
    case ScriptedInput::Kind::Click: return f + "click " + (in.button == Button::Left ? "left" : "right");
    case ScriptedInput::Kind::PadButton:
        return f + "pad button " + platform::pad::ButtonName(in.padButton) + (in.down ? " down" : " up");
    case ScriptedInput::Kind::PadAxis:
        return f + "pad axis " + platform::pad::AxisName(in.padAxis) + " " + FloatText(in.value);
    case ScriptedInput::Kind::Clock: return f + "clock " + TicksText(in.ticks);
    }
    return f;
}


bool ParseScript(const std::string &text, std::vector<ScriptedInput> &out, std::string &error) {
    std::vector<ScriptedInput> result;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        ScriptedInput in;
        std::string why;
        if (!ParseLine(w, in, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        result.push_back(in);
    }
    out = std::move(result);
    return true;
}

}  // namespace headless
