// The input script of the headless runner.
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/headless/headless.h"

namespace headless {
namespace {

// Turns the text of an input script into ScriptedInput records. ParseScript cuts each line at '#',
// splits the rest at white space and passes the words to ParseLine, which takes the first as the
// frame and the second as the kind of entry; small parsers check the single words. The first bad
// line ends the parse with its number and the reason. Entries keep the order of the text, as
// sorting by frame is left to SetScript.
bool ParseInt(const std::string &word, long lo, long hi, long &out) {
    const char *first = word.data(), *last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && end == last && first != last && out >= lo && out <= hi;
}

// The whole word must be used up. The fixed format takes no exponent, so "1e3" stops at the 'e'
// and is refused. from_chars accepts "inf" and "nan", which the isfinite test then turns away; it
// does not accept a leading '+', which is why that is skipped.
bool ParseFloat(const std::string &word, float &out) {
    const char *first = word.data(), *last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, out, std::chars_format::fixed);
    return ec == std::errc() && end == last && first != last && std::isfinite(out);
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
    // w[0] exists because ParseScript skips lines without words. Frames count from 1, as the
    // earliest input, delivered by step 0, is that of frame 1.
    if (!ParseInt(w[0], 1, 1000000000, frame)) {
        why = "the frame number '" + w[0] + "' is not a whole number of at least 1";
        return false;
    }
    in.frame = static_cast<int>(frame);
    // A line with only a frame number gets an empty kind here and ends at the unknown entry
    // message.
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
            // Zero means the word is no modifier; a bit already set means it was given twice. "5
            // key down 65 shift ctrl" passes with both bits set, "5 key down 65 shift shift"
            // fails. The order of the modifiers does not matter.
            if (bit == 0 || (in.event.mods & bit)) {
                why = "unexpected modifier '" + w[i] + "'";
                return false;
            }
            in.event.mods |= bit;
        }
        return true;
    }
    if (what == "mouse") {
        // The coordinates go straight into the record; if the second one fails, ParseScript
        // discards the record with its half-filled event.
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
    why = "unknown entry '" + what + "' (key, mouse, button or click)";
    return false;
}

}  // namespace

bool ParseScript(const std::string &text, std::vector<ScriptedInput> &out, std::string &error) {
    std::vector<ScriptedInput> result;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error matches the line in an
    // editor.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // A fresh record for each line, because ParseLine only adds modifier bits and sets just
        // the fields its kind needs.
        ScriptedInput in;
        std::string why;
        if (!ParseLine(w, in, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        result.push_back(in);
    }
    // Reached only when every line has parsed; after an error the caller's vector is unchanged.
    out = std::move(result);
    return true;
}

}  // namespace headless
