/*
 * Runs the profile editor window: a name, a symbology and a list of entries the user can add,
 * edit, delete, reorder, print and save. The entries live in the shared profileEntries collection
 * and are changed in place; the list is then rebuilt from it, and each row's tag holds the key
 * that leads back to its entry. Menu commands that open a dialog go through a short timer to
 * runCommand and on to the entry helpers, while moves and drops end in moveRow. currentView must
 * be set before the columns are built, since it selects the layout, and the window title must be
 * set before saving, since it selects the right to check.
 */
#include "admin/profiles/ui/frmprofilesettings.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/settingdefs.h"
#include "admin/profiles/barcodetext.h"
#include "admin/profiles/profiles.h"
#include "admin/profiles/ui/frmprofileentries.h"
#include "admin/profiles/ui/profileprint.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace qv::admin {

namespace {

// The post-configuration command is recognised by its reserved ID alone, not by its name or its
// place in the list. Marrowset_Config_AddPostConfig stores that same ID as the entry's key.
bool isPostConfig(const clsProSetting& s)
{
    return s.settingID == QLatin1String(kPostConfigId);
}

// Goes from a row to its entry through the key that Marrowset_Profile_ListLoad put in the tag. A
// null row gives null, so callers can pass currentRow() unchecked but must test the result.
std::shared_ptr<clsProSetting> entryOf(const ui::ListRow* row)
{
    return row ? profileEntries.Item(row->tag()) : nullptr;
}

// Drops on the entry list: only rows of the list itself, handed to the editor as positions.
class DropFilter : public QObject {
public:
    // The editor is the QObject parent and so deletes the filter; the raw editor and list pointers
    // need no cleanup here.
    DropFilter(FrmProfileSettings* editor, ui::ListView* list) : QObject(editor), editor_(editor), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt derives the drag-enter and drag-move events from QDropEvent, so one cast serves
            // both cases.
            auto* e = static_cast<QDropEvent*>(event);
            if (e->source() == list_) {
                e->setDropAction(Qt::MoveAction);
                e->accept();
            } else {
                e->ignore();
            }
            // Returning true keeps the view's own drag handling from overriding the accept or
            // ignore decided here.
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (e->source() != list_) {
                e->ignore();
                return true;
            }
            // The dragged row is taken to be the list's current row; the event's data is not read.
            const int from = list_->rowIndex(static_cast<ui::ListRow*>(list_->currentItem()));
            auto* target = static_cast<ui::ListRow*>(list_->itemAt(e->position().toPoint()));
            // Qt item views remove the dragged rows themselves when a drag ends as a move, so the
            // action reported back must not be MoveAction.
            e->setDropAction(Qt::IgnoreAction);   // the editor moves the row itself
            e->accept();
            // A drop on the blank area below the rows has no target and is passed on as -1, which
            // dropRow answers by reloading the list without a move.
            editor_->dropRow(from, target ? list_->rowIndex(target) : -1);
            return true;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmProfileSettings* editor_;
    ui::ListView* list_;
};

// The right-click of the entry list.
class PopupFilter : public QObject {
public:
    PopupFilter(FrmProfileSettings* editor, ui::ListView* list) : QObject(editor), editor_(editor), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return QObject::eventFilter(watched, event);
        auto* e = static_cast<QMouseEvent*>(event);
        // A right press with a modifier key, or in a read-only editor, goes on to normal handling
        // and opens no menu.
        if (e->button() != Qt::RightButton || e->modifiers() != Qt::NoModifier || !editor_->editable())
            return QObject::eventFilter(watched, event);
        // The menu commands work on the list's current row, so the row under the pointer has to
        // become current before the menu items are enabled and shown.
        auto* row = static_cast<ui::ListRow*>(list_->itemAt(e->position().toPoint()));
        if (row)
            list_->setCurrentRow(row);
        else
            list_->clearSelectedRows();
        const bool configure = editor_->kind() == QLatin1String(kKindConfigure);
        // Searching the setting definitions makes sense for configure profiles only, so the item
        // and its separator are hidden for command profiles.
        editor_->popSearchSeparator->setVisible(configure);
        editor_->popSearch->setVisible(configure);
        editor_->enableEntryMenu();
        editor_->popEditor->popup(e->globalPosition().toPoint());
        return true;
    }

private:
    FrmProfileSettings* editor_;
    ui::ListView* list_;
};

