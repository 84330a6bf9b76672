// Working copies of records for one thread's calls.
#include "frame/working_record.h"

#include <cstring>
#include <memory>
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

// The slots a binding's composition is read from, as one text: the name
// the stream (or, when it names none, the fluid's own object) gives as its
// "composition object", that object's "fraction basis" and each of its own
// slots with its value, in order. Equal texts read equal compositions.
void append_value(std::string& out, const CdvSlot& value)
{
    char number[32];
    if (value.IsNumber()) {
        const double x = value.Number();
        std::memcpy(number, &x, sizeof x);
        out.append("#", 1).append(number, sizeof x).append(value.Units());
    } else if (value.IsText()) {
        out.append("$").append(value.Text());
    } else if (value.IsList()) {
        const CStrList items = value.List();
        out.append("[");
        for (int i = 0; i < items.GetLength(); ++i) out.append(items.GetTextAt(i, nullptr)).push_back('\0');
    }
    out.push_back('\0');
}

// held: a handle on the composition object read last, used when it is on
// the object named now (no new handle to open).
bool composition_content(const CdvPropertyObject& source, const CdvValueObject& stream, const CdvGenericObject* held,
                         std::string& out)
{
    out.clear();
    char name[SHORT_TEXT_CAPACITY] = "";
    const CdvValueObject* owner = &stream;
    if (stream.GetValueWithInheritance(kCompositionSlot, name, nullptr, sizeof name)) {
        out.append("stream:");
    } else if (source.GetValueWithInheritance(kCompositionSlot, name, nullptr, sizeof name)) {
        owner = &source;
        out.append("own:");
    } else {
        out.append("none");
        return true;
    }
    out.append(name).push_back('\0');
    std::unique_ptr<CdvGenericObject> opened;
    const CdvGenericObject* composition = held;
    if (!held || std::strcmp(held->ObjectName(), name) != 0 || std::strcmp(held->Fn(), owner->Fn()) != 0) {
        opened.reset(new (0) CdvGenericObject(owner->UserInstance(), owner->Fn(), name, 0, nullptr, 0));
        composition = opened.get();
    }
    if (!composition || !composition->IsValid()) return composition != nullptr;
    char text[SHORT_TEXT_CAPACITY] = "";
    if (composition->GetValueWithInheritance("fraction basis", text, nullptr, sizeof text)) out.append("$").append(text);
    out.push_back('\0');
    thread_local CStrList slots;
    slots.RemoveAll();
    if (!composition->GetSlots(slots, 0, 0)) return false;
    CdvSlot value(nullptr, 0);
    for (int i = 0; i < slots.GetLength(); ++i) {
        const char* slot = slots.GetTextAt(i, nullptr);
        out.append(slot).push_back('\0');
        double x = 0.0;
        char units[SHORT_TEXT_CAPACITY];
        if (composition->GetValue(slot, x, units, sizeof units)) {
            char bits[sizeof x];
            std::memcpy(bits, &x, sizeof x);
            out.append("#", 1).append(bits, sizeof bits).append(units).push_back('\0');
        } else {
            composition->GetValue(slot, value);
            append_value(out, value);
        }
    }
    return true;
}

bool counts_unchanged(const StreamView& v, const CdvValueObject& stream)
{
    if (!v.counted) return false;
    std::uint64_t count = 0;
    if (!count_of(stream, count) || count != v.streamCount) return false;
    if (!count_of(*v.source, count) || count != v.sourceCount) return false;
    if (v.composition && (!count_of(*v.composition, count) || count != v.compositionCount)) return false;
    return true;
}

// The counts the binding depends on, taken now.
void take_counts(StreamView& v, const CdvValueObject& stream)
{
    v.counted = count_of(stream, v.streamCount) && count_of(*v.source, v.sourceCount);
    if (v.composition && !count_of(*v.composition, v.compositionCount)) v.counted = false;
}

// Whether the binding still holds: every change count it depends on is the
// one it was read at; or, where the host keeps no counts or a count moved
// (an edit of another slot of the stream, say), what it was read from reads
// the same again, slot by slot.
bool unchanged(StreamView& v, const CdvValueObject& stream)
{
    if (counts_unchanged(v, stream)) return true;
    if (!v.contentKnown) return false;
    // The counts of now, taken before the content is read again.
    std::uint64_t streamCount = 0, sourceCount = 0, compositionCount = 0;
    const bool counted = count_of(stream, streamCount) && count_of(*v.source, sourceCount) &&
                         (!v.composition || count_of(*v.composition, compositionCount));
    thread_local std::string now;
    if (!composition_content(*v.source, stream, v.composition.get(), now) || now != v.content) return false;
    if (counted) {
        v.counted = true;
        v.streamCount = streamCount;
        v.sourceCount = sourceCount;
        v.compositionCount = compositionCount;
    }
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
    v.composition = composition_object(source, stream);
    take_counts(v, stream);
    // Without counts, the content is read before and after the load: equal
    // readings say nothing changed while it was loaded. With counts, the
    // counts after the load say so.
    thread_local std::string before;
    const bool readBefore = !v.counted && composition_content(source, stream, v.composition.get(), before);
    BindStream(*v.work, &stream, 0);
    CdvPropertyObject& w = *v.work;
    std::memcpy(v.fractions, w.memberFractions, sizeof v.fractions);
    std::memcpy(v.basis, w.fractionBasis, sizeof v.basis);
    v.restore = converts_in_place(w);
    // What was loaded is what the content says only when nothing changed
    // while it was read: the counts are the same afterwards (a host that
    // keeps counts), or the content reads the same before and after.
    v.contentKnown = composition_content(source, stream, v.composition.get(), v.content) &&
                     (v.counted || (readBefore && v.content == before));
    if (v.counted) {
        StreamView after;
        after.source = &source;
        after.composition = composition_object(source, stream);
        take_counts(after, stream);
        if (!after.counted || after.streamCount != v.streamCount || after.sourceCount != v.sourceCount ||
            after.compositionCount != v.compositionCount)
            v.counted = v.contentKnown = false;
    }
    // Only a binding that holds is kept for reuse.
    if (w.streamBound && w.stream && (v.counted || v.contentKnown)) v.stream = &stream;
    return &w;
}

}  // namespace

CdvPropertyObject* mixture_callable_record(CdvPropertyObject& r)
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
    // Destroyed and made anew, not assigned: an assigned string may keep its
    // buffer, and the teardown gives back everything.
    for (StreamView& v : state.views) {
        std::destroy_at(&v);
        std::construct_at(&v);
    }
    for (MixtureCopy& m : state.mixtures) {
        std::destroy_at(&m);
        std::construct_at(&m);
    }
    state.lastNamed = LastRecord{};
}

}  // namespace vireo
