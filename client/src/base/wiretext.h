// Reading a message from the wire at fixed positions, never past the bytes that arrived: a
// position beyond the end reads as 0 or as empty text, and a length field is cut to what is
// there, however large the number the sender wrote.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct WireText {
    const char* data;
    std::size_t size;

    char at(std::size_t pos) const { return pos < size ? data[pos] : '\0'; }
    // The decimal number that starts at pos, read up to the first non-digit (at most 9 digits).
    uint32_t number(std::size_t pos) const {
        uint32_t v = 0;
        for (std::size_t i = pos; i < size && i < pos + 9 && data[i] >= '0' && data[i] <= '9'; ++i)
            v = v * 10 + static_cast<uint32_t>(data[i] - '0');
        return v;
    }
    // The bytes from pos: len of them, or fewer when fewer arrived.
    std::size_t cut(std::size_t pos, std::size_t len) const {
        if (pos >= size) return 0;
        return len < size - pos ? len : size - pos;
    }
    const char* ptr(std::size_t pos) const { return pos < size ? data + pos : data + size; }
    std::string text(std::size_t pos, std::size_t len) const { return std::string(ptr(pos), cut(pos, len)); }
    std::string rest(std::size_t pos) const { return std::string(ptr(pos), cut(pos, size)); }
};

// A session id from the wire becomes a file name and an INI value: exactly 5 letters or digits.
inline bool session_id_valid(const char* p, std::size_t n) {
    if (n != 5) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = p[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}
