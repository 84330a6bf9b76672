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

thread_local constinit ThreadContext t_context{};

namespace {

struct ThreadSlot {
    // On a cache line of its own: written by its thread on every call, read
    // by the teardown only.
    alignas(64) std::atomic<std::uint64_t> mark{0};
    alignas(64) ThreadState state;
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

// The thread's slot, unregistered and freed when the thread ends; the
// context then holds none (a call made later in the thread's teardown
// registers it again).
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
        if (t_context.mark == &slot->mark) {
            t_context.mark = nullptr;
            t_context.state = nullptr;
        }
        delete slot;
        slot = nullptr;
    }
};

thread_local SlotHolder t_slot;

}  // namespace

void register_thread(ThreadContext& context)
{
    auto slot = std::make_unique<ThreadSlot>();
    vh_message_hold_state* messages = vh_messages_hold();
    vh_messages_release(messages);
    {
        SlotRegistry& r = slot_registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.slots.push_back(slot.get());
    }
    ThreadSlot* own = slot.release();
    t_slot.slot = own;
    context.messages = messages;
    context.state = &own->state;
    context.mark = &own->mark;
}

void wait_for_other_calls() noexcept
{
    SlotRegistry& r = slot_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (ThreadSlot* slot : r.slots) {
        if (&slot->mark == t_context.mark) continue;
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