// Turns the window title into the right that a save needs. The texts must match the titles
// exactly: any other title, such as that of a window opened for viewing, gives -1, and mayCommit
// then refuses. Rewording a title without changing it here would block saving.
int saveRight(const QString& caption)
{
    if (caption == QLatin1String("Add Marrowcall Profile"))
        return RIGHT_MARROWCALL_ADD;
    if (caption == QLatin1String("Edit Marrowcall Profile"))
        return RIGHT_MARROWCALL_EDIT;
    if (caption == QLatin1String("Add Marrowset Profile"))
        return RIGHT_MARROWSET_ADD;
    if (caption == QLatin1String("Edit Marrowset Profile"))
        return RIGHT_MARROWSET_EDIT;
    return -1;
}

// Takes the delimiter and symbology as they are when a dialog opens. The two-dimensional flag is
// found by going from the symbology's name to its code and testing the code.
EntryTextRule ruleOf(const FrmProfileSettings& editor)
{
    return {editor.kind(), editor.profileDelimiter, Profile_IsTwoDimensional(Profile_SymbologyCode(editor.symbologyName()))};
}

// Shared last step of the entry commands. The reload leaves the first row current, whichever entry
// was just added or edited.
void changedEntries(FrmProfileSettings& editor)
{
    editor.ChangesMade = true;
    editor.Marrowset_Profile_ListSetup();
    editor.Marrowset_Profile_ListLoad();
}

// Serves both "Add New", with an empty mode, and "Search Settings", with "SEARCHSETTINGS"; the two
// differ only in what setupAdd makes of the mode.
void Marrowset_Config_Add(FrmProfileSettings& editor, const QString& mode)
{
    FrmProfileConfigMaint d(&editor);
    d.rule = ruleOf(editor);
    d.setupAdd(mode);
    showModal(d);
    if (d.Cancel || !d.currentDef)
        return;
    // Index and key are separate numbers: the index gives the entry's place and is rewritten on
    // every move, while the key identifies the entry and stays with it.
    const qint16 index = Marrowset_Profile_GetNextIndex(profileEntries);
    const qint16 key = Marrowset_Profile_GetNextKey(profileEntries);
    // The definition's ID is stored only when its box is ticked; otherwise the ID stays empty.
    // With defID 412, a ticked box stores "412" in the ID column, while the name is defKey either
    // way.
    profileEntries.Add(d.ckPrintID->isChecked() ? QString::number(d.currentDef->defID) : QString(), d.currentDef->defKey,
                       d.tCaption->text().trimmed(), d.value(), index, QString::number(key));
    changedEntries(editor);
}

// Writes the dialog's result into the existing entry, leaving its key and index alone, so the
// entry keeps its place in the list.
void Marrowset_Config_Edit(FrmProfileSettings& editor)
{
    const auto entry = entryOf(editor.lvSettings->currentRow());
    if (!entry)
        return;
    FrmProfileConfigMaint d(&editor);
    d.rule = ruleOf(editor);
    // setupEdit has already told the user that the setting is unknown when it returns false, so
    // the edit ends without a second message.
    if (!d.setupEdit(*entry))
        return;
    showModal(d);
    if (d.Cancel || !d.currentDef)
        return;
    entry->settingID = d.ckPrintID->isChecked() ? QString::number(d.currentDef->defID) : QString();
    entry->settingName = d.currentDef->defKey;
    entry->settingValue = d.value();
    entry->settingCaption = d.tCaption->text().trimmed();
    changedEntries(editor);
}

// Deletes the current entry in either kind of profile, after a confirmation whose wording follows
// the type of entry.
void Marrowset_Config_Delete(FrmProfileSettings& editor)
{
    ui::ListRow* row = editor.lvSettings->currentRow();
    const auto entry = entryOf(row);
    if (!entry)
        return;
    const QString word = editor.kind() == QLatin1String(kKindCommand) ? QStringLiteral("Command")
                         : isPostConfig(*entry)                       ? QStringLiteral("Post Configuration Command")
                                                                      : QStringLiteral("Setting");
    if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete this '") + entry->settingName + QStringLiteral("' ")
                       + word + QLatin1Char('?'),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Profile ") + word)
        != ui::Answer::Yes)
        return;
    // The key is copied out first, because the row that holds it is removed before the entry is.
    const QString key = row->tag();
    editor.lvSettings->removeRow(row);
    profileEntries.Remove(key);
    // Closes the gap left in the numbering by counting the remaining rows in display order:
    // deleting the second of four entries turns indexes 1, 3, 4 into 1, 2, 3. This must come
    // before changedEntries, which rebuilds the rows from the entries.
    int n = 0;
    for (ui::ListRow* r : editor.lvSettings->rows()) {
        if (const auto e = entryOf(r))
            e->settingIndex = qint16(++n);
    }
    changedEntries(editor);
}

