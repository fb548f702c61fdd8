#pragma once

#include <functional>

namespace qv::test {

// Lets events run until pred holds or timeoutMs passed; gives pred's last value.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs);

} // namespace qv::test
