#pragma once
// The common error box of an unexpected failure ("Error No. 5 Occurred - ..."), titled with the
// procedure's name; it also puts the normal pointer back.

#include <exception>
#include <utility>

namespace qv::admin {

void ShowUnexpectedError(const char* title, const std::exception& e);

// Runs body; an unexpected failure shows the box titled title.
template <typename F>
void RunGuarded(const char* title, F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        ShowUnexpectedError(title, e);
    }
}

} // namespace qv::admin
