#pragma once
// The scrambled form of the three access-mode passwords of a server without user administration.
// The administrator stores and compares only this form, which the server shares: each character
// becomes the alphabet's character at (position + its place in the alphabet + k) mod 36.

#include <QString>

namespace qv::admin {

// Our order of the ten digits and 26 capital letters (the server holds the same).
inline constexpr const char* kEnCodeAlphabet = "ROE4ZX837UB9VQ6TKD1GCWAHINLM2Y0PJ5FS";

// Text of the same length as text, made of alphabet characters only. k is the key digit 0-9
// that travels in clear in front of the stored value. A character outside the alphabet (lower
// case included) counts as place 0.
QString enCode(const QString& text, int k);
QString enCode(const QString& text, int k, const QString& alphabet);

} // namespace qv::admin
