// Paths and files. Game paths come from a Windows game: backslashes and
// letter case that does not match the files on disk are both normal.
#include "platform/detail.h"
#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string ExecutableDir() {
    std::string buffer(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return ".";
        if (static_cast<size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);  // the name may have been cut short
    }
    size_t slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return buffer.substr(0, slash);
}

// The installed layout, relative to bin/; the build passes the same folders
// it installs to.
#ifndef STARVANE_DATA_FROM_BIN
#define STARVANE_DATA_FROM_BIN "../share/starvane"
#endif
#ifndef STARVANE_LIBRARY_FROM_BIN
#define STARVANE_LIBRARY_FROM_BIN "../lib/starvane"
#endif

GameDirs FindGameDirs(const std::string &programDir) {
    namespace fs = std::filesystem;
    const fs::path bin(programDir);
    const fs::path data = (bin / STARVANE_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    // A build tree has no share/ beside its game folder, so its programs keep
    // finding everything next to themselves.
    if (!fs::is_directory(data, ec))
        return {programDir, programDir};
    std::string library = (bin / STARVANE_LIBRARY_FROM_BIN).lexically_normal().string();
    while (library.size() > 1 && library.back() == '/') library.pop_back();
    std::string dataDir = data.string();
    while (dataDir.size() > 1 && dataDir.back() == '/') dataDir.pop_back();
    return {dataDir, library};
}

const GameDirs &GameDirsOfProgram() {
    static const GameDirs dirs = FindGameDirs(ExecutableDir());
    return dirs;
}

bool SetCurrentDir(const std::string &dir) {
    return chdir(dir.c_str()) == 0;
}

uint64_t PeakMemoryBytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;  // Linux reports kilobytes
}

uint64_t ResidentMemoryBytes() {
    // statm: total and resident size in pages, then more we do not need.
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    const bool read = std::fscanf(f, "%llu %llu", &total, &resident) == 2;
    std::fclose(f);
    const long page = sysconf(_SC_PAGESIZE);
    return read && page > 0 ? resident * static_cast<uint64_t>(page) : 0;
}

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char *a, const std::string &b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return a[i] == '\0' && i == b.size();
}

// The entry of `dir` that equals `name` regardless of case. Of several, the
// smallest by byte order, so the choice does not depend on readdir's order.
bool FindIgnoringCase(const std::string &dir, const std::string &name, std::string &found) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return false;
    bool any = false;
    while (const dirent *entry = readdir(d)) {
        if (EqualIgnoringCase(entry->d_name, name) && (!any || found.compare(entry->d_name) > 0)) {
            found = entry->d_name;
            any = true;
        }
    }
    closedir(d);
    return any;
}

}  // namespace

std::string ResolveGamePath(const std::string &gamePath) {
    std::string path = gamePath;
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || Exists(path))
        return path;

    // Rebuild component by component; once a component is missing the rest
    // cannot match either, so it is appended as written.
    std::string result;
    size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool lost = false;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        std::string dir = result;
        if (!dir.empty() && dir.back() == '/' && dir.size() > 1)
            dir.pop_back();
        std::string chosen = part;
        if (!lost && !part.empty() && part != "." && part != "..") {
            std::string candidate = result + part;
            std::string match;
            if (Exists(candidate))
                chosen = part;
            else if (FindIgnoringCase(dir, part, match))
                chosen = match;
            else
                lost = true;
        }
        result += chosen;
        if (end < path.size())
            result += '/';
        pos = end + 1;
    }
    return result;
}

namespace detail {

const char *NotAFileReason(unsigned mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder, not a file";
    if (S_ISFIFO(mode))
        return "a pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device, not a file";
    return "not a plain file";
}

bool ReadWholeFile(const std::string &path, std::string &out, size_t maxBytes, std::string &reason,
                   bool *missing, bool *tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    // Without O_NONBLOCK a pipe with no writer would hold open() for ever,
    // past any signal; with it the pipe opens at once and is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    const char *refused = fstat(fd, &st) != 0 ? std::strerror(errno) : NotAFileReason(st.st_mode);
    if (!refused && static_cast<uint64_t>(st.st_size) > maxBytes) {
        refused = "file too large";
        if (tooLarge)
            *tooLarge = true;
    }
    if (refused) {
        reason = refused;
        close(fd);
        return false;
    }
    // A regular file's reads never wait; blocking again all the same.
    if (int flags = fcntl(fd, F_GETFL); flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string data;
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    int readError = 0;
    while (got < data.size()) {
        ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            readError = errno;
            break;
        }
        if (n == 0)
            break;  // the file shrank under us: keep what is there
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (readError) {
        reason = std::strerror(readError);
        return false;
    }
    data.resize(got);
    out.swap(data);
    return true;
}

}  // namespace detail

bool MakeTempFolder(std::string &path, std::string *error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string name = (base / "starvane-XXXXXX").string();
    if (!mkdtemp(name.data())) {
        if (error) *error = "cannot make a folder in '" + base.string() + "': " + std::strerror(errno);
        return false;
    }
    path = name;
    return true;
}

void RemoveTempFolder(const std::string &path) {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

bool ReadGameFile(const std::string &gamePath, std::string &out, size_t maxBytes, bool *tooLarge) {
    std::string reason;
    return detail::ReadWholeFile(ResolveGamePath(gamePath), out, maxBytes, reason, nullptr, tooLarge);
}

bool ReadFile(const std::string &path, std::string &out, size_t maxBytes, std::string *error, bool *tooLarge) {
    std::string reason;
    if (detail::ReadWholeFile(path, out, maxBytes, reason, nullptr, tooLarge))
        return true;
    if (error)
        *error = "'" + path + "': " + reason;
    return false;
}

}  // namespace platform
