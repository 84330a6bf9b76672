// Host settings: the registry key behind ZAKRegGetInstallDir and the profile
// behind GetProfileStringA, read from the host settings file, with overrides a
// program sets for its own process and defaults that find the bundled data set.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "host_services.h"
#include "messages.h"
#include "store.h"
#include "vireohost.h"

namespace {

constexpr const char* kRegistrySection = "registry";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The bundled data set's directory: plumb/ in the shared data beside the library.
const std::string& bundled_dir() {
    static const std::string dir = vireohost::shared_data_dir() + "/plumb";
    return dir;
}

std::string settings_file() {
    if (const char* named = std::getenv("VIREO_HOST_SETTINGS"); named && *named) return named;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/vireo/host.toml";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/vireo/host.toml";
    return {};
}

// Sections and keys compare without regard to case, as the host's own lookups do.
class Settings {
public:
    std::optional<std::string> lookup(std::string_view section, std::string_view key) {
        std::lock_guard<std::mutex> lock(mutex_);
        load();
        const std::string s = lower(section), k = lower(key);
        for (const vireohost::SettingsTable* table : {&overrides_, &file_}) {
            auto sec = table->find(s);
            if (sec == table->end()) continue;
            auto value = sec->second.find(k);
            if (value != sec->second.end()) return value->second;
        }
        return default_of(s, k);
    }

    void set(std::string_view section, std::string_view key, const char* value) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& sec = overrides_[lower(section)];
        if (value)
            sec[lower(key)] = value;
        else
            sec.erase(lower(key));
    }

    void reload() {
        std::lock_guard<std::mutex> lock(mutex_);
        loaded_ = false;
        overrides_.clear();
    }

private:
    static std::optional<std::string> default_of(const std::string& section, const std::string& key) {
        if (section == kRegistrySection && key == "systemcachedir") return bundled_dir() + "/size";
        if (section == "tolvenmark" && key == "plumbdir") return bundled_dir();
        return std::nullopt;
    }

    void load() {
        if (loaded_) return;
        loaded_ = true;
        file_.clear();
        const std::string file = settings_file();
        std::error_code ec;
        if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return;
        vireohost::SettingsTable raw;
        std::vector<std::string> messages;
        vireohost::read_settings_file(file, raw, messages);
        for (auto& [section, keys] : raw)
            for (auto& [key, value] : keys) file_[lower(section)][lower(key)] = value;
        for (const std::string& message : messages) vireohost::emit_message(message.c_str());
    }

    std::mutex mutex_;
    bool loaded_ = false;
    vireohost::SettingsTable file_, overrides_;
};

Settings& settings() {
    static Settings instance;
    return instance;
}

}  // namespace

extern "C" {

int ZAKRegGetInstallDir(const char* key, char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    buffer[0] = '\0';
    if (!key) return 0;
    try {
        auto value = settings().lookup(kRegistrySection, key);
        return value && vireohost::copy_bounded(*value, buffer, static_cast<std::size_t>(capacity)) ? 1 : 0;
    } catch (...) {
        buffer[0] = '\0';
        return 0;
    }
}

unsigned GetProfileStringA(const char* section, const char* key, const char* def, char* buffer, unsigned size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    try {
        std::optional<std::string> value;
        if (section && key) value = settings().lookup(section, key);
        const std::string_view text = value ? std::string_view(*value) : std::string_view(def ? def : "");
        if (!vireohost::copy_bounded(text, buffer, size)) return 0;
        return static_cast<unsigned>(text.size());
    } catch (...) {
        buffer[0] = '\0';
        return 0;
    }
}

int vh_settings_set(const char* section, const char* key, const char* value) {
    if (!section || !key) return 0;
    try {
        settings().set(section, key, value);
        return 1;
    } catch (...) {
        return 0;
    }
}

void vh_settings_reload(void) {
    try {
        settings().reload();
    } catch (...) {
    }
}

int vh_bundled_data_dir(char* dir, size_t capacity) {
    try {
        return vireohost::copy_bounded(bundled_dir(), dir, capacity) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
