// Resources compiled into a program. A program registers each resource with SUITE_RESOURCE (or, for
// a file's bytes, the CMake function suite_add_resource), and finds it with FindResourceA,
// LoadResource, LockResource and SizeofResource on its own module (NULL or GetModuleHandleA(NULL)).
//
// Types and names are integers (MAKEINTRESOURCE, the RT_* types) or texts ("EXE", "PIC"); texts
// match without regard to letter case and "#138" stands for the integer 138, as on Windows.
// An icon resource (RT_GROUP_ICON) holds a whole .ico file; the layer keeps no separate RT_ICON
// entries for its images.
#pragma once
#include <cstddef>

#include "winbase.h"

namespace kernel {

// Adds a resource of the running program. The bytes must live as long as the program (static data).
// A second registration of the same type and name replaces the first.
void register_resource(LPCSTR type, LPCSTR name, const void* data, size_t size);
inline void register_resource(LPCSTR type, int id, const void* data, size_t size) {
    register_resource(type, MAKEINTRESOURCEA(id), data, size);
}

struct ResourceRegistrar {
    ResourceRegistrar(LPCSTR type, LPCSTR name, const void* data, size_t size) {
        register_resource(type, name, data, size);
    }
    ResourceRegistrar(LPCSTR type, int id, const void* data, size_t size) { register_resource(type, id, data, size); }
};

}  // namespace kernel

#define SUITE_RESOURCE_CAT2(a, b) a##b
#define SUITE_RESOURCE_CAT(a, b) SUITE_RESOURCE_CAT2(a, b)
// SUITE_RESOURCE(RT_DIALOG, 131, bytes, sizeof bytes); SUITE_RESOURCE("EXE", 138, p, n);
// Place it in a source file of the program itself: a registrar in a static library is linked only
// when something else in its object file is used.
#define SUITE_RESOURCE(type, id, data, size) \
    static ::kernel::ResourceRegistrar SUITE_RESOURCE_CAT(suite_resource_, __LINE__)(type, id, data, size)
