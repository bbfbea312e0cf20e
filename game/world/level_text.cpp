/*
 * Splits parameters, shortens text for messages and vets picture names, each function working from
 * its argument alone.
 */
#include "game/world/level_text.h"

namespace starvane {

std::vector<std::string> ParameterWords(const std::string &text) {
    constexpr size_t kMostWords = 5;
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        const size_t blank = text.find(' ', pos);
        out.push_back(text.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos));
        // Tested after the push, so empty text still gives one empty word.
        if (blank == std::string::npos || out.size() == kMostWords) break;
        pos = blank + 1;
    }
    return out;
}

// Cut short so that a stray long line keeps the message readable.
std::string QuoteLevelText(const std::string &text) {
    constexpr size_t kMax = 40;
    if (text.size() <= kMax) return "«" + text + "»";
    // Counted in bytes: if a two-byte UTF-8 character spans bytes 39 and 40, cut steps back to 39
    // and drops it whole.
    size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return "«" + text.substr(0, cut) + "…»";
}

bool SafeSceneryName(const std::string &name) {
    // Refuses ".." even inside "a..b"; bytes from 0x80 up pass, so UTF-8 names are accepted.
    if (name.empty() || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace starvane
