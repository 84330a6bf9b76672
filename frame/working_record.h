// What one thread's calls work on, beside the shared cache.
//
// Cached records are never changed by a call, so that any number of threads
// can read them at once. The two things a call changes go to working copies
// that belong to the calling thread:
// - a stream call binds a copy of the primary fluid's record to the stream and
//   loads the stream's composition into it (and binds copies of the
//   corresponding records it uses); the copy is kept and reused by the
//   thread's next calls on the same stream while the stream, its composition
//   object and the fluid's own stored object are unchanged (their change
//   counts, or, from a host that keeps none, the composition read again and
//   compared slot by slot);
// - the mixing rules convert a mixture whose basis is not "mole" to mole
//   fractions in place and back: a named call on such a mixture runs on the
//   thread's copy, which gets the cached fractions back before every call.
// A thread keeps a few of each, the least recently used giving way.
#ifndef VIREO_FRAME_WORKING_RECORD_H
#define VIREO_FRAME_WORKING_RECORD_H

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "frame/property_record.h"

namespace vireo {

// One stream binding of a thread.
struct StreamView {
    const CdvValueObject* stream = nullptr;  // the caller's handle (the key)
    CdvPropertyObject* source = nullptr;     // the cached record of its primary fluid
    std::unique_ptr<CdvPropertyObject> work;
    // Copies of the corresponding records used on this binding.
    static constexpr int kCorresponding = 2;
    std::unique_ptr<CdvPropertyObject> corresponding[kCorresponding];
    // What the binding was read from, for change detection: the change
    // counts of the stream, of the fluid's stored object and of the
    // composition object, taken before the composition was read.
    bool counted = false;
    std::uint64_t streamCount = 0, sourceCount = 0, compositionCount = 0;
    std::unique_ptr<CdvGenericObject> composition;  // the composition object read, if any
    // What a host that keeps no counts (or whose counts moved) is compared
    // with: every slot the composition was read from, in order, as text.
    std::string content;
    bool contentKnown = false;
    // The composition as loaded, given back before every call when the
    // mixing rules may convert it in place.
    double fractions[MAX_MEMBERS] = {};
    char basis[SHORT_TEXT_CAPACITY] = {};
    bool restore = false;
    std::uint64_t lastUse = 0;
};

// A working copy of a mixture for named calls.
struct MixtureCopy {
    const CdvPropertyObject* source = nullptr;
    std::unique_ptr<CdvPropertyObject> work;
    std::uint64_t lastUse = 0;
};

// The last name a named call of the thread found a record for, and that
// record: the next call with the same name skips the index lookup. Records
// stay in the cache until the teardown, which clears every thread's state.
struct LastRecord {
    static constexpr std::size_t kCapacity = 128;
    CdvPropertyObject* record = nullptr;
    std::size_t length = 0;
    char name[kCapacity] = {};

    // Whether name (a terminated text) is the one held. Reads name only up to
    // its first byte that differs, so never past its terminator.
    bool holds(const char* given) const noexcept
    {
        if (!record) return false;
        for (std::size_t i = 0; i <= length; ++i)
            if (given[i] != name[i]) return false;
        return true;
    }
    void hold(std::string_view given, CdvPropertyObject* r) noexcept
    {
        if (given.size() >= kCapacity) return;
        std::memcpy(name, given.data(), given.size());
        name[given.size()] = '\0';
        length = given.size();
        record = r;
    }
};

struct ThreadState {
    static constexpr int kViews = 8;
    static constexpr int kMixtures = 4;
    StreamView views[kViews];
    MixtureCopy mixtures[kMixtures];
    std::uint64_t clock = 0;
    LastRecord lastNamed;
};

// Named frame: the record the correlations run on for the cached record r:
// r itself, or the thread's copy of a mixture whose basis is not "mole".
// Null when a copy is needed and cannot be made.
CdvPropertyObject* mixture_callable_record(CdvPropertyObject& r);
inline CdvPropertyObject* callable_record(CdvPropertyObject& r)
{
    return r.isMixture ? mixture_callable_record(r) : &r;
}

// Stream frame: the thread's copy of source bound to stream, its composition
// loaded (or reused while unchanged). Null when it cannot be made.
CdvPropertyObject* bound_record(CdvPropertyObject& source, const CdvValueObject& stream);

// The record a bound working copy's corresponding record c stands as for
// the call: the bound copy itself when c is its own source, else the
// thread's copy of c bound to the same stream. Null when it cannot be made.
CdvPropertyObject* bound_corresponding(CdvPropertyObject& bound, CdvPropertyObject& c);

// Before each evaluation on a record the frame handed out: a working copy
// gets the composition it was loaded with back (the mixing rules may have
// converted it in place); a cached record is left as it is.
void refresh_working(CdvPropertyObject& r);

// Drops every working copy of a thread (the teardown).
void clear_thread_state(ThreadState& state) noexcept;

}  // namespace vireo

#endif
