// Shared by the fuzz harnesses: a module on the bundled data set, and a
// scratch directory for fuzzed data-set files.
#ifndef VIREO_FUZZ_SUPPORT_H
#define VIREO_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "vireo32.h"
#include "vireohost.h"

namespace vireo_fuzz {

inline void quiet_sink(const char*, void*) {}

// Splits fuzz input into pieces at NUL bytes: texts for names and words.
class Pieces {
public:
    Pieces(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::string text()
    {
        std::string s;
        while (pos_ < size_ && data_[pos_] != 0) s.push_back(static_cast<char>(data_[pos_++]));
        if (pos_ < size_) ++pos_;
        return s;
    }
    double number()
    {
        double d = 0;
        if (pos_ + sizeof d <= size_) {
            __builtin_memcpy(&d, data_ + pos_, sizeof d);
            pos_ += sizeof d;
        }
        return d;
    }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool done() const { return pos_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A directory of this process's own for fuzzed data-set files.
inline const std::string& scratch_dir()
{
    static const std::string dir = [] {
        // In memory where the machine has it: the harnesses write a file per input.
        char shm[] = "/dev/shm/vireo-fuzz-XXXXXX";
        if (const char* d = mkdtemp(shm)) return std::string(d);
        char tmp[] = "/tmp/vireo-fuzz-XXXXXX";
        const char* d = mkdtemp(tmp);
        return std::string(d ? d : "/tmp");
    }();
    return dir;
}

inline void write_file(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace vireo_fuzz

#endif

namespace vireo_fuzz {

// Every export on one fluid and state.
inline void call_every_export(const char* name, double T, double P, const char* phase)
{
    char out[128], out2[128], out3[128];
    double a = 0, b = 0;
    lib_cond_for_phase(name, T, P, phase);
    lib_cp_for_phase(name, T, P, phase);
    lib_sp_heat_ratio(name, T, P);
    lib_den_for_phase(name, T, P, phase);
    lib_hvap(name, T, P);
    lib_lat(name, T, P);
    lib_mw(name);
    lib_phas(name, T, P, &a, &b, out);
    lib_st_for_phase(name, T, P, phase);
    lib_vis_for_phase(name, T, P, phase);
    lib_z_for_phase(name, T, P, phase);
    comp_get_composition(name, out);
    lib_comp_is_zak_fluid(name);
    lib_comp_is_zak_map(name);
    lib_comp_is_zak_util(name);
    lib_comp_resolve_to_zak_fluid(name, out);
    lib_comp_get_corsp_gas(name, out);
    lib_comp_get_corsp_liq(name, out);
    lib_util_get_in_out_phase(name, T, P, T * 0.9, P, out, out2, out3);
    lib_util_get_sat_out_phase(name, T, P, T * 1.1, P, phase, out2, out3);
    lib_util_is_sat(name, T, P, &a, &b);
}

inline void call_every_stream_export(const CdvStream* stream, double T, double P, const char* phase)
{
    char out[128];
    lib_cond_for_stream(stream, T, P, phase);
    lib_cp_for_stream(stream, T, P, phase);
    lib_den_for_stream(stream, T, P, phase);
    lib_st_for_stream(stream, T, P, phase);
    lib_vis_for_stream(stream, T, P, phase);
    lib_mw_for_stream(stream);
    comp_get_composition_for_stream(stream, out);
}

}  // namespace vireo_fuzz
