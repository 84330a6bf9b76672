#include "plot.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "errors.h"
#include "format.h"

extern char** environ;

namespace vireo_cli {

namespace fs = std::filesystem;

namespace {

std::string extension_of(const std::string& file)
{
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

std::string find_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t colon = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, colon - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = colon + 1;
    }
    return {};
}

bool has_control_character(const std::string& s)
{
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// A gnuplot string literal: single quotes, a quote doubled. A line break
// would end the literal and the command, and what follows would run as
// gnuplot commands (shell escapes included): control characters become
// blanks in labels, and the output file may hold none (check_plot_file).
std::string gnuplot_string(const std::string& s)
{
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') out += "''";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) out += ' ';
        else out += c;
    }
    return out + "'";
}

// Columns: x, then one per series; "?" marks a value that is not available.
void write_data(const PlotRequest& r, const fs::path& file)
{
    std::ofstream out(file);
    for (size_t i = 0; i < r.x.size(); ++i) {
        out << csv_number(r.x[i]);
        for (const auto& s : r.series) {
            const std::string v = csv_number(s.values[i]);
            out << ' ' << (v.empty() ? "?" : v);
        }
        out << '\n';
    }
    if (!out) throw Failure("--plot: cannot write the plot data");
}

void write_script(const PlotRequest& r, const fs::path& data, const fs::path& script)
{
    const bool svg = extension_of(r.file) == ".svg";
    const int height = static_cast<int>(std::max<size_t>(1, r.series.size())) * 260 + 40;
    std::ofstream out(script);
    out << fmt::format("set terminal {} size 900,{}\n", svg ? "svg dynamic" : "pngcairo", height);
    out << "set output " << gnuplot_string(r.file) << "\n";
    out << "set datafile missing '?'\nset grid\nset key off\n";
    out << fmt::format("set multiplot layout {},1 title {}\n", r.series.size(), gnuplot_string(r.title));
    out << "set xlabel " << gnuplot_string(r.x_label) << "\n";
    for (size_t i = 0; i < r.series.size(); ++i) {
        out << "set ylabel " << gnuplot_string(r.series[i].label) << "\n";
        out << fmt::format("plot {} using 1:{} with linespoints pointtype 7 pointsize 0.4\n",
                           gnuplot_string(data.string()), i + 2);
    }
    out << "unset multiplot\nset output\n";
    if (!out) throw Failure("--plot: cannot write the gnuplot script");
}

int run_program(const std::string& program, const std::string& argument)
{
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TemporaryDirectory {
    fs::path path;
    TemporaryDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "vireo-plot-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw Failure("--plot: cannot create a temporary directory");
        path = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

}  // namespace

void check_plot_file(const std::string& file)
{
    const std::string ext = extension_of(file);
    if (ext != ".png" && ext != ".svg")
        throw UsageError(fmt::format("--plot: '{}' must end in .png or .svg", file));
    if (has_control_character(file)) throw UsageError("--plot: the file name holds a control character");
}

void draw_plot(const PlotRequest& request)
{
    const std::string gnuplot = find_on_path("gnuplot");
    if (gnuplot.empty())
        throw Failure("--plot: gnuplot is not installed (Debian package gnuplot-nox)");
    TemporaryDirectory work;
    write_data(request, work.path / "sweep.dat");
    write_script(request, work.path / "sweep.dat", work.path / "plot.gp");
    std::error_code ec;
    fs::remove(request.file, ec);
    const int status = run_program(gnuplot, (work.path / "plot.gp").string());
    if (status != 0 || !fs::exists(request.file) || fs::file_size(request.file, ec) == 0)
        throw Failure(fmt::format("--plot: gnuplot did not write '{}' (status {})", request.file, status));
}

}  // namespace vireo_cli
