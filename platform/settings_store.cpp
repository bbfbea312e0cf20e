// The per-user settings store: one INI file, read once and replaced whole.
#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A garbage file would otherwise flood stderr with one line per bad line.
constexpr int kMaxLineWarnings = 20;

std::string Trim(const std::string &s) {
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

bool HasControlChars(const std::string &s) {
    for (unsigned char c : s)
        if ((c < 0x20 && c != '\t') || c == 0x7F)
            return true;
    return false;
}

std::string ErrnoText(const std::string &what, const std::string &path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

bool MakeDirs(const std::string &dir) {
    if (dir.empty())
        return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash)))
        return false;
    return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string SettingsPath() {
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config) {
        base = config;
    } else {
        const char *home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/Starvane!/settings.ini";
}

bool LoadSettings(const std::string &path, Settings &out, std::string *error) {
    out.clear();
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT)
            return true;  // first start
        if (error)
            *error = ErrnoText("cannot read settings", path);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (readFailed) {
        if (error)
            *error = "cannot read settings '" + path + "'";
        return false;
    }

    std::string section;
    bool inSection = false;
    int lineNumber = 0, warnings = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;

        const char *problem = nullptr;
        if (HasControlChars(line)) {
            problem = "unreadable characters";
        } else if (line[0] == '[') {
            std::string name = line.size() >= 2 && line.back() == ']'
                                   ? Trim(line.substr(1, line.size() - 2))
                                   : std::string();
            if (name.empty()) {
                problem = "bad section header";
                inSection = false;  // its keys must not land in the previous section
            } else {
                section = name;
                inSection = true;
                out[section];
            }
        } else {
            size_t eq = line.find('=');
            std::string key = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
            if (key.empty())
                problem = "not a Key=Value line";
            else if (!inSection)
                problem = "key outside a section";
            else
                out[section][key] = Trim(line.substr(eq + 1));
        }
        if (problem) {
            ++warnings;
            if (warnings <= kMaxLineWarnings)
                std::fprintf(stderr, "starvane: warning: settings '%s' line %d: %s, skipped\n",
                             path.c_str(), lineNumber, problem);
            else if (warnings == kMaxLineWarnings + 1)
                std::fprintf(stderr, "starvane: warning: settings '%s': further bad lines skipped\n",
                             path.c_str());
        }
    }
    return true;
}

bool SaveSettings(const std::string &path, const Settings &settings, std::string *error) {
    auto fail = [&](const std::string &message) {
        if (error)
            *error = message;
        return false;
    };

    // Anything that would not read back as written is refused up front.
    std::string text;
    for (const auto &[section, keys] : settings) {
        // A ']' inside a name reads back: the header ends at the line's last one.
        if (section.empty() || Trim(section) != section || HasControlChars(section))
            return fail("cannot save settings: bad section name '" + section + "'");
        text += "[" + section + "]\n";
        for (const auto &[key, value] : keys) {
            if (key.empty() || Trim(key) != key || HasControlChars(key) ||
                key.find('=') != std::string::npos || key[0] == ';' || key[0] == '#' ||
                key[0] == '[')
                return fail("cannot save settings: bad key '" + key + "'");
            if (HasControlChars(value))
                return fail("cannot save settings: bad value for '" + key + "'");
            text += key + "=" + value + "\n";
        }
        text += "\n";
    }

    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string()
                      : slash == 0                ? std::string("/")
                                                  : path.substr(0, slash);
    if (!MakeDirs(dir))
        return fail(ErrnoText("cannot create settings folder", dir));

    // A crash or a full disk part-way must never leave a half-written store.
    std::string temp = path + ".tmp";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(ErrnoText("cannot write settings", temp));
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    std::string message = ok ? std::string() : ErrnoText("cannot write settings", temp);
    if (close(fd) != 0 && ok) {
        ok = false;
        message = ErrnoText("cannot write settings", temp);
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        message = ErrnoText("cannot replace settings", path);
    }
    if (!ok) {
        unlink(temp.c_str());
        return fail(message);
    }
    // Make the rename itself durable; the new file is in place either way.
    int dirFd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace platform
