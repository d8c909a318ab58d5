// plugin_library.cpp - test helpers (see plugin_library.h).
#include "support/plugin_library.h"

#include <stdlib.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "host/library.h"

namespace uxtest {

std::string moduleDir() {
    return UX_MODULE_DIR;
}

PluginLibrary::PluginLibrary(const std::string &name) {
    handle_ = uxhost::openLibrary(moduleDir() + "/" + name + uxhost::kLibrarySuffix, &error_);
}

PluginLibrary::~PluginLibrary() {
    if (handle_ != nullptr)
        uxhost::closeLibrary(handle_);
}

void *PluginLibrary::rawSymbol(const char *name) const {
    return uxhost::librarySymbol(handle_, name);
}

TempDir::TempDir() {
#if defined(_WIN32)
    char base[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("cannot find the temporary directory");
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        std::string candidate = std::string(base, length) + "uxtest-" +
                                std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount() + attempt);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
#else
    char pattern[] = "/tmp/uxtest-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
#endif
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Files made read-only by a test must not keep their directory alive.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string &name) const {
    return path_ + "/" + name;
}

std::string TempDir::write(const std::string &name, const std::string &contents) const {
    std::string path = file(name);
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

#if defined(_WIN32)

// On Windows the profile is win.ini in the Windows directory (the build's own
// Wine prefix): the scope writes it and puts the old one back after.
namespace {

std::string windowsProfile() {
    char directory[MAX_PATH + 1];
    UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    if (length == 0 || length > MAX_PATH)
        throw std::runtime_error("cannot find the Windows directory");
    return std::string(directory, length) + "\\win.ini";
}

void replaceProfile(const std::string &path, const std::optional<std::string> &contents) {
    std::error_code ignored;
    if (contents) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *contents;
        if (!out)
            throw std::runtime_error("cannot write " + path);
    } else {
        std::filesystem::remove(path, ignored);
    }
    // Windows keeps the profile cached: all three null flushes the cache.
    WriteProfileStringA(nullptr, nullptr, nullptr);
}

} // namespace

ProfileScope::ProfileScope(std::optional<std::string> contents) {
    path_ = windowsProfile();
    previous_ = readFile(path_);
    replaceProfile(path_, contents);
}

ProfileScope::~ProfileScope() {
    try {
        replaceProfile(path_, previous_);
    } catch (...) {
    }
}

#else

ProfileScope::ProfileScope(std::optional<std::string> contents) {
    path_ = contents ? dir_.write("win.ini", *contents) : dir_.file("win.ini");
    if (const char *old = getenv("UX_PROFILE"))
        previous_ = old;
    setenv("UX_PROFILE", path_.c_str(), 1);
}

ProfileScope::~ProfileScope() {
    if (previous_)
        setenv("UX_PROFILE", previous_->c_str(), 1);
    else
        unsetenv("UX_PROFILE");
}

#endif

std::optional<std::string> readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace uxtest
