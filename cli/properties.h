// The properties the program reports, each read from one export, with the
// library's not-available results turned into "n/a" and a reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"

namespace vireo_cli {

struct PropertyInfo {
    std::string_view key;       // the name used in --props, CSV and JSON
    std::string_view label;     // the name in reports and plots
    std::string_view unit;      // the library's unit, as printed
    std::string_view host_unit; // the same unit in the host's dialect ("" for none)
    std::string_view si_unit;   // the SI unit printed with --si
    std::string_view si_host_unit;
    bool text = false;          // the phase word
};

// Every property, in report order.
const std::vector<PropertyInfo>& property_catalogue();
// The catalogue entries named in a comma-separated list ("den,vis"), or all;
// UsageError for an unknown key.
std::vector<const PropertyInfo*> select_properties(const std::string& list);

enum class PhaseChoice { automatic, liquid, gas };
PhaseChoice parse_phase_choice(const std::string& text);

// One property value: a number, the phase word, or not available.
struct Value {
    std::optional<double> number;
    std::string text;    // the phase word
    std::string reason;  // why it is not available, when known
    std::string note;    // how to read an available value
    bool available() const { return number.has_value() || !text.empty(); }
};

// The critical point as the library sees it: lib_phas above the critical
// pressure gives Tc and Pc (the pseudo-critical values of a mixture).
struct CriticalPoint {
    std::optional<double> Tc, Pc;
};
CriticalPoint critical_point(const std::string& name);

// Evaluates properties of a fluid at states (T in K, P in atm).
class Evaluator {
public:
    Evaluator(const Fluid& fluid, PhaseChoice phase, std::vector<const PropertyInfo*> properties);
    // One value per selected property, in selection order.
    std::vector<Value> at(double T, double P) const;
    const std::vector<const PropertyInfo*>& properties() const { return properties_; }

private:
    struct PhaseResult {
        bool ok = false;
        std::string word;
        double tsat = 0, psat = 0;
    };
    PhaseResult phase_at(double T, double P) const;
    Value value_of(std::string_view key, double T, double P, const PhaseResult& state) const;
    Value per_phase(std::string_view key, double T, double P, const std::string& phase) const;
    std::string liquid_reason(double T, const std::string& phase) const;
    Value from_named_form(double v) const;

    const Fluid& fluid_;
    PhaseChoice choice_;
    std::vector<const PropertyInfo*> properties_;
    bool mixture_ = false;
    bool solid_ = false;
    bool needs_tsat_ = false;
    CriticalPoint critical_;
};

// The value in the unit printed: the library's, or SI through the units service.
double in_output_unit(const PropertyInfo& property, double value, bool si);
std::string_view output_unit(const PropertyInfo& property, bool si);

}  // namespace vireo_cli
