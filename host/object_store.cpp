// The object-store classes the property library uses: CdvSlot, the allocator
// base CdvBaseMem and the chain of stored-object handles.
#include "object_store.h"

#include <charconv>
#include <cstdlib>
#include <new>

#include "store.h"

using vireohost::ReadGuard;
using vireohost::Slot;
using vireohost::SlotValue;
using vireohost::StoredObject;

// ---- CdvSlot ----

CdvSlot::CdvSlot(void*, int) {}

CdvSlot::CdvSlot(const CdvSlot& other) {
    if (other.value_) Assign(*other.value_);
}

CdvSlot& CdvSlot::operator=(const CdvSlot& other) {
    if (this == &other) return *this;
    if (other.value_)
        Assign(*other.value_);
    else
        Clear();
    return *this;
}

CdvSlot::~CdvSlot() = default;

void CdvSlot::Clear() { value_.reset(); }

void CdvSlot::Assign(const SlotValue& value) {
    try {
        value_ = std::make_unique<SlotValue>(value);
    } catch (...) {
        value_.reset();
    }
}

int CdvSlot::IsValid() const { return value_ ? 1 : 0; }
int CdvSlot::IsNumber() const {
    return value_ && (value_->kind == SlotValue::Kind::Number || value_->kind == SlotValue::Kind::NumberUnits);
}
int CdvSlot::IsText() const { return value_ && value_->kind == SlotValue::Kind::Text; }
int CdvSlot::IsList() const { return value_ && value_->kind == SlotValue::Kind::List; }
int CdvSlot::HasUnits() const { return value_ && value_->kind == SlotValue::Kind::NumberUnits; }
double CdvSlot::Number() const { return IsNumber() ? value_->number : 0.0; }
const char* CdvSlot::Text() const { return IsText() ? value_->text.c_str() : ""; }
const char* CdvSlot::Units() const { return HasUnits() ? value_->text.c_str() : ""; }

CStrList CdvSlot::List() const {
    CStrList list;
    if (IsList())
        for (const std::string& item : value_->list) list.AddText(item.c_str(), 0);
    return list;
}

// ---- CdvBaseMem ----

void* CdvBaseMem::operator new(std::size_t size, int) noexcept { return std::malloc(size ? size : 1); }
void CdvBaseMem::operator delete(void* p) noexcept { std::free(p); }
void CdvBaseMem::operator delete(void* p, int) noexcept { std::free(p); }

// ---- CdvBaseObject ----

CdvBaseObject::CdvBaseObject(std::uint32_t userInstance, const char* dataSetPath, const char* objectName) {
    userInstance_ = userInstance;
    try {
        if (dataSetPath) dataSetPath_ = dataSetPath;
        if (objectName) objectName_ = objectName;
        object_ = vireohost::open_object(dataSetPath_, objectName_);
    } catch (...) {
        object_.reset();
    }
}

CdvBaseObject::~CdvBaseObject() = default;

int CdvBaseObject::IsValid() const { return Object() ? 1 : 0; }

const StoredObject* CdvBaseObject::Object() const {
    if (!object_ || object_->destroyed.load(std::memory_order_acquire)) return nullptr;
    return object_.get();
}

// ---- CdvValueObject ----

namespace {

bool is_number(const SlotValue& v) {
    return v.kind == SlotValue::Kind::Number || v.kind == SlotValue::Kind::NumberUnits;
}

// Writes a numeric slot's number and unit text; false when the slot is not a
// number or its unit text does not fit (the number is then left alone).
bool read_number(const Slot* slot, double& number, char* units, std::size_t unitsCapacity) {
    if (!slot || !is_number(slot->value)) return false;
    if (units) {
        const std::string_view text = slot->value.kind == SlotValue::Kind::NumberUnits
                                          ? std::string_view(slot->value.text)
                                          : std::string_view();
        if (!vireohost::copy_bounded(text, units, unitsCapacity)) return false;
    }
    number = slot->value.number;
    return true;
}

void set_flag(int* flag, int depth) {
    if (flag) *flag = depth > 0 ? 1 : 0;
}

// Text form of a value for LoadAllSlots.
std::string text_form(const SlotValue& v) {
    auto number_text = [](double x) {
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
        return std::string(buffer, result.ptr);
    };
    switch (v.kind) {
        case SlotValue::Kind::Number: return number_text(v.number);
        case SlotValue::Kind::NumberUnits: return number_text(v.number) + " " + v.text;
        case SlotValue::Kind::Text: return v.text;
        case SlotValue::Kind::List: {
            std::string joined;
            for (const std::string& item : v.list) {
                if (!joined.empty()) joined += ", ";
                joined += item;
            }
            return joined;
        }
    }
    return std::string();
}

}  // namespace

