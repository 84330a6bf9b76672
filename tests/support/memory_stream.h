// A host stream object in an in-memory data set ("mem:NAME"), open for the
// library, optionally with a composition object of its own. The objects it
// created are destroyed with it.
#ifndef VIREO_TESTS_SUPPORT_MEMORY_STREAM_H
#define VIREO_TESTS_SUPPORT_MEMORY_STREAM_H

#include <string>
#include <utility>
#include <vector>

#include "vireohost.h"

namespace vireo_test {

class MemoryStream {
public:
    using Members = std::vector<std::pair<std::string, double>>;

    // The stream object `name` in data set `dataSet` whose primary fluid is
    // primaryFluid; its composition object, once given, is "<name> Composition"
    // (or compositionName).
    MemoryStream(std::string dataSet, std::string name, const char* primaryFluid, std::string compositionName = {})
        : data_set_(std::move(dataSet)),
          name_(std::move(name)),
          composition_name_(compositionName.empty() ? name_ + " Composition" : std::move(compositionName))
    {
        vh_mem_path(data_set_.c_str(), path_, sizeof path_);
        vh_object_create(data_set_.c_str(), name_.c_str());
        vh_object_set_text(data_set_.c_str(), name_.c_str(), "PRIMARY FLUID COMPONENT", primaryFluid);
        stream_ = vh_stream_open(path_, name_.c_str());
    }
    // The same with a composition of its own (basis null: no "fraction basis").
    MemoryStream(std::string dataSet, std::string name, const char* primaryFluid, const Members& members,
                 const char* basis)
        : MemoryStream(std::move(dataSet), std::move(name), primaryFluid)
    {
        set_composition(members, basis);
    }
    ~MemoryStream()
    {
        vh_stream_close(stream_);
        vh_object_destroy(data_set_.c_str(), name_.c_str());
        vh_object_destroy(data_set_.c_str(), composition_name_.c_str());
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    void set_molecular_weight(double mw)
    {
        vh_object_set_number(data_set_.c_str(), name_.c_str(), "MOLECULAR WEIGHT", mw);
    }
    // Gives the stream a composition object with these members, in this order.
    void set_composition(const Members& members, const char* basis)
    {
        const char* comp = composition_name_.c_str();
        vh_object_create(data_set_.c_str(), comp);
        for (const auto& [member, fraction] : members) vh_object_set_number(data_set_.c_str(), comp, member.c_str(), fraction);
        if (basis) vh_object_set_text(data_set_.c_str(), comp, "fraction basis", basis);
        vh_object_set_text(data_set_.c_str(), name_.c_str(), "composition object", comp);
    }

    CdvStream* get() const { return stream_; }
    const std::string& data_set() const { return data_set_; }
    const std::string& name() const { return name_; }
    const std::string& composition_name() const { return composition_name_; }

private:
    std::string data_set_;
    std::string name_;
    std::string composition_name_;
    char path_[128] = "";
    CdvStream* stream_ = nullptr;
};

}  // namespace vireo_test

#endif
