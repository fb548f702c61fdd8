/*
 * Checks a screen's settings as typed, decides when a tab change stores them in the list early,
 * and works out what the editor window shows for a tab and a server build. The checks and the tab
 * change share one ScreenEditHandOff: ScreenRecoMaint_Validate rewrites its number boxes in place,
 * and ScreenRecoMaint_TabChange calls it before storing a copy. An empty originalID means the
 * screen is still to be added, a filled one that the next store replaces the screen of that id.
 */
#include "admin/recognition/screeneditor.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <cmath>

namespace qv::admin {

namespace {

// The box's text replaced by the whole part of the number it begins with; that number.
qint64 normalise(QString& text)
{
    // Floor, not truncation: 12.9 becomes 12, but -0.5 becomes -1 and so fails the range checks
    // instead of passing as 0.
    const qint64 n = qint64(std::floor(leadingNumber(text)));
    text = QString::number(n);
    return n;
}

bool fail(const QString& text, const QString& title, const QString& control, QString* focus)
{
    ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Exclamation, title);
    if (focus)
        *focus = control;
    return false;
}

const QString kRowColBoth = QStringLiteral("The cursor row and column must both be a value or must both be zero.");

} // namespace

// Runs the rules in a fixed order and stops at the first failure. Boxes already passed keep their
// rewritten text even when a later rule fails, so the hand-off may change on a false answer too.
bool ScreenRecoMaint_Validate(ScreenEditHandOff& e, int build, QString* focus)
{
    if (focus)
        focus->clear();
    const QString id = e.txtScreenID.trimmed();
    if (id.isEmpty())
        return fail(QStringLiteral("You must enter a Screen ID"), QStringLiteral("Invalid Screen ID"),
                    QStringLiteral("txtScreenID"), focus);
    if (e.hostScreens) {
        for (const auto& s : *e.hostScreens) {
            // The screen being edited is left out by its original id, so Login may be retyped as
            // LOGIN, while the id of another screen is refused whatever its upper or lower case.
            if (s->id.compare(e.originalID, Qt::CaseInsensitive) != 0 && s->id.compare(id, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("'") + id + QStringLiteral("' is an already existing Screen ID"),
                            QStringLiteral("Duplicate Screen ID"), QStringLiteral("txtScreenID"), focus);
        }
    }
    // Stays set when a later rule fails. The list discards an editor's result that comes back
    // without this flag.
    e.ChangesMade = true;
    if (e.theseStrings.Count() == 0)
        return fail(QStringLiteral("You must create at least one Recognition String for this screen."),
                    QStringLiteral("Recognition Strings Required"), QString(), focus);
    const qint64 row = normalise(e.txtCursorRow);
    if (row < 0 || row > 27)
        return fail(QStringLiteral("The cursor row must be a value between 0 and 27."), QStringLiteral("Invalid Cursor Row"),
                    QStringLiteral("txtCursorRow"), focus);
    const qsizetype dash = e.txtCursorCol.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        if (build < 147)
            return fail(QStringLiteral("The cursor column range feature requires Server Build 147 or later."),
                        QStringLiteral("Cursor Column Range Not Supported"), QStringLiteral("txtCursorCol"), focus);
        // 5-10 passes, 10-10 fails because from must be smaller. The text is left as typed, unlike
        // the single column, since the stored cursor_col is text and has to keep both ends.
        const double from = leadingNumber(e.txtCursorCol.left(dash));
        const double to = std::round(leadingNumber(e.txtCursorCol.mid(dash + 1)));
        if (from < 1 || from > 132 || to < 1 || to > 132 || from >= to)
            return fail(QStringLiteral("The cursor column range must be in a range between 1 and 132 and the 'from' "
                                       "must be less than the 'to' column."),
                        QStringLiteral("Invalid Cursor Column Range"), QStringLiteral("txtCursorCol"), focus);
        if (row == 0)
            return fail(kRowColBoth, QStringLiteral("Invalid Cursor Row/Column"), QStringLiteral("txtCursorRow"), focus);
    } else {
        const qint64 col = normalise(e.txtCursorCol);
        if (col < 0 || col > 132)
            return fail(QStringLiteral("The cursor column must be a value between 0 and 132."),
                        QStringLiteral("Invalid Cursor Column"), QStringLiteral("txtCursorCol"), focus);
        if ((row == 0) != (col == 0))
            return fail(kRowColBoth, QStringLiteral("Invalid Cursor Row/Column"), QStringLiteral("txtCursorRow"), focus);
    }
    // The upper limit is 27 rows times 132 columns, the limits of the two cursor checks above.
    const qint64 event = normalise(e.txtEventStartPos);
    if (event < 0 || event > 3564)
        return fail(QStringLiteral("The event start position must be a value between 0 and 3564."),
                    QStringLiteral("Invalid Event Start Position"), QStringLiteral("txtEventStartPos"), focus);
    QString& instance = e.cmbShowScreenInstance;
    if (instance != QLatin1String("*ALL") && instance != QLatin1String("*ODD") && instance != QLatin1String("*EVEN")) {
        // A count may stand alone or follow a greater-than sign. 0 is not plain and has no sign,
        // so it gets the format message; >0 is caught by the value check below.
        const bool plain = leadingNumber(instance) >= 1;
        const QString instanceTitle = QStringLiteral("Invalid Show Screen Instance");
        if (!plain && !instance.startsWith(QLatin1Char('>')))
            return fail(QStringLiteral("The Show Screen Instance must be in the format # or >#."), instanceTitle,
                        QStringLiteral("cmbShowScreenInstance"), focus);
        const qint64 n = qint64(std::floor(leadingNumber(plain ? instance : instance.mid(1))));
        if (n < 1)
            return fail(QStringLiteral("The Show Screen Instance value must be greater than zero."), instanceTitle,
                        QStringLiteral("cmbShowScreenInstance"), focus);
        // Rebuilds the text from its parsed number: 3abc is stored as 3 and >2.7 as >2.
        instance = (plain ? QString() : QStringLiteral(">")) + QString::number(n);
    }
    const qint64 vRow = normalise(e.tViewPortRow);
    if (vRow < 0 || vRow > 24)
        return fail(QStringLiteral("The viewport locking row must be a value between 0 and 24."),
                    QStringLiteral("Invalid Viewport Locking Row"), QStringLiteral("tViewPortRow"), focus);
    const qint64 vCol = normalise(e.tViewPortCol);
    if (vCol < 0 || vCol > 80)
        return fail(QStringLiteral("The viewport locking column must be a value between 0 and 80."),
                    QStringLiteral("Invalid Viewport Locking Column"), QStringLiteral("tViewPortCol"), focus);
    if ((vRow == 0) != (vCol == 0))
        return fail(QStringLiteral("The viewport locking row and column must both be a value of zero or both be greater "
                                   "than zero."),
                    QStringLiteral("Invalid Viewport Locking Row and Column"), QStringLiteral("tViewPortRow"), focus);
    const qint64 timeout = normalise(e.tInactivityTimeout);
    if (timeout != 0 && (timeout < 60 || timeout > 2073600))
        return fail(QStringLiteral("The inactivity timeout must be a value of 0 or a value between 60 and 2073600."),
                    QStringLiteral("Invalid Inactivity Timeout"), QStringLiteral("tInactivityTimeout"), focus);
    return true;
}

