// Small text helpers shared by the library: bounded copies and ASCII
// comparisons without regard to case.
#ifndef VIREO_FRAME_TEXT_H
#define VIREO_FRAME_TEXT_H

#include <cstddef>
#include <cstring>
#include <string_view>

namespace vireo {

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whole-string equality without regard to ASCII case. A null text is the
// empty text.
inline bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

// A caller's text seen through a bound: at most limit characters are read.
// Texts that do not end within the bound are reported as not fitting.
inline std::string_view bounded_view(const char* text, std::size_t limit, bool* fits = nullptr)
{
    if (!text) {
        if (fits) *fits = true;
        return {};
    }
    const std::size_t n = strnlen(text, limit);
    if (fits) *fits = n < limit;
    return {text, n};
}

// Copies text into dst of capacity characters (terminator included).
// A text that does not fit is cut at capacity - 1 characters; the result
// says whether it fit.
inline bool copy_text(char* dst, std::size_t capacity, std::string_view text)
{
    if (!dst || capacity == 0) return false;
    const bool fits = text.size() < capacity;
    const std::size_t n = fits ? text.size() : capacity - 1;
    if (n > 0) std::memcpy(dst, text.data(), n);  // an empty view may hold no pointer
    dst[n] = '\0';
    return fits;
}

// Phase words: "liquid" and "gas", compared without regard to case. Reads
// the caller's text only up to its first character that differs (its
// terminator differs from every letter), so at most a few characters.
inline bool is_word(const char* text, std::string_view word)
{
    if (!text) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (ascii_lower(text[i]) != ascii_lower(word[i])) return false;
    return text[word.size()] == '\0';
}

}  // namespace vireo

#endif