// Adds the single command that runs after the settings. The menu item is disabled once such an
// entry exists, which matters because the entry has a fixed key rather than a new number.
void Marrowset_Config_AddPostConfig(FrmProfileSettings& editor)
{
    FrmProfileCommandMaint d(&editor);
    d.rule = ruleOf(editor);
    d.setWindowTitle(QStringLiteral("Add Post-Configuration Command"));
    // The combo offers these two texts and nothing can be typed. The name stored below depends on
    // an exact match with "Restart Client", so that text must be the same in both places.
    d.cmbCommand->addItems({QStringLiteral("Restart Client"), QStringLiteral("Save to Flash (Telxon and Symbol DOS Only)")});
    d.cmbCommand->setCurrentIndex(-1);
    d.cmbCommand->setEditable(false);
    d.Mode = QStringLiteral("AddPostConfigCommand");
    d.ChangesMade = false;
    showModal(d);
    if (d.Cancel)
        return;
    const QString name = d.cmbCommand->currentText() == QLatin1String("Restart Client") ? QStringLiteral("[restart]")
                                                                                         : QStringLiteral("[save_to_flash]");
    // The reserved ID serves as both ID and key. The index is the count plus one, which puts the
    // command last: after four entries it gets 5.
    profileEntries.Add(QString::fromLatin1(kPostConfigId), name, d.tCaption->text().trimmed(), QString(),
                       qint16(profileEntries.Count() + 1), QString::fromLatin1(kPostConfigId));
    changedEntries(editor);
}

// A command entry consists of its name and caption; the ID and value are left empty.
void Marrowset_Command_Add(FrmProfileSettings& editor)
{
    FrmProfileCommandMaint d(&editor);
    d.rule = ruleOf(editor);
    d.setWindowTitle(QStringLiteral("Add Command Setting"));
    d.Mode = QStringLiteral("Add");
    d.setupCommands(true);
    d.ChangesMade = true;
    showModal(d);
    if (d.Cancel)
        return;
    const qint16 index = Marrowset_Profile_GetNextIndex(profileEntries);
    const qint16 key = Marrowset_Profile_GetNextKey(profileEntries);
    profileEntries.Add(QString(), d.cmbCommand->currentText(), d.tCaption->text().trimmed(), QString(), index,
                       QString::number(key));
    changedEntries(editor);
}

// The command itself is locked in the dialog, so only the caption is taken back. ID and value are
// cleared, as a command entry carries neither.
void Marrowset_Command_Edit(FrmProfileSettings& editor)
{
    const auto entry = entryOf(editor.lvSettings->currentRow());
    if (!entry)
        return;
    FrmProfileCommandMaint d(&editor);
    d.rule = ruleOf(editor);
    d.setWindowTitle(QStringLiteral("Update Command Setting"));
    d.Mode = QStringLiteral("Edit");
    d.setupCommands(false, entry->settingName);
    d.tCaption->setText(entry->settingCaption.trimmed());
    d.ChangesMade = false;
    showModal(d);
    if (d.Cancel)
        return;
    entry->settingCaption = d.tCaption->text().trimmed();
    entry->settingID.clear();
    entry->settingValue.clear();
    changedEntries(editor);
}

} // namespace

