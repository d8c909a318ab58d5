// platform_common.cpp - the parts of the platform layer that are the same on
// every platform: copying texts out, the profile readers over lookUpProfile,
// and the installed host interface.
#include "core/platform_common.h"
#include "core/platform.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace ux::platform {

namespace {

bool gHostInstalled = false;
UXHostInterface gHost{};

} // namespace

// Copies `text` into `buffer` (cut to size - 1); returns the characters copied.
std::size_t copyCut(const char *text, char *buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::size_t length = text == nullptr ? 0 : std::strlen(text);
    if (length > size - 1)
        length = size - 1;
    if (length != 0)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}

// Copies `text` only when it fits whole; returns its length, else 0.
std::size_t copyWhole(const std::string &text, char *buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    if (text.empty() || text.size() >= size)
        return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size();
}

std::size_t profileString(const char *section, const char *key, const char *fallback, char *buffer,
                          std::size_t size) {
    std::string value;
    if (lookUpProfile(section, key, value))
        return copyCut(value.c_str(), buffer, size);
    return copyCut(fallback, buffer, size);
}

// GetProfileIntA answers 0 for a value that is no number and wraps numbers
// out of range; the plug-ins want the fallback then, as on every platform.
int profileInt(const char *section, const char *key, int fallback) {
    std::string value;
    if (!lookUpProfile(section, key, value))
        return fallback;
    const char *text = value.c_str();
    char *end = nullptr;
    errno = 0;
    long number = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return fallback;
    return static_cast<int>(number);
}

std::uint32_t setHostInterface(const UXHostInterface *host) {
    if (host == nullptr) {
        gHostInstalled = false;
        gHost = UXHostInterface{};
        return 0;
    }
    if (host->size != sizeof(UXHostInterface) || host->version != UXHOST_VERSION)
        return 5;
    gHost = *host;
    gHostInstalled = true;
    return 0;
}

const UXHostInterface *hostInterface() {
    return gHostInstalled ? &gHost : nullptr;
}

} // namespace ux::platform
