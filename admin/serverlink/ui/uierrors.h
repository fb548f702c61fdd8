#pragma once
// The error box every operation of these windows shows on an unexpected failure, titled with the
// operation's name; it also puts the normal pointer back.

#include <exception>

namespace qv::admin {

void reportUnexpected(const char* title, const std::exception& e);

} // namespace qv::admin
