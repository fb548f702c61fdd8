/*
 * Reads a window's stored placement, has Form_Fit adapt it to the desktop, and applies the result;
 * a second path writes the current placement back. Both go through a PlacementRecord that
 * Form_GetSettings fills under the window's objectName, so that name must be set before either
 * call. Qt measures in pixels while the record holds whole twips, so values are converted and
 * rounded on the way. Form_KeepOnScreen stands apart: it works in pixels on a window already
 * shown.
 */
#include "common/placement_widget.h"

#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qv::common {

namespace {

QRect primaryGeometry()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a primary screen the empty rectangle makes every derived measure 0 instead of
    // following a null pointer.
    return s ? s->geometry() : QRect();
}

qint16 stateCode(const QWidget* w)
{
    const Qt::WindowStates st = w->windowState();
    // Qt's window states are flags that can be set together; a maximised window that is then
    // minimised is recorded as minimised because this test comes first.
    if (st & Qt::WindowMinimized)
        return WindowMinimised;
    if (st & Qt::WindowMaximized)
        return WindowMaximised;
    return WindowNormal;
}

qint32 rounded(double v) { return qint32(std::lround(v)); }

} // namespace

bool Form_IsResizable(const QWidget* window)
{
    return window->minimumSize() != window->maximumSize();
}

QString Form_Setup(QWidget* window, const QString& iniPath, bool centerAllPanels,
                   qint32 desktopWidthTwips, qint32 desktopHeightTwips, const QString& popMode)
{
    QString name = window->objectName();
    PlacementRecord rec;
    QString extra;
    Form_GetSettings(iniPath, name, rec, extra, centerAllPanels, popMode);

    // The layout sizes the window before it is measured: centred at a size its layout then grows,
    // it would reach past the screen's edge.
    if (QLayout* layout = window->layout())
        layout->activate();
    // WA_Resized marks a window that was given an explicit size; adjustSize would overwrite that
    // size, so only windows without one are fitted to their contents.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    const qv::ui::TwipsRect designed = qv::ui::frameGeometryTwips(window);
    const QRect primary = primaryGeometry();
    const PlacementFit fit = Form_Fit(
        rec, rounded(designed.width), rounded(designed.height), Form_IsResizable(window),
        desktopWidthTwips, desktopHeightTwips,
        rounded(qv::ui::pixelsToTwipsX(primary.width(), window)),
        rounded(qv::ui::pixelsToTwipsY(primary.height(), window)),
        rounded(qv::ui::pixelsToTwipsX(primary.x(), window)), rounded(qv::ui::pixelsToTwipsY(primary.y(), window)));

    // The normal geometry first, so a minimised or maximised window restores to it.
    qv::ui::setFrameGeometryTwips(window, qv::ui::TwipsRect{double(fit.left), double(fit.top),
                                                            double(fit.width), double(fit.height)});
    if (fit.windowState == WindowMaximised)
        window->setWindowState(Qt::WindowMaximized);
    else if (fit.windowState == WindowMinimised)
        window->setWindowState(Qt::WindowMinimized);
    else
        window->setWindowState(Qt::WindowNoState);
    return extra;
}

void Form_SaveWindow(QWidget* window, const QString& iniPath, bool centerAllPanels,
                     const QString* newExtra, const QString& popMode)
{
    QString name = window->objectName();
    PlacementRecord rec;
    QString extra;
    // Loading the old record first lets its place and size survive when the window is not in the
    // normal state.
    Form_GetSettings(iniPath, name, rec, extra, centerAllPanels, popMode);
    rec.windowState = stateCode(window);
    // The frame of a maximised or minimised window is not the place it restores to, so it must not
    // replace the stored one.
    if (rec.windowState == WindowNormal) {
        const qv::ui::TwipsRect r = qv::ui::frameGeometryTwips(window);
        rec.top = rounded(r.top);
        rec.left = rounded(r.left);
        rec.height = rounded(r.height);
        rec.width = rounded(r.width);
    }
    if (newExtra)
        extra = *newExtra;
    name = window->objectName();   // Form_SaveSettings applies the popMode rule itself
    Form_SaveSettings(iniPath, name, rec, extra, popMode);
}

void Form_KeepOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible())
        return;
    // QRect::right() is left + width - 1, hence the + 1 below. In an area 1920 wide starting at 0,
    // a frame 800 wide at 1500 moves to 1120; one 2000 wide would get -80, which max lifts to 0.
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The far edges first, then the near ones: a window larger than the screen keeps its top left.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    // For a top-level window move() places the frame's corner, so the frame coordinates need no
    // correction.
    if (x != frame.left() || y != frame.top())
        window->move(x, y);
}

qint32 GetMetric(int metricIndex, qint32 fallback)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 1)
        return fallback;
    // Screens of one virtual desktop share this rectangle, so the first one answers for them
    // together.
    const QRect virt = screens.first()->virtualGeometry();
    switch (metricIndex) {
    case 78: return virt.width();
    case 79: return virt.height();
    case 80: return qint32(screens.size());
    default: return fallback;
    }
}

qint32 ScreenWidthPixels() { return GetMetric(78, primaryGeometry().width()); }
qint32 ScreenHeightPixels() { return GetMetric(79, primaryGeometry().height()); }

qint32 Form_DesktopWidthTwips()
{
    // With two 1920-pixel screens side by side the virtual width of 3840 wins; with a single
    // screen both values agree.
    return std::max(rounded(qv::ui::pixelsToTwipsX(ScreenWidthPixels())),
                    rounded(qv::ui::pixelsToTwipsX(primaryGeometry().width())));
}

qint32 Form_DesktopHeightTwips()
{
    return std::max(rounded(qv::ui::pixelsToTwipsY(ScreenHeightPixels())),
                    rounded(qv::ui::pixelsToTwipsY(primaryGeometry().height())));
}

} // namespace qv::common
