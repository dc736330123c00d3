/* The allocation watch, built into every student's program on Linux with the
   program's own compiler (as C, a C++ compiler told so): the
   C library's allocation functions, each handing the request to the
   library's own and its result back unchanged, errno too. When one fails
   under the run's memory limit, it puts a mark on descriptor 5, which the
   runner gives the program and reads after the run: an allocation failed.
   C++'s new takes its memory through malloc, so it is watched with it.
   Every definition here is weak: a program that defines malloc (or another
   of them) itself keeps its own, and is not watched there. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#define SERIESLAB_NOTHROW noexcept
#else
#define SERIESLAB_NOTHROW
#endif

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
/* In the C library itself since 2.34; where it is not, the aligned forms
   fall back to memalign. */
extern void* dlsym(void* handle, const char* name) SERIESLAB_NOTHROW __attribute__((weak));

/* The descriptor the runner reads (kWatchFd of the runner). */
#define SERIESLAB_WATCH_FD 5

static int serieslabMarked;

/* A failure of `size` bytes: marked once, where a request could have fitted
   (one past PTRDIFF_MAX fails whatever the limit, as does a zero-sized
   realloc's null). Only where the descriptor is still a pipe, the runner's:
   a program that closed it and opened a file there keeps the file as it is. */
static void serieslabFailed(size_t size) {
  if (size == 0 || size > PTRDIFF_MAX || __atomic_exchange_n(&serieslabMarked, 1, __ATOMIC_SEQ_CST))
    return;
  const int saved = errno;
  struct stat info;
  if (fstat(SERIESLAB_WATCH_FD, &info) == 0 && S_ISFIFO(info.st_mode)) {
    ssize_t written = write(SERIESLAB_WATCH_FD, "m", 1);
    (void)written;
  }
  errno = saved;
}

static void* serieslabWatched(void* block, size_t size) {
  if (block == NULL) serieslabFailed(size);
  return block;
}

__attribute__((weak)) void* malloc(size_t size) SERIESLAB_NOTHROW {
  return serieslabWatched(__libc_malloc(size), size);
}

__attribute__((weak)) void* calloc(size_t count, size_t size) SERIESLAB_NOTHROW {
  /* An overflowing count fails whatever the limit. */
  const size_t total = count != 0 && size > SIZE_MAX / count ? 0 : count * size;
  return serieslabWatched(__libc_calloc(count, size), total);
}

__attribute__((weak)) void* realloc(void* block, size_t size) SERIESLAB_NOTHROW {
  return serieslabWatched(__libc_realloc(block, size), size);
}

__attribute__((weak)) void* memalign(size_t alignment, size_t size) SERIESLAB_NOTHROW {
  return serieslabWatched(__libc_memalign(alignment, size), size);
}

__attribute__((weak)) void* valloc(size_t size) SERIESLAB_NOTHROW {
  return serieslabWatched(__libc_valloc(size), size);
}

__attribute__((weak)) void* pvalloc(size_t size) SERIESLAB_NOTHROW {
  return serieslabWatched(__libc_pvalloc(size), size);
}

/* The library's own aligned forms, found past the program (they check the
   alignment as the library does). */
static void* serieslabNext(const char* name) {
  return dlsym != NULL ? dlsym(RTLD_NEXT, name) : NULL;
}

__attribute__((weak)) void* aligned_alloc(size_t alignment, size_t size) SERIESLAB_NOTHROW {
  typedef void* Allocate(size_t, size_t);
  Allocate* next = (Allocate*)serieslabNext("aligned_alloc");
  return serieslabWatched(next != NULL ? next(alignment, size) : __libc_memalign(alignment, size),
                          size);
}

__attribute__((weak)) int posix_memalign(void** block, size_t alignment,
                                         size_t size) SERIESLAB_NOTHROW {
  typedef int Allocate(void**, size_t, size_t);
  Allocate* next = (Allocate*)serieslabNext("posix_memalign");
  int failed = 0;
  if (next != NULL) {
    failed = next(block, alignment, size);
  } else if (alignment == 0 || alignment % sizeof(void*) != 0 ||
             (alignment & (alignment - 1)) != 0) {
    failed = EINVAL;
  } else {
    void* got = __libc_memalign(alignment, size);
    if (got == NULL)
      failed = ENOMEM;
    else
      *block = got;
  }
  if (failed == ENOMEM) serieslabFailed(size);
  return failed;
}

#ifdef __cplusplus
}
#endif
