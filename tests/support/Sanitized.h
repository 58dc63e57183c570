#pragma once

// Whether this build runs under AddressSanitizer or ThreadSanitizer (scripts/sanitize.sh):
// code runs several times slower there, and under AddressSanitizer freed memory is kept
// aside, so waits and memory peaks mean something else.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZED
#endif
#if __has_feature(thread_sanitizer)
#define KV_THREAD_SANITIZED
#endif
#endif

namespace Sanitized {

#ifdef KV_ADDRESS_SANITIZED
constexpr bool address = true;
#else
constexpr bool address = false;
#endif

#ifdef KV_THREAD_SANITIZED
constexpr bool thread = true;
#else
constexpr bool thread = false;
#endif

// Any sanitizer: its runtime comes first in every program of the build and brings its own
// allocator, and the build links the lazily loaded libraries themselves.
constexpr bool any = address || thread;

} // namespace Sanitized