FrmProfileSettings::FrmProfileSettings(QWidget* parent) : GuardedDialog(parent)
{
    setObjectName(QStringLiteral("frmProfileSettings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    auto* frame = new QGroupBox(this);
    txtProfileName = new QLineEdit(frame);
    txtProfileName->setToolTip(QStringLiteral("Enter a name for this profile."));
    lbSymbology = new QComboBox(frame);
    lbSymbology->setToolTip(QStringLiteral("Select the symbology to use for the printed barcodes"));
    // The visible text is the symbology's name and the item data its code.
    for (const Symbology& s : Profile_Symbologies())
        lbSymbology->addItem(s.name, s.code);
    // QComboBox makes the first item added current, so the selection is cleared. Until a symbology
    // is picked or set, symbologyName falls back on the stored name.
    lbSymbology->setCurrentIndex(-1);
    auto* g = new QGridLayout(frame);
    g->addWidget(new QLabel(QStringLiteral("Profile Name:"), frame), 0, 0);
    g->addWidget(txtProfileName, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Symbology:"), frame), 0, 2);
    g->addWidget(lbSymbology, 0, 3);
    g->setColumnStretch(1, 1);

    lvSettings = new ui::ListView(this);
    lvSettings->setToolTip(QStringLiteral("Right-click on row for options"));
    lvSettings->setDragEnabled(true);
    lvSettings->setAcceptDrops(true);
    lvSettings->viewport()->setAcceptDrops(true);
    lvSettings->setDragDropMode(QAbstractItemView::DragDrop);
    lvSettings->setDefaultDropAction(Qt::MoveAction);
    // Mouse and drop events of a scrolling view arrive at its viewport, so both filters are
    // installed there and not on the list. They handle different event types, so their order does
    // not matter.
    lvSettings->viewport()->installEventFilter(new DropFilter(this, lvSettings));
    lvSettings->viewport()->installEventFilter(new PopupFilter(this, lvSettings));

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = mnuFile->addAction(QStringLiteral("&Save Changes"));
    mnuSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    mnuSaveSeparator = mnuFile->addSeparator();
    mnuPrint = mnuFile->addAction(QStringLiteral("&Print"));
    mnuPreview = mnuFile->addAction(QStringLiteral("Print P&review"));
    mnuSettingsSeparator = mnuFile->addSeparator();
    mnuSettings = new QMenu(QStringLiteral("&Settings"), mnuFile);
    QAction* delimiter = mnuSettings->addAction(QStringLiteral("Barcode &Delimiter"));
    QAction* spacing = mnuSettings->addAction(QStringLiteral("Barcode &Spacing"));
    mnuSettingsAction = mnuFile->addMenu(mnuSettings);
    mnuFile->addSeparator();
    QAction* exit = mnuFile->addAction(QStringLiteral("E&xit"));
    popEditor = new QMenu(QStringLiteral("&Settings"), this);
    popAdd = popEditor->addAction(QStringLiteral("&Add New"));
    popAddPostConfig = popEditor->addAction(QStringLiteral("Add &Post-Config Command"));
    popEdit = popEditor->addAction(QStringLiteral("&Edit"));
    popEditor->addSeparator();
    popDelete = popEditor->addAction(QStringLiteral("&Delete"));
    popEditor->addSeparator();
    popMoveUp = popEditor->addAction(QStringLiteral("Move &Up"));
    popMoveDown = popEditor->addAction(QStringLiteral("&Move Down"));
    popSearchSeparator = popEditor->addSeparator();
    popSearch = popEditor->addAction(QStringLiteral("&Search Settings"));
    popSearchSeparator->setVisible(false);
    popSearch->setVisible(false);
    // One menu object serves both as a menu-bar entry and as the right-click menu. The action is
    // kept so that setEditable can hide the menu-bar entry.
    popEditorAction = menuBar->addMenu(popEditor);

    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(menuBar);
    outer->addWidget(frame);
    outer->addWidget(lvSettings, 1);

    // Commands that open a dialog start 10 ms after the menu pick, from the timer, so that the
    // modal loop does not run inside the menu's own signal. One verb is held at a time; a second
    // pick before the timeout replaces it.
    tmrPopup_ = new QTimer(this);
    tmrPopup_->setSingleShot(true);
    tmrPopup_->setInterval(10);
    connect(tmrPopup_, &QTimer::timeout, this, [this] { runCommand(pendingCommand_); });
    // The lambda keeps only the pointer to the verb, so defer must be given string literals, which
    // live as long as the program.
    auto defer = [this](const char* verb) {
        return [this, verb] {
            pendingCommand_ = QString::fromLatin1(verb);
            tmrPopup_->start();
        };
    };
    connect(popAdd, &QAction::triggered, this, defer("Add"));
    connect(popEdit, &QAction::triggered, this, defer("Edit"));
    connect(popDelete, &QAction::triggered, this, defer("Delete"));
    connect(popAddPostConfig, &QAction::triggered, this, defer("AddPostConfigCommand"));
    connect(popSearch, &QAction::triggered, this, defer("SearchSettings"));
    // The moves open no dialog and so run at once, without the timer.
    connect(popMoveUp, &QAction::triggered, this, [this] { moveUp(); });
    connect(popMoveDown, &QAction::triggered, this, [this] { moveDown(); });
    // The items are enabled afresh at each opening, because the menu can also be opened from the
    // menu bar, where the right-click filter does not run.
    connect(popEditor, &QMenu::aboutToShow, this, [this] { enableEntryMenu(); });
    connect(mnuSave, &QAction::triggered, this, [this] { saveClick(); });
    connect(mnuPrint, &QAction::triggered, this, [this] { printClick(true); });
    connect(mnuPreview, &QAction::triggered, this, [this] { printClick(false); });
    connect(delimiter, &QAction::triggered, this, [this] { delimiterClick(); });
    connect(spacing, &QAction::triggered, this, [this] { lineSpacingClick(); });
    connect(exit, &QAction::triggered, this, [this] { exitClick(); });
    // textEdited and activated report user actions only, so filling the name or symbology from
    // code does not mark the profile as changed.
    connect(txtProfileName, &QLineEdit::textEdited, this, [this] { ChangesMade = true; });
    connect(lbSymbology, &QComboBox::activated, this, [this] { ChangesMade = true; });
    connect(lvSettings, &ui::ListView::rowDoubleClicked, this, [this] { rowDoubleClicked(); });
    refuseNonAnsiIn(this);

    resize(760, 480);
    // Restoring the saved placement is a convenience: if it throws, the editor still opens at the
    // size set above.
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception&) {
    }
}

FrmProfileSettings::~FrmProfileSettings()
{
    unload();
}

// Stores column widths and window placement once, however often it is called. It reads the list
// and currentView, so it must run while the child widgets exist; the destructor's body still meets
// that, as Qt deletes children later. Errors are swallowed because an exception must not leave the
// destructor.
void FrmProfileSettings::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        // The list name must be the one Marrowset_Profile_ListSetup uses for the same kind, or the
        // widths would not be found again.
        Listview_SaveColumnWidths(lvSettings, kind() == QLatin1String(kKindCommand) ? QStringLiteral("lvProfileCommands")
                                                                                    : QStringLiteral("lvProfileSettings"));
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr);
    } catch (const std::exception&) {
    }
}

