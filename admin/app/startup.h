#pragma once
// The administrator's start-up: one instance, data folder, settings, splash, tables, server list,
// main window, and the first status query or the offer to define a server.

#include <QString>

#include <functional>

namespace qv::admin {

class FrmSplash;

struct MainOptions {
    // Name of the single-instance lock.
    QString instanceName = QStringLiteral("quorvantisadmin");
    // How long the splash stays at least.
    int splashMilliseconds = 2000;
    // Seconds since midnight; empty = the clock of the day.
    std::function<double()> secondsSinceMidnight;
    // Called at the visible steps ("splash shown", "splash unloaded", "main shown").
    std::function<void(const QString& step)> onStep;
};

enum class MainOutcome {
    Running,   // the main window is open; the event loop goes on
    Ended      // start-up was refused or cancelled; the process ends
};

MainOutcome Main(const MainOptions& options = {});

// Gives up the single-instance lock (the process end does it otherwise).
void releaseInstanceLock();

// Seconds since midnight of the local clock.
double secondsSinceMidnightNow();

} // namespace qv::admin
