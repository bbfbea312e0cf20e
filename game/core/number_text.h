// The number forms the game reads: level files, the settings file and the
// facings handed to enemies each have their own grammar, all read the same
// whatever the locale.
#pragma once

#include <cstdint>
#include <string>

namespace starvane {

// Level files: optional sign, digits, optional fraction; no blanks, no exponent.
bool ParseLevelDecimal(const std::string &text, double &out);
// A level decimal rounded half to even, which must fit in 16 bits.
bool ParseInt16(const std::string &text, int16_t &out);
// ParseInt16, or 0 for a text that is not such a number.
int16_t Int16Or0(const std::string &text);
// ParseLevelDecimal, or 0.
double DecimalOr0(const std::string &text);

// The settings file: blanks around, [+-]digits[.digits][(e|E)[+-]digits];
// no hex, inf or nan.
bool ParseSettingDecimal(const std::string &text, double &out);

// The leading decimal number of text (leading blanks, an optional sign,
// digits, a point, an exponent); 0 when there is none.
float LeadingDecimal(const std::string &text);

}  // namespace starvane
