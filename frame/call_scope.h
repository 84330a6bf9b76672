// Calls from many threads at once, and a teardown that waits for them.
//
// No lock is held for the length of a call. Each thread that calls an export
// has a slot of its own, registered on its first call, that says whether the
// thread is inside an export; Vireo32_Terminate first withdraws the record
// cache (later calls find none and give the not-available result), then waits
// until every thread that was inside an export has left it, and only then
// destroys the records. The slot also holds the thread's own working state
// (its stream bindings and working copies of records, frame/working_record.h).
#ifndef VIREO_FRAME_CALL_SCOPE_H
#define VIREO_FRAME_CALL_SCOPE_H

namespace vireo {

struct ThreadState;

// Held by every export for its run: marks the calling thread as inside an
// export, and holds the messages printed meanwhile (host_services.h), which
// the outermost scope delivers once the thread has left the export, so that
// a message sink may call exports. Nested scopes on one thread count as one.
// The first scope of a thread registers it, which may throw std::bad_alloc.
class CallScope {
public:
    CallScope();
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

// The calling thread's working state; only inside a CallScope.
ThreadState& thread_state();

// For the teardown, after the cache is withdrawn: returns once every other
// thread that was inside an export has left it.
void wait_for_other_calls() noexcept;
// For the teardown, after wait_for_other_calls: clears the working state of
// every thread (no thread touches its state without a cache).
void clear_every_thread_state() noexcept;

}  // namespace vireo

#endif
