// Module lifecycle, the pxprop data set's location and the record cache.
#include "frame/module.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/export.h"
#include "classify/fluid_class.h"
#include "frame/mixture.h"
#include "frame/text.h"
#include "host_services.h"

namespace vireo {
namespace {

CStrList* g_cache = nullptr;
char g_pxpropFileName[PXPROP_PATH_CAPACITY] = "";
std::uint32_t g_pxpropUserInstance = 0;

// Records bound to a stream: an intrusive list through the records.
CdvPropertyObject* g_boundHead = nullptr;

// Names whose records are being built. A composition that names one of them
// leads back to a mixture under construction.
constexpr int MAX_LOAD_DEPTH = 32;
const char* g_loading[MAX_LOAD_DEPTH];
std::size_t g_loadingLength[MAX_LOAD_DEPTH];
int g_loadingDepth = 0;

// Records of names the data set does not hold are cached (so that the store
// is not asked again) up to this many; past it such names get no record and
// the store is asked each time. Every distinct unknown name would otherwise
// stay in memory until Vireo32_Terminate. Invalid records are never evicted:
// mixtures and corresponding-component links may point to them.
constexpr int MAX_INVALID_RECORDS = 1024;
int g_invalidRecords = 0;

// Cache keys of the records that stand for a fluid as a member of its own
// stream's composition start with this mark, which no fluid name holds.
constexpr char kTwinMark = '\x1f';

bool is_loading(std::string_view name)
{
    for (int i = 0; i < g_loadingDepth; ++i)
        if (std::string_view(g_loading[i], g_loadingLength[i]) == name) return true;
    return false;
}

bool is_rov_mode(const char* mode) { return mode && iequals(bounded_view(mode, 4), "ROV"); }

// The four evaluations of the maths warm-up; their results are discarded.
void math_warm_up()
{
    volatile double sink;
    sink = std::pow(10.0, 2.0);
    sink = std::log10(10.0);
    sink = std::log(10.0);
    sink = std::exp(10.0);
    (void)sink;
}

// Stores a composed path, or, when it would not fit, an empty location and one
// message: a path cut short would name some other file.
void set_location(const char* composed, std::size_t length)
{
    if (length >= sizeof g_pxpropFileName) {
        g_pxpropFileName[0] = '\0';
        m_printf("pxprop data set path is %zu characters long, more than the %zu the library holds; "
                 "the data set is not located",
                 length, sizeof g_pxpropFileName - 1);
        return;
    }
    std::memcpy(g_pxpropFileName, composed, length + 1);
}

// ROV mode: the profile's "PlumbDir", one trailing backslash removed, then
// "\size\pxprop".
void locate_rov(unsigned profileCapacity)
{
    char dir[512] = "";
    GetProfileStringA("Tolvenmark", "PlumbDir", "", dir, profileCapacity);
    dir[sizeof dir - 1] = '\0';
    std::size_t n = std::strlen(dir);
    if (n > 0 && dir[n - 1] == '\\') dir[--n] = '\0';
    char composed[sizeof dir + 16];
    const int length = std::snprintf(composed, sizeof composed, "%s\\size\\pxprop", dir);
    set_location(composed, static_cast<std::size_t>(length));
}

void locate_zak(const char* suffix)
{
    char dir[512] = "";
    ZAKRegGetInstallDir("SystemCacheDir", dir, sizeof dir);
    dir[sizeof dir - 1] = '\0';
    char composed[sizeof dir + 16];
    const int length = std::snprintf(composed, sizeof composed, "%s%s", dir, suffix);
    set_location(composed, static_cast<std::size_t>(length));
}

}  // namespace

std::mutex& module_lock()
{
    static std::mutex lock;
    return lock;
}

CStrList* prop_cache() { return g_cache; }

void pxprop_location(std::uint32_t* userInstance, char* path)
{
    if (userInstance) *userInstance = g_pxpropUserInstance;
    if (path) std::memcpy(path, g_pxpropFileName, sizeof g_pxpropFileName);
}

void track_binding(CdvPropertyObject& r)
{
    const bool needs = r.streamBound || r.streamComposition || r.stream;
    if (needs && !r.inBoundList) {
        r.boundPrev = nullptr;
        r.boundNext = g_boundHead;
        if (g_boundHead) g_boundHead->boundPrev = &r;
        g_boundHead = &r;
        r.inBoundList = true;
    } else if (!needs && r.inBoundList) {
        untrack_binding(r);
    }
}

void untrack_binding(CdvPropertyObject& r)
{
    if (!r.inBoundList) return;
    if (r.boundPrev) r.boundPrev->boundNext = r.boundNext;
    else g_boundHead = r.boundNext;
    if (r.boundNext) r.boundNext->boundPrev = r.boundPrev;
    r.boundPrev = r.boundNext = nullptr;
    r.inBoundList = false;
}

void prop_cache_add(CStrList* cache, std::string_view name)
{
    if (!cache || name.empty()) return;
    // Names are passed to the host as texts; a name with an embedded
    // terminator would be a different name there.
    if (name.find('\0') != std::string_view::npos || name[0] == kTwinMark) return;
    char key[PXPROP_PATH_CAPACITY];
    if (name.size() >= sizeof key) return;
    std::memcpy(key, name.data(), name.size());
    key[name.size()] = '\0';
    if (cache->IsMember(key)) return;
    if (is_loading(name)) {
        m_printf("composition of mixture '%s' leads back to itself; that member is left out", key);
        return;
    }
    if (g_loadingDepth >= MAX_LOAD_DEPTH) {
        m_printf("compositions nested more than %d deep at '%s'; that member is left out", MAX_LOAD_DEPTH, key);
        return;
    }

    std::uint32_t userInstance = 0;
    char path[PXPROP_PATH_CAPACITY];
    pxprop_location(&userInstance, path);
    if (g_invalidRecords >= MAX_INVALID_RECORDS && !CdvSysGenericObject(userInstance, path, key, 0, nullptr).IsValid())
        return;

    g_loading[g_loadingDepth] = key;
    g_loadingLength[g_loadingDepth] = name.size();
    ++g_loadingDepth;
    CdvPropertyObject* record = nullptr;
    try {
        record = new (0) CdvPropertyObject(userInstance, path, key);
    } catch (...) {
        --g_loadingDepth;
        throw;
    }
    --g_loadingDepth;
    if (!record) return;
    if (!record->IsValid()) ++g_invalidRecords;
    cache->AddText(key, reinterpret_cast<std::uint64_t>(record));
}

CdvPropertyObject* prop_cache_pure_twin(CStrList* cache, const char* name)
{
    if (!cache || !name || !name[0]) return nullptr;
    char key[PXPROP_PATH_CAPACITY + 1];
    const int length = std::snprintf(key, sizeof key, "%c%s", kTwinMark, name);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof key) return nullptr;
    if (CdvPropertyObject* twin = prop_cache_find(cache, key)) return twin;
    if (is_loading(name) || g_loadingDepth >= MAX_LOAD_DEPTH) return nullptr;
    std::uint32_t userInstance = 0;
    char path[PXPROP_PATH_CAPACITY];
    pxprop_location(&userInstance, path);
    g_loading[g_loadingDepth] = name;
    g_loadingLength[g_loadingDepth] = std::strlen(name);
    ++g_loadingDepth;
    CdvPropertyObject* twin = nullptr;
    try {
        twin = new (0) CdvPropertyObject(userInstance, path, name);
    } catch (...) {
        --g_loadingDepth;
        throw;
    }
    --g_loadingDepth;
    if (twin) cache->AddText(key, reinterpret_cast<std::uint64_t>(twin));
    return twin;
}

