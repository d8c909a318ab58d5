// library.h - loading plug-ins for the stand-in report engine and the tests:
// dlopen on Linux, LoadLibraryA on Windows, behind four small functions.
#ifndef UXHOST_LIBRARY_H
#define UXHOST_LIBRARY_H

#include <string>

namespace uxhost {

// File name ending of a plug-in on this platform (".so", ".dll").
extern const char *const kLibrarySuffix;
// Loads the library at `path`; null on failure, with the reason in `error`.
void *openLibrary(const std::string &path, std::string *error = nullptr);
// An exported symbol, or null.
void *librarySymbol(void *library, const char *name);
// Releases a library (null allowed).
void closeLibrary(void *library);

} // namespace uxhost

#endif // UXHOST_LIBRARY_H
