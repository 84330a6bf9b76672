#include "quantity.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "errors.h"
#include "host_services.h"

namespace vireo_cli {

namespace {

std::string_view trim(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

struct NumberAndUnit {
    double number;
    std::string unit;  // empty when none was given
};

// Splits "80 DEG C" into 80 and "DEG C"; from_chars reads the number in the
// C locale whatever the user's locale is.
NumberAndUnit split_number_and_unit(std::string_view text, std::string_view argument)
{
    const std::string_view s = trim(text);
    double number = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), number);
    if (ec != std::errc() || s.empty())
        throw UsageError(fmt::format("{}: '{}' is not a number with an optional unit", argument, text));
    const std::string_view rest = trim(std::string_view(end, s.data() + s.size() - end));
    if (std::isnan(number) || std::isinf(number))
        throw UsageError(fmt::format("{}: '{}' is not a finite number", argument, text));
    return {number, std::string(rest)};
}

double to_library_unit(const NumberAndUnit& q, const char* library_unit, std::string_view argument,
                       std::string_view text)
{
    if (q.unit.empty()) return q.number;
    double out = 0;
    if (units_adjust(q.unit.c_str(), library_unit, &q.number, &out, nullptr, nullptr, nullptr) != 0 ||
        !std::isfinite(out))
        throw UsageError(fmt::format("{}: unknown unit '{}' in '{}' (not convertible to {})", argument, q.unit,
                                     text, library_unit));
    return out;
}

double checked(double value, Quantity quantity, std::string_view argument, std::string_view text)
{
    if (quantity == Quantity::temperature && !(value > 0))
        throw UsageError(fmt::format("{}: '{}' is not above absolute zero", argument, text));
    if (quantity == Quantity::pressure && !(value >= 0))
        throw UsageError(fmt::format("{}: '{}' is a negative pressure", argument, text));
    return value;
}

double parse_quantity(std::string_view text, Quantity quantity, std::string_view argument)
{
    const NumberAndUnit q = split_number_and_unit(text, argument);
    const char* unit = quantity == Quantity::temperature ? "K" : "ATM";
    return checked(to_library_unit(q, unit, argument, text), quantity, argument, text);
}

}  // namespace

double convert_units(double value, const std::string& from, const std::string& to)
{
    if (from == to) return value;
    double out = 0;
    if (units_adjust(from.c_str(), to.c_str(), &value, &out, nullptr, nullptr, nullptr) != 0)
        throw Failure(fmt::format("the units service cannot convert '{}' to '{}'", from, to));
    return out;
}

double parse_temperature(std::string_view text, std::string_view argument)
{
    return parse_quantity(text, Quantity::temperature, argument);
}

double parse_pressure(std::string_view text, std::string_view argument)
{
    return parse_quantity(text, Quantity::pressure, argument);
}

std::vector<double> parse_sweep(std::string_view text, Quantity quantity, std::string_view argument)
{
    const auto first = text.find(':');
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
        throw UsageError(fmt::format("{}: '{}' is not of the form A:B:N", argument, text));
    const double a = parse_quantity(text.substr(0, first), quantity, argument);
    const double b = parse_quantity(text.substr(first + 1, second - first - 1), quantity, argument);
    const std::string_view count_text = trim(text.substr(second + 1));
    long count = 0;
    const auto [end, ec] = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
    if (ec != std::errc() || end != count_text.data() + count_text.size() || count < 1 || count > 100'000'000)
        throw UsageError(fmt::format("{}: the point count '{}' is not a whole number from 1 to 100000000",
                                     argument, count_text));
    std::vector<double> values(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = count == 1 ? a : a + (b - a) * static_cast<double>(i) / static_cast<double>(count - 1);
    return values;
}

}  // namespace vireo_cli
