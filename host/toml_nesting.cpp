// How deep a TOML text nests, found by one pass over its characters without
// recursion, before any parser sees it. The TOML parser builds one level of
// its tree (and of its own recursion) for every part of a dotted key or table
// header and for every array and inline table; a text of a few kilobytes can
// ask for tens of thousands of levels and overflow any thread's stack.
//
// The scan follows the grammar only as far as depth needs it: table headers,
// keys (bare, quoted, dotted), the values' arrays and inline tables, strings
// of all four kinds and comments. It does not validate; on text that is not
// TOML it keeps going, and the parser reports the error afterwards.
#include <cstddef>
#include <optional>
#include <string_view>

#include "store.h"
#include "vireohost.h"

namespace vireohost {
namespace {

class NestingScan {
public:
    NestingScan(std::string_view text, int limit) : text_(text), limit_(limit) {}

    // The line at which the text first nests deeper than the limit.
    std::optional<unsigned> too_deep_at()
    {
        if (limit_ >= kMaxOpen) limit_ = kMaxOpen - 1;
        while (pos_ < text_.size() && !exceeded_) {
            if (open_ == 0) top_level_line();
            else value_context();
        }
        if (exceeded_) return line_;
        return std::nullopt;
    }

private:
    enum class Open : unsigned char { Array, InlineTable };

    std::string_view text_;
    int limit_;
    std::size_t pos_ = 0;
    unsigned line_ = 1;
    bool exceeded_ = false;
    int tableDepth_ = 0;  // depth of the table the last header opened
    // Open arrays and inline tables: their kinds, the depth of the node each
    // belongs to, and whether an inline table waits for its next key. Each
    // opening goes one level deeper, so the scan stops before more than the
    // limit are open.
    static constexpr int kMaxOpen = 256;
    Open kinds_[kMaxOpen];
    int depths_[kMaxOpen];
    bool expectKey_[kMaxOpen];
    int open_ = 0;

    bool at_end() const { return pos_ >= text_.size(); }
    char peek(std::size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    void advance()
    {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }

    void reach(int depth)
    {
        if (depth > limit_) exceeded_ = true;
    }

    void skip_blanks()
    {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r')) advance();
    }

    void skip_comment()
    {
        while (!at_end() && peek() != '\n') advance();
    }

    // Blanks, line ends and comments (inside arrays, where values may span lines).
    void skip_space()
    {
        for (;;) {
            skip_blanks();
            if (peek() == '#') skip_comment();
            else if (peek() == '\n') advance();
            else return;
        }
    }

    // A string starting at the current quote: basic or literal, one line or
    // several.
    void skip_string()
    {
        const char quote = peek();
        const bool multiline = peek(1) == quote && peek(2) == quote;
        const bool escapes = quote == '"';
        if (multiline) {
            pos_ += 3;
            while (!at_end()) {
                if (escapes && peek() == '\\') {
                    advance();
                    if (!at_end()) advance();
                    continue;
                }
                if (peek() == quote && peek(1) == quote && peek(2) == quote) {
                    pos_ += 3;
                    // Up to two more quotes belong to the string's content.
                    for (int i = 0; i < 2 && peek() == quote; ++i) ++pos_;
                    return;
                }
                advance();
            }
            return;
        }
        ++pos_;
        while (!at_end() && peek() != '\n') {
            if (escapes && peek() == '\\') {
                ++pos_;
                if (!at_end() && peek() != '\n') ++pos_;
                continue;
            }
            if (peek() == quote) {
                ++pos_;
                return;
            }
            ++pos_;
        }
    }

    // A key, bare or quoted, dotted or not, up to the character that ends it
    // (not consumed); returns the number of its parts.
    int key_parts(char end1, char end2)
    {
        int parts = 1;
        while (!at_end() && peek() != end1 && peek() != end2 && peek() != '\n') {
            if (peek() == '"' || peek() == '\'') skip_string();
            else {
                if (peek() == '.') ++parts;
                ++pos_;
            }
        }
        return parts;
    }

    void top_level_line()
    {
        skip_blanks();
        if (at_end()) return;
        const char c = peek();
        if (c == '\n') {
            advance();
            return;
        }
        if (c == '#') {
            skip_comment();
            return;
        }
        if (c == '[') {
            const bool arrayOfTables = peek(1) == '[';
            pos_ += arrayOfTables ? 2 : 1;
            tableDepth_ = key_parts(']', ']') + (arrayOfTables ? 1 : 0);
            reach(tableDepth_);
            skip_comment();  // the rest of the header line
            return;
        }
        const int depth = tableDepth_ + key_parts('=', '=');
        reach(depth);
        if (peek() != '=') return;  // not a key-value pair; the parser will say so
        ++pos_;
        value(depth);
        if (open_ == 0) skip_comment();  // the rest of the line after a scalar
    }

    // The value of a node at depth `depth`: an array or inline table opens a
    // level; anything else is passed over.
    void value(int depth)
    {
        skip_blanks();
        const char c = peek();
        if (c == '[' || c == '{') {
            ++pos_;
            if (open_ >= kMaxOpen) {
                exceeded_ = true;
                return;
            }
            kinds_[open_] = c == '[' ? Open::Array : Open::InlineTable;
            depths_[open_] = depth;
            expectKey_[open_] = c == '{';
            ++open_;
            reach(depth + 1);
            return;
        }
        if (c == '"' || c == '\'') {
            skip_string();
            return;
        }
        while (!at_end()) {
            const char d = peek();
            if (d == ',' || d == ']' || d == '}' || d == '\n' || d == '#' || d == ' ' || d == '\t' || d == '\r')
                return;
            ++pos_;
        }
    }

    // Inside an array: separators, the closing, and the next element.
    void array_context()
    {
        skip_space();
        if (at_end()) return;
        const char c = peek();
        if (c == ']' || c == '}') {
            close();
            return;
        }
        if (c == ',') {
            ++pos_;
            return;
        }
        value(depths_[open_ - 1] + 1);
    }

    // Inside an inline table: separators, the closing, the next key and its
    // value.
    void inline_table_context()
    {
        skip_blanks();
        if (at_end()) return;
        const char c = peek();
        if (c == '}' || c == ']') {
            close();
            return;
        }
        if (c == ',') {
            ++pos_;
            expectKey_[open_ - 1] = true;
            return;
        }
        if (c == '\n') {  // an inline table may not span lines: the parser will say so
            advance();
            return;
        }
        if (!expectKey_[open_ - 1]) {
            ++pos_;
            return;
        }
        const int depth = depths_[open_ - 1] + key_parts('=', '}');
        reach(depth);
        if (peek() != '=') return;
        ++pos_;
        expectKey_[open_ - 1] = false;
        value(depth);
    }

    void close()
    {
        ++pos_;
        --open_;
        if (open_ == 0) skip_comment();  // the rest of the line after the value
    }

    void value_context()
    {
        if (kinds_[open_ - 1] == Open::Array) array_context();
        else inline_table_context();
    }
};

}  // namespace

std::optional<unsigned> toml_nested_too_deep(std::string_view text, int limit)
{
    return NestingScan(text, limit).too_deep_at();
}

}  // namespace vireohost

static_assert(VH_TOML_MAX_NESTING == vireohost::kMaxTomlNesting);

extern "C" int vh_toml_too_deep(const char* text, size_t length, unsigned* line)
{
    if (!text) return 0;
    const auto at = vireohost::toml_nested_too_deep(std::string_view(text, length), vireohost::kMaxTomlNesting);
    if (!at) return 0;
    if (line) *line = *at;
    return 1;
}
