// props, table and phase: property values at one state or over a sweep.
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "commands.h"
#include "errors.h"
#include "format.h"
#include "plot.h"
#include "properties.h"
#include "quantity.h"

namespace vireo_cli {

namespace {


// "n/a (reason)", the phase word, or the number in the output unit.
std::string human_value(const PropertyInfo& p, const Value& v, const OutputOptions& out)
{
    if (!v.available()) return "n/a";
    if (p.text) return v.text;
    return human_number(in_output_unit(p, *v.number, out.si), out.digits);
}

std::string json_value(const PropertyInfo& p, const Value& v, bool si)
{
    if (p.text) return v.text.empty() ? "null" : json_string(v.text);
    return json_number(v.number ? std::optional<double>(in_output_unit(p, *v.number, si)) : std::nullopt);
}

std::string stream_json(const Fluid& fluid)
{
    if (!fluid.is_stream()) return "null";
    return fmt::format("{{\"file\": {}, \"object\": {}}}", json_string(fluid.stream_file),
                       json_string(fluid.stream_object));
}

void print_props_text(const Fluid& fluid, double T, double P, const std::string& phase, const Evaluator& e,
                      const std::vector<Value>& values, const OutputOptions& out)
{
    fmt::print("{} at T = {} K, P = {} atm (phase: {})\n", fluid.label(), human_number(T, out.digits),
               human_number(P, out.digits), phase == "auto" ? std::string("from lib_phas") : "the " + phase + "'s properties, by --phase");
    for (size_t i = 0; i < values.size(); ++i) {
        const PropertyInfo& p = *e.properties()[i];
        const Value& v = values[i];
        std::string line = fmt::format("  {:<40} {:>14} {:<13}", p.label, human_value(p, v, out),
                                       v.available() ? output_unit(p, out.si) : "");
        if (!v.available() && !v.reason.empty()) line += "(" + v.reason + ")";
        if (v.available() && !v.note.empty()) line += "(" + v.note + ")";
        while (!line.empty() && line.back() == ' ') line.pop_back();
        fmt::print("{}\n", line);
    }
}

void print_props_json(const Fluid& fluid, double T, double P, const std::string& phase, const Evaluator& e,
                      const std::vector<Value>& values, const OutputOptions& out)
{
    fmt::print("{{\n  \"fluid\": {},\n  \"stream\": {},\n", json_string(fluid.name), stream_json(fluid));
    fmt::print("  \"T\": {{\"value\": {}, \"unit\": \"K\"}},\n", json_number(T));
    fmt::print("  \"P\": {{\"value\": {}, \"unit\": \"atm\"}},\n", json_number(P));
    fmt::print("  \"phase_choice\": {},\n  \"units\": {},\n  \"properties\": {{\n", json_string(phase),
               json_string(out.si ? "SI" : "library"));
    for (size_t i = 0; i < values.size(); ++i) {
        const PropertyInfo& p = *e.properties()[i];
        const Value& v = values[i];
        fmt::print("    {}: {{\"label\": {}, \"value\": {}, \"unit\": {}", json_string(p.key), json_string(p.label),
                   json_value(p, v, out.si), json_string(output_unit(p, out.si)));
        if (!v.reason.empty()) fmt::print(", \"reason\": {}", json_string(v.reason));
        if (!v.note.empty()) fmt::print(", \"note\": {}", json_string(v.note));
        fmt::print("}}{}\n", i + 1 < values.size() ? "," : "");
    }
    fmt::print("  }}\n}}\n");
}

// The sweep's states: the swept variable's values and the fixed other one.
struct Sweep {
    bool over_T = true;
    std::vector<double> values;
    double fixed = 0;
    double T(size_t i) const { return over_T ? values[i] : fixed; }
    double P(size_t i) const { return over_T ? fixed : values[i]; }
};

Sweep parse_table_sweep(const TableOptions& o)
{
    const bool sweep_T = !o.T_sweep.empty(), sweep_P = !o.P_sweep.empty();
    if (sweep_T == sweep_P)
        throw UsageError("table: give exactly one sweep, --T A:B:N with -P PRES, or --P A:B:N with -T TEMP");
    Sweep s;
    s.over_T = sweep_T;
    if (sweep_T) {
        if (o.P.empty() || !o.T.empty()) throw UsageError("table: a --T sweep takes -P PRES (and no -T)");
        s.values = parse_sweep(o.T_sweep, Quantity::temperature, "--T");
        s.fixed = parse_pressure(o.P, "-P");
    } else {
        if (o.T.empty() || !o.P.empty()) throw UsageError("table: a --P sweep takes -T TEMP (and no -P)");
        s.values = parse_sweep(o.P_sweep, Quantity::pressure, "--P");
        s.fixed = parse_temperature(o.T, "-T");
    }
    return s;
}

// A progress line on standard error, shown only on a terminal and only once
// the sweep has run for over a second.
class Progress {
public:
    explicit Progress(size_t total) : total_(total), start_(Clock::now()), terminal_(isatty(STDERR_FILENO) == 1) {}
    void update(size_t done)
    {
        if (!terminal_ || (done & 255) != 0) return;
        const auto now = Clock::now();
        if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        shown_ = true;
        std::fprintf(stderr, "\rvireo: %zu of %zu points", done, total_);
        std::fflush(stderr);
    }
    ~Progress()
    {
        if (shown_) std::fprintf(stderr, "\r%*s\r", 40, "");
    }

private:
    using Clock = std::chrono::steady_clock;
    size_t total_;
    Clock::time_point start_, last_{};
    bool terminal_;
    bool shown_ = false;
};

void write_csv_header(const Evaluator& e, const OutputOptions& out)
{
    std::string line = "T [K],P [atm]";
    for (const PropertyInfo* p : e.properties()) {
        const std::string_view unit = output_unit(*p, out.si);
        line += "," + csv_field(unit.empty() ? std::string(p->key) : fmt::format("{} [{}]", p->key, unit));
    }
    fmt::print("{}\n", line);
}

std::string csv_row(double T, double P, const Evaluator& e, const std::vector<Value>& values, const OutputOptions& out)
{
    std::string line = csv_number(T) + "," + csv_number(P);
    for (size_t i = 0; i < values.size(); ++i) {
        const PropertyInfo& p = *e.properties()[i];
        line += ',';
        if (p.text) line += csv_field(values[i].text);
        else if (values[i].number) line += csv_number(in_output_unit(p, *values[i].number, out.si));
    }
    return line;
}

constexpr int kColumnGap = 2;

int column_width(const PropertyInfo& p, const OutputOptions& out)
{
    const int label = static_cast<int>(std::max(p.key.size(), output_unit(p, out.si).size() + 2));
    return std::max(label, out.digits + 7) + kColumnGap;
}

void write_text_header(const Evaluator& e, const OutputOptions& out)
{
    const int w = out.digits + 7 + kColumnGap;
    std::string keys = fmt::format("{:>{}}{:>{}}", "T", w, "P", w);
    std::string units = fmt::format("{:>{}}{:>{}}", "[K]", w, "[atm]", w);
    for (const PropertyInfo* p : e.properties()) {
        const int pw = column_width(*p, out);
        const std::string_view unit = output_unit(*p, out.si);
        keys += fmt::format("{:>{}}", p->key, pw);
        units += fmt::format("{:>{}}", unit.empty() ? std::string() : fmt::format("[{}]", unit), pw);
    }
    fmt::print("{}\n{}\n", keys, units);
}

std::string text_row(double T, double P, const Evaluator& e, const std::vector<Value>& values, const OutputOptions& out)
{
    const int w = out.digits + 7 + kColumnGap;
    std::string line = fmt::format("{:>{}}{:>{}}", human_number(T, out.digits), w, human_number(P, out.digits), w);
    for (size_t i = 0; i < values.size(); ++i)
        line += fmt::format("{:>{}}", human_value(*e.properties()[i], values[i], out), column_width(*e.properties()[i], out));
    return line;
}

std::string json_row(double T, double P, const Evaluator& e, const std::vector<Value>& values, const OutputOptions& out)
{
    std::string line = fmt::format("[{}, {}", json_number(T), json_number(P));
    for (size_t i = 0; i < values.size(); ++i) {
        line += ", ";
        line += json_value(*e.properties()[i], values[i], out.si);
    }
    line += ']';
    return line;
}

void write_json_head(const Fluid& fluid, const Sweep& s, const TableOptions& o, const Evaluator& e)
{
    fmt::print("{{\n  \"fluid\": {},\n  \"stream\": {},\n  \"sweep\": {},\n  \"phase_choice\": {},\n", json_string(fluid.name),
               stream_json(fluid), json_string(s.over_T ? "T" : "P"), json_string(o.phase));
    fmt::print("  \"units\": {},\n  \"columns\": [{{\"key\": \"T\", \"unit\": \"K\"}}, {{\"key\": \"P\", \"unit\": \"atm\"}}",
               json_string(o.out.si ? "SI" : "library"));
    for (const PropertyInfo* p : e.properties())
        fmt::print(", {{\"key\": {}, \"unit\": {}}}", json_string(p->key), json_string(output_unit(*p, o.out.si)));
    fmt::print("],\n  \"rows\": [\n");
}

PlotRequest plot_request(const Fluid& fluid, const Sweep& s, const Evaluator& e, const OutputOptions& out,
                         const std::string& file)
{
    PlotRequest r;
    r.file = file;
    r.x = s.values;
    r.x_label = s.over_T ? "temperature T [K]" : "pressure P [atm]";
    r.title = s.over_T ? fmt::format("{} at P = {} atm", fluid.label(), human_number(s.fixed, out.digits))
                       : fmt::format("{} at T = {} K", fluid.label(), human_number(s.fixed, out.digits));
    for (const PropertyInfo* p : e.properties()) {
        if (p->text) continue;
        const std::string_view unit = output_unit(*p, out.si);
        r.series.push_back({unit == "-" || unit.empty() ? std::string(p->label) : fmt::format("{} [{}]", p->label, unit), {}});
    }
    if (r.series.empty()) throw UsageError("--plot: choose at least one numeric property with --props");
    return r;
}

}  // namespace

Fluid resolve_fluid(Session& session, const FluidArgument& argument)
{
    if (!argument.stream.empty() && !argument.name.empty())
        throw UsageError("give either FLUID or --stream FILE, not both");
    if (!argument.stream.empty()) return session.stream_fluid(argument.stream);
    if (argument.name.empty()) throw UsageError("a FLUID name or --stream FILE is required");
    return session.named_fluid(argument.name);
}

void run_props(Session& session, const PropsOptions& o)
{
    const double T = parse_temperature(o.T, "-T");
    const double P = parse_pressure(o.P, "-P");
    const PhaseChoice choice = parse_phase_choice(o.phase);
    const Fluid fluid = resolve_fluid(session, o.fluid);
    const Evaluator e(fluid, choice, select_properties(""));
    const auto values = e.at(T, P);
    if (o.out.json) print_props_json(fluid, T, P, o.phase, e, values, o.out);
    else print_props_text(fluid, T, P, o.phase, e, values, o.out);
}

void run_table(Session& session, const TableOptions& o)
{
    if (o.out.csv && o.out.json) throw UsageError("table: --csv and --json exclude each other");
    const Sweep s = parse_table_sweep(o);
    const PhaseChoice choice = parse_phase_choice(o.phase);
    auto properties = select_properties(o.props);
    if (!o.plot.empty()) check_plot_file(o.plot);
    const Fluid fluid = resolve_fluid(session, o.fluid);
    const Evaluator e(fluid, choice, std::move(properties));
    std::optional<PlotRequest> plot;
    if (!o.plot.empty()) plot = plot_request(fluid, s, e, o.out, o.plot);

    if (o.out.csv) write_csv_header(e, o.out);
    else if (o.out.json) write_json_head(fluid, s, o, e);
    else write_text_header(e, o.out);

    Progress progress(s.values.size());
    std::string buffer;
    for (size_t i = 0; i < s.values.size(); ++i) {
        const auto values = e.at(s.T(i), s.P(i));
        if (o.out.csv) buffer += csv_row(s.T(i), s.P(i), e, values, o.out);
        else if (o.out.json) buffer += "    " + json_row(s.T(i), s.P(i), e, values, o.out) + (i + 1 < s.values.size() ? "," : "");
        else buffer += text_row(s.T(i), s.P(i), e, values, o.out);
        buffer += '\n';
        if (buffer.size() > (1 << 16)) {
            std::fwrite(buffer.data(), 1, buffer.size(), stdout);
            buffer.clear();
        }
        if (plot) {
            size_t k = 0;
            for (size_t j = 0; j < values.size(); ++j) {
                const PropertyInfo& p = *e.properties()[j];
                if (p.text) continue;
                plot->series[k++].values.push_back(values[j].number ? std::optional<double>(in_output_unit(p, *values[j].number, o.out.si))
                                                                    : std::nullopt);
            }
        }
        progress.update(i + 1);
    }
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    if (o.out.json) fmt::print("  ]\n}}\n");
    std::fflush(stdout);
    if (plot) draw_plot(*plot);
}

void run_phase(Session& session, const PhaseOptions& o)
{
    const double T = parse_temperature(o.T, "-T");
    const double P = parse_pressure(o.P, "-P");
    const Fluid fluid = session.named_fluid(o.fluid);
    const Evaluator e(fluid, PhaseChoice::automatic, select_properties("phase,tsat,psat"));
    const auto values = e.at(T, P);
    double is_sat_tsat = 0, is_sat_psat = 0;
    const bool on_line = lib_util_is_sat(fluid.name.c_str(), T, P, &is_sat_tsat, &is_sat_psat) == 1;
    if (o.out.json) {
        fmt::print("{{\n  \"fluid\": {},\n  \"T\": {{\"value\": {}, \"unit\": \"K\"}},\n  \"P\": {{\"value\": {}, \"unit\": \"atm\"}},\n",
                   json_string(fluid.name), json_number(T), json_number(P));
        for (size_t i = 0; i < values.size(); ++i) {
            const PropertyInfo& p = *e.properties()[i];
            fmt::print("  {}: {{\"value\": {}, \"unit\": {}", json_string(p.key), json_value(p, values[i], false),
                       json_string(p.unit));
            if (!values[i].reason.empty()) fmt::print(", \"reason\": {}", json_string(values[i].reason));
            if (!values[i].note.empty()) fmt::print(", \"note\": {}", json_string(values[i].note));
            fmt::print("}},\n");
        }
        fmt::print("  \"on_saturation_line\": {}\n}}\n", on_line ? "true" : "false");
        return;
    }
    const OutputOptions out = o.out;
    fmt::print("{} at T = {} K, P = {} atm\n", fluid.name, human_number(T, out.digits), human_number(P, out.digits));
    for (size_t i = 0; i < values.size(); ++i) {
        const PropertyInfo& p = *e.properties()[i];
        const Value& v = values[i];
        std::string line = fmt::format("  {:<30} {:>14} {:<5}", p.label, human_value(p, v, out), v.available() ? p.unit : "");
        const std::string& extra = v.available() ? v.note : v.reason;
        if (!extra.empty()) line += "(" + extra + ")";
        while (!line.empty() && line.back() == ' ') line.pop_back();
        fmt::print("{}\n", line);
    }
    fmt::print("  {:<30} {:>14}\n", "on the saturation line", on_line ? "yes" : "no");
}

}  // namespace vireo_cli
