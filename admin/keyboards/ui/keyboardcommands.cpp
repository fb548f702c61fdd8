/*
 * Runs the keyboard map commands: it fills the list of maps and adds, creates, copies, edits,
 * compares, deletes and imports them. The commands hand data on through shared globals: leftMap
 * (and rightMap for a compare) holds the map being worked on, keyboardMode tells which command is
 * running, and keyboardList holds the rows that KeyboardList_Show draws. Opening a map goes in a
 * fixed order: fill the side, select the mnemonic table for its host, load the definition, load
 * the map, then show FrmKeyboardMaint modally. Copy and Delete change the local keyboards file and
 * then upload it, keeping a FetchedCopy so that a failed upload can be undone.
 */
#include "admin/keyboards/ui/keyboardcommands.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/ui/frmkeyboardcreate.h"
#include "admin/keyboards/ui/frmkeyboardmaint.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/fetchedcopy.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace qv::admin {

namespace {

// Without a main window this is null, and the dialogs open with no parent.
QWidget* dialogParent()
{
    return mainWindow() ? mainWindow()->dialogParent() : nullptr;
}

// Unsets the pointer and redraws the list however the command ends.
struct ListBusy {
    // Not owned. The list has to outlive this object, because the destructor calls it without a
    // check.
    ui::ListView* list;
    // Only the redraw is stopped here. The command turns the hourglass on itself; the destructor
    // turns it off on early returns and exceptions alike.
    explicit ListBusy(ui::ListView* l) : list(l) { list->setUpdatesEnabled(false); }
    ~ListBusy()
    {
        list->setUpdatesEnabled(true);
        qv::ui::setHourglass(false);
    }
};

// Callers read an empty result as "no definition file", so an empty device type gives that answer
// without a lookup.
QString definitionOf(const QString& rawDevice)
{
    return rawDevice.isEmpty() ? QString() : Keyboard_GetMfgFile(rawDevice);
}

// Fills a side from a row of the view and finds its definition file: a device type with its own
// definition rests on it (and loses a based-on type), else on its based-on type's.
void sideFromRow(KeyboardMapInfo& side, ui::ListRow* row)
{
    // Starting from a blank record drops the keys and file that the previous command left in this
    // shared side.
    side = KeyboardMapInfo{};
    side.name = row->text(0).trimmed();
    side.rawDevice = row->text(1);
    side.host = row->text(2);
    side.basedOn = row->text(3);
    side.definitionFile = definitionOf(side.rawDevice);
    // Row "A" based on "B": if A has its own file, that file is used and basedOn becomes empty; if
    // not, B's file is looked up and basedOn stays "B". When neither has one, definitionFile stays
    // empty and loadSide takes its no-definition branch.
    if (!side.definitionFile.isEmpty() || side.basedOn.isEmpty())
        side.basedOn.clear();
    else
        side.definitionFile = definitionOf(side.basedOn);
}

void loadSide(KeyboardMapInfo& side, bool keepName)
{
    if (!side.definitionFile.isEmpty()) {
        Keyboard_LoadDef(side, keepName);
    } else {
        // With no definition to load, both key sets are emptied, so the side cannot carry keys
        // over from an earlier load.
        side.keys = colKeymaps{};
        side.definitionKeys = colKeymaps{};
    }
}

// A QPointer turns null by itself when the list is destroyed, so keyboardListView() then makes a
// new one instead of returning a dead pointer.
QPointer<ui::ListView> g_ownList;

// Blocks until the editor closes, which is why Add and Create can reload the list straight after
// this call and pick up what was saved.
void runEditor(FrmKeyboardMaint& editor)
{
    editor.showModal();
    editor.unload();
}

} // namespace

// The main window's list wins whenever there is a main window. Otherwise one stand-alone list is
// made on the first call and shared by later calls, so callers must not delete what they get.
ui::ListView* keyboardListView()
{
    if (mainWindow())
        return mainWindow()->mainList();
    if (!g_ownList)
        g_ownList = new ui::ListView;
    return g_ownList;
}

