#pragma once

// Counts what a render call must never do, on the threads a test marks as rendering: allocate or
// free memory, wait (for a lock another thread holds, on a condition or a semaphore, or asleep),
// and call the file system (open, read, look files up; and, counted apart, write: open for
// writing, write, sync, rename, remove, make folders).
//
// The C library's functions are interposed in the test program, each passing on to the next
// definition: the sanitizer's interceptor where there is one, then the C library's. A program that
// includes this header exports its symbols (tests/CMakeLists.txt sees to it), so that a shared
// object it loads, the LV2 plug-in, calls them too. A lock is counted only when it is not free at
// once: the render thread may take a lock no other thread holds. Under a sanitizer, whose
// allocator owns malloc and free, allocations and frees are counted through its hooks; otherwise
// malloc and free are interposed over the C library's own entries. Nothing here allocates.
//
// One translation unit per program includes this header.

#include <array>
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CORVANE_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_SANITIZER_ALLOCATOR 1
#endif
#endif

#ifdef CORVANE_SANITIZER_ALLOCATOR
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtimes' allocation hooks (GCC ships no header of them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(void const volatile*, std::size_t),
                                                          void (*onFree)(void const volatile*));
#endif

namespace RenderThreadCalls {

enum Kind { Allocation, Free, Wait, FileCall, FileWrite, kKinds };

struct Counts {
    long allocations = 0;
    long frees = 0;
    long waits = 0;
    long fileCalls = 0;  // writes not among them
    long fileWrites = 0;
};

namespace Detail {

[[gnu::tls_model("initial-exec")]] inline thread_local bool rendering = false;
inline std::array<std::atomic<long>, kKinds> counts{};
// The first calls seen, by name, for the failure message.
inline std::array<std::atomic<char const*>, 16> firstNames{};
inline std::atomic<std::size_t> seen{0};

inline void record(Kind kind, char const* name) {
    // What the recording itself calls is not the render call's.
    rendering = false;
    counts[kind].fetch_add(1, std::memory_order_relaxed);
    std::size_t const n = seen.fetch_add(1, std::memory_order_relaxed);
    if (n < firstNames.size())
        firstNames[n].store(name, std::memory_order_relaxed);
#ifdef CORVANE_SANITIZER_ALLOCATOR
    // Where it came from, for the first few: the sanitizer prints without calling what is counted.
    if (n < 4)
        __sanitizer_print_stack_trace();
#endif
    rendering = true;
}

inline bool counted() { return rendering; }

template <typename Function>
Function next(char const* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
template <typename Function>
Function nextVersion(char const* name, char const* version) {
    return reinterpret_cast<Function>(dlvsym(RTLD_NEXT, name, version));
}

#ifdef CORVANE_SANITIZER_ALLOCATOR
inline void onMalloc(void const volatile*, std::size_t) {
    if (counted())
        record(Allocation, "malloc");
}
inline void onFree(void const volatile*) {
    if (counted())
        record(Free, "free");
}
[[gnu::constructor]] inline void installHooks() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
#endif

} // namespace Detail

// Marks the calling thread as rendering while the scope lives.
class Scope {
public:
    Scope() { Detail::rendering = true; }
    ~Scope() { Detail::rendering = false; }
    Scope(Scope const&) = delete;
    Scope& operator=(Scope const&) = delete;
};

inline Counts counts() {
    return {Detail::counts[Allocation].load(), Detail::counts[Free].load(), Detail::counts[Wait].load(),
            Detail::counts[FileCall].load(), Detail::counts[FileWrite].load()};
}

inline void reset() {
    for (auto& c : Detail::counts)
        c.store(0);
    for (auto& name : Detail::firstNames)
        name.store(nullptr);
    Detail::seen.store(0);
}

// The names of the first calls counted since the last reset, for a failure message.
inline std::string firstCalls() {
    std::string text;
    for (auto const& name : Detail::firstNames) {
        if (char const* n = name.load())
            text += std::string(text.empty() ? "" : ", ") + n;
    }
    return text;
}

// Expects nothing counted since the last reset, each kind on its own.
inline void expectNone() {
    Counts const counted = counts();
    EXPECT_EQ(counted.allocations, 0) << firstCalls();
    EXPECT_EQ(counted.frees, 0) << firstCalls();
    EXPECT_EQ(counted.waits, 0) << firstCalls();
    EXPECT_EQ(counted.fileCalls, 0) << firstCalls();
    EXPECT_EQ(counted.fileWrites, 0) << firstCalls();
}

} // namespace RenderThreadCalls

// ---- the interposed functions

#define CORVANE_COUNT(kind, name)                                                                  \
    do {                                                                                           \
        if (RenderThreadCalls::Detail::counted())                                                  \
            RenderThreadCalls::Detail::record(kind, name);                                         \
    } while (false)

#define CORVANE_NEXT(type, name) static auto const real = RenderThreadCalls::Detail::next<type>(name)

namespace RenderThreadCalls::Detail {
inline bool opensForWriting(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0; }

// Taking a lock (or a semaphore) that is free is no wait: only one another thread holds counts.
template <typename Lock>
int takeCountingWaits(Lock* lock, int (*tryTake)(Lock*), int (*take)(Lock*), char const* name) {
    if (counted()) {
        if (tryTake(lock) == 0)
            return 0;
        record(Wait, name);
    }
    return take(lock);
}
} // namespace RenderThreadCalls::Detail

extern "C" {

#ifndef CORVANE_SANITIZER_ALLOCATOR
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    CORVANE_COUNT(RenderThreadCalls::Allocation, "malloc");
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    CORVANE_COUNT(RenderThreadCalls::Allocation, "calloc");
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    CORVANE_COUNT(RenderThreadCalls::Allocation, "realloc");
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    CORVANE_COUNT(RenderThreadCalls::Allocation, "aligned_alloc");
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    CORVANE_COUNT(RenderThreadCalls::Allocation, "posix_memalign");
    *out = __libc_memalign(alignment, size);
    return *out != nullptr ? 0 : 12; // ENOMEM
}
void free(void* p) {
    if (p != nullptr)
        CORVANE_COUNT(RenderThreadCalls::Free, "free");
    __libc_free(p);
}
#endif

// -- waits

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    CORVANE_NEXT(int (*)(pthread_mutex_t*), "pthread_mutex_lock");
    return RenderThreadCalls::Detail::takeCountingWaits(mutex, pthread_mutex_trylock, real, "pthread_mutex_lock");
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    CORVANE_NEXT(int (*)(pthread_rwlock_t*), "pthread_rwlock_rdlock");
    return RenderThreadCalls::Detail::takeCountingWaits(lock, pthread_rwlock_tryrdlock, real, "pthread_rwlock_rdlock");
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    CORVANE_NEXT(int (*)(pthread_rwlock_t*), "pthread_rwlock_wrlock");
    return RenderThreadCalls::Detail::takeCountingWaits(lock, pthread_rwlock_trywrlock, real, "pthread_rwlock_wrlock");
}
// The condition functions of the current ABI: an unversioned look-up would find the old ones.
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    static auto const real = RenderThreadCalls::Detail::nextVersion<int (*)(pthread_cond_t*, pthread_mutex_t*)>(
        "pthread_cond_wait", "GLIBC_2.3.2");
    CORVANE_COUNT(RenderThreadCalls::Wait, "pthread_cond_wait");
    return real(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, timespec const* until) {
    static auto const real =
        RenderThreadCalls::Detail::nextVersion<int (*)(pthread_cond_t*, pthread_mutex_t*, timespec const*)>(
            "pthread_cond_timedwait", "GLIBC_2.3.2");
    CORVANE_COUNT(RenderThreadCalls::Wait, "pthread_cond_timedwait");
    return real(condition, mutex, until);
}
int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock, timespec const* until) {
    CORVANE_NEXT(int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, timespec const*), "pthread_cond_clockwait");
    CORVANE_COUNT(RenderThreadCalls::Wait, "pthread_cond_clockwait");
    return real(condition, mutex, clock, until);
}
int sem_wait(sem_t* semaphore) {
    CORVANE_NEXT(int (*)(sem_t*), "sem_wait");
    return RenderThreadCalls::Detail::takeCountingWaits(semaphore, sem_trywait, real, "sem_wait");
}
int nanosleep(timespec const* duration, timespec* left) {
    CORVANE_NEXT(int (*)(timespec const*, timespec*), "nanosleep");
    CORVANE_COUNT(RenderThreadCalls::Wait, "nanosleep");
    return real(duration, left);
}
int clock_nanosleep(clockid_t clock, int flags, timespec const* duration, timespec* left) {
    CORVANE_NEXT(int (*)(clockid_t, int, timespec const*, timespec*), "clock_nanosleep");
    CORVANE_COUNT(RenderThreadCalls::Wait, "clock_nanosleep");
    return real(clock, flags, duration, left);
}

