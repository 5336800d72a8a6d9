#include "platform/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace glimmet::lazyLibrary {

namespace {

std::mutex g_mutex;

// Never destroyed: a thread still running while the process exits (a read begun at start, a worker
// being joined by a static's destructor) may make its first call then.
std::map<std::string, void*>& handles() {
    static auto* opened = new std::map<std::string, void*>;
    return *opened;
}

[[noreturn]] void fail(const char* soname, const char* what) {
    std::fprintf(stderr, "Glimmet can’t load %s: %s\n", soname, what ? what : "unknown error");
    std::abort();
}

}  // namespace

void* symbol(const char* soname, const char* name) {
    void* handle = nullptr;
    {
        std::lock_guard lock(g_mutex);
        void*& slot = handles()[soname];
        if (!slot) slot = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
        if (!slot) fail(soname, dlerror());
        handle = slot;
    }
    void* function = dlsym(handle, name);
    if (!function) fail(soname, dlerror());
    return function;
}

bool isOpen(const char* soname) {
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

}  // namespace glimmet::lazyLibrary
