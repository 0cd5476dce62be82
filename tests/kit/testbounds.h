// How long a test waits for an event and how much work a stress test does,
// for the build it runs in and a loaded machine.
#pragma once

namespace testkit {

// The bound of a wait for an event that comes: far above what a sanitizer
// build takes on a loaded machine (programs started eight at a time at a load
// of 60 took over 10 s), and below QtTest's limit of 300 s for one test
// function, so a failed wait ends its row cleanly. It costs nothing when the
// event comes.
constexpr int kEventWaitMs = 120000;

// Whether this program runs under a sanitizer, which makes threaded code
// several times slower. A stress test runs fewer or smaller rounds of the same
// race there.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

} // namespace testkit
