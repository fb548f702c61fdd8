/*
 * Shows the tile collections in the main window's list and runs the commands on them. Commands
 * that change a collection prepare a copy in thisTileCol, which is also where the save, the check
 * and the export find their collection; Design and Add put the page to open on in thisTilePage as
 * well. A successful design ends with the list being read again, while an import adds its one row
 * itself. Rows carry the key of their collection, and that key leads from the selected row back to
 * the data.
 */
#include "admin/tiles/ui/briopanelsview.h"

#include "admin/core/globals.h"
#include "admin/core/filedialogs.h"
#include "admin/core/mainwindow.h"
#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/tiles/briopanels.h"
#include "admin/tiles/tilechecks.h"
#include "admin/tiles/ui/tiledesigner.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QSaveFile>

#include <cmath>
#include <optional>

namespace qv::admin {

namespace {

// The list's drawing frozen for a scope.
class Frozen {
public:
    // A null list is accepted, so a caller can pass MainWindow_List() without testing it first.
    // Drawing is switched on again on an early return or an exception too.
    explicit Frozen(ui::ListView* list) : list_(list)
    {
        if (list_)
            list_->setUpdatesEnabled(false);
    }
    ~Frozen()
    {
        if (list_)
            list_->setUpdatesEnabled(true);
    }
    Frozen(const Frozen&) = delete;
    Frozen& operator=(const Frozen&) = delete;

private:
    ui::ListView* list_;
};

// The working page the designer opens on: a copy of the collection's first page, or an empty one.
std::shared_ptr<clsTilePage> firstPage(const clsTileCol& c)
{
    // Items count from 1. The copy has its own button list, so edits in the designer stay out of
    // the collection until the page is stored back.
    if (c.tilePages && c.tilePages->Count() > 0)
        return TilePage_Copy(*c.tilePages->Item(1));
    auto page = std::make_shared<clsTilePage>();
    page->pageElements = std::make_shared<colTileElems>();
    return page;
}

std::shared_ptr<clsTileCol> selectedCollection()
{
    // This works because the rows are added under the collection's own key. With no row selected
    // the result is null, and callers take that as nothing to do.
    ui::ListRow* row = MainWindow_SelectedRow();
    return row ? tileCollections.Item(row->key()) : nullptr;
}

} // namespace

QStringList BrioPanels_RowCells(const clsTileCol& c)
{
    // The order must match the columns set in BrioPanels_ListSetup. Callers take off the first
    // cell as the row's text and pass the rest as further cells. A null page list counts as 0
    // pages.
    return {QString::number(c.tileID), c.tileName, QString::number(c.tileRows), QString::number(c.tileCols),
            QString::number(c.tilePages ? c.tilePages->Count() : 0)};
}

void BrioPanels_Configure()
{
    if (commsBusy)
        return;
    if (!Authenticate())
        return;
    try {
        ui::HourglassGuard busy;
        // The columns must stand before rows are loaded, since loading replaces rows and leaves
        // the columns alone.
        BrioPanels_ListSetup();
        Frozen frozen(MainWindow_List());
        BrioPanels_ListLoad();
    } catch (const std::exception& e) {
        reportUnexpected("BrioPanels_Configure", e);
    }
}

void BrioPanels_ListSetup()
{
    try {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        Frozen frozen(list);
        // Has to come before currentView changes and the columns are cleared, while the list still
        // shows the view being left.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("briopanels");
        if (MainWindow* w = mainWindow()) {
            w->setManageCaption(QStringLiteral("Manage BrioPanels Collections"));
            w->showViewHeader();
        }
        list->clearRows();
        list->clearColumns();
        Listview_AddColumns(list, QStringLiteral("lvBrioPanels"), {
            {"ID", 1000, "NUMBER"},
            {"Collection Name", 3500, ""},
            {"Rows", 1000, "NUMBER"},
            {"Columns", 1000, "NUMBER"},
            {"Pages", 1000, "NUMBER"},
        });
        list->setMultiSelect(false);
        // At most 50 characters of the stored sort setting are used. A missing or blank setting
        // leaves the list's present sorting as it is.
        const QString setting =
            ini::getString(iniPath(), QStringLiteral("BRIOPANELS"), QStringLiteral("sort_column"), QString()).left(50);
        if (!setting.trimmed().isEmpty())
            ListView_SetSortAndOrder(list, setting);
        ListView_IndicateSortColumn(list);
    } catch (const std::exception& e) {
        reportUnexpected("BrioPanels_ListSetup", e);
    }
}

void BrioPanels_ListLoad()
{
    try {
        // When the load fails, the rows already shown stay as they are.
        if (!BrioPanels_Load(serverLink()))
            return;
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        Frozen frozen(list);
        // The key is remembered rather than the row pointer, because the rows are about to be
        // cleared. If the collection is gone after the load, no row is selected again.
        ui::ListRow* selected = MainWindow_SelectedRow();
        const QString remembered = selected ? selected->key() : QString();
        list->clearRows();
        for (const auto& c : tileCollections) {
            QStringList cells = BrioPanels_RowCells(*c);
            const QString text = cells.takeFirst();
            list->addRow(c->key, text, cells);
        }
        if (ui::ListRow* again = remembered.isEmpty() ? nullptr : list->row(remembered))
            list->setCurrentRow(again);
        ListView_SuperSort(list, list->sortKey() + 1, false);
    } catch (const std::exception& e) {
        reportUnexpected("BrioPanels_ListLoad", e);
    }
}

void BrioPanels_Design()
{
    try {
        const auto source = selectedCollection();
        if (!source)
            return;
        // Designing on a copy means that giving up in the designer leaves the entry in
        // tileCollections with its old settings and pages.
        thisTileCol = TileCol_Copy(*source);
        thisTilePage = firstPage(*thisTileCol);
        // A true result means the designer saved, so the list is read again; otherwise it still
        // matches.
        if (BrioPanels_DesignWindow(thisTileCol, thisTilePage, false))
            BrioPanels_ListLoad();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("ScreenReco_Design"));
    }
    // These resets stand after the catch so that an error also drops the working items.
    thisTileCol.reset();
    thisTilePage.reset();
}

