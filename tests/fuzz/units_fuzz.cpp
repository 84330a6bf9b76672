// The units service on arbitrary unit texts.
#include <cmath>

#include "fuzz_support.h"
#include "host_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vireo_fuzz::Pieces in(data, size);
    const std::string from = in.text();
    const std::string to = in.text();
    const double value = in.number();
    double out = 0;
    char scratch[1] = {'x'};  // the service must not write its scratch buffer
    const int rc = units_adjust(from.c_str(), to.c_str(), &value, &out, scratch, "", "b");
    if (rc != 0 && !std::isnan(out)) __builtin_trap();  // a failure must leave NaN
    if (scratch[0] != 'x') __builtin_trap();
    units_adjust(nullptr, to.c_str(), &value, &out, scratch, "", "b");
    units_adjust(from.c_str(), nullptr, nullptr, &out, scratch, nullptr, nullptr);
    return 0;
}
