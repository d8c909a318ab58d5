#include "cropfiles/fields.h"

namespace cropfiles {

std::string_view cut(std::string_view line, int first, int width) {
    if (first < 1 || width <= 0)
        return {};
    const auto from = static_cast<std::size_t>(first - 1);
    if (from >= line.size())
        return {};
    return line.substr(from, static_cast<std::size_t>(width));
}

} // namespace cropfiles