void BrioPanels_Add(const std::shared_ptr<clsTileCol>& source)
{
    try {
        auto c = std::make_shared<clsTileCol>();
        if (source) {
            c = TileCol_Copy(*source);
            // A pasted collection keeps its size, alignment and pages, but its name must be typed
            // anew.
            c->tileName.clear();
        } else {
            c->tileRows = 5;
            c->tileCols = 21;
            c->tileHUpscale = true;
            c->tileHAlign = QStringLiteral("left");
            c->tileVUpscale = true;
            c->tileVAlign = QStringLiteral("bottom");
            c->tilePages = std::make_shared<colTilePages>();
        }
        // The id replaces whatever the copy carried, and the key must be rebuilt from it: id 7
        // gives "ID 7".
        c->tileID = qint16(BrioPanels_GetTileID());
        c->key = colTileCols::keyOf(c->tileID);
        thisTileCol = c;
        thisTilePage = firstPage(*c);
        // For a paste the designer starts with changes pending, so Save writes the new collection
        // even if nothing more is edited, and leaving asks first.
        if (BrioPanels_DesignWindow(thisTileCol, thisTilePage, source != nullptr))
            BrioPanels_ListLoad();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Configure"));
    }
    thisTileCol.reset();
    thisTilePage.reset();
}

void BrioPanels_Copy()
{
    const auto source = selectedCollection();
    if (!source)
        return;
    auto copy = TileCol_Copy(*source);
    // Id and key belong to the original; BrioPanels_Add assigns new ones when the copy is pasted.
    copy->tileID = 0;
    copy->key.clear();
    copiedTileCol = copy;
}

