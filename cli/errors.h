// The two kinds of failure the program reports, each with its exit code:
// a usage error (bad argument, unknown fluid, malformed stream file) exits 2,
// anything else (data set not readable, gnuplot missing or failing) exits 1.
#pragma once

#include <stdexcept>
#include <string>

namespace vireo_cli {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Ctrl-C or SIGTERM stopped the work; the program ends with 128 + the signal.
struct Interrupted {};

// --strict, and a value that is not plain (extrapolated, past a method's
// limit, not available or from adjusted input): exits 3 after the output.
struct NotPlain : std::runtime_error {
    using std::runtime_error::runtime_error;
};

constexpr int kExitNotPlain = 3;
constexpr int kExitUsage = 2;
constexpr int kExitFailure = 1;

}  // namespace vireo_cli
