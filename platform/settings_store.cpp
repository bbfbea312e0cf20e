// The per-user settings store: one INI file, read once and replaced whole.
#include "platform/detail.h"
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string g_settingsFile;  // chosen instead of the user's; empty: the user's

// A garbage file would otherwise flood stderr with one line per bad line.
constexpr int kMaxLineWarnings = 20;
// Far beyond any store the game writes; a bigger file is not ours.
constexpr size_t kMaxSettingsBytes = size_t{16} << 20;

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

std::string ErrnoText(const std::string &path) {
    return "'" + path + "': " + std::strerror(errno);
}

std::string DirOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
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

// The file a path finally names, its symbolic links followed (the last one
// may point at nothing yet). Anything there but a regular file is refused.
bool FinalTarget(const std::string &path, std::string &target, std::string &error) {
    target = path;
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return true;  // a new file
            error = ErrnoText(target);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            if (const char *notAFile = detail::NotAFileReason(st.st_mode)) {
                error = "'" + target + "': " + notAFile;
                return false;
            }
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = readlink(target.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link) {
            error = ErrnoText(target);
            return false;
        }
        std::string next(link, static_cast<size_t>(n));
        std::string dir = DirOf(target);
        target = next[0] == '/' || dir.empty() ? next : dir + "/" + next;
    }
    errno = ELOOP;
    error = ErrnoText(path);
    return false;
}

// A temporary of its own for each write: two games sharing one settings
// folder must never write into the same one.
int CreateTemporary(const std::string &target, std::string &temp) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// For a missing or relative XDG_CONFIG_HOME; a relative HOME is not trusted
// either: the game works in its own folder, and its progress would land there.
std::string HomeDir() {
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd *user = getpwuid(getuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : ".";
}

}  // namespace

void UseSettingsFile(const std::string &path) { g_settingsFile = path; }

std::string SettingsPath() {
    if (!g_settingsFile.empty()) return g_settingsFile;
    const char *config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && config[0] == '/' ? std::string(config) : HomeDir() + "/.config";
    return base + "/Starvane!/settings.ini";
}

bool LoadSettings(const std::string &path, Settings &out, std::string *error) {
    out.clear();
    std::string text, reason;
    bool missing = false;
    if (!detail::ReadWholeFile(path, text, kMaxSettingsBytes, reason, &missing)) {
        if (missing)
            return true;  // first start
        if (error)
            *error = "'" + path + "': " + reason;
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
            return fail("bad section name '" + section + "'");
        text += "[" + section + "]\n";
        for (const auto &[key, value] : keys) {
            if (key.empty() || Trim(key) != key || HasControlChars(key) ||
                key.find('=') != std::string::npos || key[0] == ';' || key[0] == '#' ||
                key[0] == '[')
                return fail("bad key '" + key + "'");
            if (HasControlChars(value))
                return fail("bad value for '" + key + "'");
            text += key + "=" + value + "\n";
        }
        text += "\n";
    }

    std::string target, message;
    if (!FinalTarget(path, target, message))
        return fail(message);
    const std::string dir = DirOf(target);
    if (!MakeDirs(dir))
        return fail(ErrnoText(dir));

    // A crash or a full disk part-way must never leave a half-written store.
    std::string temp;
    int fd = CreateTemporary(target, temp);
    if (fd < 0)
        return fail(ErrnoText(temp));
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    if (!ok)
        message = ErrnoText(temp);
    if (close(fd) != 0 && ok) {
        ok = false;
        message = ErrnoText(temp);
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        message = ErrnoText(target);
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
