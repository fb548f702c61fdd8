#pragma once
// A large hosts.xml for load tests: hosts spread evenly over named groups, each host with a few
// settings and its recognition screens.

#include <QByteArray>

namespace simserver {

// hosts hosts in groups groups (the first groups take one more when it does not divide), each
// with screens recognition screens. Empty when a count is out of range (hosts or groups below 1,
// screens below 0).
QByteArray generateHosts(int hosts, int groups, int screens);

} // namespace simserver