int CdvValueObject::GetValueWithInheritance(const char* slot, char* text, int* flag, std::size_t capacity) const {
    if (text && capacity > 0) text[0] = '\0';
    const StoredObject* object = Object();
    if (!object || !slot || !text) return 0;
    ReadGuard guard(object->dataSet);
    int depth = 0;
    const Slot* found = vireohost::find_slot_inherited(*object, slot, &depth);
    if (!found || found->value.kind != SlotValue::Kind::Text) return 0;
    if (!vireohost::copy_bounded(found->value.text, text, capacity)) return 0;
    set_flag(flag, depth);
    return 1;
}

int CdvValueObject::GetValueWithInheritance(const char* slot, CdvSlot& value, int* flag) const {
    value.Clear();
    const StoredObject* object = Object();
    if (!object || !slot) return 0;
    ReadGuard guard(object->dataSet);
    int depth = 0;
    const Slot* found = vireohost::find_slot_inherited(*object, slot, &depth);
    if (!found) return 0;
    value.Assign(found->value);
    set_flag(flag, depth);
    return value.IsValid();
}

int CdvValueObject::GetValueWithInheritance(const char* slot, double& number, char* units, int* flag,
                                            std::size_t unitsCapacity) const {
    if (units && unitsCapacity > 0) units[0] = '\0';
    const StoredObject* object = Object();
    if (!object || !slot) return 0;
    ReadGuard guard(object->dataSet);
    int depth = 0;
    const Slot* found = vireohost::find_slot_inherited(*object, slot, &depth);
    if (!read_number(found, number, units, unitsCapacity)) return 0;
    set_flag(flag, depth);
    return 1;
}

int CdvValueObject::GetValue(const char* slot, double& number, char* units, std::size_t unitsCapacity) const {
    if (units && unitsCapacity > 0) units[0] = '\0';
    const StoredObject* object = Object();
    if (!object || !slot) return 0;
    ReadGuard guard(object->dataSet);
    return read_number(object->find_slot(slot), number, units, unitsCapacity) ? 1 : 0;
}

int CdvValueObject::GetValue(const char* slot, CdvSlot& value) const {
    value.Clear();
    const StoredObject* object = Object();
    if (!object || !slot) return 0;
    ReadGuard guard(object->dataSet);
    const Slot* found = object->find_slot(slot);
    if (!found) return 0;
    value.Assign(found->value);
    return value.IsValid();
}

int CdvValueObject::GetSlots(CStrList& names, int, int) const {
    const StoredObject* object = Object();
    if (!object) return 0;
    ReadGuard guard(object->dataSet);
    for (const Slot& slot : object->slots)
        if (!names.AddText(slot.name.c_str(), 0)) return 0;
    return 1;
}

int CdvValueObject::LoadAllSlots(CStrList& names, CStrList& values, int, int) const {
    const StoredObject* object = Object();
    if (!object) return 0;
    try {
        ReadGuard guard(object->dataSet);
        for (const Slot& slot : object->slots) {
            if (!names.AddText(slot.name.c_str(), 0)) return 0;
            if (!values.AddText(text_form(slot.value).c_str(), 0)) return 0;
        }
        return 1;
    } catch (...) {
        return 0;
    }
}

int CdvValueObject::GetChangeCount(std::uint64_t& count) const {
    if (!vireohost::change_counts_enabled()) return 0;
    const StoredObject* object = Object();
    if (!object) {
        count = 0;
        return 1;
    }
    ReadGuard guard(object->dataSet);
    count = vireohost::change_count(*object);
    return 1;
}

CdvGenericObject::CdvGenericObject(std::uint32_t userInstance, const char* dataSetPath, const char* objectName, int,
                                   void*, int)
    : CdvValueObject(userInstance, dataSetPath, objectName) {}

CdvSysGenericObject::CdvSysGenericObject(std::uint32_t userInstance, const char* dataSetPath,
                                         const char* objectName, int, void*)
    : CdvValueObject(userInstance, dataSetPath, objectName) {}
