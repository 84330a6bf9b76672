// Working copies of records for one thread's calls.
#include "frame/working_record.h"

#include <cstring>
#include <mutex>

#include "frame/call_scope.h"
#include "frame/mixture.h"
#include "frame/module.h"
#include "frame/text.h"

namespace vireo {
namespace {

constexpr const char* kCompositionSlot = "composition object";

// A copy is made under the cache's load lock: the remembered corresponding
// records of the source are written under that lock.
std::unique_ptr<CdvPropertyObject> copy_of(const CdvPropertyObject& source)
{
    std::lock_guard<std::recursive_mutex> lock(cache_load_lock());
    return std::unique_ptr<CdvPropertyObject>(CdvPropertyObject::WorkingCopy(source));
}

bool converts_in_place(const CdvPropertyObject& r) { return r.isMixture && !iequals(r.fractionBasis, "mole"); }

// The least recently used of n entries (an empty one first).
template <class Entry>
Entry& least_recent(Entry* entries, int n)
{
    Entry* oldest = &entries[0];
    for (int i = 0; i < n; ++i) {
        if (!entries[i].work) return entries[i];
        if (entries[i].lastUse < oldest->lastUse) oldest = &entries[i];
    }
    return *oldest;
}

// Both handles are on the same stored object.
bool same_object(const CdvValueObject& a, const CdvValueObject& b)
{
    return a.UserInstance() == b.UserInstance() && std::strcmp(a.ObjectName(), b.ObjectName()) == 0 &&
           std::strcmp(a.Fn(), b.Fn()) == 0;
}

bool count_of(const CdvValueObject& object, std::uint64_t& count) { return object.GetChangeCount(count) != 0; }

// The composition object the binding reads: the stream's when the stream
// names one, else the fluid's own. A handle on it, or null.
std::unique_ptr<CdvGenericObject> composition_object(const CdvPropertyObject& source, const CdvValueObject& stream)
{
    char name[SHORT_TEXT_CAPACITY] = "";
    const CdvValueObject* owner = &stream;
    if (!stream.GetValueWithInheritance(kCompositionSlot, name, nullptr, sizeof name)) {
        owner = &source;
        if (!source.GetValueWithInheritance(kCompositionSlot, name, nullptr, sizeof name)) return nullptr;
    }
    return std::unique_ptr<CdvGenericObject>(
        new (0) CdvGenericObject(owner->UserInstance(), owner->Fn(), name, 0, nullptr, 0));
}

// The change counts the binding depends on are those it was read at.
bool unchanged(const StreamView& v, const CdvValueObject& stream)
{
    if (!v.counted) return false;
    std::uint64_t count = 0;
    if (!count_of(stream, count) || count != v.streamCount) return false;
    if (!count_of(*v.source, count) || count != v.sourceCount) return false;
    if (v.composition && (!count_of(*v.composition, count) || count != v.compositionCount)) return false;
    return true;
}

void restore_composition(CdvPropertyObject& work, const double* fractions, const char* basis)
{
    std::memcpy(work.memberFractions, fractions, sizeof work.memberFractions);
    std::memcpy(work.fractionBasis, basis, sizeof work.fractionBasis);
}

// (Re)binds the view's copy of source to stream. The change counts are taken
// before the composition is read: an edit in between shows as a changed
// count on the next call, never as a stale composition.
CdvPropertyObject* bind(StreamView& v, CdvPropertyObject& source, const CdvValueObject& stream)
{
    for (auto& c : v.corresponding) c.reset();
    v.stream = nullptr;
    if (!v.work || v.work->copyOf != &source) {
        v.work = copy_of(source);
        if (!v.work) return nullptr;
    }
    v.source = &source;
    v.work->view = &v;
    v.counted = count_of(stream, v.streamCount) && count_of(source, v.sourceCount);
    v.composition = composition_object(source, stream);
    if (v.composition && !count_of(*v.composition, v.compositionCount)) v.counted = false;
    BindStream(*v.work, &stream, 0);
    CdvPropertyObject& w = *v.work;
    std::memcpy(v.fractions, w.memberFractions, sizeof v.fractions);
    std::memcpy(v.basis, w.fractionBasis, sizeof v.basis);
    v.restore = converts_in_place(w);
    // Only a binding that holds is kept for reuse.
    if (w.streamBound && w.stream) v.stream = &stream;
    return &w;
}

}  // namespace

CdvPropertyObject* callable_record(CdvPropertyObject& r)
{
    if (!converts_in_place(r)) return &r;
    ThreadState& ts = thread_state();
    ++ts.clock;
    for (MixtureCopy& m : ts.mixtures)
        if (m.work && m.source == &r) {
            restore_composition(*m.work, r.memberFractions, r.fractionBasis);
            m.lastUse = ts.clock;
            return m.work.get();
        }
    MixtureCopy& m = least_recent(ts.mixtures, ThreadState::kMixtures);
    m.work = copy_of(r);
    m.source = m.work ? &r : nullptr;
    m.lastUse = ts.clock;
    return m.work.get();
}

CdvPropertyObject* bound_record(CdvPropertyObject& source, const CdvValueObject& stream)
{
    ThreadState& ts = thread_state();
    ++ts.clock;
    StreamView* view = nullptr;
    for (StreamView& v : ts.views)
        if (v.stream == &stream && v.source == &source && v.work && v.work->stream &&
            same_object(*v.work->stream, stream)) {
            view = &v;
            break;
        }
    if (view && unchanged(*view, stream)) {
        if (view->restore) restore_composition(*view->work, view->fractions, view->basis);
        view->lastUse = ts.clock;
        return view->work.get();
    }
    if (!view) view = &least_recent(ts.views, ThreadState::kViews);
    view->lastUse = ts.clock;
    return bind(*view, source, stream);
}

CdvPropertyObject* bound_corresponding(CdvPropertyObject& bound, CdvPropertyObject& c)
{
    if (&c == bound.copyOf || &c == &bound) return &bound;
    StreamView* v = bound.view;
    if (!v || !bound.stream) return nullptr;
    for (auto& copy : v->corresponding)
        if (copy && copy->copyOf == &c) return copy.get();
    std::unique_ptr<CdvPropertyObject>* slot = &v->corresponding[0];
    for (auto& copy : v->corresponding)
        if (!copy) slot = &copy;
    *slot = copy_of(c);
    if (!*slot) return nullptr;
    BindStream(**slot, bound.stream, 0);
    return slot->get();
}

void refresh_working(CdvPropertyObject& r)
{
    if (!r.copyOf) return;
    if (r.view) {
        if (r.view->restore && r.view->work.get() == &r) restore_composition(r, r.view->fractions, r.view->basis);
    } else if (converts_in_place(*r.copyOf)) {
        restore_composition(r, r.copyOf->memberFractions, r.copyOf->fractionBasis);
    }
}

void clear_thread_state(ThreadState& state) noexcept
{
    for (StreamView& v : state.views) v = StreamView();
    for (MixtureCopy& m : state.mixtures) m = MixtureCopy();
}

}  // namespace vireo
