#pragma once

// Whether this build runs under AddressSanitizer (scripts/sanitize.sh): code runs several
// times slower there, and freed memory is kept aside, so waits and memory peaks mean
// something else.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZED
#endif
#endif

namespace Sanitized {

#ifdef KV_ADDRESS_SANITIZED
constexpr bool address = true;
#else
constexpr bool address = false;
#endif

} // namespace Sanitized
