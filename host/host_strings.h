// Host string classes: CdvString (one owned text) and CStrList (an ordered
// list of texts, each entry carrying one 64-bit data word).
//
// CStrList keeps a hash index beside its ordered entries, so IsMember and
// GetIndex cost one hash lookup whatever the length of the list. Names compare
// with regard to case ("Water" and "water" are different entries); when the
// same text is added twice, IsMember/GetIndex find the first entry.
#ifndef VIREO_HOST_STRINGS_H
#define VIREO_HOST_STRINGS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host_api.h"

class VIREOHOST_API CdvString {
public:
    CdvString() = default;
    CdvString(const char* text);  // null gives an empty string
    CdvString(std::string_view text) : text_(text) {}

    const char* Text() const { return text_.c_str(); }
    std::size_t Length() const { return text_.size(); }
    bool IsEmpty() const { return text_.empty(); }
    bool IsBlank() const;  // empty, or nothing but blanks
    void Empty() { text_.clear(); }
    CdvString& operator=(const char* text);
    // 0 when both texts are equal (ignoring ASCII case when ignoreCase is
    // nonzero), nonzero otherwise. A null text compares as the empty text.
    int Compare(const char* text, int ignoreCase) const;

private:
    std::string text_;
};

// One node of a CStrList: its text and its data word.
class VIREOHOST_API CListNode {
public:
    CListNode(std::string text, std::uint64_t data) : text_(std::move(text)), data_(data) {}
    const char* Text() const { return text_.c_str(); }
    std::uint64_t Data() const { return data_; }

private:
    friend class CStrList;
    std::string text_;
    std::uint64_t data_;
};

// Base of the host's ordered lists.
class VIREOHOST_API CDLList {
public:
    virtual ~CDLList() = default;
};

class VIREOHOST_API CStrList : public CDLList {
public:
    CStrList() = default;
    CStrList(const CStrList& other);
    CStrList& operator=(const CStrList& other);
    ~CStrList() override = default;

    int GetLength() const { return static_cast<int>(nodes_.size()); }
    // Text of entry i (from 0), and its data word when data is not null.
    // Out of range: null, and the data word is left unchanged.
    const char* GetTextAt(int i, std::uint64_t* data) const;
    const CListNode* GetNodeAt(int i) const;
    virtual int IsMember(const char* text) const;
    // Nonzero and the entry's position in index when text is in the list.
    int GetIndex(const char* text, int& index) const;
    virtual int AddText(const char* text, std::uint64_t data);
    void RemoveAll();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<CListNode> nodes_;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
};

#endif
