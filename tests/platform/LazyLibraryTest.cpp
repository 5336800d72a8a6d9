#include "platform/LazyLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace glimmet;

namespace {

constexpr const char* kZlib = "libz.so.1";

void callWhileExiting() {
    // By now every static made after this handler was registered is gone.
    const auto version = lazyLibrary::symbol<const char* (*)()>(kZlib, "zlibVersion");
    const char* text = version();
    _exit(text && std::strchr("0123456789", text[0]) ? 0 : 3);
}

}  // namespace

// A thread still running as the process exits, or a static's destructor joining one, may make its first
// call of a library then: the libraries opened so far must outlive every other static.
TEST(LazyLibraryDeathTest, ACallMadeWhileTheProcessExitsStillFindsItsFunction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the first look-up, so it runs after the statics that look-up makes.
            std::atexit(callWhileExiting);
            const auto version = lazyLibrary::symbol<const char* (*)()>(kZlib, "zlibVersion");
            if (!version()) _exit(2);
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(LazyLibrary, OpensALibraryOnlyWhenAFunctionOfItIsAskedFor) {
    EXPECT_FALSE(lazyLibrary::isOpen("libqrencode.so.4"));
    EXPECT_NE(lazyLibrary::symbol("libqrencode.so.4", "QRcode_encodeString"), nullptr);
    EXPECT_TRUE(lazyLibrary::isOpen("libqrencode.so.4"));
}