QString ScreenRecoMaint_ModeOfTab(int tab)
{
    // Tab 3 reads modes[2], HostAPIs. These names must match the mode column in
    // ScreenRecoMaint_View; a tab outside 1 to 6 gives an empty mode, for which the view has no
    // caption.
    static const char* const modes[] = {"Strings", "Variables", "HostAPIs", "Responses", "Modifiers", "Reformatting"};
    return tab >= 1 && tab <= 6 ? QString::fromLatin1(modes[tab - 1]) : QString();
}

int ScreenRecoMaint_TabCount(const QString& hostEmulation)
{
    return hostEmulation == QLatin1String("ZARN") ? 5 : 6;
}

ScreenEditorView ScreenRecoMaint_View(const QString& listMode, bool editing, int build)
{
    struct Row {
        const char* mode;
        const char* what;
        const char* design;   // nullptr: hidden
    };
    static const Row rows[] = {
        {"Strings", "Screen Recognition Strings", "&Design Recognition Strings"},
        {"Variables", "Screen Recognition Variables", "&Design Screen Variables"},
        {"HostAPIs", "Screen Recognition Host APIs", nullptr},
        {"Responses", "Screen Recognition Auto-Responses", nullptr},
        {"Modifiers", "Screen Recognition Input Modifiers", nullptr},
        {"Reformatting", "Designed Screens", "&Design Screen"},
    };
    ScreenEditorView v;
    v.listMode = listMode;
    for (const Row& r : rows) {
        if (listMode != QLatin1String(r.mode))
            continue;
        v.caption = (editing ? QStringLiteral("Edit ") : QStringLiteral("Add ")) + QString::fromLatin1(r.what);
        v.designShown = r.design != nullptr;
        v.designCaption = r.design ? QString::fromLatin1(r.design) : QString();
    }
    if (listMode == QLatin1String("HostAPIs") && build >= 207) {
        v.addCaption = QStringLiteral("&Add Velmora API");
        v.webServiceAddsShown = true;
    }
    return v;
}

