// A private folder per test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

// Not copyable, because the destructor removes the folder: a copy going out of scope would delete
// files the other object still uses.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the six X in place, so it needs this writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "starvane-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overloads do not throw, which matters in a destructor. Owner rights come
        // first so that a folder a test made read-only can still be emptied.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // Writes bytes to a file below the folder, creating the folders on the way.
    std::string Write(const std::string &name, const std::string &bytes) const {
        std::string full = *this / name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The temporary stream closes when this statement ends, so the bytes are written before
        // the caller gets the path.
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }

private:
    std::string path_;
};

inline std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
