#pragma once
// Applies and keeps the stored placement of a window (see placement.h). The window's name is its
// objectName ("frmOptions"); sizes are outer sizes (frame included) in twips.

#include "common/placement.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace qv::common {

// Load-time step: reads the entry for the window, sets its size (resizable windows only),
// position (centred on the primary screen when it has none or would fall off the desktop) and
// state. desktopWidth/HeightTwips: the whole desktop (Form_DesktopWidthTwips() at start-up).
// Gives the window's extra text.
QString Form_Setup(QWidget* window, const QString& iniPath, bool centerAllPanels,
                   qint32 desktopWidthTwips, qint32 desktopHeightTwips, const QString& popMode = {});

// Unload-time step: keeps the stored size and extra text, takes the state and, for a window in
// the normal state, its place and size; replaces the extra text when newExtra is given.
void Form_SaveWindow(QWidget* window, const QString& iniPath, bool centerAllPanels,
                     const QString* newExtra = nullptr, const QString& popMode = {});

// Moves a shown window whose frame runs past an edge of its screen's available area back onto it
// (a window larger than the area keeps its top left corner on it).
void Form_KeepOnScreen(QWidget* window);

// A window is resizable unless its minimum and maximum sizes are equal.
bool Form_IsResizable(const QWidget* window);

// Desktop measures. GetMetric knows 78 (virtual screen width), 79 (virtual screen height) and
// 80 (number of monitors); fewer than one monitor, or any other index, gives the fallback.
qint32 GetMetric(int metricIndex, qint32 fallback);
qint32 ScreenWidthPixels();
qint32 ScreenHeightPixels();
// The virtual desktop in twips, never less than the primary screen in twips.
qint32 Form_DesktopWidthTwips();
qint32 Form_DesktopHeightTwips();

} // namespace qv::common
