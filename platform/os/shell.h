#pragma once

#include <QString>

namespace qv::os {

// Opens a file or URL with the desktop's handler (xdg-open), passed as one argument, never
// through a shell. false when the opener could not be started.
bool shellOpen(const QString& fileOrUrl);

}  // namespace qv::os
