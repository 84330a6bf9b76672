// Calls from many threads at once, and a teardown that waits for them.
//
// No lock is held for the length of a call. Each thread that calls an export
// has a slot of its own, registered on its first call, that says whether the
// thread is inside an export; Vireo32_Terminate first withdraws the record
// cache (later calls find none and give the not-available result), then waits
// until every thread that was inside an export has left it, and only then
// destroys the records. The slot also holds the thread's own working state
// (its stream bindings and working copies of records, frame/working_record.h).
// What a call reads of it is reached through the thread's context block
// (frame/thread_context.h), found once per call.
#ifndef VIREO_FRAME_CALL_SCOPE_H
#define VIREO_FRAME_CALL_SCOPE_H

#include <atomic>

#include "frame/thread_context.h"
#include "host_services.h"

namespace vireo {

// Registers the calling thread (its slot, its message hold, its working
// state) in context; may throw std::bad_alloc.
[[gnu::cold]] void register_thread(ThreadContext& context);

// Held by every export for its run: marks the calling thread as inside an
// export, and holds the messages printed meanwhile (host_services.h), which
// the outermost scope delivers once the thread has left the export, so that
// a message sink may call exports. Nested scopes on one thread count as one.
// The first scope of a thread registers it, which may throw std::bad_alloc.
class CallScope {
public:
    explicit CallScope(ThreadContext& context) : context_(context)
    {
        if (!context.mark) register_thread(context);
        ++context.messages->depth;
        if (context.depth++ == 0) {
            // Sequentially consistent, paired with the teardown's withdrawal
            // of the cache: either this thread then sees no cache, or the
            // teardown sees this thread inside an export and waits for it.
            // The mark is odd while the thread is inside an export, raised by
            // one on entry and on exit, so that a waiter sees a change even
            // when the thread enters again.
            std::atomic<std::uint64_t>& mark = *context.mark;
            mark.store(mark.load(std::memory_order_relaxed) + 1, std::memory_order_seq_cst);
        }
    }
    ~CallScope()
    {
        ThreadContext& c = context_;
        if (--c.depth == 0) {
            std::atomic<std::uint64_t>& mark = *c.mark;
            mark.store(mark.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        // The outermost hold of messages with something to deliver closes
        // through the host, after the thread has left the export.
        vh_message_hold_state& held = *c.messages;
        if (held.depth == 1 && held.pending) vh_messages_release(&held);
        else --held.depth;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    ThreadContext& context_;
};

// The calling thread's working state; only inside a CallScope.
inline ThreadState& thread_state() { return *t_context.state; }

// For the teardown, after the cache is withdrawn: returns once every other
// thread that was inside an export has left it.
void wait_for_other_calls() noexcept;
// For the teardown, after wait_for_other_calls: clears the working state of
// every thread (no thread touches its state without a cache).
void clear_every_thread_state() noexcept;

}  // namespace vireo

#endif
