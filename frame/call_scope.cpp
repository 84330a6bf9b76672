// Per-thread slots: inside-an-export marks and working state.
#include "frame/call_scope.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "frame/working_record.h"
#include "host_services.h"

namespace vireo {
namespace {

struct ThreadSlot {
    // On a cache line of its own: written by its thread on every call, read
    // by the teardown only. Odd while the thread is inside an export; raised by one on entry and on
    // exit, so that a waiter sees a change even when the thread enters again.
    alignas(64) std::atomic<std::uint64_t> mark{0};
    int depth = 0;
    // The host's message hold of this thread, opened and closed in place.
    vh_message_hold_state* messages = nullptr;
    alignas(64) char pad = 0;
    ThreadState state;
};

struct SlotRegistry {
    std::mutex mutex;
    std::vector<ThreadSlot*> slots;
};

// Never destroyed: threads may end after the library's static objects.
SlotRegistry& slot_registry()
{
    static SlotRegistry* registry = new SlotRegistry;
    return *registry;
}

// The thread's slot, unregistered and freed when the thread ends.
struct SlotHolder {
    ThreadSlot* slot = nullptr;
    ~SlotHolder()
    {
        if (!slot) return;
        SlotRegistry& r = slot_registry();
        {
            std::lock_guard<std::mutex> lock(r.mutex);
            std::erase(r.slots, slot);
        }
        delete slot;
    }
};

thread_local SlotHolder t_slot;

ThreadSlot& own_slot()
{
    if (!t_slot.slot) {
        auto slot = std::make_unique<ThreadSlot>();
        slot->messages = vh_messages_hold();
        vh_messages_release(slot->messages);
        SlotRegistry& r = slot_registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.slots.push_back(slot.get());
        t_slot.slot = slot.release();
    }
    return *t_slot.slot;
}

}  // namespace

CallScope::CallScope()
{
    ThreadSlot& s = own_slot();
    ++s.messages->depth;
    if (s.depth++ == 0) {
        // Sequentially consistent, paired with the teardown's withdrawal of
        // the cache: either this thread then sees no cache, or the teardown
        // sees this thread inside an export and waits for it.
        s.mark.store(s.mark.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
    }
}

CallScope::~CallScope()
{
    ThreadSlot& s = *t_slot.slot;
    if (--s.depth == 0) s.mark.store(s.mark.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // The outermost hold of messages with something to deliver closes
    // through the host, after the thread has left the export.
    vh_message_hold_state& held = *s.messages;
    if (held.depth == 1 && held.pending) vh_messages_release(&held);
    else --held.depth;
}

ThreadState& thread_state() { return t_slot.slot->state; }

void wait_for_other_calls() noexcept
{
    SlotRegistry& r = slot_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (ThreadSlot* slot : r.slots) {
        if (slot == t_slot.slot) continue;
        const std::uint64_t seen = slot->mark.load(std::memory_order_seq_cst);
        if (!(seen & 1u)) continue;
        while (slot->mark.load(std::memory_order_acquire) == seen) std::this_thread::yield();
    }
}

void clear_every_thread_state() noexcept
{
    SlotRegistry& r = slot_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (ThreadSlot* slot : r.slots) clear_thread_state(slot->state);
}

}  // namespace vireo
