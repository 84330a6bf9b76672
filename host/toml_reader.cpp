// The TOML readers of the host: data-set files and the settings file.
//
// toml++ keeps the keys of a table sorted; the order of slots and objects in
// the file is recovered from each key's source position.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "store.h"

namespace vireohost {
namespace {

std::string located(const std::string& file, const toml::source_region& where, std::string_view what) {
    char line[32];
    std::snprintf(line, sizeof line, ":%u: ", static_cast<unsigned>(where.begin.line));
    std::string message = file;
    message += line;
    message += what;
    return message;
}

bool before(const toml::source_position& a, const toml::source_position& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The entries of a table in the order they stand in the file.
std::vector<std::pair<const toml::key*, const toml::node*>> in_file_order(const toml::table& table) {
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    entries.reserve(table.size());
    for (auto&& [key, node] : table) entries.emplace_back(&key, &node);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return before(a.first->source().begin, b.first->source().begin);
    });
    return entries;
}

const char* kind_name(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        case toml::node_type::array: return "an array that is not all texts";
        case toml::node_type::table: return "a table that is not a number with units";
        default: return "a value of an unknown kind";
    }
}

std::optional<double> number_of(const toml::node& node) {
    if (auto i = node.as_integer()) return static_cast<double>(i->get());
    if (auto f = node.as_floating_point()) return f->get();
    return std::nullopt;
}

// A number with units: a table of exactly `value` (a number) and `units` (a text).
std::optional<SlotValue> number_with_units(const toml::table& table) {
    if (table.size() != 2) return std::nullopt;
    const toml::node* value = table.get("value");
    const toml::node* units = table.get("units");
    if (!value || !units || !units->is_string()) return std::nullopt;
    auto number = number_of(*value);
    if (!number) return std::nullopt;
    SlotValue v;
    v.kind = SlotValue::Kind::NumberUnits;
    v.number = *number;
    v.text = units->as_string()->get();
    return v;
}

std::optional<std::vector<std::string>> texts_of(const toml::array& array) {
    std::vector<std::string> texts;
    texts.reserve(array.size());
    for (const toml::node& item : array) {
        if (!item.is_string()) return std::nullopt;
        texts.push_back(item.as_string()->get());
    }
    return texts;
}

std::optional<SlotValue> slot_value_of(const toml::node& node) {
    SlotValue v;
    if (auto number = number_of(node)) {
        v.kind = SlotValue::Kind::Number;
        v.number = *number;
        return v;
    }
    if (auto text = node.as_string()) {
        v.kind = SlotValue::Kind::Text;
        v.text = text->get();
        return v;
    }
    if (auto array = node.as_array()) {
        auto texts = texts_of(*array);
        if (!texts) return std::nullopt;
        v.kind = SlotValue::Kind::List;
        v.list = std::move(*texts);
        return v;
    }
    if (auto table = node.as_table()) return number_with_units(*table);
    return std::nullopt;
}

constexpr std::string_view kInheritsKey = "@inherits";

std::shared_ptr<StoredObject> object_of(const std::string& file, std::string_view name,
                                        const toml::table& table, std::vector<std::string>& messages) {
    auto object = std::make_shared<StoredObject>();
    object->name = std::string(name);
    for (const auto& [key, node] : in_file_order(table)) {
        const std::string_view slot = key->str();
        const std::string where = "object \"" + std::string(name) + "\", slot \"" + std::string(slot) + "\": ";
        if (slot == kInheritsKey) {
            if (auto parent = node->as_string())
                object->parent = parent->get();
            else
                messages.push_back(located(file, node->source(), where + "the parent must be a text; skipped"));
            continue;
        }
        auto value = slot_value_of(*node);
        if (!value) {
            messages.push_back(located(file, node->source(),
                                       where + kind_name(*node) + " is not a kind of value the store holds; skipped"));
            continue;
        }
        object->slots.push_back(Slot{std::string(slot), std::move(*value)});
    }
    object->rebuild_index();
    return object;
}

