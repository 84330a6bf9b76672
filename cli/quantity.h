// Temperatures and pressures typed by the user: a number, optionally followed
// by a unit text of the host's dialect ("80 DEG C", "150 PSIA", "5 BAR"),
// converted through the host's units service to the library's K and atm.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vireo_cli {

// Converts value from unit text `from` to unit text `to` with the host's
// units_adjust; throws Failure when the service cannot.
double convert_units(double value, const std::string& from, const std::string& to);

// "300", "80 DEG C" -> kelvin; refuses T <= 0 K, NaN and unknown units
// (UsageError naming `argument`).
double parse_temperature(std::string_view text, std::string_view argument);
// "1", "150 PSIA" -> atm; refuses P < 0, NaN and unknown units.
double parse_pressure(std::string_view text, std::string_view argument);

enum class Quantity { temperature, pressure };

// "A:B:N": N evenly spaced values from A to B (A and B each a quantity with
// an optional unit); N is at least 1.
std::vector<double> parse_sweep(std::string_view text, Quantity quantity, std::string_view argument);

}  // namespace vireo_cli