// -- the file system

int open(char const* path, int flags, ...) {
    CORVANE_NEXT(int (*)(char const*, int, ...), "open");
    CORVANE_COUNT(RenderThreadCalls::Detail::opensForWriting(flags) ? RenderThreadCalls::FileWrite : RenderThreadCalls::FileCall, "open");
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return real(path, flags, mode);
}
int open64(char const* path, int flags, ...) {
    CORVANE_NEXT(int (*)(char const*, int, ...), "open64");
    CORVANE_COUNT(RenderThreadCalls::Detail::opensForWriting(flags) ? RenderThreadCalls::FileWrite : RenderThreadCalls::FileCall, "open64");
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return real(path, flags, mode);
}
int openat(int folder, char const* path, int flags, ...) {
    CORVANE_NEXT(int (*)(int, char const*, int, ...), "openat");
    CORVANE_COUNT(RenderThreadCalls::Detail::opensForWriting(flags) ? RenderThreadCalls::FileWrite : RenderThreadCalls::FileCall, "openat");
    va_list arguments;
    va_start(arguments, flags);
    mode_t const mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return real(folder, path, flags, mode);
}
FILE* fopen(char const* path, char const* mode) {
    CORVANE_NEXT(FILE* (*)(char const*, char const*), "fopen");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "fopen");
    return real(path, mode);
}
FILE* fopen64(char const* path, char const* mode) {
    CORVANE_NEXT(FILE* (*)(char const*, char const*), "fopen64");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "fopen64");
    return real(path, mode);
}
DIR* opendir(char const* path) {
    CORVANE_NEXT(DIR* (*)(char const*), "opendir");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "opendir");
    return real(path);
}
ssize_t read(int fd, void* bytes, std::size_t size) {
    CORVANE_NEXT(ssize_t (*)(int, void*, std::size_t), "read");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "read");
    return real(fd, bytes, size);
}
ssize_t write(int fd, void const* bytes, std::size_t size) {
    CORVANE_NEXT(ssize_t (*)(int, void const*, std::size_t), "write");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "write");
    return real(fd, bytes, size);
}
ssize_t writev(int fd, iovec const* parts, int count) {
    CORVANE_NEXT(ssize_t (*)(int, iovec const*, int), "writev");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "writev");
    return real(fd, parts, count);
}
int fsync(int fd) {
    CORVANE_NEXT(int (*)(int), "fsync");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "fsync");
    return real(fd);
}
int fdatasync(int fd) {
    CORVANE_NEXT(int (*)(int), "fdatasync");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "fdatasync");
    return real(fd);
}
int rename(char const* from, char const* to) {
    CORVANE_NEXT(int (*)(char const*, char const*), "rename");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "rename");
    return real(from, to);
}
int renameat(int fromFolder, char const* from, int toFolder, char const* to) {
    CORVANE_NEXT(int (*)(int, char const*, int, char const*), "renameat");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "renameat");
    return real(fromFolder, from, toFolder, to);
}
int unlink(char const* path) {
    CORVANE_NEXT(int (*)(char const*), "unlink");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "unlink");
    return real(path);
}
int mkdir(char const* path, mode_t mode) {
    CORVANE_NEXT(int (*)(char const*, mode_t), "mkdir");
    CORVANE_COUNT(RenderThreadCalls::FileWrite, "mkdir");
    return real(path, mode);
}
int stat(char const* path, struct stat* out) {
    CORVANE_NEXT(int (*)(char const*, struct stat*), "stat");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "stat");
    return real(path, out);
}
int lstat(char const* path, struct stat* out) {
    CORVANE_NEXT(int (*)(char const*, struct stat*), "lstat");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "lstat");
    return real(path, out);
}
int access(char const* path, int mode) {
    CORVANE_NEXT(int (*)(char const*, int), "access");
    CORVANE_COUNT(RenderThreadCalls::FileCall, "access");
    return real(path, mode);
}

} // extern "C"

#undef CORVANE_NEXT
#undef CORVANE_COUNT
