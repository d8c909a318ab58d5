// platform_common.h - what both platform layers share: the profile readers
// and the host interface are written once (platform_common.cpp) over the one
// step each platform does its own way, looking a profile value up.
#ifndef UX_PLATFORM_COMMON_H
#define UX_PLATFORM_COMMON_H

#include <cstddef>
#include <string>

namespace ux::platform {

// Looks `key` of `section` up in the profile; true when found, with the value
// (blanks and one pair of quotes around it removed). Each platform layer
// defines it. Any thread.
bool lookUpProfile(const char *section, const char *key, std::string &value);

// Copies `text` into `buffer` (cut to size - 1); returns the characters copied.
std::size_t copyCut(const char *text, char *buffer, std::size_t size);

// Copies `text` only when it fits whole; returns its length, else 0.
std::size_t copyWhole(const std::string &text, char *buffer, std::size_t size);

} // namespace ux::platform

#endif
