// 16-bit sequence numbers compared by serial-number arithmetic (RFC 1982): a number is "after"
// another when it lies less than half the number space ahead of it, so 0x0002 comes after
// 0xFFFE. Plain comparisons break at the wrap from 0xFFFF to 0, where a session runs for hours.
#pragma once
#include <cstdint>

inline int seq_diff(uint16_t a, uint16_t b) { return static_cast<int16_t>(static_cast<uint16_t>(a - b)); }
inline bool seq_lt(uint16_t a, uint16_t b) { return seq_diff(a, b) < 0; }
inline bool seq_le(uint16_t a, uint16_t b) { return seq_diff(a, b) <= 0; }
inline bool seq_gt(uint16_t a, uint16_t b) { return seq_diff(a, b) > 0; }
