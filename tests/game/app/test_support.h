// Temporary folders, files and child processes for the shell's tests.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shell_test {

// Owns a fresh directory and deletes it with everything inside on destruction, so strings made by
// operator/ name usable paths only while the object lives.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp overwrites the six trailing X characters in place, hence a mutable string and
        // data().
        std::string tmpl = (std::filesystem::temp_directory_path() / "starvane-shell-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        // With an error_code, a failed removal is not thrown; an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string &name) const { return (path / name).string(); }
    // A copy would delete the same directory a second time, possibly while the other is in use.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
};

inline std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string &path, const std::string &text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

inline std::string Quote(const std::string &s) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes the string, adds \' and
    // reopens: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command line; returns its exit status (-1 if it did not exit).
inline int Run(const std::string &command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace shell_test
