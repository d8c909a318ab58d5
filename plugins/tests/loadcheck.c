/* loadcheck.c - a plain Windows program that copies each plug-in DLL named on
 * its command line alone into a fresh directory and loads it there with
 * LoadLibraryA: a DLL that needs anything beside it but Windows fails. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv) {
    char base[MAX_PATH], dir[MAX_PATH], copy[MAX_PATH];
    int failed = 0;
    if (GetTempPathA(sizeof base, base) == 0)
        return 2;
    for (int i = 1; i < argc; ++i) {
        const char *name = strrchr(argv[i], '/');
        const char *back = strrchr(argv[i], '\\');
        name = back > name ? back : name;
        name = name != NULL ? name + 1 : argv[i];
        snprintf(dir, sizeof dir, "%suxload-%lu-%d", base, GetCurrentProcessId(), i);
        snprintf(copy, sizeof copy, "%s\\%s", dir, name);
        if (!CreateDirectoryA(dir, NULL) || !CopyFileA(argv[i], copy, FALSE)) {
            printf("cannot copy %s\n", argv[i]);
            failed = 1;
            continue;
        }
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        HMODULE library = LoadLibraryA(copy);
        if (library == NULL) {
            printf("cannot load %s alone: error %lu\n", name, GetLastError());
            failed = 1;
        } else if (GetProcAddress(library, "UXSetHostInterface") == NULL) {
            printf("%s does not export UXSetHostInterface\n", name);
            failed = 1;
        } else {
            printf("%s loads alone\n", name);
        }
        if (library != NULL)
            FreeLibrary(library);
        DeleteFileA(copy);
        RemoveDirectoryA(dir);
    }
    return failed;
}
