#include "properties.h"

#include <cmath>

#include <fmt/format.h>

#include "errors.h"
#include "quantity.h"

namespace vireo_cli {

namespace {

// The library's not-available results (vireo32.h).
constexpr double kNotAvailable = -0.001;
constexpr double kLiquidViscosityNotAvailable = -0.00001;
constexpr double kLatentHeatNotAvailable = -0.001799;
constexpr double kNoCompressibilityRoot = -1.0;

bool is_sentinel(double v, double sentinel) { return std::fabs(v - sentinel) <= 1e-12 * std::fabs(sentinel); }

Value number(double v) { return Value{v, {}, {}, {}}; }
Value not_available(std::string reason) { return Value{std::nullopt, {}, std::move(reason), {}}; }

// An above-critical state: lib_phas then gives Tc and Pc as the saturation values.
bool above_critical(const CriticalPoint& c, double T, double P)
{
    return c.Tc && c.Pc && (T > *c.Tc || P > *c.Pc);
}

}  // namespace

const std::vector<PropertyInfo>& property_catalogue()
{
    static const std::vector<PropertyInfo> catalogue = {
        {"phase", "phase", "", "", "", "", true},
        {"tsat", "saturation temperature at P", "K", "K", "K", "K"},
        {"psat", "saturation pressure at T", "atm", "ATM", "kPa", "KPA"},
        {"mw", "molecular weight", "g/mol", "", "g/mol", ""},
        {"den", "density", "g/cm3", "G/CM3", "kg/m3", "KG/M3"},
        {"z", "compressibility factor", "-", "", "-", ""},
        {"cp", "heat capacity Cp", "cal/(g K)", "CAL/G/K", "kJ/(kg K)", "KJ/KG/K"},
        {"cpcv", "Cp/Cv of the gas", "-", "", "-", ""},
        {"vis", "viscosity", "P", "P", "Pa s", "PA S"},
        {"cond", "thermal conductivity", "cal/(cm s K)", "CAL/CM/S/K", "W/(m K)", "W/M/K"},
        {"st", "surface tension", "dyn/cm", "DYN/CM", "mN/m", "MN/M"},
        {"hvap", "heat of vaporization", "cal/g", "CAL/G", "kJ/kg", "KJ/KG"},
        {"lat", "latent heat (hvap x 1.799, as BTU/lb)", "BTU/lb", "BTU/LB", "kJ/kg", "KJ/KG"},
    };
    return catalogue;
}

std::vector<const PropertyInfo*> select_properties(const std::string& list)
{
    std::vector<const PropertyInfo*> selected;
    if (list.empty()) {
        for (const auto& p : property_catalogue()) selected.push_back(&p);
        return selected;
    }
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string key = list.substr(start, comma - start);
        const PropertyInfo* found = nullptr;
        for (const auto& p : property_catalogue())
            if (p.key == key) found = &p;
        if (!found) {
            std::string keys;
            for (const auto& p : property_catalogue()) {
                if (!keys.empty()) keys += ',';
                keys += p.key;
            }
            throw UsageError(fmt::format("--props: unknown property '{}' (known: {})", key, keys));
        }
        selected.push_back(found);
        start = comma + 1;
    }
    return selected;
}

PhaseChoice parse_phase_choice(const std::string& text)
{
    if (text == "auto") return PhaseChoice::automatic;
    if (text == "liquid") return PhaseChoice::liquid;
    if (text == "gas") return PhaseChoice::gas;
    throw UsageError(fmt::format("--phase: '{}' is not auto, liquid or gas", text));
}

CriticalPoint critical_point(const std::string& name)
{
    double tc = 0, pc = 0;
    char phase[128] = {};
    if (!lib_phas(name.c_str(), 1.0, 1e30, &tc, &pc, phase) || !(tc > 0) || !(pc > 0)) return {};
    return {tc, pc};
}

Evaluator::Evaluator(const Fluid& fluid, PhaseChoice phase, std::vector<const PropertyInfo*> properties)
    : fluid_(fluid), choice_(phase), properties_(std::move(properties))
{
    char basis[128] = {};
    mixture_ = comp_get_composition(fluid.name.c_str(), basis) == 1;
    char fluid_class[128] = {};
    solid_ = lib_comp_resolve_to_zak_fluid(fluid.name.c_str(), fluid_class) && std::string(fluid_class) == "Solid";
    critical_ = critical_point(fluid.name);
    for (const PropertyInfo* p : properties_) needs_tsat_ = needs_tsat_ || p->key == "tsat";
}

std::vector<Value> Evaluator::at(double T, double P) const
{
    const PhaseResult state = phase_at(T, P);
    std::vector<Value> values;
    values.reserve(properties_.size());
    for (const PropertyInfo* p : properties_) {
        Value v = value_of(p->key, T, P, state);
        if (v.number && !std::isfinite(*v.number)) v = not_available("not a finite number");
        values.push_back(std::move(v));
    }
    return values;
}

Evaluator::PhaseResult Evaluator::phase_at(double T, double P) const
{
    PhaseResult r;
    char word[128] = {};
    // The saturation temperature costs a solve; the phase word and the
    // saturation pressure are the same without it.
    if (needs_tsat_) r.ok = lib_phas(fluid_.name.c_str(), T, P, &r.tsat, &r.psat, word) != 0;
    else r.ok = vireo_phase(fluid_.name.c_str(), T, P, &r.psat, word) != 0;
    r.word = word;
    return r;
}

