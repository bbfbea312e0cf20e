// The game saves while it plays (a mission completed, a purchase settled), so
// every game test program starts with a settings folder of its own: no test
// reaches the player's real store, even one that sets none itself.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateSettingsFolder {
    std::string dir;
    pid_t owner = getpid();
    PrivateSettingsFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "starvane-config-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~PrivateSettingsFolder() {
        if (getpid() != owner) return;  // a death test's child leaves it to its parent
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const PrivateSettingsFolder g_privateSettings;

}  // namespace