CdvPropertyObject* prop_cache_find(CStrList* cache, std::string_view name)
{
    if (!cache) return nullptr;
    char key[PXPROP_PATH_CAPACITY];
    if (name.size() >= sizeof key) return nullptr;
    std::memcpy(key, name.data(), name.size());
    key[name.size()] = '\0';
    int index = 0;
    if (!cache->IsMember(key) || !cache->GetIndex(key, index)) return nullptr;
    std::uint64_t data = 0;
    cache->GetTextAt(index, &data);
    return reinterpret_cast<CdvPropertyObject*>(data);
}

CdvPropertyObject* cached_record(std::string_view name)
{
    CStrList* cache = g_cache;
    if (!cache || name.empty() || name.size() >= PXPROP_PATH_CAPACITY) return nullptr;
    // One lookup when the record is cached already, which is every call but
    // the first for a name.
    char key[PXPROP_PATH_CAPACITY];
    std::memcpy(key, name.data(), name.size());
    key[name.size()] = '\0';
    int index = 0;
    if (cache->GetIndex(key, index)) {
        std::uint64_t data = 0;
        cache->GetTextAt(index, &data);
        return reinterpret_cast<CdvPropertyObject*>(data);
    }
    prop_cache_add(cache, name);
    return prop_cache_find(cache, name);
}

void prop_cache_unbind_all(CStrList* cache)
{
    if (!cache) return;
    CdvPropertyObject* r = g_boundHead;
    while (r) {
        CdvPropertyObject* next = r->boundNext;
        if (r->IsValid()) UnbindStream(*r);
        r = next;
    }
}

void prop_cache_clear(CStrList* cache)
{
    if (!cache) return;
    for (int i = 0; i < cache->GetLength(); ++i) {
        std::uint64_t data = 0;
        const char* text = cache->GetTextAt(i, &data);
        auto* record = reinterpret_cast<CdvPropertyObject*>(data);
        if (text && text[0] && record) {
            untrack_binding(*record);
            delete record;
        }
    }
    g_boundHead = nullptr;
    g_invalidRecords = 0;
    cache->RemoveAll();
    delete cache;
}

}  // namespace vireo

using namespace vireo;

VIREO_EXPORT void Vireo32_Initialize(void)
{
    guarded_void([] {
        if (!g_cache) g_cache = new CStrList;
    });
}

VIREO_EXPORT void Vireo32_Terminate(void)
{
    guarded_void([] {
        if (!g_cache) return;
        CStrList* cache = g_cache;
        g_cache = nullptr;
        prop_cache_clear(cache);
        release_class_lists();
    });
}

VIREO_EXPORT int lib_prop_init_set_pxprop_file_name(const char* mode)
{
    return guarded(1, [&] {
        if (is_rov_mode(mode)) locate_rov(512);
        else locate_zak("\\pxprop");
        math_warm_up();
        return 1;
    });
}

VIREO_EXPORT int lib_prop_init_set_pxprop_file_name_api_init(std::uint32_t userInstance, const char* mode)
{
    return guarded(1, [&] {
        if (is_rov_mode(mode)) {
            locate_rov(256);
        } else {
            locate_zak("\\PXPROP");
            g_pxpropUserInstance = userInstance;
        }
        math_warm_up();
        return 1;
    });
}

VIREO_EXPORT int lib_prop_init_get_pxprop_file_name(char* path)
{
    return guarded(1, [&] {
        if (path) std::memcpy(path, g_pxpropFileName, sizeof g_pxpropFileName);
        return 1;
    });
}

VIREO_EXPORT int lib_prop_init_get_pxprop_file_name_api(std::uint32_t* userInstance, char* path)
{
    return guarded(1, [&] {
        pxprop_location(userInstance, path);
        return 1;
    });
}

VIREO_EXPORT void lib_math_init(void) { math_warm_up(); }