// A value from an export without a stream form: for a stream it is the
// primary fluid's, which the note says.
Value Evaluator::from_named_form(double v) const
{
    Value value = number(v);
    if (fluid_.is_stream()) value.note = fmt::format("of {}; this export has no stream form", fluid_.name);
    return value;
}

Value Evaluator::value_of(std::string_view key, double T, double P, const PhaseResult& state) const
{
    const char* name = fluid_.name.c_str();
    if (key == "phase" || key == "tsat" || key == "psat") {
        if (!state.ok) return not_available("the fluid has no valid record");
        if (key == "phase") {
            Value v = from_named_form(0);
            v.number.reset();
            v.text = state.word;
            return v;
        }
        const bool critical = above_critical(critical_, T, P);
        if (key == "tsat") {
            if (mixture_) return not_available("not defined for a mixture");
            if (!critical && !(state.tsat > 0)) return not_available("no saturation temperature found at this pressure");
            Value v = from_named_form(state.tsat);
            if (critical) v.note = "the critical temperature: the state is above the critical point";
            return v;
        }
        Value v = from_named_form(state.psat);
        if (critical) v.note = mixture_ ? "the pseudo-critical pressure: the state is above it or above the "
                                          "pseudo-critical temperature"
                                        : "the critical pressure: the state is above the critical point";
        return v;
    }
    if (key == "mw") {
        const double v = fluid_.is_stream() ? lib_mw_for_stream(fluid_.stream) : lib_mw(name);
        return is_sentinel(v, kNotAvailable) ? not_available("no molecular weight") : number(v);
    }
    if (key == "cpcv") {
        const double v = lib_sp_heat_ratio(name, T, P);
        if (v == 0 || is_sentinel(v, kNotAvailable))
            return not_available(solid_ ? "a solid has no fluid properties" : "the gas heat capacity is not available "
                                                                              "or does not exceed R/M");
        return from_named_form(v);
    }
    if (key == "hvap") {
        const double v = lib_hvap(name, T, P);
        if (is_sentinel(v, kNotAvailable)) return not_available("no heat-of-vaporization data");
        Value value = from_named_form(v);
        if (v == 0) value.note = "it vanishes at and above this temperature";
        return value;
    }
    if (key == "lat") {
        const double v = lib_lat(name, T, P);
        if (is_sentinel(v, kLatentHeatNotAvailable) || is_sentinel(v, kNotAvailable))
            return not_available("the heat of vaporization is not available");
        return from_named_form(v);
    }
    std::string phase;
    switch (choice_) {
        case PhaseChoice::liquid: phase = "liquid"; break;
        case PhaseChoice::gas: phase = "gas"; break;
        case PhaseChoice::automatic:
            if (!state.ok) return not_available("the phase is not known");
            phase = state.word;
            break;
    }
    return per_phase(key, T, P, phase);
}

Value Evaluator::per_phase(std::string_view key, double T, double P, const std::string& phase) const
{
    const char* name = fluid_.name.c_str();
    const char* word = phase.c_str();
    CdvStream* s = fluid_.stream;
    double v = kNotAvailable;
    if (key == "den") v = s ? lib_den_for_stream(s, T, P, word) : lib_den_for_phase(name, T, P, word);
    else if (key == "cp") v = s ? lib_cp_for_stream(s, T, P, word) : lib_cp_for_phase(name, T, P, word);
    else if (key == "vis") v = s ? lib_vis_for_stream(s, T, P, word) : lib_vis_for_phase(name, T, P, word);
    else if (key == "cond") v = s ? lib_cond_for_stream(s, T, P, word) : lib_cond_for_phase(name, T, P, word);
    else if (key == "st") v = s ? lib_st_for_stream(s, T, P, word) : lib_st_for_phase(name, T, P, word);
    else if (key == "z") v = lib_z_for_phase(name, T, P, word);

    if (key == "z" && is_sentinel(v, kNoCompressibilityRoot))
        return not_available("no positive root of the equation of state");
    const bool sentinel = is_sentinel(v, kNotAvailable) ||
                          (key == "vis" && is_sentinel(v, kLiquidViscosityNotAvailable));
    if (sentinel) return not_available(liquid_reason(T, phase));
    return key == "z" ? from_named_form(v) : number(v);
}

std::string Evaluator::liquid_reason(double T, const std::string& phase) const
{
    if (solid_) return "a solid has no fluid properties";
    if (phase == "liquid" && critical_.Tc && T > *critical_.Tc)
        return fmt::format("liquid above the {}critical temperature (Tc {:.6g} K)", mixture_ ? "pseudo-" : "",
                           *critical_.Tc);
    return {};
}

std::string_view output_unit(const PropertyInfo& property, bool si)
{
    return si ? property.si_unit : property.unit;
}

double in_output_unit(const PropertyInfo& property, double value, bool si)
{
    if (!si || property.host_unit.empty() || property.host_unit == property.si_host_unit) return value;
    return convert_units(value, std::string(property.host_unit), std::string(property.si_host_unit));
}

}  // namespace vireo_cli
