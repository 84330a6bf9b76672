#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "errors.h"

namespace vireo_cli {

namespace fs = std::filesystem;

namespace {

constexpr size_t kFlushSize = 1 << 16;

}  // namespace

Output::Output(const std::string& file) : file_(file)
{
    if (file_.empty()) return;
    const fs::path target(file_);
    if (fs::is_directory(target)) throw Failure(fmt::format("cannot write '{}': it is a directory", file_));
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string pattern = (dir / ".vireo-output-XXXXXX").string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) throw Failure(fmt::format("cannot write '{}': {}", file_, std::strerror(errno)));
    temporary_ = pattern;
}

Output::~Output()
{
    if (temporary_.empty()) return;
    close(fd_);
    unlink(temporary_.c_str());
}

std::string Output::where() const { return file_.empty() ? "standard output" : "'" + file_ + "'"; }

void Output::line(std::string_view text)
{
    buffer_.append(text);
    buffer_ += '\n';
    if (buffer_.size() >= kFlushSize) flush();
}

void Output::write_all(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw Failure(fmt::format("cannot write to {}: {}", where(), std::strerror(n < 0 ? errno : ENOSPC)));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void Output::flush()
{
    write_all(buffer_);
    buffer_.clear();
}

void Output::finish()
{
    flush();
    if (temporary_.empty()) return;
    // The file takes the permissions a new file would have (mkstemp made it 0600).
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
    if (close(fd_) != 0) {
        fd_ = -1;
        throw Failure(fmt::format("cannot write to {}: {}", where(), std::strerror(errno)));
    }
    fd_ = -1;
    if (std::rename(temporary_.c_str(), file_.c_str()) != 0)
        throw Failure(fmt::format("cannot write {}: {}", where(), std::strerror(errno)));
    temporary_.clear();
}

void finish_standard_output()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout)) return;
    throw Failure(fmt::format("cannot write to standard output{}", error ? std::string(": ") + std::strerror(error) : ""));
}

}  // namespace vireo_cli
