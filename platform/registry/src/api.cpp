// The registry functions over the store. An open key handle names its key by root, path and serial
// number; each call finds the key again in the file as it is now, so changes of other processes are
// seen at once and a handle to a key that was deleted meanwhile fails with ERROR_KEY_DELETED.
#include <cstring>
#include <map>
#include <mutex>

#include "store.h"
#include "winreg.h"

using regstore::Key;
using regstore::Tree;
using regstore::Value;

namespace {

// What a handle stands for. root indexes tree.roots, path holds the key names below it in the
// spelling stored in the tree, id is the serial number resolve compares, and access holds the
// rights with_key checks.
struct OpenKey {
    int root = 0;
    std::vector<std::string> path;
    uint64_t id = 0;
    REGSAM access = KEY_ALL_ACCESS;
};

// g_mu guards g_handles and g_next only; lookup copies an OpenKey out under it, so no registry
// transaction runs while it is held.
std::mutex g_mu;
std::map<uintptr_t, OpenKey> g_handles;
// g_next only grows, starting at 0x1000 in steps of 4, so a later add_handle does not hand out the
// number of a closed handle again.
uintptr_t g_next = 0x1000;

// The index matches the order of tree.roots in store.cpp: HKEY_CLASSES_ROOT is 0 and
// HKEY_LOCAL_MACHINE is 2. Any other handle gives -1.
int predefined_root(HKEY h) {
    const HKEY roots[regstore::kRootCount] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                                              HKEY_CURRENT_CONFIG};
    for (int i = 0; i < regstore::kRootCount; ++i)
        if (h == roots[i]) return i;
    return -1;
}

// Other masks are kept as given. KEY_READ (0x20019) holds KEY_QUERY_VALUE (1) and
// KEY_ENUMERATE_SUB_KEYS (8) but not KEY_SET_VALUE (2), so a write through such a handle fails in
// with_key with ERROR_ACCESS_DENIED.
REGSAM effective(REGSAM sam) {
    if (sam & MAXIMUM_ALLOWED) return KEY_ALL_ACCESS;
    return sam;
}

