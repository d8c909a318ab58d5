/* compat.h - forced into the export benchmarks' sources when they are built
 * for Windows, so that the Linux benchmark sources build unchanged: setenv
 * by _putenv_s, and clock() as the process's CPU time (GetProcessTimes), as
 * on Linux; the C runtime's clock() on Windows counts wall time.
 * (clock_gettime comes with MinGW-w64's POSIX threads runtime.) */
#ifndef UX_BENCH_COMPAT_H
#define UX_BENCH_COMPAT_H

#include <stdlib.h>
#include <time.h>
#ifdef __cplusplus
#include <ctime> /* first: it undefines a clock macro */
#endif

#ifdef __cplusplus
extern "C" {
#endif

static inline int setenv(const char *name, const char *value, int overwrite) {
    if (!overwrite && getenv(name) != NULL)
        return 0;
    return _putenv_s(name, value);
}

/* As <windows.h> declares it, without including it (the benchmarks'
 * headers must come first). */
struct _FILETIME;
__declspec(dllimport) int __stdcall GetProcessTimes(void *process, struct _FILETIME *creation,
                                                    struct _FILETIME *exit,
                                                    struct _FILETIME *kernel,
                                                    struct _FILETIME *user);
__declspec(dllimport) void *__stdcall GetCurrentProcess(void);

/* User and kernel time of the process in clock ticks. */
static inline clock_t uxProcessClock(void) {
    unsigned long long times[4] = {0, 0, 0, 0}; /* 100 ns units */
    GetProcessTimes(GetCurrentProcess(), (struct _FILETIME *)&times[0],
                    (struct _FILETIME *)&times[1], (struct _FILETIME *)&times[2],
                    (struct _FILETIME *)&times[3]);
    return (clock_t)((times[2] + times[3]) / (10000000ull / CLOCKS_PER_SEC));
}
#define clock() uxProcessClock()
#ifdef __cplusplus
namespace std {
using ::uxProcessClock;
}
#endif

#ifdef __cplusplus
}
#endif

#endif /* UX_BENCH_COMPAT_H */
