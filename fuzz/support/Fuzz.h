#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target needs: the input as bytes, a check that stops the run, and an application for
// readers built on Qt's event machinery.

// A failed check aborts, which libFuzzer reports as a finding and keeps the input that caused it.
#define FUZZ_CHECK(condition) ((condition) ? void(0) : ::glimmet::fuzz::checkFailed(#condition, __FILE__, __LINE__))

namespace glimmet::fuzz {

[[noreturn]] inline void checkFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// One application for the whole process, never destroyed: libFuzzer ends the process with exit().
inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

}  // namespace glimmet::fuzz
