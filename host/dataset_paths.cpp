// Mapping of host data-set paths (backslash-separated, case-insensitive as on
// the host's own platform) to files.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "store.h"

namespace vireohost {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxHostPath = 4096;
constexpr std::string_view kDataSetExtension = ".toml";

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool is_directory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool is_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The entry of `dir` equal to `name` without regard to case that passes
// `accept`; the smallest such name when several do, so the choice does not
// depend on the order of the directory.
template <class Accept>
std::optional<fs::path> find_ignoring_case(const fs::path& dir, std::string_view name, Accept accept) {
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string entry = it->path().filename().string();
        if (!equal_ignoring_case(entry, name) || !accept(dir / entry)) continue;
        if (!best || entry < *best) best = std::move(entry);
    }
    if (!best) return std::nullopt;
    return dir / *best;
}

template <class Accept>
std::optional<fs::path> find_entry(const fs::path& dir, std::string_view name, Accept accept) {
    fs::path exact = dir / std::string(name);
    if (accept(exact)) return exact;
    return find_ignoring_case(dir, name, accept);
}

}  // namespace

std::optional<std::string> resolve_host_path(std::string_view hostPath) {
    if (hostPath.empty() || hostPath.size() > kMaxHostPath) return std::nullopt;
    std::string path(hostPath);
    for (char& c : path)
        if (c == '\\') c = '/';

    std::vector<std::string_view> components;
    std::string_view rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        if (!component.empty() && component != ".") components.push_back(component);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (components.empty() || path.back() == '/') return std::nullopt;

    fs::path dir = path.front() == '/' ? fs::path("/") : fs::path();
    for (std::size_t i = 0; i + 1 < components.size(); ++i) {
        if (components[i] == "..") {
            dir /= "..";
            continue;
        }
        auto next = find_entry(dir, components[i], is_directory);
        if (!next) return std::nullopt;
        dir = std::move(*next);
    }
    const std::string_view last = components.back();
    if (auto file = find_entry(dir, last, is_file)) return file->string();
    if (auto file = find_entry(dir, std::string(last) + std::string(kDataSetExtension), is_file))
        return file->string();
    return std::nullopt;
}

}  // namespace vireohost