ScreenEditorLayout ScreenRecoMaint_Layout(int build, const QString& hostEmulation)
{
    ScreenEditorLayout l;
    // Three characters hold one column up to 132; seven hold the longest range, 100-132 for
    // instance.
    l.cursorColLength = build < 147 ? 3 : 7;
    l.eventStartPosShown = build > 142;
    // More than 145 is the same limit as the 146 in the list's fillControls; a build moved in one
    // place has to move in the other.
    l.viewportShown = l.inactivityShown = build > 145;
    l.upscaleShown = build > 145 && hostEmulation != QLatin1String("ZARN");
    l.tabs = ScreenRecoMaint_TabCount(hostEmulation);
    return l;
}

// Without a list, on No or on a failed check nothing is stored, but the view of the new tab is
// still answered. Pending changes then stay pending.
ScreenEditorView ScreenRecoMaint_TabChange(ScreenEditHandOff& e, int tab, ScreenRecoList* list, int build)
{
    if (list && e.ChangesMade
        && ui::MsgBox(QStringLiteral("Changes are pending.\r\nDo you want to apply your changes now?"),
                      ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Changes Pending"))
               == ui::Answer::Yes
        && ScreenRecoMaint_Validate(e, build)) {
        // The list keeps its own copy: what the editor changes afterwards and then cancels stays out.
        ScreenEditHandOff applied = e;
        ScreenEdit_CloneCollections(applied);
        applied.cmbShowScreenInstance = e.cmbShowScreenInstance.trimmed();
        // Taken before originalID is set below, which would make a new screen look like an
        // existing one.
        const bool added = e.originalID.trimmed().isEmpty();
        // ScreenEdit_Store numbers an added screen in its own copy, so the hand-off has to catch
        // up. With 4 screens ScreenEdit_ForAdd gave 4 and the store gave 5; a later save, now a
        // replacement, would otherwise put the screen back at 4, level with the fourth.
        if (ScreenEdit_Store(list->theseScreens, applied) && added)
            e.screenIndex = qint16(list->theseScreens.Count());
        e.originalID = e.txtScreenID.trimmed();
        list->ListLoad();
        e.ChangesMade = false;
        list->ChangesMade = true;
    }
    return ScreenRecoMaint_View(ScreenRecoMaint_ModeOfTab(tab), !e.originalID.trimmed().isEmpty(), build);
}

} // namespace qv::admin
