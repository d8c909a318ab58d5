// output_buffer.h - bytes gathered in memory before they are written.
#ifndef UX_OUTPUT_BUFFER_H
#define UX_OUTPUT_BUFFER_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace ux {

// `n` characters from `p` to `out` in place, for the short pieces of one
// value (a library call costs more than the copy): four at a time, the last
// (up to) three as the last four characters again.
[[gnu::always_inline]] inline void copyShort(char *out, const char *p, std::size_t n) {
    if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = p[i];
        return;
    }
    for (std::size_t i = 0; i + 4 <= n; i += 4)
        std::memcpy(out + i, p + i, 4);
    std::memcpy(out + n - 4, p + n - 4, 4);
}

// The length of the zero-terminated text at `p`, in place: a value's pieces
// are short, and for them the loop costs less than the library's call.
[[gnu::always_inline]] inline std::size_t shortLength(const char *p) {
    const char *q = p;
    for (;;) {
        if (q[0] == 0)
            return static_cast<std::size_t>(q - p);
        if (q[1] == 0)
            return static_cast<std::size_t>(q + 1 - p);
        if (q[2] == 0)
            return static_cast<std::size_t>(q + 2 - p);
        if (q[3] == 0)
            return static_cast<std::size_t>(q + 3 - p);
        q += 4;
    }
}

// A growing byte buffer that keeps its memory from use to use, so that
// appending costs no allocation once the largest content has been seen.
// Writers ask for room (reserve), write straight into it and count what
// they wrote (commit).
class OutputBuffer {
public:
    void clear() { size_ = 0; }
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const char *data() const { return data_.get(); }
    // Drops everything from `n` on (n <= size()).
    void truncate(std::size_t n) { size_ = n; }
    // Room for `n` more bytes, written at the pointer returned and counted
    // by commit.
    char *reserve(std::size_t n) {
        if (capacity_ - size_ < n)
            grow(n);
        return data_.get() + size_;
    }
    void commit(std::size_t n) { size_ += n; }
    void append(const char *p, std::size_t n) {
        if (n == 0)
            return; // the buffer may not exist yet
        std::memcpy(reserve(n), p, n);
        size_ += n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    // `n` copies of `c`.
    void append(std::size_t n, char c) {
        if (n == 0)
            return;
        std::memset(reserve(n), c, n);
        size_ += n;
    }

private:
    void grow(std::size_t n) {
        std::size_t capacity = capacity_ < 256 ? 256 : capacity_ * 2;
        while (capacity - size_ < n)
            capacity *= 2;
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (size_ != 0)
            std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace ux

#endif // UX_OUTPUT_BUFFER_H
