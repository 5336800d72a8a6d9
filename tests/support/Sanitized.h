#pragma once

// Whether this test binary runs under AddressSanitizer: GCC says so with a macro, Clang only through
// __has_feature. Speed checks that only an unsanitized build can hold read it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
