/*
 * Fills the main window's list with the current server's tap spot collections and runs the actions
 * on them. Data passes between the steps through shared globals (the collection names, tapSpots,
 * the delimiters and related settings), so an action sets these before it opens FrmSpots or calls
 * Spots_Load or Spots_Save. Add, Update and Paste prepare the editor in the same order: globals,
 * mnemonic table, settings, spot list, ChangesMade, then the modal dialog and a reload of the
 * list. Copy puts a clone into copiedSpotCollection, and Paste starts a new collection from it.
 * Import and Export move one collection between an XML file and those globals.
 */
#include "admin/overlays/ui/spotsview.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/hosts/spotcollections.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/logon/authenticate.h"
#include "admin/overlays/tapspots.h"
#include "admin/overlays/ui/frmspots.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QLineEdit>

#include <optional>

namespace qv::admin {

namespace {

// A row's key is this prefix plus its listed name. Spots_Collections_ListLoad finds the earlier
// row by that key after a rebuild, so the row that an import adds must be keyed the same way.
const QString kRowPrefix = QStringLiteral("COLLECTION-");

int build()
{
    // Without a current server the build is 0, so import and export still have a number to pass
    // on.
    return currentServer ? int(currentServer->serverBuild) : 0;
}

// The stored name of a listed row; reserved sets the flag for the three default collections.
QString storedOf(const QString& displayName, bool* reserved = nullptr)
{
    const QString stored = Spots_StoredName(displayName);
    // A name is reserved exactly when Spots_StoredName changes it; a name stored as it is listed
    // leaves the flag false.
    if (reserved)
        *reserved = stored != displayName;
    return stored;
}

// Loads each code table only while it is empty, so later editors reuse what the first one loaded.
// Add and Paste pass an empty name because their collection is not stored yet.
void selectMnemonicTable(const QString& storedName)
{
    if (code3270.isEmpty())
        code3270_Load();
    if (code5250.isEmpty())
        code5250_Load();
    if (codeVT.isEmpty())
        codeVT_Load();
    Keyboard_SelectMnemonicTable(Spots_MnemonicEmulation(storedName));
}

void showEditor(FrmSpots& editor)
{
    // The caller has filled the list and set ChangesMade by now, so Form_Load runs on a prepared
    // editor, before the dialog is shown.
    editor.Form_Load();
    showModal(editor);
}

} // namespace

bool Spots_HasCopy()
{
    // Paste does not clear the buffer, so one copy can be pasted several times.
    return copiedSpotCollection.has_value();
}

void Spots_Configure()
{
    // Both guards come before the list is touched, so a refused switch leaves the present view as
    // it was.
    if (commsBusy)
        return;
    if (!Authenticate())
        return;
    ui::ListView* list = MainWindow_List();
    try {
        ui::HourglassGuard busy;
        // The columns must be set up first: the setup clears rows as well as columns and would
        // wipe rows loaded earlier.
        Spots_Collections_ListSetup();
        if (list)
            list->setUpdatesEnabled(false);
        Spots_Collections_ListLoad();
        // Spots_Collections_ListLoad turns updates on again after a rebuild, but not when it
        // returns early because its load failed. This call covers that path.
        if (list)
            list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        // An exception jumps past the call above, and the list would stay frozen without this one.
        if (list)
            list->setUpdatesEnabled(true);
        ShowUnexpectedError("Spots_Configure", e);
    }
}

void Spots_Collections_ListSetup()
{
    try {
        // Runs while the columns of the view being left still exist and currentView still names
        // that view.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("tapspots");
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(QStringLiteral("Manage Tap Spot Collections"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // A list 800 wide gives 12000, split into 9000 for the name and 3000 for the type.
        const double width = list->width() * 15.0;   // twips at 96 dpi
        list->addColumn(QStringLiteral("Collection Name"), width * 0.75, Qt::AlignLeft, QStringLiteral("collection"));
        list->addColumn(QStringLiteral("Collection Type"), width * 0.25, Qt::AlignLeft, QStringLiteral("type"));
        // The actions read currentRow and handle one collection at a time.
        list->setMultiSelect(false);
        list->sortBy(0, Qt::AscendingOrder);
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collections_ListSetup", e);
    }
}

void Spots_Collections_ListLoad()
{
    ui::ListView* list = MainWindow_List();
    try {
        ui::HourglassGuard busy;
        // Fills two parallel lists, where index i describes the same collection in both. The load
        // is tried even without a list, so the globals are filled either way; if it fails, the
        // rows on screen stay.
        if (!Spots_Collections_Load(serverLink(), spotCollectionNames, spotCollectionIsVelmora) || !list)
            return;
        // The key is copied as text because clearRows takes the row itself away. A collection that
        // has since been deleted or renamed is not found under its old key, and then no row is
        // selected here.
        const QString current = list->currentRow() ? list->currentRow()->key() : QString();
        list->setUpdatesEnabled(false);
        list->clearRows();
        for (int i = 0; i < spotCollectionNames.size(); ++i)
            list->addRow(kRowPrefix + spotCollectionNames.at(i), spotCollectionNames.at(i),
                         {spotCollectionIsVelmora.at(i) ? QStringLiteral("Velmora") : QStringLiteral("Classic")});
        if (ui::ListRow* row = current.isEmpty() ? nullptr : list->row(current))
            list->setCurrentRow(row);
        list->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        if (list)
            list->setUpdatesEnabled(true);
        ShowUnexpectedError("Spots_Collections_ListLoad", e);
    }
}

void Spots_Collection_Add()
{
    try {
        spotCollectionDisplayName.clear();
        spotCollectionOriginalName.clear();
        spotCollectionName.clear();
        // The globals still hold whatever collection was handled last; without these resets its
        // spots and settings would show up in the new one.
        tapSpots = colSpots{};
        spotsReadLoss = {};
        // Non-empty delimiters are what marks a collection as Classic; Update, Paste and Import
        // take empty ones to mean Velmora.
        spotDelimiters = QStringLiteral(" .=-:");
        spotTapNumbers = false;
        spotFillShortNumber.clear();
        spotCursorMoveAllowed = false;
        lastSpotFrom.clear();
        FrmSpots editor(MainWindow_DialogParent());
        editor.Mode = QStringLiteral("Add");
        editor.setWindowTitle(QStringLiteral("Add Classic Tap Spot Collection"));
        selectMnemonicTable(QString());
        editor.showSettings(true);
        editor.Spots_ListSetup();
        editor.Spots_ListLoad();
        // Set after the lists are filled, so the editor opens as unchanged whatever the filling
        // did to the flag.
        editor.ChangesMade = false;
        showEditor(editor);
        Spots_Collections_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Add", e);
    }
}

void Spots_Collection_Update()
{
    ui::ListView* list = MainWindow_List();
    const ui::ListRow* row = list ? list->currentRow() : nullptr;
    if (!row)
        return;
    try {
        // Held in an optional so that the hourglass can end before the editor opens; an early
        // return or an exception ends it through the destructor.
        std::optional<ui::HourglassGuard> busy(std::in_place);
        FrmSpots editor(MainWindow_DialogParent());
        editor.Mode = QStringLiteral("Update");
        spotCollectionDisplayName = row->text(0);
        bool reserved = false;
        // The list shows display names while the file uses stored ones. Original and current name
        // both start as the stored name, so the editor opens on a collection that has not been
        // renamed.
        const QString stored = storedOf(spotCollectionDisplayName, &reserved);
        selectMnemonicTable(stored);
        spotCollectionOriginalName = stored;
        spotCollectionName = stored;
        lastSpotFrom.clear();
        // Spots_Load is given only the link and finds the collection through the globals set
        // above. If it fails, no editor opens and the list is not reloaded.
        if (!Spots_Load(serverLink()))
            return;
        editor.reservedName = reserved;
        // The delimiters belong to the collection just loaded, so the title cannot be chosen
        // before Spots_Load.
        editor.setWindowTitle(spotDelimiters.isEmpty() ? QStringLiteral("Update Velmora Tap Spot Collection")
                                                       : QStringLiteral("Update Classic Tap Spot Collection"));
        editor.tCollectionName->setText(spotCollectionDisplayName);
        // A user without the edit right still gets the editor, but with false passed here, where
        // Add and Paste pass true.
        editor.showSettings(UserAdmin_IsAllowed(RIGHT_TAPSPOTS_EDIT));
        editor.Spots_ListSetup();
        editor.Spots_ListLoad();
        editor.ChangesMade = false;
        busy.reset();
        showEditor(editor);
        Spots_Collections_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Update", e);
    }
}

void Spots_Collection_Copy()
{
    ui::ListView* list = MainWindow_List();
    const ui::ListRow* row = list ? list->currentRow() : nullptr;
    if (!row)
        return;
    try {
        ui::HourglassGuard busy;
        // Copying reuses the globals of the open collection, so it replaces their contents as
        // Update does. The paste buffer is written only after a successful load; a failed one
        // keeps the earlier copy.
        spotCollectionDisplayName = row->text(0);
        spotCollectionName = storedOf(spotCollectionDisplayName);
        if (!Spots_Load(serverLink()))
            return;
        // The clone keeps the buffer apart from tapSpots, which later actions refill. The
        // delimiters go with it because Paste derives the Velmora or Classic title from them.
        copiedSpotCollection = SpotCollectionCopy{tapSpots.Clone(), spotCollectionDisplayName, spotDelimiters,
                                                  spotTapNumbers, spotFillShortNumber, spotCursorMoveAllowed};
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Copy", e);
    }
}

void Spots_Collection_Paste()
{
    if (!copiedSpotCollection)
        return;
    try {
        // A pasted collection is new, so no stored name of its source may remain in the globals;
        // the source's display name only prefills the name field.
        spotCollectionDisplayName.clear();
        spotCollectionOriginalName.clear();
        spotCollectionName.clear();
        spotsReadLoss = {};
        lastSpotFrom.clear();
        const SpotCollectionCopy& copy = *copiedSpotCollection;
        // A copy of the copy: what is changed in this editor, saved or not, leaves the next paste as it was.
        tapSpots = copy.spots.Clone();
        spotDelimiters = copy.delimiters;
        spotTapNumbers = copy.tapNumbers;
        spotFillShortNumber = copy.fillShortNumber;
        spotCursorMoveAllowed = copy.cursorMoveAllowed;
        FrmSpots editor(MainWindow_DialogParent());
        editor.Mode = QStringLiteral("Add");
        editor.setWindowTitle(copy.delimiters.isEmpty() ? QStringLiteral("Paste Velmora Tap Spot Collection")
                                                        : QStringLiteral("Paste Classic Tap Spot Collection"));
        editor.tCollectionName->setText(copy.displayName);
        selectMnemonicTable(QString());
        editor.showSettings(true);
        editor.Spots_ListSetup();
        editor.Spots_ListLoad();
        // Unlike Add and Update, a paste opens as changed, because its content is not stored under
        // a new name until the user saves it.
        editor.ChangesMade = true;
        showEditor(editor);
        Spots_Collections_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Paste", e);
    }
}

void Spots_Collection_Delete()
{
    ui::ListView* list = MainWindow_List();
    const ui::ListRow* row = list ? list->currentRow() : nullptr;
    if (!row)
        return;
    try {
        const QString name = row->text(0).trimmed();
        bool reserved = false;
        const QString stored = storedOf(name, &reserved);
        // Reserved collections are turned away before the question, so the user is not asked to
        // confirm something that will not happen.
        if (reserved) {
            ui::MsgBox(QStringLiteral("You cannot delete the reserved Tap Spot Collection:\r\n\r\n") + name,
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Reserved Tap Spot Collection"));
            return;
        }
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the Tap Spot Collection named '") + name +
                           QStringLiteral("'?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Tap Spot Collection")) !=
            ui::Answer::Yes)
            return;
        // Deleting is done as a save: an empty tapSpots goes out under the stored name, which is
        // set as both original and current name.
        tapSpots = colSpots{};
        spotsReadLoss = {};
        spotCollectionOriginalName = stored;
        spotCollectionName = stored;
        Spots_Save(serverLink());
        Spots_Collections_ListLoad();
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Delete", e);
    }
}

void Spots_Collection_Import()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return;
    try {
        QString pattern = QStringLiteral("*.xml");
        const QString path = BrowseOpenFile(QString(), pattern);
        if (path.isEmpty())
            return;
        std::optional<ui::HourglassGuard> busy(std::in_place);
        xml::Document doc;
        if (!doc.load(path)) {
            // The hourglass ends before a message box opens, here and on the paths below, so it
            // does not cover the time spent waiting for an answer.
            busy.reset();
            ParseErrorBox(QStringLiteral("XML Load Error:"), doc.parseError());
            return;
        }
        const xml::Element collection = Spots_ImportElement(doc);
        if (collection.isNull()) {
            busy.reset();
            ui::MsgBox(QStringLiteral("No tap spot collection found to import."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("No Tap Spot Collection Found"));
            return;
        }
        busy.reset();
        const QString title = QStringLiteral("Import Tap Spot Collection");
        // The file carries the stored name; it is turned into the display name because the list's
        // first column, which it is compared with, holds display names.
        QString name = Spots_DisplayName(collection.attribute(QStringLiteral("host")));
        // The comparison is exact, so "Dock" and "dock" count as two names.
        const auto listed = [list](const QString& text) {
            for (const ui::ListRow* r : list->rows())
                if (r->text(0) == text)
                    return true;
            return false;
        };
        // Beside the listed names, an import never takes a reserved stored name or an empty one.
        const auto refused = [&](const QString& text) {
            return listed(text) || text.trimmed().isEmpty() || Spots_IsReservedStored(Spots_StoredName(text));
        };
        // A typed name goes through the same test as the one from the file, and the input box
        // starts with the name just refused. The loop ends with an acceptable name or when the
        // user gives up.
        while (refused(name)) {
            if (ui::MsgBox(QStringLiteral("The tap spot collection selected for import already exists:\r\n\r\n") + name +
                               QStringLiteral("\r\n\r\nDo you want to provide a different name for the collection to "
                                              "be imported?"),
                           ui::Buttons::YesNo, ui::Icon::Question, title) != ui::Answer::Yes)
                return;
            const std::optional<QString> typed =
                ui::prompter().input(QStringLiteral("New Tap Spot Collection Name"), title, name);
            if (!typed)
                return;
            name = *typed;
        }
        // The long name of a reserved export is a plain name here; it is stored as typed.
        spotCollectionOriginalName = name;
        spotCollectionName = name;
        spotsReadLoss = {};
        tapSpots = colSpots{};
        Spots_ReadElement(collection, build(), tapSpots, &spotsReadLoss);
        // The answer comes before Spots_Save, so declining leaves the stored collections
        // unchanged, although the globals already hold the imported spots.
        if (ui::MsgBox(QStringLiteral("You have selected to import this tap spot collection:\r\n\r\n") + name +
                           QStringLiteral("\r\n\r\nDo you wish to proceed?"),
                       ui::Buttons::YesNo, ui::Icon::Question, title) != ui::Answer::Yes)
            return;
        // Nothing of the file is replaced: the name is new (Spots_Save refuses one the file holds).
        spotCollectionOriginalName.clear();
        if (!Spots_Save(serverLink()))
            return;
        // The row is added by hand instead of reloading the list, with the same key form and type
        // text that Spots_Collections_ListLoad uses.
        ui::ListRow* row = list->addRow(kRowPrefix + name, name,
                                        {spotDelimiters.isEmpty() ? QStringLiteral("Velmora") : QStringLiteral("Classic")});
        if (row) {
            list->setCurrentRow(row);
            list->scrollToItem(row);
        }
        // Both parallel lists must grow together, or their indexes would no longer describe the
        // same collection.
        spotCollectionNames << name;
        spotCollectionIsVelmora << spotDelimiters.isEmpty();
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Import", e);
    }
}

void Spots_Collection_Export(FrmSpots& editor)
{
    try {
        // The editor's visible rows decide whether there is something to export, while the
        // document itself is built from the shared collection state.
        if (editor.lvSpots->rowCount() == 0) {
            ui::MsgBox(QStringLiteral("There are no tap spots in this collction to be exported."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Nothing to Export"));
            return;
        }
        QString fileName = Spots_ExportFileName(editor.tCollectionName->text());
        const QString path = BrowseSaveFile(QString(), fileName, BrowseFilter(QStringLiteral("*.xml")));
        if (path.isEmpty())
            return;
        {
            // The inner block ends the hourglass before the completion message appears.
            ui::HourglassGuard busy;
            if (!Spots_ExportDocument(build()).save(path)) {
                ShowRunError(RunError{75, QStringLiteral("Path/File access error")},
                             QStringLiteral("Spots_Collection_Export"));
                return;
            }
        }
        ui::MsgBox(QStringLiteral("The tap spot collection has been exported to '") + path + QStringLiteral("'."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Export Completed"));
    } catch (const std::exception& e) {
        ShowUnexpectedError("Spots_Collection_Export", e);
    }
}

} // namespace qv::admin
