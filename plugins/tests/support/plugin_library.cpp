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

// On Windows the profile is win.ini, whose [intl] section Windows keeps in the
// registry: the scope writes the sections of `contents` through the profile
// functions, after emptying them and [intl], and puts the old entries back
// after.
namespace {

std::string trimmed(const std::string &text) {
    const char *blanks = " \t\r\n";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

using Entries = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;

// The entries of a profile text, read as the Linux build reads its file: the
// first of equal keys of a section counts.
Entries parseProfile(const std::string &contents) {
    Entries entries;
    std::istringstream in(contents);
    std::string line, section;
    while (std::getline(in, line)) {
        std::string text = trimmed(line);
        if (text.empty() || text[0] == ';')
            continue;
        if (text[0] == '[') {
            std::size_t close = text.find(']');
            section =
                trimmed(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        std::size_t equals = text.find('=');
        if (section.empty() || equals == std::string::npos)
            continue;
        std::string key = trimmed(text.substr(0, equals));
        bool seen = false;
        for (const auto &entry : entries)
            seen = seen || (lstrcmpiA(entry.first.c_str(), section.c_str()) == 0 &&
                            lstrcmpiA(entry.second.first.c_str(), key.c_str()) == 0);
        if (!seen && !key.empty())
            entries.push_back({section, {key, trimmed(text.substr(equals + 1))}});
    }
    return entries;
}

Entries readSection(const std::string &section) {
    std::vector<char> buffer(65536);
    DWORD length = GetProfileSectionA(section.c_str(), buffer.data(), buffer.size());
    Entries entries;
    for (DWORD at = 0; at < length && buffer[at] != '\0';) {
        std::string line(buffer.data() + at);
        at += static_cast<DWORD>(line.size()) + 1;
        std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            entries.push_back({section, {line.substr(0, equals), line.substr(equals + 1)}});
    }
    return entries;
}

void writeSections(const std::vector<std::string> &sections, const Entries &entries) {
    for (const std::string &section : sections)
        WriteProfileStringA(section.c_str(), nullptr, nullptr);
    for (const auto &entry : entries)
        WriteProfileStringA(entry.first.c_str(), entry.second.first.c_str(),
                            entry.second.second.c_str());
}

} // namespace

ProfileScope::ProfileScope(std::optional<std::string> contents) {
    char directory[MAX_PATH + 1];
    UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    path_ = std::string(directory, length < sizeof directory ? length : 0) + "\\win.ini";
    Entries entries = contents ? parseProfile(*contents) : Entries{};
    sections_ = {"intl"};
    for (const auto &entry : entries) {
        bool known = false;
        for (const std::string &section : sections_)
            known = known || lstrcmpiA(section.c_str(), entry.first.c_str()) == 0;
        if (!known)
            sections_.push_back(entry.first);
    }
    for (const std::string &section : sections_)
        for (auto &entry : readSection(section))
            saved_.push_back(std::move(entry));
    writeSections(sections_, entries);
}

ProfileScope::~ProfileScope() {
    writeSections(sections_, saved_);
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