// Draws from keyboardList.rows and fetches nothing, so a command that changed the file calls
// KeyboardList_Load first.
void KeyboardList_Show()
{
    ui::ListView* list = keyboardListView();
    list->clearRows();
    list->beginRows();
    for (const KeyboardListRow& r : keyboardList.rows)
        list->addRow(r.key, r.name, {r.rawDevice, r.host, r.basedOn});
    list->endRows();
    list->sortNow();
    // selected is an index into keyboardList.rows, not a position in the view, which sortNow() may
    // have reordered; the row is therefore found by its key. An index out of range, such as 0 with
    // no rows, leaves nothing selected.
    if (keyboardList.selected >= 0 && keyboardList.selected < keyboardList.rows.size()) {
        if (ui::ListRow* row = list->row(keyboardList.rows.at(keyboardList.selected).key)) {
            list->setCurrentRow(row);
            if (keyboardList.ensureVisible)
                list->scrollToItem(row);
        }
    }
}

void KeyboardList_ListSetup()
{
    try {
        ui::ListView* list = keyboardListView();
        // Has to come before currentView changes and the columns are cleared, while the columns of
        // the view being left are still there to measure.
        Admin_List_SaveColumnWidths();
        currentView = QStringLiteral("keyboards");
        if (mainWindow()) {
            mainWindow()->setManageCaption(QStringLiteral("Manage Keyboard Maps"));
            mainWindow()->showViewHeader();
        }
        list->clearColumns();
        list->clearRows();
        QString name = QStringLiteral("lvKeyboards");
        // The column order is a contract with the rest of the code: sideFromRow, Copy and Delete
        // read cell 0 as name, 1 as device type, 2 as emulation and 3 as based-on type. The three
        // arrays run in parallel.
        const char* captions[] = {"Device Name", "Device Type", "Emulation", "Based On"};
        const char* keys[] = {"devicename", "devicetype", "emulation", "basedon"};
        const double widths[] = {2500, 1200, 1000, 1200};
        // The width lookup counts columns from 1, so i = 0 asks for column 1 and passes 2500.
        for (int i = 0; i < 4; ++i)
            list->addColumn(QString::fromLatin1(captions[i]), Listview_GetColumnWidth(list, i + 1, widths[i], name),
                            Qt::AlignLeft, QString::fromLatin1(keys[i]));
        const QString setting =
            ini::getString(iniPath(), QStringLiteral("KEYBOARDS"), QStringLiteral("sort_column"), QString());
        // A missing or blank setting leaves the list's present sort order alone.
        if (!setting.trimmed().isEmpty())
            ListView_SetSortAndOrder(list, setting);
        // Compare needs two selected rows, and Delete accepts several.
        list->setMultiSelect(true);
        ListView_IndicateSortColumn(list);
    } catch (const std::exception& e) {
        // The exception is reported and stops here, so KeyboardList_Configure still goes on to
        // load and show the rows.
        ShowUnexpectedError("KeyboardList_ListSetup", e);
    }
}

