#pragma once
// Pieces the log-on and password dialogs share.

#include <exception>

class QLabel;
class QWidget;

namespace qv::admin {

// The box an event handler shows when it failed: "Error No. 0 Occurred - ..." under its name.
void handlerError(const char* handler, const std::exception& e);

// The hidden warning sign shown beside the password boxes while Caps Lock is on.
QLabel* capsLockSign(QWidget* parent, int size);

} // namespace qv::admin