QString FrmProfileSettings::kind() const
{
    return currentView;
}

// Switches between editing and viewing. Print and Exit stay available in both, and the list stays
// usable for selecting, which is why the double-click and right-click handlers test the flag
// themselves.
void FrmProfileSettings::setEditable(bool on)
{
    editable_ = on;
    popEditorAction->setVisible(on);
    mnuSettingsAction->setVisible(on);
    mnuSettingsSeparator->setVisible(on);
    mnuSave->setVisible(on);
    mnuSave->setEnabled(on);
    mnuSaveSeparator->setVisible(on);
    txtProfileName->setEnabled(on);
    lbSymbology->setEnabled(on);
}

// With nothing selected, the stored name is returned, so a profile whose symbology is not in the
// list keeps it when saved.
QString FrmProfileSettings::symbologyName() const
{
    return lbSymbology->currentIndex() >= 0 ? lbSymbology->currentText() : storedSymbology;
}

// Builds the columns for the current kind and leaves the list empty, so Marrowset_Profile_ListLoad
// has to follow. The first column takes the row's text and the others its cells, so the column
// order here and the cell order there must change together.
void FrmProfileSettings::Marrowset_Profile_ListSetup()
{
    lvSettings->clearRows();
    lvSettings->clearColumns();
    struct Column {
        const char* key;
        const char* header;
        double width;
    };
    const bool command = kind() == QLatin1String(kKindCommand);
    QString listName = command ? QStringLiteral("lvProfileCommands") : QStringLiteral("lvProfileSettings");
    const QList<Column> columns = command ? QList<Column>{{"mnemonic", "Mnemonic", 3000}, {"caption", "Barcode Caption", 3000}}
                                          : QList<Column>{{"name", "Setting Name", 3000},
                                                          {"id", "Setting ID", 2000},
                                                          {"caption", "Barcode Caption", 4000},
                                                          {"value", "Setting Value", 3000}};
    // Columns are counted from 1 for the width lookup; the width in the table is the default
    // passed along with it.
    int n = 1;
    for (const Column& c : columns)
        lvSettings->addColumn(QString::fromLatin1(c.header), Listview_GetColumnWidth(lvSettings, n++, c.width, listName),
                              Qt::AlignLeft, QString::fromLatin1(c.key));
    // Rows must stay in entry order, because moves and renumbering read positions from the list.
    lvSettings->setSorted(false);
}

