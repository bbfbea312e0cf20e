// The text forms of level files beyond numbers: parameter words, quoting a
// level's text in a message, and the picture names records may use.
#pragma once

#include <string>
#include <vector>

namespace starvane {

// A parameter split at single blanks (empty words kept), as the game reads it.
// No class reads more than four words, so it stops at the fifth: whatever
// follows a fifth blank is left out, and a line of blanks costs five strings.
std::vector<std::string> ParameterWords(const std::string &text);
// A level text for a message, in «», cut short at a character boundary.
std::string QuoteLevelText(const std::string &text);
// A name inside "Scenery": no separators, no "..", no control characters.
bool SafeSceneryName(const std::string &name);

}  // namespace starvane
