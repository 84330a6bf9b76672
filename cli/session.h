// The library and host set up for one run: the data set located (bundled, or
// a file the user names, in ZAK or ROV mode), fluids looked up by name with
// suggestions for unknown names, and stream files created as host streams in
// an in-memory data set.
#pragma once

#include <string>
#include <vector>

#include "vireo32.h"

namespace vireo_cli {

struct DataSetChoice {
    std::string file;   // empty: the bundled data set
    std::string mode = "ZAK";
};

// A fluid the exports are asked about: a data-set name, or a host stream whose
// "PRIMARY FLUID COMPONENT" is `name`.
struct Fluid {
    std::string name;              // the fluid name handed to the named exports
    CdvStream* stream = nullptr;   // the stream, for the *_for_stream exports
    std::string stream_file;       // the stream file it was read from
    std::string stream_object;     // its object name in the in-memory data set
    std::string memory_path;       // path of that in-memory data set

    bool is_stream() const { return stream != nullptr; }
    std::string label() const { return is_stream() ? stream_object + " (stream of " + name + ")" : name; }
};

class Session {
public:
    explicit Session(const DataSetChoice& choice);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The data-set path the library composed (host form).
    const std::string& path() const { return path_; }
    const std::string& mode() const { return mode_; }
    // Names of every object of the data set, in file order.
    std::vector<std::string> object_names() const;

    // The fluid of that name; UsageError with suggestions when the data set
    // does not know it.
    Fluid named_fluid(const std::string& name) const;
    // The stream of a stream file; UsageError when the file is malformed or
    // names unknown fluids.
    Fluid stream_fluid(const std::string& file);

    // Throws UsageError ("no fluid named ...; did you mean ...?") unless the
    // data set knows `name`.
    void require_known(const std::string& name, const std::string& what = "fluid") const;

private:
    void point_settings_at(const DataSetChoice& choice);
    std::string path_;
    std::string mode_;
    // The private directory of links to a user's data-set file, removed with
    // the session (also when its constructor throws).
    struct LinkDirectory {
        std::string path;
        LinkDirectory() = default;
        LinkDirectory(const LinkDirectory&) = delete;
        LinkDirectory& operator=(const LinkDirectory&) = delete;
        ~LinkDirectory();
    };
    LinkDirectory link_dir_;
    std::vector<CdvStream*> streams_;
};

// Up to three names nearest `name` (case-insensitive edit distance), nearest first.
std::vector<std::string> nearest_names(const std::string& name, const std::vector<std::string>& candidates);

}  // namespace vireo_cli
