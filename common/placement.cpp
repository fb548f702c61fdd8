/*
 * Converts window placements to and from a fixed-column INI text and works out where a window
 * opens. Saving and reading both pass the name through Form_PanelName, so an entry is found under
 * the name it was stored with. A missing entry parses to an all-zero record, and Form_Fit takes
 * zero top and left as the sign to centre the window.
 */
#include "common/placement.h"

#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"

#include <algorithm>

namespace qv::common {

namespace {

// The number at the start of a column, as the original reader took it: blanks skipped, then an
// optional sign and digits; anything else ends the number (no digits = 0).
qint32 columnNumber(const QString& column)
{
    const QString s = column.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value, hence the ASCII test.
    for (; i < s.size() && s.at(i).isDigit() && s.at(i).unicode() < 128; ++i) {
        v = v * 10 + (s.at(i).unicode() - '0');
        // Stops as soon as the value passes the 32-bit limit, long before the 64-bit sum could
        // overflow; the line after the loop then caps it.
        if (v > 0x7fffffff)
            break;
    }
    v = std::min<qint64>(v, 0x7fffffff);
    return qint32(negative ? -v : v);
}

QString field5(qint32 v)
{
    // A sixth digit or a minus sign would shift every later column. 42 becomes "00042" and -7
    // becomes "00000".
    v = std::clamp<qint32>(v, 0, kPlacementFieldMax);
    return QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'));
}

} // namespace

QString Form_PanelName(const QString& windowName, const QString& popMode)
{
    if (windowName == QLatin1String("frmHosts") && popMode.startsWith(QLatin1String("Search")))
        return QStringLiteral("frmSettingsSearch");
    return windowName;
}

QString Form_PanelKey(const QString& panelName) { return QStringLiteral("PANEL_") + panelName; }

QString Form_FormatPlacement(const PlacementRecord& rec, const QString& extra)
{
    const qint16 state = std::clamp<qint16>(rec.windowState, 0, 9);
    // State 0, top 1, height 3000, left 200 and width 4000 give "000001030000020004000". Raising
    // top and left to 1 keeps a stored place at the corner from reading back as no place.
    QString value = QString::number(state) + field5(std::max(rec.top, 1)) + field5(rec.height)
                    + field5(std::max(rec.left, 1)) + field5(rec.width)
                    + extra.left(kPlacementExtraMax);
    // Only trailing blanks can go: column 1 is always a digit.
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

bool Form_ParsePlacement(const QString& value, bool centerAll, PlacementRecord& rec, QString& extra)
{
    rec = PlacementRecord{};
    extra.clear();
    // The fixed columns take 21 characters, so anything shorter cannot hold a whole record.
    if (value.size() <= 20)
        return false;
    // Index 21 is column 22, since mid counts from 0.
    extra = value.mid(21);
    while (extra.endsWith(QLatin1Char(' ')))
        extra.chop(1);
    extra = extra.left(kPlacementExtraMax);
    // Leaves the numbers at zero, which makes Form_Fit centre the window at its designed size.
    if (centerAll)
        return true;
    rec.windowState = qint16(std::clamp<qint32>(columnNumber(value.mid(0, 1)), 0, 9));
    rec.top = columnNumber(value.mid(1, 5));
    rec.height = columnNumber(value.mid(6, 5));
    rec.left = columnNumber(value.mid(11, 5));
    rec.width = columnNumber(value.mid(16, 5));
    return true;
}

bool Form_GetSettings(const QString& iniPath, QString& windowName, PlacementRecord& rec,
                      QString& extra, bool centerAllPanels, const QString& popMode)
{
    // Changes the caller's variable too, so it then holds the name actually looked up.
    windowName = Form_PanelName(windowName, popMode);
    const QString value = qv::ini::getString(iniPath, QStringLiteral("PANELS"),
                                             Form_PanelKey(windowName), QString(), 300);
    // The parse result can be ignored because a missing entry has already reset rec and extra.
    Form_ParsePlacement(value, centerAllPanels, rec, extra);
    return true;
}

void Form_SaveSettings(const QString& iniPath, QString& windowName, const PlacementRecord& rec,
                       const QString& extra, const QString& popMode)
{
    windowName = Form_PanelName(windowName, popMode);
    if (!qv::ini::writeString(iniPath, QStringLiteral("PANELS"), Form_PanelKey(windowName),
                              Form_FormatPlacement(rec, extra))) {
        qv::ui::MsgBox(QStringLiteral("Error No. 75 Occurred - Path/File access error"),
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical,
                       QStringLiteral(" Form_SaveSettings "));
    }
}

PlacementFit Form_Fit(const PlacementRecord& rec, qint32 designedWidth, qint32 designedHeight,
                      bool resizable, qint32 desktopWidth, qint32 desktopHeight,
                      qint32 primaryWidth, qint32 primaryHeight, qint32 primaryLeft, qint32 primaryTop)
{
    PlacementFit fit;
    fit.windowState = rec.windowState;
    fit.width = designedWidth;
    fit.height = designedHeight;
    // A window of fixed size keeps its designed measures whatever was stored.
    if (resizable) {
        if (rec.height > 0)
            fit.height = rec.height;
        if (rec.width > 0)
            fit.width = rec.width;
    }
    const bool noPlace = rec.top == 0 && rec.left == 0;
    // Widened to 64 bits because a stored value near the 32-bit limit would overflow when 1000 is
    // added. On a desktop 15360 high, a top of 14360 is kept and 14361 centres the window.
    const bool offScreen = qint64(rec.top) + 1000 > desktopHeight || qint64(rec.left) + 1000 > desktopWidth;
    if (noPlace || offScreen) {
        fit.centred = true;
        // Uses the size settled above, so that step must come first. A height of 3000 on a primary
        // screen 12000 high starting at 0 gives a top of 4500.
        fit.top = primaryTop + (primaryHeight - fit.height) / 2;
        fit.left = primaryLeft + (primaryWidth - fit.width) / 2;
    } else {
        fit.top = rec.top;
        fit.left = rec.left;
    }
    return fit;
}

} // namespace qv::common
