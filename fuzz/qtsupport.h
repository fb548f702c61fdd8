#pragma once
// For the targets of the Qt programs: one application object for the whole run (sockets and
// timers need it) and scratch paths as QString.
#include "check.h"

#include <QCoreApplication>
#include <QString>

namespace fuzz {

inline void ensureCoreApplication() {
    if (QCoreApplication::instance()) return;
    // Warnings about what the input provokes (a read on a closed socket, say) are expected here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);   // kept for the whole run
}

inline QString scratchPath(const char* name) {
    return QString::fromStdString((scratchDir() / name).string());
}

// The input written to a file of that name in the scratch folder; gives its path.
inline QString inputFile(const char* name, const uint8_t* data, std::size_t size) {
    writeFile(name, {reinterpret_cast<const char*>(data), size});
    return scratchPath(name);
}

}  // namespace fuzz
