/* compat.h - forced into the export benchmarks' sources when they are built
 * for Windows, so that the Linux benchmark sources build unchanged: setenv
 * by _putenv_s (clock_gettime comes with MinGW-w64's POSIX threads runtime). */
#ifndef UX_BENCH_COMPAT_H
#define UX_BENCH_COMPAT_H

#include <stdlib.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

static inline int setenv(const char *name, const char *value, int overwrite) {
    if (!overwrite && getenv(name) != NULL)
        return 0;
    return _putenv_s(name, value);
}

#ifdef __cplusplus
}
#endif

#endif /* UX_BENCH_COMPAT_H */
