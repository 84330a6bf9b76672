// Lock-free lookups in the record cache.
#include "frame/record_index.h"

#include <functional>

namespace vireo {

RecordIndex::Table::Table(std::size_t capacity)
    : mask(capacity - 1), slots(std::make_unique<std::atomic<const Entry*>[]>(capacity))
{
    for (std::size_t i = 0; i < capacity; ++i) slots[i].store(nullptr, std::memory_order_relaxed);
}

RecordIndex::~RecordIndex() { clear(); }

std::size_t RecordIndex::hash_of(std::string_view key) noexcept { return std::hash<std::string_view>{}(key); }

CdvPropertyObject* RecordIndex::find(std::string_view key) const noexcept
{
    const Table* table = table_.load(std::memory_order_acquire);
    if (!table) return nullptr;
    const std::size_t hash = hash_of(key);
    for (std::size_t i = hash & table->mask;; i = (i + 1) & table->mask) {
        const Entry* e = table->slots[i].load(std::memory_order_acquire);
        if (!e) return nullptr;
        if (e->hash == hash && e->key == key) return e->record;
    }
}

void RecordIndex::place(Table& table, const Entry* entry) noexcept
{
    std::size_t i = entry->hash & table.mask;
    while (table.slots[i].load(std::memory_order_relaxed)) i = (i + 1) & table.mask;
    table.slots[i].store(entry, std::memory_order_release);
}

void RecordIndex::insert(std::string_view key, CdvPropertyObject* record)
{
    auto entry = std::make_unique<Entry>(Entry{hash_of(key), std::string(key), record});
    Table* table = table_.load(std::memory_order_relaxed);
    // At most half full, so that a probe meets an empty slot soon.
    const std::size_t needed = 2 * (entries_.size() + 1);
    if (!table || needed > table->mask + 1) {
        std::size_t capacity = table ? 2 * (table->mask + 1) : 64;
        while (capacity < needed) capacity *= 2;
        auto grown = std::make_unique<Table>(capacity);
        for (const auto& e : entries_) place(*grown, e.get());
        tables_.push_back(std::move(grown));
        table = tables_.back().get();
        table_.store(table, std::memory_order_release);
    }
    entries_.push_back(std::move(entry));
    place(*table, entries_.back().get());
}

void RecordIndex::clear() noexcept
{
    table_.store(nullptr, std::memory_order_release);
    tables_.clear();
    entries_.clear();
}

}  // namespace vireo
