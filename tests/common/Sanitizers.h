// Sanitizers: what a test needs to know of the sanitizers it was built with.
// GCC says AddressSanitizer is on with __SANITIZE_ADDRESS__, clang only through
// __has_feature(address_sanitizer); a test that asks either alone misses one.
#pragma once

namespace Sanitizers {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool AddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool AddressSanitizer = true;
#else
inline constexpr bool AddressSanitizer = false;
#endif
#else
inline constexpr bool AddressSanitizer = false;
#endif

} // namespace Sanitizers
