#pragma once

namespace glimmet::lazyLibrary {

// Libraries the first frame does not need are not linked: each is opened the first time one of its
// functions is called, through a forwarder defined with GLIMMET_FORWARD. A library or function that is
// not there ends the process with the loader's message, as a missing library at start would. Safe on
// any thread.
void* symbol(const char* soname, const char* name);

template <typename Function>
Function symbol(const char* soname, const char* name) {
    return reinterpret_cast<Function>(symbol(soname, name));
}

// True once this process has opened the library, whoever opened it.
bool isOpen(const char* soname);

}  // namespace glimmet::lazyLibrary

// Defines `name` with the signature its library's header declares (a drifted signature does not compile);
// the real function is looked up once, every later call goes straight through.
#define GLIMMET_FORWARD(soname, result, name, parameters, arguments)                           \
    result name parameters {                                                                   \
        static const auto real = glimmet::lazyLibrary::symbol<decltype(&name)>(soname, #name); \
        return real arguments;                                                                 \
    }
