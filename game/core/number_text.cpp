/*
 * Reads numbers from text under three grammars of differing strictness. The level and settings
 * parsers first check the whole text by hand, then let std::from_chars compute the value, which
 * keeps the result independent of the locale. The Or0 forms turn a refusal into 0, and
 * LeadingDecimal skips the check and takes whatever number the text starts with.
 */
#include "game/core/number_text.h"

#include <charconv>
#include <cmath>

namespace starvane {

// On failure out is left as it was; the value is built in v and copied only at the end.
bool ParseLevelDecimal(const std::string &text, double &out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const size_t start = i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (digits == 0) return false;
    double v = 0;
    // Starts after the sign because from_chars does not accept a leading plus.
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), v,
                                           std::chars_format::fixed);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return false;
    out = negative ? -v : v;
    return true;
}

bool ParseInt16(const std::string &text, int16_t &out) {
    double v = 0;
    if (!ParseLevelDecimal(text, v)) return false;
    const double r = std::nearbyint(v);
    // The range is tested after rounding: 32767.4 becomes 32767 and passes, but 32767.5 goes to
    // the even 32768 and is refused.
    if (!(r >= INT16_MIN && r <= INT16_MAX)) return false;
    out = static_cast<int16_t>(r);
    return true;
}

int16_t Int16Or0(const std::string &text) {
    int16_t v = 0;
    return ParseInt16(text, v) ? v : 0;
}

double DecimalOr0(const std::string &text) {
    double v = 0;
    return ParseLevelDecimal(text, v) ? v : 0;
}

namespace {

// A text of blanks alone becomes empty, which the digit count in ParseSettingDecimal then refuses.
std::string Trim(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

bool ParseSettingDecimal(const std::string &text, double &out) {
    const std::string t = Trim(text);
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t numberStart = i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    const char *first = t.data() + numberStart;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), out);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(out)) return false;
    if (t[0] == '-') out = -out;
    return true;
}

float LeadingDecimal(const std::string &text) {
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end && *p == ' ') ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    // The end pointer is not looked at, so "12abc" gives 12. from_chars also accepts inf and nan,
    // which the finite test turns into 0.
    if (std::from_chars(p, end, v).ec != std::errc() || !std::isfinite(v)) return 0;
    return static_cast<float>(v);
}

}  // namespace starvane
