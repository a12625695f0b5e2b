// Tells ThreadSanitizer of an order between two threads that it cannot see by itself: one
// made inside a library that is not built for it, such as Qt's blocking queued calls. In
// other builds these do nothing.
#pragma once

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* Address);
extern "C" void __tsan_release(void* Address);
#endif

namespace zz {

// What this thread did so far happens before whatever follows a HappensAfter on Token.
inline void HappensBefore([[maybe_unused]] void* Token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(Token);
#endif
}

inline void HappensAfter([[maybe_unused]] void* Token) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(Token);
#endif
}

} // namespace zz
