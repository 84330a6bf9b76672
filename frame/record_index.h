// The record cache's index for lookups from any number of threads at once:
// an open-addressing hash table from name to record that readers probe
// without a lock and without writing shared memory. Entries are only ever
// added (under the cache's load lock, by one writer at a time) and all go at
// once when the cache is torn down, with no reader left (Vireo32_Terminate
// waits for the calls in progress). A table that fills up is replaced by one
// twice its size; the old tables stay until the teardown, since a reader may
// still be probing one.
#ifndef VIREO_FRAME_RECORD_INDEX_H
#define VIREO_FRAME_RECORD_INDEX_H

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CdvPropertyObject;

namespace vireo {

class RecordIndex {
public:
    RecordIndex() = default;
    RecordIndex(const RecordIndex&) = delete;
    RecordIndex& operator=(const RecordIndex&) = delete;
    ~RecordIndex();

    // The record stored under key, or null. Safe beside one insert.
    CdvPropertyObject* find(std::string_view key) const noexcept;
    // Adds key (not present yet). Writers are serialised by the caller.
    void insert(std::string_view key, CdvPropertyObject* record);
    // Forgets every entry; no reader may be inside find.
    void clear() noexcept;

private:
    struct Entry {
        std::size_t hash;
        std::string key;
        CdvPropertyObject* record;
    };
    struct Table {
        explicit Table(std::size_t capacity);
        std::size_t mask;
        std::unique_ptr<std::atomic<const Entry*>[]> slots;
    };
    static std::size_t hash_of(std::string_view key) noexcept;
    static void place(Table& table, const Entry* entry) noexcept;

    std::atomic<Table*> table_{nullptr};
    // Owned by the writer side.
    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Table>> tables_;  // the current one last
};

}  // namespace vireo

#endif