// What a handle stands for; false for a handle that is not open.
bool lookup(HKEY h, OpenKey& out) {
    // Root handles have no entry in g_handles. They stand for an empty path, the serial number r+1
    // that Tree() gives each root, and full access.
    int r = predefined_root(h);
    if (r >= 0) {
        out = OpenKey{r, {}, (uint64_t)r + 1, KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard<std::mutex> lock(g_mu);
    auto it = g_handles.find((uintptr_t)h);
    if (it == g_handles.end()) return false;
    out = it->second;
    return true;
}

HKEY add_handle(OpenKey k) {
    std::lock_guard<std::mutex> lock(g_mu);
    uintptr_t h = g_next;
    g_next += 4;
    g_handles.emplace(h, std::move(k));
    return (HKEY)h;
}

// The key of a handle in the current tree: ERROR_SUCCESS, ERROR_INVALID_HANDLE or ERROR_KEY_DELETED.
LONG resolve(Tree& tree, const OpenKey& ok, Key*& out) {
    // The key is found by name from its root on every call, with find ignoring letter case. For a
    // handle to Software\A with id 17, a key A that another process deleted and made again gets a
    // new id from take_id, so 17 no longer matches and the call gives ERROR_KEY_DELETED.
    Key* k = &tree.roots[ok.root];
    for (const std::string& part : ok.path) {
        k = k->find(part);
        if (!k) return ERROR_KEY_DELETED;
    }
    if (k->id != ok.id) return ERROR_KEY_DELETED;
    out = k;
    return ERROR_SUCCESS;
}

// dst must hold name.size()+1 bytes. Both callers check the caller's count for that first.
void copy_name(LPSTR dst, const std::string& name) {
    std::memcpy(dst, name.data(), name.size());
    dst[name.size()] = '\0';
}

// Copies value data into the caller's buffer following the RegQueryValueExA rules.
LONG give_data(const Value& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // The type is reported even when the data does not fit. With no size pointer only the type is
    // given, and with no buffer only the size. A 4-byte value asked into a 2-byte buffer sets
    // *lpcbData to 4, leaves the buffer alone and gives ERROR_MORE_DATA.
    if (lpType) *lpType = v.type;
    DWORD need = (DWORD)v.data.size();
    if (!lpcbData) return ERROR_SUCCESS;
    if (!lpData) {
        *lpcbData = need;
        return ERROR_SUCCESS;
    }
    if (*lpcbData < need) {
        *lpcbData = need;
        return ERROR_MORE_DATA;
    }
    if (need) std::memcpy(lpData, v.data.data(), need);
    *lpcbData = need;
    return ERROR_SUCCESS;
}

// Windows' limits on a key path below an open key: a name of more than 255 bytes is an invalid
// parameter, a key more than 512 levels below its root a bad path name.
LONG check_path(const OpenKey& base, const std::vector<std::string>& parts) {
    for (const std::string& part : parts)
        if (part.size() > regstore::kMaxKeyName) return ERROR_INVALID_PARAMETER;
    // The depth counts the levels already below the root in base as well. A base 510 levels down
    // plus a three-part sub-key is 513 and fails.
    if (base.path.size() + parts.size() > regstore::kMaxDepth) return ERROR_BAD_PATHNAME;
    return ERROR_SUCCESS;
}

// Opens (or, with create, makes) hKey\sub_key and gives back a new handle.
LONG open_or_create(HKEY hKey, LPCSTR lpSubKey, REGSAM sam, bool create, PHKEY phkResult, LPDWORD disposition) {
    // The result is cleared first, so it is null on every failure below.
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!lookup(hKey, base)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts = regstore::split_path(lpSubKey ? lpSubKey : "");
    if (LONG bad = check_path(base, parts)) return bad;
    // A root with no sub-key gives back the root pseudo-handle with no file access. A non-root
    // handle with no sub-key goes through the transaction and gets a new handle to the same key,
    // once it is found still to exist.
    if (parts.empty() && predefined_root(hKey) >= 0) {
        if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    OpenKey result = base;
    // The new handle's rights come from sam alone and are not limited by the rights of base.
    result.access = effective(sam);
    DWORD disp = REG_OPENED_EXISTING_KEY;
    // Opening takes a shared lock and changes nothing. Creating takes the exclusive lock, and the
    // file is rewritten only when changed is set.
    LONG rc = regstore::transact(create, [&](Tree& tree, bool& changed) -> LONG {
        Key* k;
        LONG r = resolve(tree, base, k);
        if (r != ERROR_SUCCESS) return r;
        for (const std::string& part : parts) {
            Key* sub = k->find(part);
            if (!sub) {
                if (!create) return ERROR_FILE_NOT_FOUND;
                // The new key goes in at its sorted place, because find's binary search relies on
                // subs staying ordered by compare_names.
                size_t at = k->lower_bound(part);
                auto made = std::make_unique<Key>();
                made->name = part;
                made->id = tree.take_id();
                sub = made.get();
                k->subs.insert(k->subs.begin() + (ptrdiff_t)at, std::move(made));
                // This reports a new key when any level was made, even if only a key in between
                // was missing.
                disp = REG_CREATED_NEW_KEY;
                changed = true;
            }
            // The stored spelling is recorded, not the caller's; the two can differ only in letter
            // case.
            result.path.push_back(sub->name);
            k = sub;
        }
        result.id = k->id;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = disp;
    *phkResult = add_handle(std::move(result));
    return ERROR_SUCCESS;
}

// Runs fn on the key of a handle, after checking the handle's access.
LONG with_key(HKEY hKey, REGSAM need, bool write, const std::function<LONG(Tree&, Key&, bool&)>& fn) {
    OpenKey ok;
    if (!lookup(hKey, ok)) return ERROR_INVALID_HANDLE;
    // Rights are checked before the file is touched. The key is resolved inside the transaction,
    // under the file lock.
    if ((ok.access & need) != need) return ERROR_ACCESS_DENIED;
    return regstore::transact(write, [&](Tree& tree, bool& changed) -> LONG {
        Key* k;
        LONG r = resolve(tree, ok, k);
        if (r != ERROR_SUCCESS) return r;
        return fn(tree, *k, changed);
    });
}

}  // namespace

extern "C" {

// Reserved, class, options and security attributes are ignored, so REG_OPTION_VOLATILE keys are
// written to the file like any other.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
    return open_or_create(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, KEY_ALL_ACCESS, true, phkResult, nullptr);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return open_or_create(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    // The same handle value is given back and no new handle is made, so closing the result closes
    // hKey as well. Whether the key still exists is not checked here.
    if (!lpSubKey || !*lpSubKey) {
        OpenKey ok;
        if (!lookup(hKey, ok)) return ERROR_INVALID_HANDLE;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return open_or_create(hKey, lpSubKey, KEY_ALL_ACCESS, false, phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
    // Roots are never in the map. Closing one succeeds and leaves it usable.
    if (predefined_root(hKey) >= 0) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(g_mu);
    return g_handles.erase((uintptr_t)hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    // NULL data of size zero stores an empty value. A NULL or empty name both mean the default
    // value.
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::string name = lpValueName ? lpValueName : "";
    if (name.size() > regstore::kMaxValueName) return ERROR_INVALID_PARAMETER;
    // The bytes are stored as given. A REG_SZ without exactly one terminating zero goes into the
    // file in hex(1): form.
    std::string data = cbData ? std::string((const char*)lpData, cbData) : std::string();
    return with_key(hKey, KEY_SET_VALUE, true, [&](Tree&, Key& k, bool& changed) -> LONG {
        k.put_value(Value{name, dwType, data});
        // Always set, so setting the same data again still rewrites the file.
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // A size pointer without a buffer is a size query.
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::string name = lpValueName ? lpValueName : "";
    return with_key(hKey, KEY_QUERY_VALUE, false, [&](Tree&, Key& k, bool&) -> LONG {
        Value* v = k.find_value(name);
        if (!v) return ERROR_FILE_NOT_FOUND;
        return give_data(*v, lpType, lpData, lpcbData);
    });
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    std::string name = lpValueName ? lpValueName : "";
    return with_key(hKey, KEY_SET_VALUE, true, [&](Tree&, Key& k, bool& changed) -> LONG {
        if (!k.erase_value(name)) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    OpenKey base;
    if (!lookup(hKey, base)) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts = regstore::split_path(lpSubKey);
    // An empty sub-key on a non-root handle deletes the handle's own key.
    if (parts.empty() && predefined_root(hKey) >= 0) return ERROR_ACCESS_DENIED;  // a root stays
    return regstore::transact(true, [&](Tree& tree, bool& changed) -> LONG {
        Key* parent;
        LONG r = resolve(tree, base, parent);
        if (r != ERROR_SUCCESS) return r;
        std::string last;
        if (parts.empty()) {
            // Deletes the key of the handle itself: find its parent.
            parent = &tree.roots[base.root];
            // The full base path was just resolved in this same tree, so each find here succeeds;
            // base.path is not empty because roots were turned away above.
            for (size_t i = 0; i + 1 < base.path.size(); ++i) parent = parent->find(base.path[i]);
            last = base.path.back();
        } else {
            for (size_t i = 0; i + 1 < parts.size(); ++i) {
                parent = parent->find(parts[i]);
                if (!parent) return ERROR_FILE_NOT_FOUND;
            }
            last = parts.back();
        }
        // The position is needed for erase, so this uses lower_bound and a compare instead of
        // find.
        size_t at = parent->lower_bound(last);
        if (at >= parent->subs.size() || regstore::compare_names(parent->subs[at]->name, last) != 0)
            return ERROR_FILE_NOT_FOUND;
        // A key that still has sub-keys is refused. Erasing one frees it, and later calls through
        // handles to it fail in resolve.
        if (!parent->subs[at]->subs.empty()) return ERROR_ACCESS_DENIED;
        parent->subs.erase(parent->subs.begin() + (ptrdiff_t)at);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    return with_key(hKey, KEY_ENUMERATE_SUB_KEYS, false, [&](Tree&, Key& k, bool&) -> LONG {
        // Indexes follow the case-ignoring sorted order of subs, so a key added between calls
        // shifts the later indexes.
        if (dwIndex >= k.subs.size()) return ERROR_NO_MORE_ITEMS;
        const std::string& name = k.subs[dwIndex]->name;
        // The count given in includes the terminating zero; the count given back does not. "Run"
        // needs 4, and with 3 the call fails, leaving the count unchanged.
        if (*lpcchName < name.size() + 1) return ERROR_MORE_DATA;
        copy_name(lpName, name);
        *lpcchName = (DWORD)name.size();
        if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = '\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    // A local copy, because cchName is passed by value and the Ex form writes through its pointer.
    DWORD cch = cchName;
    return RegEnumKeyExA(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    return with_key(hKey, KEY_QUERY_VALUE, false, [&](Tree&, Key& k, bool&) -> LONG {
        if (dwIndex >= k.values().size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = k.values()[dwIndex];
        // The name is copied before the data, so when the data does not fit, the name is already
        // written and ERROR_MORE_DATA is returned.
        if (*lpcchValueName < v.name.size() + 1) return ERROR_MORE_DATA;
        copy_name(lpValueName, v.name);
        *lpcchValueName = (DWORD)v.name.size();
        return give_data(v, lpType, lpData, lpcbData);
    });
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime) {
    return with_key(hKey, KEY_QUERY_VALUE, false, [&](Tree&, Key& k, bool&) -> LONG {
        if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = '\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpcSubKeys) *lpcSubKeys = (DWORD)k.subs.size();
        // Lengths are in bytes and leave out the terminating zero.
        if (lpcbMaxSubKeyLen) {
            size_t m = 0;
            for (const auto& s : k.subs) m = std::max(m, s->name.size());
            *lpcbMaxSubKeyLen = (DWORD)m;
        }
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = (DWORD)k.values().size();
        size_t mn = 0, md = 0;
        for (const Value& v : k.values()) {
            mn = std::max(mn, v.name.size());
            md = std::max(md, v.data.size());
        }
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = (DWORD)mn;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = (DWORD)md;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

// transact has already synced each successful write to disk and renamed it into place, so only the
// handle is checked here.
LONG RegFlushKey(HKEY hKey) {
    OpenKey ok;
    return lookup(hKey, ok) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // extern "C"
