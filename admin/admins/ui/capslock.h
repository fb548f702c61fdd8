#pragma once
// The Caps Lock state the password boxes warn about. The platform gives no portable query, so
// the default follows what the keyboard shows: a Caps Lock key press toggles it, and a letter
// typed without Shift tells its state outright. Tests install their own.

#include <functional>

class QKeyEvent;

namespace qv::admin {

using CapsLockQuery = std::function<bool()>;
// An empty query restores the default.
void setCapsLockQuery(CapsLockQuery query);
bool capsLockOn();
// Feeds a key press to the default tracker.
void capsLockObserve(const QKeyEvent& event);

} // namespace qv::admin
