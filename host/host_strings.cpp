// CdvString and CStrList.
#include "host_strings.h"

#include <cctype>
#include <cstring>
#include <new>

namespace {

char lower_ascii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

CdvString::CdvString(const char* text) {
    if (text) text_ = text;
}

CdvString& CdvString::operator=(const char* text) {
    if (text)
        text_ = text;
    else
        text_.clear();
    return *this;
}

bool CdvString::IsBlank() const {
    for (char c : text_)
        if (c != ' ' && c != '\t') return false;
    return true;
}

int CdvString::Compare(const char* text, int ignoreCase) const {
    std::string_view other = text ? std::string_view(text) : std::string_view();
    if (other.size() != text_.size()) return 1;
    if (!ignoreCase) return text_ == other ? 0 : 1;
    for (std::size_t i = 0; i < other.size(); ++i)
        if (lower_ascii(text_[i]) != lower_ascii(other[i])) return 1;
    return 0;
}

CStrList::CStrList(const CStrList& other) : CDLList(), nodes_(other.nodes_), index_(other.index_) {}

CStrList& CStrList::operator=(const CStrList& other) {
    if (this != &other) {
        nodes_ = other.nodes_;
        index_ = other.index_;
    }
    return *this;
}

const char* CStrList::GetTextAt(int i, std::uint64_t* data) const {
    const CListNode* node = GetNodeAt(i);
    if (!node) return nullptr;
    if (data) *data = node->data_;
    return node->Text();
}

const CListNode* CStrList::GetNodeAt(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= nodes_.size()) return nullptr;
    return &nodes_[static_cast<std::size_t>(i)];
}

int CStrList::IsMember(const char* text) const {
    if (!text) return 0;
    return index_.find(std::string_view(text)) != index_.end() ? 1 : 0;
}

int CStrList::GetIndex(const char* text, int& index) const {
    if (!text) return 0;
    auto it = index_.find(std::string_view(text));
    if (it == index_.end()) return 0;
    index = it->second;
    return 1;
}

int CStrList::AddText(const char* text, std::uint64_t data) {
    if (!text) return 0;
    try {
        const int position = static_cast<int>(nodes_.size());
        nodes_.emplace_back(std::string(text), data);
        try {
            // try_emplace keeps the first entry of a text added twice.
            index_.try_emplace(std::string(text), position);
        } catch (...) {
            nodes_.pop_back();
            throw;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

void CStrList::RemoveAll() {
    nodes_.clear();
    index_.clear();
}
