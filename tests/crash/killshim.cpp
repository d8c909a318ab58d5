// Kept free of the C library's own declarations of these calls (unistd.h,
// stdio.h): their exception specifications differ from plain definitions.
#include "killshim.h"

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>

namespace zarn::test::killshim {
namespace {
bool g_counting = false;
long g_seen = 0;
long g_killAt = 0;
} // namespace

void start(long killAt) {
    g_seen = 0;
    g_killAt = killAt;
    g_counting = true;
}

long stop() {
    g_counting = false;
    return g_seen;
}

namespace {
void beforeOperation() {
    if (!g_counting)
        return;
    if (++g_seen == g_killAt)
        raise(SIGKILL);
}

template <class F> F next(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
} // namespace

} // namespace zarn::test::killshim

using zarn::test::killshim::beforeOperation;
using zarn::test::killshim::next;

#define ZARN_FORWARD(ret, name, params, args)                                                      \
    extern "C" ret name params {                                                                   \
        beforeOperation();                                                                         \
        static const auto real = next<ret(*) params>(#name);                                       \
        return real args;                                                                          \
    }

ZARN_FORWARD(ssize_t, write, (int fd, const void *buf, size_t n), (fd, buf, n))
ZARN_FORWARD(ssize_t, pwrite, (int fd, const void *buf, size_t n, off_t at), (fd, buf, n, at))
ZARN_FORWARD(ssize_t, pwrite64, (int fd, const void *buf, size_t n, off64_t at), (fd, buf, n, at))
ZARN_FORWARD(int, fsync, (int fd), (fd))
ZARN_FORWARD(int, fdatasync, (int fd), (fd))
ZARN_FORWARD(int, rename, (const char *from, const char *to), (from, to))
ZARN_FORWARD(int, renameat, (int fromDir, const char *from, int toDir, const char *to),
             (fromDir, from, toDir, to))
ZARN_FORWARD(int, renameat2,
             (int fromDir, const char *from, int toDir, const char *to, unsigned flags),
             (fromDir, from, toDir, to, flags))
ZARN_FORWARD(int, linkat, (int fromDir, const char *from, int toDir, const char *to, int flags),
             (fromDir, from, toDir, to, flags))
ZARN_FORWARD(int, unlink, (const char *path), (path))
ZARN_FORWARD(int, unlinkat, (int dir, const char *path, int flags), (dir, path, flags))
ZARN_FORWARD(int, ftruncate, (int fd, off_t size), (fd, size))
ZARN_FORWARD(int, ftruncate64, (int fd, off64_t size), (fd, size))
