#pragma once
// Where each window reopens: its state, position, size and a short text of its own, kept in the
// INI file under [PANELS] "PANEL_" + window name as one fixed-column text:
//   col 1 state digit, 2-6 top, 7-11 height, 12-16 left, 17-21 width (5 digits each, twips),
//   22 on the window's extra text.
// This file holds the record logic only; placement_widget.h applies it to a QWidget.

#include <QString>
#include <QtGlobal>

namespace qv::common {

enum WindowStateCode : qint16 { WindowNormal = 0, WindowMinimised = 1, WindowMaximised = 2 };

struct PlacementRecord {
    qint16 windowState = WindowNormal;
    qint32 top = 0;      // twips
    qint32 left = 0;
    qint32 height = 0;
    qint32 width = 0;
    bool operator==(const PlacementRecord&) const = default;
};

inline constexpr int kPlacementExtraMax = 254;      // characters of the extra text kept
inline constexpr qint32 kPlacementFieldMax = 99999; // largest number a 5-digit field holds

// The host list shown as a search window keeps its own place.
QString Form_PanelName(const QString& windowName, const QString& popMode = {});
// "PANEL_" + the panel name.
QString Form_PanelKey(const QString& panelName);

// The stored text for a record: top and left raised to at least 1, every number kept within
// 0..99999, the extra text cut to 254 characters, trailing blanks removed.
QString Form_FormatPlacement(const PlacementRecord& rec, const QString& extra);
// Reads a stored text. Twenty characters or fewer count as no entry: all zero and no extra text
// (answer false). With centerAll the record stays zero but the extra text is still taken.
bool Form_ParsePlacement(const QString& value, bool centerAll, PlacementRecord& rec, QString& extra);

// Reads [PANELS] of iniPath. windowName may be changed to the name actually used (popMode rule).
// Always answers true.
bool Form_GetSettings(const QString& iniPath, QString& windowName, PlacementRecord& rec,
                      QString& extra, bool centerAllPanels, const QString& popMode = {});
// Writes the entry; a failed write shows an error titled " Form_SaveSettings ".
void Form_SaveSettings(const QString& iniPath, QString& windowName, const PlacementRecord& rec,
                       const QString& extra, const QString& popMode = {});

// Where a window opens, all in twips.
struct PlacementFit {
    qint16 windowState = WindowNormal;
    qint32 top = 0;
    qint32 left = 0;
    qint32 height = 0;
    qint32 width = 0;
    bool centred = false;
    bool operator==(const PlacementFit&) const = default;
};
// Stored size replaces the designed one for a resizable window when above 0. The window is
// centred on the primary screen when the stored top and left are both 0 or the stored place is
// less than 1000 twips inside the desktop (desktopWidth/Height: the whole desktop across all
// monitors). The primary screen need not start at the desktop's corner: primaryLeft/Top place
// it. Computed for every state, so a minimised or maximised window restores to it.
PlacementFit Form_Fit(const PlacementRecord& rec, qint32 designedWidth, qint32 designedHeight,
                      bool resizable, qint32 desktopWidth, qint32 desktopHeight,
                      qint32 primaryWidth, qint32 primaryHeight, qint32 primaryLeft = 0, qint32 primaryTop = 0);

} // namespace qv::common
