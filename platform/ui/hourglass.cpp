/*
 * Keeps one application-wide flag and mirrors it in Qt's override cursor; the guard restores the
 * flag it found, so an inner guard leaves the pointer on.
 */
#include "platform/ui/hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace qv::ui {

namespace {
bool g_on = false;
bool haveGui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
}  // namespace

void setHourglass(bool on)
{
    // Qt stacks override cursors, so a repeated push would need a second restore.
    if (on == g_on)
        return;
    g_on = on;
    if (!haveGui())
        return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool hourglass() { return g_on; }

HourglassGuard::HourglassGuard() : previous_(g_on) { setHourglass(true); }

HourglassGuard::~HourglassGuard() { setHourglass(previous_); }

}  // namespace qv::ui
