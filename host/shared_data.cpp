// Where the shared data that goes with the libraries lies. The host library
// asks the dynamic loader where it was itself loaded from and goes from there
// by the relative path the build gives it (VIREO_DATA_FROM_LIBDIR, for the
// usual layout "../share/vireo"), so an installed prefix can be moved as a
// whole. The build tree has the same layout. A library copied away from its
// data finds it through the environment variable VIREO_DATA_DIR.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "store.h"

#ifndef VIREO_DATA_FROM_LIBDIR
#error "VIREO_DATA_FROM_LIBDIR: the path from the library's directory to its shared data"
#endif

namespace vireohost {
namespace {
namespace fs = std::filesystem;

bool is_existing_directory(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_directory(p, ec);
}

// The file this library was loaded from, as the loader names it.
fs::path own_file() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&shared_data_dir), &info) || !info.dli_fname || !*info.dli_fname) return {};
    return fs::path(info.dli_fname);
}

fs::path beside(const fs::path& library) {
    if (library.empty()) return {};
    return (library.parent_path() / VIREO_DATA_FROM_LIBDIR).lexically_normal();
}

std::string find_shared_data_dir() {
    const fs::path loaded = own_file();
    const fs::path next_to_loaded = beside(loaded);
    if (is_existing_directory(next_to_loaded)) return next_to_loaded.string();
    // Loaded through a link from elsewhere: the data lies beside the real file.
    std::error_code ec;
    const fs::path real = loaded.empty() ? fs::path() : fs::canonical(loaded, ec);
    if (!ec && is_existing_directory(beside(real))) return beside(real).string();
    if (const char* named = std::getenv("VIREO_DATA_DIR"); named && *named && is_existing_directory(named)) return named;
    return next_to_loaded.string();
}

}  // namespace

const std::string& shared_data_dir() {
    static const std::string dir = find_shared_data_dir();
    return dir;
}

}  // namespace vireohost
