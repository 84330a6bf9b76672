// Host object store: stored objects with named, typed slots and inheritance,
// grouped in data sets.
//
// A data set is either a file (a TOML document, read once per path and kept
// in memory) or an in-memory data set created through the host API
// (vireohost.h), whose path is "mem:" followed by its name. Opening an object
// is a hash lookup in its data set.
//
// Class chain (each derives from the next): CdvSysGenericObject,
// CdvGenericObject, CdvValueObject, CdvBaseObject, CdvBase, CdvBaseMem.
// A host stream (CdvStream) is a CdvGenericObject.
#ifndef VIREO_HOST_OBJECT_STORE_H
#define VIREO_HOST_OBJECT_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host_api.h"
#include "host_strings.h"

namespace vireohost {
struct StoredObject;  // internal to the store
struct SlotValue;     // internal to the store
}  // namespace vireohost

// One typed slot value: a number with or without units, a text, or a list of
// texts. A cleared slot is not valid. Text() and Units() point into the slot
// and stay valid until it is cleared, assigned or destroyed.
class VIREOHOST_API CdvSlot {
public:
    CdvSlot(void* owner = nullptr, int flags = 0);
    CdvSlot(const CdvSlot&);
    CdvSlot& operator=(const CdvSlot&);
    ~CdvSlot();

    void Clear();
    int IsValid() const;
    int IsNumber() const;
    int IsText() const;
    int IsList() const;
    int HasUnits() const;    // a number stored with a unit text
    double Number() const;   // 0.0 unless IsNumber
    const char* Text() const;   // "" unless IsText
    const char* Units() const;  // "" unless HasUnits
    CStrList List() const;      // a copy; empty unless IsList

    // Used by the store to fill the slot.
    void Assign(const vireohost::SlotValue& value);

private:
    std::unique_ptr<vireohost::SlotValue> value_;
};

// Allocation through the host's allocator. The int argument is the host's
// allocation flag; the stand-in ignores it. Failure gives null (no throw).
class VIREOHOST_API CdvBaseMem {
public:
    static void* operator new(std::size_t size, int flags) noexcept;
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, int flags) noexcept;
    // Plain new is the same allocator with flag 0.
    static void* operator new(std::size_t size) noexcept { return operator new(size, 0); }
};

class VIREOHOST_API CdvBase : public CdvBaseMem {
public:
    virtual ~CdvBase() = default;
    virtual int IsValid() const { return 0; }
    virtual std::uint32_t UserInstance() const { return userInstance_; }

protected:
    std::uint32_t userInstance_ = 0;
};

class VIREOHOST_API CdvBaseObject : public CdvBase {
public:
    ~CdvBaseObject() override;
    int IsValid() const override;
    const char* ObjectName() const { return objectName_.c_str(); }
    const char* Fn() const { return dataSetPath_.c_str(); }          // the path as opened
    const char* FnWithPath() const { return dataSetPath_.c_str(); }  // the same path (no separate directory)

protected:
    CdvBaseObject(std::uint32_t userInstance, const char* dataSetPath, const char* objectName);
    // Null when the object does not exist (or was destroyed). The handle
    // holds the stored object: edits of an in-memory object are seen at once,
    // and a file data set stays in memory while a handle on it lives.
    const vireohost::StoredObject* Object() const;

private:
    std::string dataSetPath_;
    std::string objectName_;
    std::shared_ptr<vireohost::StoredObject> object_;
};

// Reads of slot values. "With inheritance" reads take the slot from the
// object or, when it lacks the slot, from the nearest object up its parent
// chain (the "@inherits" key of a data set) that has it; the walk ends at the
// first object met twice. When flag is not null it receives 1 when the value
// was inherited, 0 when it is the object's own. Every read fails (0) on an
// object that is not valid, and on a slot whose value is of another kind
// (a text read of a number, a numeric read of a text).
class VIREOHOST_API CdvValueObject : public CdvBaseObject {
public:
    // Text value of a slot, here or inherited. Nonzero when found and it fits:
    // a text that does not fit capacity (terminator included) gives 0 and an
    // empty buffer, never a cut-off name. A null text fails.
    virtual int GetValueWithInheritance(const char* slot, char* text, int* flag = nullptr,
                                        std::size_t capacity = 128) const;
    // Typed value of a slot, here or inherited; tested with CdvSlot::IsValid.
    virtual int GetValueWithInheritance(const char* slot, CdvSlot& value, int* flag = nullptr) const;
    // Numeric value of a slot, here or inherited, and its unit text ("" for a
    // number without units; units may be null). Nonzero when found and
    // numeric. A unit text that does not fit unitsCapacity gives 0, an empty
    // units buffer and leaves number unchanged: a number is never handed out
    // without its units.
    virtual int GetValueWithInheritance(const char* slot, double& number, char* units, int* flag,
                                        std::size_t unitsCapacity = 256) const;

    // The object's own slots only (no inheritance); bounded as above.
    int GetValue(const char* slot, double& number, char* units, std::size_t unitsCapacity = 128) const;
    int GetValue(const char* slot, CdvSlot& value) const;

    // Names of the object's own slots, in the store's order (file order),
    // appended to names; "@inherits" is not a slot.
    int GetSlots(CStrList& names, int, int) const;
    // Names into the first list; each value's text form into the second: a
    // number in its shortest exact form, a number with units as "647.096 K",
    // a text as it is, a list as its entries joined by ", ".
    int LoadAllSlots(CStrList& names, CStrList& values, int, int) const;

    // 1 and the object's change count in count: a number that differs from
    // every earlier one whenever a read through this handle could give
    // another answer (an edit of the object's slots or parent, of an object
    // up its parent chain, an object of its data set created or destroyed);
    // 0 for an object that is not valid. A file data set never changes. The
    // result is 0 (and count untouched) for a host that keeps no counts:
    // callers then compare what they read.
    int GetChangeCount(std::uint64_t& count) const;

protected:
    using CdvBaseObject::CdvBaseObject;
};

class VIREOHOST_API CdvGenericObject : public CdvValueObject {
public:
    CdvGenericObject(std::uint32_t userInstance, const char* dataSetPath, const char* objectName,
                     int flags = 0, void* context = nullptr, int mode = 0);
};

// A stored object of a system data set.
class VIREOHOST_API CdvSysGenericObject : public CdvValueObject {
public:
    CdvSysGenericObject(std::uint32_t userInstance, const char* dataSetPath, const char* objectName,
                        int flags = 0, void* context = nullptr);
};

// A host process stream: an object of the store.
class VIREOHOST_API CdvStream : public CdvGenericObject {
public:
    using CdvGenericObject::CdvGenericObject;
};

#endif
