// Numeric slots of the host's own objects, converted to a unit of the host's
// choice. These work on host objects alone: no record, cache or data set of
// the library is involved.
#include <cmath>
#include <string_view>

#include "frame/export.h"
#include "frame/text.h"
#include "host_services.h"
#include "object_store.h"

namespace vireo {
namespace {

// A slot's unit text is copied into this many characters, terminator
// included; a longer unit text is not converted (the call fails) rather than
// converted from a cut-off unit.
constexpr std::size_t SLOT_UNITS_CAPACITY = 128;
constexpr std::size_t UNITS_SCRATCH_CAPACITY = 256;

// The slot's number expressed in targetUnits, through the units service,
// which is opened for the conversion only when the caller had it closed.
// False, with *value untouched, for a slot that is not a number with units,
// a unit text that does not fit, or a conversion the service cannot make.
bool number_in_units(const CdvSlot& slot, const char* targetUnits, bool serviceWasOpen, double* value)
{
    if (!slot.IsValid() || slot.IsText() || slot.IsList()) return false;
    if (slot.IsNumber() && !slot.HasUnits()) return false;
    if (!value || !targetUnits) return false;
    const double number = slot.Number();
    char units[SLOT_UNITS_CAPACITY];
    if (!copy_text(units, sizeof units, bounded_view(slot.Units(), SLOT_UNITS_CAPACITY))) return false;

    char scratch[UNITS_SCRATCH_CAPACITY];
    double converted = 0.0;
    if (!serviceWasOpen) units_open();
    const int failed = units_adjust(units, targetUnits, &number, &converted, scratch, "", "b");
    if (!serviceWasOpen) units_close();
    // A slot holding NaN or an infinity (or a conversion that overflows)
    // gives no value: the host would take it for one.
    if (failed != 0 || !std::isfinite(converted)) return false;
    *value = converted;
    return true;
}

}  // namespace
}  // namespace vireo

using namespace vireo;

int GetSlotValueInUnits(CdvValueObject* object, char* slot, double* value, char* units)
{
    return guarded(0, [&] {
        const bool serviceWasOpen = units_is_open() != 0;
        if (!object || !object->IsValid()) return 0;
        CdvSlot found(nullptr, 0);
        object->GetValue(slot, found);
        return number_in_units(found, units, serviceWasOpen, value) ? 1 : 0;
    });
}

int GetSlotValueInUnits(CdvStream* stream, char* slot, double* value, char* units)
{
    return guarded(0, [&] {
        const bool serviceWasOpen = units_is_open() != 0;
        if (!stream || !stream->IsValid()) return 0;
        CdvSlot found(nullptr, 0);
        stream->GetValueWithInheritance(slot, found, nullptr);
        return number_in_units(found, units, serviceWasOpen, value) ? 1 : 0;
    });
}

// The object's own slot, or else the stream's own (without inheritance).
int GetSlotValueInUnits(CdvValueObject* object, CdvStream* stream, char* slot, double* value, char* units)
{
    return guarded(0, [&] {
        const bool serviceWasOpen = units_is_open() != 0;
        if (!object || !object->IsValid()) return 0;
        if (!stream || !stream->IsValid()) return 0;
        CdvSlot found(nullptr, 0);
        if (!object->GetValue(slot, found) && !stream->GetValue(slot, found)) return 0;
        return number_in_units(found, units, serviceWasOpen, value) ? 1 : 0;
    });
}
