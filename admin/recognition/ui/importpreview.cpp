/*
 * Lets the user pick and rename recognition screens before an import, in a modal list with one
 * checkable row for each preview entry. The mode built first supplies the callbacks for checking a
 * row and for changing its screen or map name; they work on the row's cells and colours, not on
 * the preview. Column 0 holds the screen name and column 1 the map name. The preview is written
 * back from the rows after the window closes, and only if it reports changes.
 */
#include "admin/recognition/ui/importpreview.h"

#include "admin/recognition/screenmaps.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QMenu>

namespace qv::admin {

namespace {

const QColor kNewMap(0, 255, 50);
const QColor kMatchingMap(255, 220, 0);
const QColor kRenamedToExisting(218, 165, 32);

// Cancelling and entering only blanks both give an empty string, which the callers take as "keep
// the current name".
QString asked(const QString& what, const QString& current, const QString& title)
{
    const auto answer = ui::prompter().input(QStringLiteral("The current ") + what + QStringLiteral(" is:\r\n\r\n'")
                                                 + current + QStringLiteral("'\r\n\r\nEnter a new ") + what
                                                 + QStringLiteral(":"),
                                             title, current);
    return answer ? answer->trimmed() : QString();
}

} // namespace

// The callbacks hold theseScreens by reference, so the collection must outlive the returned mode
// and the window using it.
ListEditorMode ScreenReco_ImportMode(const colRecoScreens& theseScreens)
{
    ListEditorMode m;
    m.word = QStringLiteral("reco_import");
    m.rowChecked = [&theseScreens](FrmNAT&, ui::ListRow* row) {
        // Unchecking a row returns here too, so a red mark already set stays.
        if (!row->isChecked() || !theseScreens.Exists(row->text(0)))
            return;
        setRowRed(row, true);
        ui::MsgBox(QStringLiteral("This screen name '") + row->text(0)
                       + QStringLiteral("' is a duplicate.\r\n\r\nYou can change the screen name before you import, or "
                                        "you will be prompted to replace the original screen with the imported screen."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Duplicate Screen Name"));
    };
    m.changeScreenName = [&theseScreens](FrmNAT& w, ui::ListRow* row) {
        const QString name = asked(QStringLiteral("screen name"), row->text(0), QStringLiteral("Enter New Screen Name"));
        if (name.isEmpty())
            return;
        // A name must be free in the collection and in the other rows, checked or not. The row
        // itself is skipped, so "Login" can become "LOGIN" if neither the collection nor another
        // row has it.
        bool taken = theseScreens.Exists(name);
        for (const ui::ListRow* other : w.lvNAT->rows())
            taken = taken || (other != row && other->text(0).compare(name, Qt::CaseInsensitive) == 0);
        if (taken) {
            ui::MsgBox(QStringLiteral("The new screen name is a duplicate. You must enter a new screen name that is not "
                                      "already in use."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Duplicate Screen Name"));
            return;
        }
        row->setText(0, name);
        setRowRed(row, false);
    };
    m.changeMapName = [](FrmNAT&, ui::ListRow* row) {
        const QString name = asked(QStringLiteral("screen map name"), row->text(1), QStringLiteral("Enter New Screen Map Name"));
        if (name.isEmpty())
            return;
        row->setText(1, name);
        // Unlike a screen name, a map name already in use is accepted; the message and the colour
        // tell the user that the existing map will be used.
        if (!screenMaps.Exists(name)) {
            row->setCellForeColor(1, kNewMap);
            return;
        }
        ui::MsgBox(QStringLiteral("The new screen map name already exists in the master screen map file. This screen map "
                                  "will not be imported, but will instead use the existing map."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Existing Screen Map Name"));
        row->setCellForeColor(1, kRenamedToExisting);
    };
    return m;
}

bool ScreenReco_ShowImportPreview(RecoImportPreview& preview, const colRecoScreens& theseScreens)
{
    FrmNAT w(ScreenReco_ImportMode(theseScreens));
    w.setWindowTitle(QStringLiteral("Select Recognition Screens to Import"));
    w.showMenu(w.mnuProcess, true);
    w.showMenu(w.mnuEdit, true);
    w.showMenu(w.mnuFile, false);
    // A window width of 800 gives 800 * 15 / 2 - 30 = 5970 for each column.
    w.showMenu(w.popEditor, false);
    // The list fills the window, which is not laid out yet: half of the window each.
    const double half = w.width() * 15.0 / 2 - 30;
    w.lvNAT->addColumn(QStringLiteral("Screen Name"), half, Qt::AlignLeft, QStringLiteral("id"));
    w.lvNAT->addColumn(QStringLiteral("Map Name"), half, Qt::AlignLeft, QStringLiteral("mapfile"));
    w.lvNAT->setCheckBoxes(true);
    for (const RecoImportRow& r : preview.rows) {
        ui::ListRow* row = w.lvNAT->addRow(r.key, r.id, {r.mapName});
        if (!row)
            continue;
        row->setChecked(r.checked);
        if (r.duplicate)
            setRowRed(row, true);
        if (r.map == RecoImportRow::Map::New)
            row->setCellForeColor(1, kNewMap);
        else if (r.map == RecoImportRow::Map::Matching)
            row->setCellForeColor(1, kMatchingMap);
    }
    w.lvNAT->clearSelectedRows();
    w.showModal();
    if (!w.ChangesMade)
        return false;
    for (RecoImportRow& r : preview.rows) {
        // Rows are found by key because the screen name may have been edited. An entry whose row
        // was not added keeps its old values.
        if (const ui::ListRow* row = w.lvNAT->row(r.key)) {
            r.checked = row->isChecked();
            r.id = row->text(0).trimmed();
            r.mapName = row->text(1).trimmed();
        }
    }
    return true;
}

} // namespace qv::admin