// Shows the keyboards view and, when both a device type and an emulation are given, goes on to add
// or edit that one map. If either is blank, the work ends once the list is filled.
void KeyboardList_Configure(const QString& deviceType, const QString& emulation, bool addMap)
{
    // commsBusy is tested first, so Authenticate() is not called while a transfer is running.
    if (commsBusy || !Authenticate())
        return;
    ui::ListView* list = keyboardListView();
    qv::ui::setHourglass(true);
    ListBusy busy(list);
    try {
        KeyboardList_ListSetup();
        Keyboard_LoadMfgs(false);
        // After a failed load the list is still redrawn, so it agrees with whatever keyboardList
        // now holds.
        if (!KeyboardList_Load(serverLink(), true)) {
            KeyboardList_Show();
            return;
        }
        KeyboardList_Show();
        if (deviceType.trimmed().isEmpty() || emulation.trimmed().isEmpty())
            return;
        QString host = emulation;
        // Cuts a longer emulation name down to its family: "VT220" becomes "VT", while a name with
        // none of these prefixes stays as it is. The row search below compares for equality and
        // needs the short form.
        for (const char* prefix : {"VT", "5250", "3270"}) {
            if (host.startsWith(QLatin1String(prefix)))
                host = QString::fromLatin1(prefix);
        }
        if (addMap) {
            Keyboard_Add(deviceType, host);
            return;
        }
        for (ui::ListRow* row : list->rows()) {
            if (row->text(1) == deviceType && row->text(2) == host) {
                // Keyboard_Update takes no arguments and works on the list's selection, so the row
                // is made current before the call.
                list->setCurrentRow(row);
                list->scrollToItem(row);
                Keyboard_Update();
                return;
            }
        }
        // The destructor of busy would turn the hourglass off only after the box had been
        // answered.
        qv::ui::setHourglass(false);
        qv::ui::MsgBox(QStringLiteral("Could not find a keyboard map for device type '") + deviceType
                           + QStringLiteral("' with emulation '") + host
                           + QStringLiteral("'.\r\n\r\nYou will have to manually add the keyboard map."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Cannot Find Keyboard Map"));
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("KeyboardList_Configure"));
    }
}

// With both arguments the map is set up directly; if either is blank, the user picks a keyboard in
// FrmKeyboardSelect. Both ways fill leftMap and then share the code that loads the definition and
// opens the editor.
void Keyboard_Add(const QString& deviceType, const QString& emulation)
{
    try {
        qv::ui::setHourglass(true);
        keyboardMode = QStringLiteral("Add");
        if (!deviceType.trimmed().isEmpty() && !emulation.trimmed().isEmpty()) {
            Keyboard_LoadMfgs(false);
            const QString file = Keyboard_GetMfgFile(deviceType);
            if (file.isEmpty()) {
                qv::ui::setHourglass(false);
                qv::ui::MsgBox(QStringLiteral("Could not find a keyboard definition for device type '") + deviceType
                                   + QStringLiteral("'.\r\n\r\nDownload and apply the latest 'Administrator Keyboard "
                                                    "Definition Update'.\r\nOr, check the Quorvantis Administrator "
                                                    "User Guide for other options."),
                               qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Cannot Add Keyboard Map"));
                return;
            }
            leftMap = KeyboardMapInfo{};
            leftMap.rawDevice = deviceType;
            // Add may be called with a full name, so the VT family is shortened here too: "VT220"
            // gives "VT". Other names pass through unchanged.
            leftMap.host = emulation.startsWith(QLatin1String("VT")) ? QStringLiteral("VT") : emulation;
            leftMap.definitionFile = file;
            lastKeyCode.clear();
            // Device type and host joined in lower case, so "ABC" with "VT" gives "abcvt". The
            // list's row keys keep their case, so the two forms do not compare equal directly.
            selectedKeyboard = (leftMap.rawDevice + leftMap.host).toLower();
        } else {
            Keyboard_LoadMfgs(true);
            qv::ui::setHourglass(false);
            FrmKeyboardSelect window(dialogParent());
            window.loadManufacturers();
            window.showModal();
            // The choices are read before unload(). They count from 1: a chosen type of 3 is index
            // 2 in keyboardTypes, and 0 or less means nothing was picked.
            const int chosen = window.chosenType();
            const int mfg = window.chosenManufacturer();
            window.unload();
            if (window.Cancel || chosen <= 0)
                return;
            const KeyboardTypeEntry entry = keyboardTypes.at(chosen - 1);
            leftMap = KeyboardMapInfo{};
            leftMap.name = entry.name;
            leftMap.rawDevice = entry.rawDevice;
            leftMap.host = entry.host;
            leftMap.definitionFile = manufacturerFiles.value(mfg - 1);
            lastKeyCode.clear();
            selectedKeyboard = (entry.rawDevice + entry.host).toLower();
        }
        Keyboard_SelectMnemonicTable(leftMap.host);
        Keyboard_LoadDef(leftMap, false);
        // True means the map already exists, so Add stops before the editor opens. Copy, Edit and
        // Compare call the same function to load the keys and ignore the result.
        if (Keyboard_LoadMap(false)) {
            qv::ui::setHourglass(false);
            qv::ui::MsgBox(QStringLiteral("The selected keyboard map is already defined for this server."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Keyboard Map Already Exists"));
            return;
        }
        FrmKeyboardMaint editor(dialogParent());
        editor.Keyboard_ListSetup(false);
        editor.Keyboard_ListLoad(false);
        editor.setWindowTitle(QStringLiteral("Add New Keyboard Map"));
        editor.fillLabels(0);
        editor.setEditable(true);
        // The map exists only in memory at this point, so it counts as changed before the user has
        // touched anything.
        editor.ChangesMade = true;
        qv::ui::setHourglass(false);
        runEditor(editor);
        KeyboardList_Load(serverLink(), false);
        KeyboardList_Show();
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Add"));
    }
}

void Keyboard_Create()
{
    try {
        keyboardMode = QStringLiteral("Create");
        leftMap.basedOn.clear();
        FrmKeyboardCreate window(dialogParent());
        window.showModal();
        if (window.Cancel) {
            window.unload();
            return;
        }
        const QString type = window.txtDeviceType->text().trimmed();
        // A blank device type ends the command just as Cancel does, with no message.
        if (type.isEmpty()) {
            window.unload();
            return;
        }
        // The fresh record has no definition file and no keys, so no definition or map is loaded
        // here and the editor starts empty. The window's fields are read before it is unloaded.
        leftMap = KeyboardMapInfo{};
        leftMap.name = window.txtKeyboardName->text().trimmed();
        leftMap.rawDevice = type;
        leftMap.host = window.emulation();
        lastKeyCode.clear();
        window.unload();
        Keyboard_SelectMnemonicTable(leftMap.host);
        FrmKeyboardMaint editor(dialogParent());
        editor.Keyboard_ListSetup(false);
        editor.Keyboard_ListLoad(false);
        editor.setWindowTitle(QStringLiteral("Create New Keyboard Map"));
        editor.fillLabels(0);
        editor.setEditable(true);
        runEditor(editor);
        KeyboardList_Load(serverLink(), false);
        KeyboardList_Show();
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Keyboard_Create"));
    }
}

void Keyboard_Copy()
{
    try {
        ui::ListView* list = keyboardListView();
        const auto selected = list->selectedRows();
        if (selected.isEmpty())
            return;
        qv::ui::setHourglass(true);
        // Only the first selected row is copied, however many are selected.
        ui::ListRow* row = selected.first();
        leftMap = KeyboardMapInfo{};
        leftMap.name = row->text(0).trimmed();
        leftMap.rawDevice = row->text(1);
        leftMap.host = row->text(2);
        leftMap.basedOn = row->text(3);
        // The based-on type comes first here, the reverse of sideFromRow: for "A" based on "B",
        // B's file is looked up even if A has its own.
        leftMap.definitionFile = definitionOf(leftMap.basedOn.isEmpty() ? leftMap.rawDevice : leftMap.basedOn);
        if (leftMap.definitionFile.isEmpty()) {
            qv::ui::setHourglass(false);
            qv::ui::MsgBox(QStringLiteral("You may only copy keyboard maps that are based upon Quorvantis Keyboard "
                                          "Definitions.\r\nYou may not copy custom keyboard maps."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Keyboard Definition Not Found"));
            return;
        }
        Keyboard_SelectMnemonicTable(leftMap.host);
        Keyboard_LoadDef(leftMap, !leftMap.basedOn.isEmpty());
        // The keys are loaded while leftMap still names the source map. Its name and device type
        // are overwritten further down, and these keys are then saved under the new ones.
        Keyboard_LoadMap(false);
        qv::ui::setHourglass(false);
        FrmKeyboardCreate window(dialogParent());
        window.setWindowTitle(QStringLiteral("Copy a Keyboard"));
        window.txtKeyboardName->setText(leftMap.name);
        window.lbEmulation->setCurrentIndex(window.lbEmulation->findText(leftMap.host));
        // The copy keeps the source's host. The box only displays it and is not read back.
        window.lbEmulation->setEnabled(false);
        window.showModal();
        if (window.Cancel) {
            window.unload();
            return;
        }
        leftMap.name = window.txtKeyboardName->text().trimmed();
        // Must run before rawDevice is replaced. Copying "A", which has no based-on type, as "C"
        // makes C based on "A"; copying "A" based on "B" makes C based on "B", so a copy of a copy
        // still points at the type that has the definition.
        if (leftMap.basedOn.isEmpty())
            leftMap.basedOn = leftMap.rawDevice;
        leftMap.rawDevice = window.txtDeviceType->text().trimmed();
        window.unload();
        qv::ui::setHourglass(true);
        // Taken before Keyboard_SaveMap, so that it holds the file without the new map.
        const FetchedCopy before(Keyboard_LocalPath());
        if (!Keyboard_SaveMap(leftMap.name, leftMap.rawDevice, leftMap.host, leftMap.basedOn, leftMap.keys)) {
            qv::ui::setHourglass(false);
            return;
        }
        if (!ConfigFilePut(QString::fromLatin1(kKeyboardsFile))) {
            // Puts the local file back, so it does not hold a map that the server never received.
            before.restore();
            qv::ui::setHourglass(false);
            Keyboard_ShowUploadFailure(QStringLiteral("Save Keyboards File"));
            return;
        }
        // The new row goes into both keyboardList and the view, which keeps them in step without a
        // reload.
        KeyboardListRow added{leftMap.rawDevice + leftMap.host, leftMap.name, leftMap.rawDevice, leftMap.host,
                              leftMap.basedOn};
        keyboardList.rows.append(added);
        keyboardList.selected = int(keyboardList.rows.size()) - 1;
        keyboardList.ensureVisible = true;
        ui::ListRow* newRow = list->addRow(added.key, added.name, {added.rawDevice, added.host, added.basedOn});
        if (newRow) {
            // In a multi-select list the source row could stay selected, and the next command
            // would then act on it as well.
            list->clearSelectedRows();
            list->setCurrentRow(newRow);
            list->scrollToItem(newRow);
        }
        qv::ui::setHourglass(false);
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Copy"));
    }
}

void Keyboard_Update()
{
    try {
        keyboardMode = QStringLiteral("Edit");
        ui::ListView* list = keyboardListView();
        const auto selected = list->selectedRows();
        if (selected.isEmpty())
            return;
        qv::ui::setHourglass(true);
        // The right only decides whether the editor accepts changes; without it the map still
        // opens for viewing.
        const bool editable = UserAdmin_IsAllowed(RIGHT_KEYMAPS_EDIT);
        ui::ListRow* row = selected.first();
        sideFromRow(leftMap, row);
        // sideFromRow drops the based-on type when the device type has its own definition, so the
        // cell is cleared to match.
        if (leftMap.basedOn.isEmpty())
            row->setText(3, QString());
        Keyboard_SelectMnemonicTable(leftMap.host);
        lastKeyCode.clear();
        loadSide(leftMap, !leftMap.basedOn.isEmpty());
        Keyboard_LoadMap(false);
        FrmKeyboardMaint editor(dialogParent());
        editor.Keyboard_ListSetup(false);
        editor.Keyboard_ListLoad(false);
        editor.setWindowTitle(QStringLiteral("Edit Keyboard Map"));
        editor.fillLabels(0);
        editor.setEditable(editable);
        QPointer<ui::ListView> guard(list);
        const QString key = row->key();
        // Lets the editor rename the row while it is open. The row is looked up by key each time
        // rather than kept as a pointer, and guard turns null if the list is destroyed, so a
        // vanished row or list makes this do nothing.
        editor.renameListRow = [guard, key](const QString& name) {
            if (guard) {
                if (ui::ListRow* r = guard->row(key))
                    r->setText(0, name);
            }
        };
        qv::ui::setHourglass(false);
        runEditor(editor);
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Update"));
    }
}

void Keyboard_Compare()
{
    try {
        keyboardMode = QStringLiteral("Compare");
        const auto selected = keyboardListView()->selectedRows();
        // Fewer than two rows ends the command silently; with more than two, only the first two
        // are compared.
        if (selected.size() < 2)
            return;
        sideFromRow(leftMap, selected.at(0));
        sideFromRow(rightMap, selected.at(1));
        // One mnemonic table, chosen from leftMap.host, serves both sides, so the hosts have to be
        // equal.
        if (leftMap.host != rightMap.host) {
            qv::ui::MsgBox(QStringLiteral("You may only compare keyboard maps for the same type of emulation."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Compare Keyboard Maps"));
            return;
        }
        qv::ui::setHourglass(true);
        Keyboard_SelectMnemonicTable(leftMap.host);
        loadSide(leftMap, true);
        loadSide(rightMap, true);
        // The argument picks the side: false loads leftMap, true loads rightMap. Each side's
        // definition is already loaded by then.
        Keyboard_LoadMap(false);
        Keyboard_LoadMap(true);
        FrmKeyboardMaint editor(dialogParent());
        editor.Keyboard_ListSetup(true);
        editor.Keyboard_ListLoad(true);
        editor.setWindowTitle(QStringLiteral("Compare Keyboard Maps"));
        editor.fillLabels(0);
        editor.fillLabels(1);
        editor.setEditable(true);
        qv::ui::setHourglass(false);
        runEditor(editor);
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Compare"));
    }
}

void Keyboard_Delete()
{
    try {
        ui::ListView* list = keyboardListView();
        const auto selected = list->selectedRows();
        if (selected.isEmpty())
            return;
        QString question;
        if (selected.size() == 1) {
            ui::ListRow* r = selected.first();
            question = QStringLiteral("You have selected to delete this keyboard map from the server:\r\n\r\n") + r->text(1)
                       + QStringLiteral(" (") + r->text(2) + QStringLiteral(") ") + r->text(0)
                       + QStringLiteral("\r\n\r\nDo you wish to proceed?");
        } else {
            question = QStringLiteral("You have selected to delete multiple keyboard maps from the server.\r\n\r\nDo you "
                                      "wish to proceed?");
        }
        if (qv::ui::MsgBox(question, qv::ui::Buttons::YesNo, qv::ui::Icon::Question) != qv::ui::Answer::Yes)
            return;
        if (!Keyboard_MayWrite())
            return;
        qv::ui::setHourglass(true);
        xml::Document doc;
        if (!doc.load(Keyboard_LocalPath())) {
            qv::ui::setHourglass(false);
            ParseErrorBox(QStringLiteral("Keyboards Load Error:"), doc.parseError());
            return;
        }
        // Removing nodes alters only the document in memory. The file itself changes at
        // doc.save(), so the copy has to be taken before that.
        const FetchedCopy before(Keyboard_LocalPath());
        for (ui::ListRow* r : selected)
            Keyboard_RemoveDeviceNode(doc, r->text(1), r->text(2));
        if (!doc.save(Keyboard_LocalPath())) {
            qv::ui::setHourglass(false);
            ShowRunError({75, QStringLiteral("Path/File access error")}, QStringLiteral("Keyboard_Delete"));
            return;
        }
        // Unlike Copy, a failed upload does not return here: the list is reloaded either way, so
        // its rows are not left at what the user tried to delete.
        if (!ConfigFilePut(QString::fromLatin1(kKeyboardsFile))) {
            before.restore();
            qv::ui::setHourglass(false);
            Keyboard_ShowUploadFailure(QStringLiteral("Save Keyboards File"));
        }
        KeyboardList_Load(serverLink(), false);
        KeyboardList_Show();
        qv::ui::setHourglass(false);
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Delete"));
    }
}

void Keyboard_Import()
{
    // The serverLink() argument selects the overload that does the import; this function takes no
    // arguments, so the call does not recurse.
    qv::admin::Keyboard_Import(serverLink());
    KeyboardList_Show();
}

} // namespace qv::admin