// Rebuilds the rows from the entries in index order and makes the first row current; a caller that
// wants another selection has to restore it afterwards.
void FrmProfileSettings::Marrowset_Profile_ListLoad()
{
    lvSettings->clearRows();
    const bool command = kind() == QLatin1String(kKindCommand);
    for (const auto& s : profileEntries.inOrder()) {
        const QStringList cells = command ? QStringList{s->settingCaption}
                                          : QStringList{isPostConfig(*s) ? QStringLiteral("Post-Config") : s->settingID,
                                                        s->settingCaption, s->settingValue};
        // The row key carries a prefix and the tag does not: entry "7" has the row key "KEY7" and
        // the tag "7". Rows are looked up by the first, entries by the second.
        ui::ListRow* row = lvSettings->addRow(QStringLiteral("KEY") + s->settingKey, s->settingName, cells);
        if (row)
            row->setTag(s->settingKey);
    }
    if (lvSettings->rowCount() > 0)
        lvSettings->setCurrentRow(lvSettings->rowAt(0));
}

bool FrmProfileSettings::Marrowset_Profile_Validate()
{
    const QString name = txtProfileName->text().trimmed();
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("You must enter a Profile Name."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Invalid Profile Name"));
        txtProfileName->setFocus();
        return false;
    }
    // A name unchanged since opening skips the duplicate check, which would otherwise find the
    // profile itself.
    if (name == openedProfileName)
        return true;
    // The lookup uses the lower-case name, so names that differ only in case count as duplicates.
    if (profileList.Item(name.toLower())) {
        ui::MsgBox(QStringLiteral("You already have a Marrowcall or Marrowset Profile with this name.\r\nPlease use a "
                                  "different Profile Name."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Duplicate Profile Name"));
        txtProfileName->setFocus();
        return false;
    }
    return true;
}

// A title unknown to saveRight gives -1 and is refused without asking for a right.
bool FrmProfileSettings::mayCommit() const
{
    const int right = saveRight(windowTitle());
    return right > 0 && UserAdmin_IsAllowed(right);
}

// Sends the header and entries to the server; callers validate the name first. ChangesMade is
// cleared only on success, so after a failure the editor stays open and leaving it still asks
// about the changes.
bool FrmProfileSettings::saveNow()
{
    ProfileHeader h{txtProfileName->text().trimmed(), kind(), symbologyName(), profileDelimiter, profileLineSpacing};
    if (!Marrowset_Profile_Save(serverLink(), h, false)) {
        ui::MsgBox(QStringLiteral("The profile was not saved. Your changes are still in the editor: save again, or "
                                  "exit without saving to discard them."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Save Profiles File"));
        return false;
    }
    ChangesMade = false;
    return true;
}

void FrmProfileSettings::saveClick()
{
    // The window is disabled while a save runs, so a second Save arriving in that time is dropped
    // here.
    if (!isEnabled() || !editable_)
        return;
    if (!mayCommit()) {
        ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Not Authorized"));
        return;
    }
    bool saved = false;
    {
        // The block ends the hourglass and enables the window again before the window is hidden.
        ui::HourglassGuard busy;
        setEnabled(false);
        if (Marrowset_Profile_Validate())
            saved = saveNow();
        setEnabled(true);
    }
    if (saved)
        hideWindow(true);
}

// Leaves without asking when there is nothing to save or the user could not save it. After
// choosing Save, a refused name or a failed save keeps the editor open. hideWindow gets true only
// after a successful save.
void FrmProfileSettings::exitClick()
{
    if (!mayCommit() || !editable_ || !ChangesMade) {
        hideWindow(false);
        return;
    }
    switch (askChangesPending()) {
    case PendingChoice::Discard:
        hideWindow(false);
        return;
    case PendingChoice::Stay:
        return;
    case PendingChoice::Save:
        if (Marrowset_Profile_Validate() && saveNow())
            hideWindow(true);
        return;
    }
}

// Asks again until the answer is accepted or means keeping the present delimiter.
void FrmProfileSettings::delimiterClick()
{
    for (;;) {
        const std::optional<QString> answer = ui::prompter().input(QStringLiteral("Enter New Delimiter Character:"),
                                                                   QStringLiteral("Barcode Delimiter"), profileDelimiter);
        // A cancelled prompt is passed on as empty text. The message field has two uses: the text
        // to show when the answer is refused, and the new delimiter when it is accepted.
        const DelimiterAnswer a = Profile_CheckDelimiter(answer.value_or(QString()));
        if (a.outcome == DelimiterAnswer::Keep)
            return;
        if (a.outcome == DelimiterAnswer::Refuse) {
            ui::MsgBox(a.message, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Barcode Delimiter"));
            continue;
        }
        // The entries' texts must survive the new delimiter as well.
        const QString problem = Profile_EntriesTextProblem(
            profileEntries, kind(), a.message, Profile_IsTwoDimensional(Profile_SymbologyCode(symbologyName())));
        // A delimiter that is valid in itself is still refused if an entry's text conflicts with
        // it, so the entries and the delimiter stay consistent.
        if (!problem.isEmpty()) {
            ui::MsgBox(problem + QStringLiteral("\r\n\r\nChoose another delimiter, or change the entry first."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Barcode Delimiter"));
            continue;
        }
        profileDelimiter = a.message;
        ChangesMade = true;
        return;
    }
}

void FrmProfileSettings::lineSpacingClick()
{
    const std::optional<QString> answer = ui::prompter().input(QStringLiteral("Barcode Line Spacing (1440 = 1 inch):"),
                                                               QStringLiteral("Barcode Spacing"),
                                                               QString::number(profileLineSpacing));
    if (!answer)
        return;
    const qint64 n = roundHalfEven(leadingNumber(*answer));
    // The range is tested on the 64-bit number before it is narrowed: 40000 is refused here,
    // whereas a cast to qint16 would turn it into -25536 and then trip the wrong message.
    if (n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max()) {
        ui::MsgBox(QStringLiteral("Invalid value for Barcode Line Spacing."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Barcode Spacing"));
        return;
    }
    if (n < kLowestLineSpacing) {
        ui::MsgBox(QStringLiteral("Barcode Line Spacing cannot be less than -300."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Barcode Spacing"));
        return;
    }
    profileLineSpacing = qint16(n);
    ChangesMade = true;
}

// Prints what the editor holds now, including unsaved changes. The sheet gets pointers to the
// shared entries and definitions, not copies. With no symbology selected, the name passed is empty
// rather than the stored one.
void FrmProfileSettings::printClick(bool direct)
{
    SheetInput in;
    in.kind = kind();
    in.name = txtProfileName->text();
    in.symbology = lbSymbology->currentIndex() >= 0 ? lbSymbology->currentText() : QString();
    in.delimiter = profileDelimiter;
    in.lineSpacing = profileLineSpacing;
    in.entries = &profileEntries;
    in.defs = &settingDefs;
    Marrowset_Profile_PrintPreview(in, direct, this);
}

void FrmProfileSettings::enableEntryMenu()
{
    ui::ListRow* row = lvSettings->currentRow();
    const auto entry = entryOf(row);
    const bool command = kind() == QLatin1String(kKindCommand);
    // A profile can hold one post-configuration command, and only a configure profile can take
    // one, so adding is enabled only when neither condition stands in the way.
    const bool hasPost = Marrowset_Config_ContainsPostConfigCommand(profileEntries);
    popAddPostConfig->setEnabled(!command && !hasPost);
    if (!row || !entry) {
        for (QAction* a : {popDelete, popEdit, popMoveUp, popMoveDown})
            a->setEnabled(false);
        return;
    }
    const int at = lvSettings->rowIndex(row);
    const int last = lvSettings->rowCount() - 1;
    const bool post = isPostConfig(*entry);
    popDelete->setEnabled(true);
    // In a configure profile the post-configuration command can be deleted but not edited, since
    // the setting dialog works on setting definitions.
    popEdit->setEnabled(command || !post);
    popMoveUp->setEnabled(!post && at > 0);
    // Keeps the post-configuration command last. With five rows and that command at position 4,
    // last is 4, so the row at 3 cannot move down but the row at 2 can.
    popMoveDown->setEnabled(!post && at < last && !(hasPost && at == last - 1));
}

// Runs the verb set by a menu item. The strings must match those given to defer in the
// constructor; an unknown verb does nothing.
void FrmProfileSettings::runCommand(const QString& verb)
{
    tmrPopup_->stop();
    const bool command = kind() == QLatin1String(kKindCommand);
    if (verb == QLatin1String("Add")) {
        if (command)
            Marrowset_Command_Add(*this);
        else
            Marrowset_Config_Add(*this, QString());
    } else if (verb == QLatin1String("Edit")) {
        if (command)
            Marrowset_Command_Edit(*this);
        else
            Marrowset_Config_Edit(*this);
    } else if (verb == QLatin1String("Delete")) {
        Marrowset_Config_Delete(*this);
    } else if (verb == QLatin1String("AddPostConfigCommand")) {
        Marrowset_Config_AddPostConfig(*this);
    } else if (verb == QLatin1String("SearchSettings")) {
        Marrowset_Config_Add(*this, QStringLiteral("SEARCHSETTINGS"));
    }
}

// Shortcut to Edit, under the same limits as the menu, but it also asks for the edit right of the
// profile's kind, even in a window opened to add a profile.
void FrmProfileSettings::rowDoubleClicked()
{
    const auto entry = entryOf(lvSettings->currentRow());
    if (!entry || !editable_)
        return;
    if (kind() == QLatin1String(kKindCommand)) {
        if (UserAdmin_IsAllowed(RIGHT_MARROWCALL_EDIT))
            Marrowset_Command_Edit(*this);
    } else if (UserAdmin_IsAllowed(RIGHT_MARROWSET_EDIT) && !isPostConfig(*entry)) {
        Marrowset_Config_Edit(*this);
    }
}

// Gives the entries indexes from 1 in display order. A row without an entry is skipped and uses up
// no number.
void FrmProfileSettings::renumber()
{
    int n = 0;
    for (ui::ListRow* r : lvSettings->rows()) {
        if (const auto e = entryOf(r))
            e->settingIndex = qint16(++n);
    }
    ChangesMade = true;
}

// Moves a row so that it ends at position to, counted after the row has been taken out. With keys
// A, B, C, D, moving 0 to 2 first leaves B, C, D and then gives B, C, A, D. Positions outside the
// list, or equal ones, change nothing.
void FrmProfileSettings::moveRow(int from, int to)
{
    QList<ui::ListRow*> rows = lvSettings->rows();
    if (from < 0 || from >= rows.size() || to < 0 || to >= rows.size() || from == to)
        return;
    // Keys are collected instead of row pointers, because the reload below clears the rows.
    QStringList order;
    for (ui::ListRow* r : rows)
        order.append(r->tag());
    const QString moved = order.takeAt(from);
    order.insert(to, moved);
    // The indexes must be written before the reload, as the list is filled in index order;
    // otherwise the old order would come back.
    int n = 0;
    for (const QString& key : order) {
        if (const auto e = profileEntries.Item(key))
            e->settingIndex = qint16(++n);
    }
    Marrowset_Profile_ListLoad();
    // The reload made the first row current, so the moved row is found by its key and selected
    // again, which lets the user repeat the move.
    lvSettings->setCurrentRow(lvSettings->row(QStringLiteral("KEY") + moved));
    renumber();
}

// The first row and the post-configuration command stay where they are. The test is repeated here
// although the menu item is disabled in those cases.
void FrmProfileSettings::moveUp()
{
    ui::ListRow* row = lvSettings->currentRow();
    const auto entry = entryOf(row);
    const int at = lvSettings->rowIndex(row);
    if (!entry || isPostConfig(*entry) || at < 1)
        return;
    moveRow(at, at - 1);
}

void FrmProfileSettings::moveDown()
{
    ui::ListRow* row = lvSettings->currentRow();
    const auto entry = entryOf(row);
    const int at = lvSettings->rowIndex(row);
    // The last row has nothing below it, so the lookup of the next row further down stays inside
    // the list.
    if (!entry || isPostConfig(*entry) || at < 0 || at >= lvSettings->rowCount() - 1)
        return;
    // Nothing moves below the post-configuration command.
    if (const auto below = entryOf(lvSettings->rowAt(at + 1)); below && isPostConfig(*below))
        return;
    moveRow(at, at + 1);
}

// Places the dragged row just before the target. Dragging 1 onto 4 passes 3, because taking the
// row out shifts the target up by one; dragging 4 onto 1 passes 1. A drop onto the
// post-configuration command therefore lands above it, and a drop cannot make a row the last one,
// which is left to Move Down.
void FrmProfileSettings::dropRow(int from, int to)
{
    ui::ListRow* dragged = from >= 0 ? lvSettings->rowAt(from) : nullptr;
    const auto entry = entryOf(dragged);
    if (!dragged || !entry)
        return;
    // A drop on blank space or on the row itself, or a drag of the post-configuration command,
    // moves nothing. The list is reloaded and the dragged row selected and scrolled into view,
    // with its key copied first because the reload clears the rows.
    if (to < 0 || to == from || isPostConfig(*entry)) {
        const QString key = dragged->key();
        Marrowset_Profile_ListLoad();
        ui::ListRow* again = lvSettings->row(key);
        lvSettings->setCurrentRow(again);
        if (again)
            lvSettings->scrollToItem(again);
        return;
    }
    // Just before the target row.
    moveRow(from, from < to ? to - 1 : to);
}

} // namespace qv::admin