void BrioPanels_Delete()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        // The id is read back from the first cell of the row, which BrioPanels_RowCells filled
        // with it; the second cell is the name used in the question.
        const int id = int(std::nearbyint(Val(row->text(0))));
        const QString name = row->text(1).trimmed();
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the BrioPanels Collection\r\nID %1 named '%2'?")
                           .arg(id)
                           .arg(name),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete BrioPanels Collection"))
            != ui::Answer::Yes)
            return;
        // An item with an id and no page list is how a deletion is expressed to the save, so
        // tilePages must stay null here.
        thisTileCol = std::make_shared<clsTileCol>();
        thisTileCol->tileID = qint16(id);
        BrioPanels_Save(serverLink());
        BrioPanels_ListLoad();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Delete"));
    }
}

void BrioPanels_Import()
{
    try {
        QString pattern = QStringLiteral("*.xml");
        const QString path = BrowseOpenFile(QString(), pattern);
        if (path.isEmpty())
            return;
        ui::HourglassGuard busy;
        // A null result ends the import without a further message from here.
        const auto read = BrioPanels_ReadImport(path);
        if (!read)
            return;
        if (ui::MsgBox(QStringLiteral("You have selected to import this BrioPanels collection:\r\n\r\n") + read->tileName
                           + QStringLiteral("\r\n\r\nDo you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Import BrioPanels Collection"))
            != ui::Answer::Yes)
            return;
        // The id is drawn once the user has agreed, and it replaces any id that came with the
        // file.
        read->tileID = qint16(BrioPanels_GetTileID());
        read->key = colTileCols::keyOf(read->tileID);
        const auto added = tileCollections.Add(*read, read->key);
        // The save takes its collection from thisTileCol. It gets a copy, so the entry just added
        // to the list is a separate item.
        thisTileCol = TileCol_Copy(*added);
        if (!BrioPanels_Save(serverLink()))
            return;
        // The one new row is added, selected and scrolled into view without reading the whole list
        // again.
        if (ui::ListView* list = MainWindow_List()) {
            QStringList cells = BrioPanels_RowCells(*added);
            const QString text = cells.takeFirst();
            if (ui::ListRow* row = list->addRow(added->key, text, cells)) {
                list->setCurrentRow(row);
                list->scrollToItem(row);
            }
        }
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Import"));
    }
}

bool BrioPanels_Validate(const QString& nameField)
{
    if (!thisTileCol)
        return false;
    // The check yields a value when it refuses, holding the text, icon and title to show, and
    // nothing when the collection passes.
    if (const TileCheck refused = BrioPanels_CheckCollection(nameField, *thisTileCol)) {
        ui::MsgBox(refused->text, ui::Buttons::OK, refused->icon, refused->title);
        return false;
    }
    return true;
}

void BrioPanels_Export()
{
    try {
        if (!thisTileCol || !thisTileCol->tilePages || thisTileCol->tilePages->Count() == 0) {
            ui::MsgBox(QStringLiteral("There are no pages in this BrioPanels collction to be exported."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Nothing to Export"));
            return;
        }
        QString fileName = BrioPanels_ExportFileName(thisTileCol->tileName);
        const QString path = BrowseSaveFile(QString(), fileName, BrowseFilter(QStringLiteral("*.xml")));
        if (path.isEmpty())
            return;
        {
            // The inner scope ends the hourglass before the closing message waits for the user.
            ui::HourglassGuard busy;
            const QByteArray bytes = BrioPanels_ExportText(*thisTileCol);
            // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
            // or short write leaves an existing file of that name untouched.
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                throw RunError{75, QStringLiteral("Path/File access error")};
        }
        ui::MsgBox(QStringLiteral("The BrioPanels collection has been exported to '") + path + QStringLiteral("'."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Export Completed"));
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Export"));
    }
}

} // namespace qv::admin
