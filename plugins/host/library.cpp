// library.cpp - loading plug-ins (see library.h).
#include "host/library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace uxhost {

#if defined(_WIN32)

const char *const kLibrarySuffix = ".dll";

void *openLibrary(const std::string &path, std::string *error) {
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path.c_str());
    DWORD code = GetLastError();
    SetErrorMode(previous);
    if (library == nullptr && error != nullptr)
        *error = path + ": Windows error " + std::to_string(code);
    return library;
}

void *librarySymbol(void *library, const char *name) {
    if (library == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void *library) {
    if (library != nullptr)
        FreeLibrary(static_cast<HMODULE>(library));
}

#else

const char *const kLibrarySuffix = ".so";

void *openLibrary(const std::string &path, std::string *error) {
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char *why = dlerror();
        *error = why != nullptr ? why : path;
    }
    return library;
}

void *librarySymbol(void *library, const char *name) {
    return library != nullptr && name != nullptr ? dlsym(library, name) : nullptr;
}

void closeLibrary(void *library) {
    if (library != nullptr)
        dlclose(library);
}

#endif

} // namespace uxhost
