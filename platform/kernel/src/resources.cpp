// The resource table of the running program.
#include "resources.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

namespace kint {
HMODULE main_module();
}

namespace {

// An integer or a text (kept upper-case) naming a type or a resource.
struct ResKey {
    bool is_int = false;
    WORD id = 0;
    std::string text;
    bool operator==(const ResKey& o) const { return is_int == o.is_int && (is_int ? id == o.id : text == o.text); }
};

// An integer resource pointer gives its low word. Text such as "#123", with only decimal digits
// and a value up to 65535, also becomes an integer, so "#12" equals 12. Other text is upper-cased
// in ASCII only, so "Icon" becomes "ICON".
ResKey key_of(LPCSTR p) {
    ResKey k;
    if (IS_INTRESOURCE(p)) {
        k.is_int = true;
        k.id = (WORD)(ULONG_PTR)p;
        return k;
    }
    std::string s = p;
    if (s.size() > 1 && s[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(s.c_str() + 1, &end, 10);
        if (end && !*end && v <= 0xFFFF) {
            k.is_int = true;
            k.id = (WORD)v;
            return k;
        }
    }
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    k.text = s;
    return k;
}

// The data pointer is stored, not copied, and size is narrowed to DWORD.
struct Resource {
    ResKey type, name;
    const void* data;
    DWORD size;
};

struct Table {
    std::mutex mu;
    std::vector<Resource*> items;  // never freed: handles to them live as long as the program
};
Table& table() {
    static Table* t = new Table();
    return *t;
}

// Null or the main module's handle both mean this program; any other module is refused.
bool own_module(HMODULE h) { return !h || h == kint::main_module(); }

// LoadResource returns this address for a resource registered with null data, so success stays
// distinct from the null failure result.
const unsigned char kEmpty[1] = {0};

}  // namespace

namespace kernel {
// Registering the same type and name again replaces data and size in place, so handles already
// returned by FindResourceA stay valid.
void register_resource(LPCSTR type, LPCSTR name, const void* data, size_t size) {
    if (!type || !name) return;
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    ResKey tk = key_of(type), nk = key_of(name);
    for (Resource* r : t.items)
        if (r->type == tk && r->name == nk) {
            r->data = data;
            r->size = (DWORD)size;
            return;
        }
    t.items.push_back(new Resource{tk, nk, data, (DWORD)size});
}
}  // namespace kernel

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    if (!lpName || !lpType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!own_module(hModule)) {  // libraries carry no resources of the layer
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    ResKey tk = key_of(lpType), nk = key_of(lpName);
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    // Records whether the type occurred at all, to choose between the two not-found errors.
    bool type_seen = false;
    for (Resource* r : t.items) {
        if (!(r->type == tk)) continue;
        type_seen = true;
        if (r->name == nk) return reinterpret_cast<HRSRC>(r);
    }
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
}

namespace {
// Checks h by searching the table, so a value that FindResourceA never returned gives null rather
// than being dereferenced.
Resource* resource_of(HRSRC h) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    for (Resource* r : t.items)
        if (reinterpret_cast<HRSRC>(r) == h) return r;
    return nullptr;
}
}  // namespace

HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) {
    Resource* r = own_module(hModule) ? resource_of(hResInfo) : nullptr;
    if (!r) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // The data pointer itself serves as the HGLOBAL, which is why LockResource only returns its
    // argument.
    return const_cast<void*>(r->data ? r->data : kEmpty);
}

LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
    Resource* r = own_module(hModule) ? resource_of(hResInfo) : nullptr;
    if (!r) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    return r->size;
}

// Nothing is released, and FALSE is always returned.
BOOL FreeResource(HGLOBAL) { return FALSE; }