// The line of the first character outside the ASCII range that stands
// outside a string or a comment, or 0. TOML allows such characters only in
// strings and comments; toml++ 3.3 reaches an unreachable point (undefined
// behaviour) on some of them elsewhere, so they are refused before it sees them.
unsigned stray_non_ascii_line(std::string_view text) {
    enum class In { Toml, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Toml;
    unsigned line = 1;
    auto opens = [&](std::size_t i, char quote) {
        return i + 2 < text.size() && text[i + 1] == quote && text[i + 2] == quote;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        switch (in) {
            case In::Toml:
                if (static_cast<unsigned char>(c) >= 0x80) return line;
                if (c == '#') in = In::Comment;
                else if (c == '"') in = opens(i, '"') ? (i += 2, In::MultiBasic) : In::Basic;
                else if (c == '\'') in = opens(i, '\'') ? (i += 2, In::MultiLiteral) : In::Literal;
                break;
            case In::Comment:
                if (c == '\n') in = In::Toml;
                break;
            case In::Basic:
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
                else if (c == '"' || c == '\n') in = In::Toml;
                break;
            case In::Literal:
                if (c == '\'' || c == '\n') in = In::Toml;
                break;
            case In::MultiBasic:
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') ++i;
                else if (c == '"' && opens(i, '"')) i += 2, in = In::Toml;
                break;
            case In::MultiLiteral:
                if (c == '\'' && opens(i, '\'')) i += 2, in = In::Toml;
                break;
        }
    }
    return 0;
}

// Reads and parses a TOML file; a file that cannot be read or holds a stray
// non-ASCII character gives a failed result with a located message.
std::optional<toml::parse_result> parse_toml_file(const std::string& file, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = file + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    const std::string text = contents.str();
    if (const unsigned line = stray_non_ascii_line(text)) {
        problem = file + ":" + std::to_string(line) +
                  ": a character outside the ASCII range stands outside a string or comment";
        return std::nullopt;
    }
    return toml::parse(text, file);
}

}  // namespace

std::shared_ptr<DataSet> read_dataset_file(const std::string& file, std::vector<std::string>& messages) {
    auto ds = std::make_shared<DataSet>();
    ds->path = file;
    std::string problem;
    std::optional<toml::parse_result> result = parse_toml_file(file, problem);
    if (!result) {
        messages.push_back(problem + "; no objects taken from it");
        return ds;
    }
    toml::parse_result& parsed = *result;
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        messages.push_back(located(file, error.source(),
                                   "cannot be read as a data set (" + std::string(error.description()) +
                                       "); no objects taken from it"));
        return ds;
    }
    const toml::table& root = parsed.table();
    for (const auto& [key, node] : in_file_order(root)) {
        const toml::table* table = node->as_table();
        if (!table) {
            messages.push_back(located(file, key->source(),
                                       "\"" + std::string(key->str()) + "\" is not a table of slots; skipped"));
            continue;
        }
        auto object = object_of(file, key->str(), *table, messages);
        object->dataSet = ds.get();
        ds->add_object(std::move(object));
    }
    return ds;
}

bool read_settings_file(const std::string& file, SettingsTable& out, std::vector<std::string>& messages) {
    std::string problem;
    std::optional<toml::parse_result> result = parse_toml_file(file, problem);
    if (!result) {
        messages.push_back(problem);
        return false;
    }
    toml::parse_result& parsed = *result;
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        messages.push_back(located(file, error.source(),
                                   "cannot be read as a settings file (" + std::string(error.description()) + ")"));
        return false;
    }
    for (auto&& [section, node] : parsed.table()) {
        const toml::table* table = node.as_table();
        if (!table) continue;
        for (auto&& [key, value] : *table)
            if (auto text = value.as_string()) out[std::string(section.str())][std::string(key.str())] = text->get();
    }
    return true;
}

}  // namespace vireohost
