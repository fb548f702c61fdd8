/*
 * Answers whether Caps Lock is on from an installed query or, without one, from a state kept up to
 * date by the key presses it is shown.
 */
#include "admin/admins/ui/capslock.h"

#include <QKeyEvent>

namespace qv::admin {

namespace {
CapsLockQuery g_query;
bool g_tracked = false;
} // namespace

void setCapsLockQuery(CapsLockQuery query)
{
    g_query = std::move(query);
}

bool capsLockOn()
{
    return g_query ? g_query() : g_tracked;
}

void capsLockObserve(const QKeyEvent& e)
{
    if (e.key() == Qt::Key_CapsLock) {
        g_tracked = !g_tracked;
        return;
    }
    const QString t = e.text();
    // Digits, and letters whose two cases are the same, say nothing about the lock.
    if (t.size() != 1 || !t.at(0).isLetter() || t.at(0).toUpper() == t.at(0).toLower())
        return;
    const bool shift = e.modifiers().testFlag(Qt::ShiftModifier);
    const bool upper = t.at(0).isUpper();
    // 'A' without Shift gives true, and so does 'a' with Shift; 'A' with Shift gives false.
    g_tracked = upper != shift;
}

} // namespace qv::admin
