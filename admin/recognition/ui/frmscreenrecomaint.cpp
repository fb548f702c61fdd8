/*
 * Edits one screen's recognition data in a modal window. The constructor copies the hand-off
 * record into state and the controls; syncToHandOff copies them back before a tab change, a save
 * and the close. The current tab sets state.listMode, ListLoad rebuilds the single list view for
 * that mode, and selectRow records in state the row that the element functions work on. Several
 * menu commands run through a short timer instead of directly. save has changed data validated
 * before finish closes the window, and edit_.Cancel tells how the editing ended.
 */
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "admin/recognition/mapmanager.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/hostmodel/halcyraapi.h"
#include "admin/recognition/elementops.h"
#include "admin/recognition/pages.h"
#include "admin/recognition/screeneditor.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/elementrows.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// Gives 0 when no server is current, so the layout, row and validation functions then work with
// build 0.
int serverBuild()
{
    return currentServer ? currentServer->serverBuild : 0;
}

} // namespace

// exec blocks until the window closes. takeBack then copies the final values into edit even after
// a cancel, so edit.Cancel, not the values, shows whether they are wanted. The window keeps hold
// of edit and list, which therefore have to outlive it.
void ScreenReco_RunEditor(ScreenEditHandOff& edit, ScreenRecoList* list)
{
    FrmScreenRecoMaint window(edit, list);
    window.exec();
    window.takeBack();
}

// The order matters: build creates the controls, fill puts the values in, applyLayout hides or
// trims what the server build does not support, and ListLoad fills the list. loading_ is cleared
// after these steps, because changed() relies on it to tell them from edits by the user.
FrmScreenRecoMaint::FrmScreenRecoMaint(ScreenEditHandOff& edit, ScreenRecoList* list, QWidget* parent)
    : ExitOnCloseDialog(parent), edit_(edit), list_(list)
{
    setObjectName(QStringLiteral("frmScreenRecoMaint"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    state.listMode = QStringLiteral("Strings");
    state.originalID = edit.originalID;
    state.hostScreens = edit.hostScreens;
    state.emulation = edit.hostEmulation;
    state.imagePath = edit.imagePath;
    state.guiSettings = edit.guiSettings;
    state.saveAllShown = edit.saveAllShown;
    state.theseStrings = edit.theseStrings;
    state.theseVariables = edit.theseVariables;
    state.theseHostAPIs = edit.theseHostAPIs;
    state.theseResponses = edit.theseResponses;
    state.theseInputMods = edit.theseInputMods;
    state.theseReformatScreens = edit.theseReformatScreens;
    // Lets functions that are given state refresh the list. The callback holds a bare this, so a
    // copy of state must not call it once the window is gone.
    state.reloadList = [this] { ListLoad(); };
    mapFile_ = edit.mapFile;
    build();
    fill();
    applyLayout();
    setWindowTitle(QStringLiteral("Edit Screen Recognition Strings"));
    ListLoad();
    // Taken over after loading, so a change that was pending when the window opened is still
    // pending, and nothing done while loading alters the flag.
    state.ChangesMade = edit.ChangesMade;
    edit_.SaveAllChanges = false;
    loading_ = false;
    resize(820, 560);
    restorePlacement();
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

// Saves the widths of the list on show; tabChanged has already saved those of the lists left
// earlier.
FrmScreenRecoMaint::~FrmScreenRecoMaint()
{
    Listview_SaveColumnWidths(lvElements_, ScreenRecoMaint_ListName(state.listMode));
    savePlacement();
    // The list goes with the window's base, after this window's state: it must not call back.
    lvElements_->disconnect(this);
}

// Gives null for an unknown name, and the callers use the result unchecked, so the names they ask
// for must match those set in build.
QAction* FrmScreenRecoMaint::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// save uses this to find the control to focus by the object name that the validation returned.
// Null means there is no such control, and the focus stays where it is.
QWidget* FrmScreenRecoMaint::control(const QString& objectName) const
{
    return findChild<QWidget*>(objectName);
}

void FrmScreenRecoMaint::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);

    auto* frScreen = new QGroupBox(QStringLiteral("Screen Recognition Criteria"), this);
    frScreen->setObjectName(QStringLiteral("frScreen"));
    auto* grid = new QGridLayout(frScreen);
    const auto box = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        if (maxLength < 10) {
            e->setMaximumWidth(80);   // numbers: a short box, its whole text selected on entry
            e->installEventFilter(this);
        }
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
        return e;
    };
    const auto check = [this](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        connect(c, &QCheckBox::toggled, this, [this] { changed(); });
        return c;
    };
    txtScreenID_ = box("txtScreenID", 100);
    txtScreenID_->setToolTip(QStringLiteral("Enter a unque screen identifier"));
    ckEnabled_ = check("ckEnabled", QStringLiteral("Recognition Enabled"));
    txtCursorRow_ = box("txtCursorRow", 2);
    txtCursorCol_ = box("txtCursorCol", 7);
    // The element check compares element cursors with the screen's, as typed.
    connect(txtCursorRow_, &QLineEdit::textChanged, this, [this](const QString& t) { state.cursorRow = t; });
    // These two cursor handlers do not test loading_, so they also run when fill sets the boxes.
    // That is how state gets its first cursor values.
    connect(txtCursorCol_, &QLineEdit::textChanged, this, [this](const QString& t) { state.cursorCol = t; });
    txtEventStartPos_ = box("txtEventStartPos", 4);
    lblEventStartPos_ = new QLabel(QStringLiteral("Event Pos:"), this);
    ckShow_ = check("ckShow", QStringLiteral("Show this Screen for these instances:"));
    cmbShowScreenInstance_ = new QComboBox(this);
    cmbShowScreenInstance_->setObjectName(QStringLiteral("cmbShowScreenInstance"));
    // Text other than the listed entries can be typed, and currentTextChanged reports typing as
    // well as picking.
    cmbShowScreenInstance_->setEditable(true);
    cmbShowScreenInstance_->addItems({"*ALL", "*ODD", "*EVEN", "1", ">1", "2", ">2", "3", ">3", "4", ">4", "5", ">5", "6",
                                      ">6", "7", ">7", "8", ">8"});
    connect(cmbShowScreenInstance_, &QComboBox::currentTextChanged, this, [this] { changed(); });
    ckAllowDups_ = check("ckAllowDups", QStringLiteral("Process Duplicates"));
    grid->addWidget(new QLabel(QStringLiteral("Screen ID:"), this), 0, 0);
    grid->addWidget(txtScreenID_, 0, 1, 1, 3);
    grid->addWidget(ckEnabled_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Cursor Row:"), this), 1, 0);
    grid->addWidget(txtCursorRow_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cursor Col:"), this), 1, 2);
    grid->addWidget(txtCursorCol_, 1, 3);
    grid->addWidget(lblEventStartPos_, 1, 4);
    grid->addWidget(txtEventStartPos_, 1, 5);
    grid->addWidget(ckShow_, 2, 0, 1, 2);
    grid->addWidget(cmbShowScreenInstance_, 2, 2);
    grid->addWidget(ckAllowDups_, 2, 4);

    auto* options = new QGroupBox(QStringLiteral("Recognized Screen Options"), this);
    options->setObjectName(QStringLiteral("frScreenOptions"));
    frScreenOptions_ = options;
    auto* og = new QGridLayout(options);
    ckViewPortLocked_ = check("ckViewPortLocked", QStringLiteral("ViewPort Locked at position:"));
    tViewPortRow_ = box("tViewPortRow", 2);
    tViewPortCol_ = box("tViewPortCol", 2);
    ckUpscaleAllowed_ = check("ckUpscaleAllowed", QStringLiteral("Allow Reformat Upscaling"));
    ckUpscaleFullscreen_ = check("ckUpscaleFullscreen", QStringLiteral("Upscale Fullscreen"));
    tInactivityTimeout_ = box("tInactivityTimeout", 7);
    lblInactivity_ = new QLabel(QStringLiteral("Inactivity Timeout:"), this);
    og->addWidget(ckViewPortLocked_, 0, 0);
    lblViewPortRow_ = new QLabel(QStringLiteral("Row:"), this);
    lblViewPortCol_ = new QLabel(QStringLiteral("Col:"), this);
    og->addWidget(lblViewPortRow_, 0, 1);
    og->addWidget(tViewPortRow_, 0, 2);
    og->addWidget(lblViewPortCol_, 0, 3);
    og->addWidget(tViewPortCol_, 0, 4);
    og->addWidget(ckUpscaleAllowed_, 1, 0);
    og->addWidget(ckUpscaleFullscreen_, 1, 1, 1, 2);
    og->addWidget(lblInactivity_, 1, 3);
    og->addWidget(tInactivityTimeout_, 1, 4);
    grid->addWidget(options, 3, 0, 1, 6);
    layout->addWidget(frScreen);

    // Fullscreen depends on upscaling: switching that off clears and greys the fullscreen box.
    // This also runs while loading, so fill sets ckUpscaleAllowed_ before the fullscreen box and
    // its enabled state.
    connect(ckUpscaleAllowed_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            ckUpscaleFullscreen_->setChecked(false);
        ckUpscaleFullscreen_->setEnabled(on);
    });
    // Locking starts at row 1, column 1, and unlocking sets both to 0. While loading this is
    // skipped, and the position is the one fill takes from the hand-off.
    connect(ckViewPortLocked_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        tViewPortRow_->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
        tViewPortCol_->setText(on ? QStringLiteral("1") : QStringLiteral("0"));
        tViewPortRow_->setEnabled(on);
        tViewPortCol_->setEnabled(on);
    });

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabElements"));
    // The order carries meaning: tabChanged passes the index plus one as the tab's number, and
    // applyLayout drops tabs from the end when the layout has fewer.
    for (const char* caption : {"Recognition Strings", "Variables", "Host APIs", "Auto-Responses", "Input Modifiers",
                                "Screen Designer"})
        tabs_->addTab(QString::fromLatin1(caption));
    layout->addWidget(tabs_);
    lvElements_ = new ui::ListView(this);
    lvElements_->setObjectName(QStringLiteral("lvElements"));
    lvElements_->setToolTip(QStringLiteral("Right-click on row for options"));
    layout->addWidget(lvElements_, 1);
    // Connected after the tabs are added, because adding the first one makes it current and emits
    // currentChanged. tabChanged would then run before the menu entries it changes exist.
    connect(tabs_, &QTabBar::currentChanged, this, &FrmScreenRecoMaint::tabChanged);

    // The object name is the key by which action() finds the entry later. The action is returned
    // so that a caller can hide it at once.
    const auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    // Does nothing when screenMapsBrowser() holds no function. The inner braces end scope as soon
    // as the browser returns, before the list is rebuilt from state. An empty or blank answer
    // keeps the present map.
    add(file, "popChooseMap", QStringLiteral("&Choose Screen Map"), [this] {
        if (!screenMapsBrowser())
            return;
        QString chosen;
        {
            const ScreenMapsScope scope({&state, txtScreenID_->text(), state.emulation, false});
            chosen = screenMapsBrowser()(false, mapFile_, 0, true);
        }
        if (!chosen.trimmed().isEmpty()) {
            mapFile_ = chosen;
            state.ChangesMade = true;
            // The check may have taken mismatched strings and inputs out.
            ListLoad();
        }
    });
    file->addSeparator()->setObjectName(QStringLiteral("sepAfterChooseMap"));
    add(file, "popSave", QStringLiteral("&Save Changes"), [this] { save(false); }, QKeySequence(QStringLiteral("Ctrl+S")));
    add(file, "popSaveAll", QStringLiteral("Save &All"), [this] { save(true); });
    file->addSeparator()->setObjectName(QStringLiteral("sepBeforeExit"));
    add(file, "popExit", QStringLiteral("E&xit"), [this] { exitClicked(); });

    popEditor_ = new QMenu(QStringLiteral("&Editor"), this);
    popEditor_->setObjectName(QStringLiteral("popEditor"));
    add(popEditor_, "popAdd", QStringLiteral("&Add"), [this] { deferred(QStringLiteral("Add")); });
    // This entry and the next start hidden; tabChanged shows them for a view that has
    // webServiceAddsShown set.
    add(popEditor_, "popAddHalcyraAPI", QStringLiteral("Add Halcyra API"), [this] { deferred(QStringLiteral("AddHalcyraAPI")); })
        ->setVisible(false);
    add(popEditor_, "popAddTamselAPI", QStringLiteral("Add Quorvantis Tamsel Message"),
        [this] { deferred(QStringLiteral("AddTamselAPI")); })
        ->setVisible(false);
    add(popEditor_, "popEdit", QStringLiteral("&Edit"), [this] { editRow(); });
    popEditor_->addSeparator()->setObjectName(QStringLiteral("popSep2"));
    add(popEditor_, "popDelete", QStringLiteral("&Delete"), [this] { ScreenRecoMaint_Remove(state); });
    popEditor_->addSeparator()->setObjectName(QStringLiteral("popSep0"));
    add(popEditor_, "popCopyPage", ScreenRecoMaint_CopyPageCaption(), [this] { deferred(QStringLiteral("Copy")); });
    add(popEditor_, "popCopyPageTo", ScreenRecoMaint_CopyPageToCaption(), [this] { deferred(QStringLiteral("CopyTo")); });
    add(popEditor_, "popMovePage", QStringLiteral("&Move Page"), [this] { ScreenRecoMaint_Reformat_Move(state); });
    // If there is no host API under the selected key, the buffer keeps what was copied before.
    add(popEditor_, "popCopy", QStringLiteral("&Copy"), [this] {
        // A deep copy: later edits of the element do not reach the buffer.
        if (const auto api = state.theseHostAPIs.Item(state.selectedKey))
            copiedHostAPI = std::make_shared<clsRecoHostAPI>(*api);
    });
    add(popEditor_, "popPaste", QStringLiteral("&Paste"), [this] { deferred(QStringLiteral("Paste")); });
    popEditor_->addSeparator()->setObjectName(QStringLiteral("popSep4"));
    // Makes the handler for one direction. Moving row 2 up passes 2 and 1 to
    // ScreenRecoMaint_MoveElement; on success the list is rebuilt and row 1 becomes current, so
    // repeated moves follow the same element. Without a current row from is -1, and that
    // function's result decides whether anything happens.
    const auto move = [this](int step) {
        return [this, step] {
            const int from = lvElements_->currentRow() ? lvElements_->rowIndex(lvElements_->currentRow()) : -1;
            if (ScreenRecoMaint_MoveElement(state, from, from + step)) {
                ListLoad();
                lvElements_->setCurrentRow(lvElements_->rowAt(from + step));
            }
        };
    };
    add(popEditor_, "popMoveUp", QStringLiteral("Move &Up"), move(-1));
    add(popEditor_, "popMoveDown", QStringLiteral("Move &Down"), move(+1));
    popEditor_->addSeparator()->setObjectName(QStringLiteral("popSep5"));
    add(popEditor_, "popDesign", QStringLiteral("&Design Recognition Strings"), [this] { deferred(QStringLiteral("Design")); });

    lvElements_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Opens just for an editable screen and without a modifier key. The row under the pointer is
    // made current and recorded first, because preparePopup judges the entries by the current row.
    connect(lvElements_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!edit_.editable || QApplication::keyboardModifiers() != Qt::NoModifier)
            return;
        ListView_ProcessRightClick(lvElements_, pos);
        auto* row = static_cast<ui::ListRow*>(lvElements_->itemAt(pos));
        if (row)
            lvElements_->setCurrentRow(row);
        else
            lvElements_->clearSelectedRows();
        selectRow(row);
        preparePopup();
        popEditor_->popup(lvElements_->viewport()->mapToGlobal(pos));
    });
    // A page opens in the designer even if the screen cannot be edited; elements of the other
    // lists open for an editable screen only.
    connect(lvElements_, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow* row) {
        if (!row)
            return;
        selectRow(row);
        if (state.listMode == QLatin1String("Reformatting"))
            deferred(QStringLiteral("Design"));
        else if (edit_.editable)
            editRow();
    });
    // Keeps state in step with the current row. ListLoad blocks this signal while it rebuilds and
    // calls selectRow itself. The cast needs the list to hold ui::ListRow items.
    connect(lvElements_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { selectRow(static_cast<ui::ListRow*>(item)); });

    // The 10 ms let the menu close and its handler return before a command opens a window of its
    // own. Being single shot, the timer runs a command once.
    tmrPopup_ = new QTimer(this);
    tmrPopup_->setObjectName(QStringLiteral("tmrPopup"));
    tmrPopup_->setSingleShot(true);
    tmrPopup_->setInterval(10);
    connect(tmrPopup_, &QTimer::timeout, this, &FrmScreenRecoMaint::runDeferred);
}

// save calls this again after a failed check, so it must bear repeating, and the caller has to
// have loading_ set or the values would count as edits.
void FrmScreenRecoMaint::fill()
{
    txtScreenID_->setText(edit_.txtScreenID);
    ckEnabled_->setChecked(edit_.ckEnabled);
    txtCursorRow_->setText(edit_.txtCursorRow);
    txtCursorCol_->setText(edit_.txtCursorCol);
    txtEventStartPos_->setText(edit_.txtEventStartPos);
    txtEventStartPos_->setEnabled(edit_.eventStartPosEnabled);
    ckShow_->setChecked(edit_.ckShow);
    cmbShowScreenInstance_->setCurrentText(edit_.cmbShowScreenInstance);
    ckAllowDups_->setChecked(edit_.ckAllowDups);
    ckViewPortLocked_->setChecked(edit_.ckViewPortLocked);
    tViewPortRow_->setText(edit_.tViewPortRow);
    tViewPortCol_->setText(edit_.tViewPortCol);
    ckUpscaleAllowed_->setChecked(edit_.ckUpscaleAllowed);
    ckUpscaleFullscreen_->setChecked(edit_.ckUpscaleFullscreen);
    ckUpscaleFullscreen_->setEnabled(edit_.upscaleFullscreenEnabled);
    tInactivityTimeout_->setText(edit_.tInactivityTimeout);
    // Text boxes become read-only instead of disabled, so their text can still be selected and
    // copied. Hiding popSave has a second effect: exitClicked then closes without asking about
    // changes.
    if (!edit_.editable) {
        for (QLineEdit* e : {txtScreenID_, txtCursorRow_, txtCursorCol_, txtEventStartPos_, tViewPortRow_, tViewPortCol_,
                             tInactivityTimeout_})
            e->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{ckEnabled_, ckShow_, cmbShowScreenInstance_, ckAllowDups_,
                                                          ckUpscaleAllowed_, ckUpscaleFullscreen_, ckViewPortLocked_})
            w->setEnabled(false);
        for (const char* name : {"popChooseMap", "popSave", "popSaveAll", "sepAfterChooseMap", "sepBeforeExit"})
            action(QString::fromLatin1(name))->setVisible(false);
    }
    if (!edit_.saveAllShown)
        action(QStringLiteral("popSaveAll"))->setVisible(false);
}

// Runs after fill, so the shorter limit for the cursor column can cut text that was just set.
// loading_ keeps that from counting as a change, and the handler in build passes the cut text on
// to state.
void FrmScreenRecoMaint::applyLayout()
{
    const ScreenEditorLayout l = ScreenRecoMaint_Layout(serverBuild(), edit_.hostEmulation);
    txtCursorCol_->setMaxLength(l.cursorColLength);
    txtEventStartPos_->setVisible(l.eventStartPosShown);
    lblEventStartPos_->setVisible(l.eventStartPosShown);
    for (QWidget* w : std::initializer_list<QWidget*>{ckViewPortLocked_, tViewPortRow_, tViewPortCol_, lblViewPortRow_,
                                                      lblViewPortCol_})
        w->setVisible(l.viewportShown);
    frScreenOptions_->setVisible(l.viewportShown || l.upscaleShown || l.inactivityShown);
    ckUpscaleAllowed_->setVisible(l.upscaleShown);
    ckUpscaleFullscreen_->setVisible(l.upscaleShown);
    tInactivityTimeout_->setVisible(l.inactivityShown);
    lblInactivity_->setVisible(l.inactivityShown);
    // Removing from the end leaves the indexes of the remaining tabs unchanged, so index plus one
    // is still the right tab number.
    while (tabs_->count() > l.tabs)
        tabs_->removeTab(tabs_->count() - 1);
    if (copyPageToRows > 0 && copyPageToCols > 0)
        action(QStringLiteral("popCopyPageTo"))->setVisible(true);
}

// Selects the whole text when a short box gets the focus. The delay of 0 puts selectAll behind the
// mouse click that gave the focus; done at once, the click would then place the cursor and undo
// the selection. With box as context, the call is dropped if the box is gone by then.
bool FrmScreenRecoMaint::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    return ExitOnCloseDialog::eventFilter(watched, e);
}

// textChanged and toggled fire for values set from code too, so code that fills the controls has
// to set loading_ around it.
void FrmScreenRecoMaint::changed()
{
    if (!loading_)
        state.ChangesMade = true;
}

// Rebuilds columns and rows for state.listMode and keeps the selection by its key. Signals are
// blocked because clearing the rows would otherwise call selectRow with a passing state, which is
// why selectRow is called by hand at the end. If the key is gone, for instance after a delete, row
// is null and the selection in state is cleared.
void FrmScreenRecoMaint::ListLoad()
{
    const QString keep = state.selectedKey;
    const bool blocked = lvElements_->blockSignals(true);
    lvElements_->clearColumns();
    lvElements_->clearRows();
    // Without sorting, the rows stand as ScreenRecoMaint_Rows gives them. The move commands depend
    // on this, since they pass row indexes on as positions.
    lvElements_->setSorted(false);
    QString name = ScreenRecoMaint_ListName(state.listMode);
    int n = 0;
    for (const ElementColumn& c : ScreenRecoMaint_Columns(state.listMode))
        lvElements_->addColumn(c.heading, Listview_GetColumnWidth(lvElements_, ++n, c.width, name),
                               c.right ? Qt::AlignRight : Qt::AlignLeft, c.key);
    for (const ElementRow& r : ScreenRecoMaint_Rows(state, serverBuild()))
        lvElements_->addRow(r.key, r.texts.value(0), r.texts.mid(1));
    lvElements_->clearSelectedRows();
    lvElements_->setCurrentItem(nullptr);
    ui::ListRow* row = lvElements_->row(keep);
    if (row)
        lvElements_->setCurrentRow(row);
    selectRow(row);
    // Puts back the former setting instead of a plain false, so a call made while signals were
    // already blocked leaves them blocked.
    lvElements_->blockSignals(blocked);
}

// Stores the key and the column texts in order. A null row gives an empty key and no texts, as the
// loop condition fails at once.
void FrmScreenRecoMaint::selectRow(ui::ListRow* row)
{
    state.selectedKey = row ? row->key() : QString();
    state.selectedRow.clear();
    for (int i = 0; row && i < lvElements_->columnCount(); ++i)
        state.selectedRow << row->text(i);
}

// Works from the mode, the row index (-1 for none), the row count and whether both copyPageTo
// sizes are above 0. popDesign is just enabled or disabled here; tabChanged decides whether it is
// shown.
void FrmScreenRecoMaint::preparePopup()
{
    const QString& mode = state.listMode;
    const int index = lvElements_->currentRow() ? lvElements_->rowIndex(lvElements_->currentRow()) : -1;
    const ElementMenuState m = ScreenRecoMaint_MenuState(mode, index, lvElements_->rowCount(),
                                                         copyPageToRows > 0 && copyPageToCols > 0);
    const auto show = [this](const char* name, bool shown, bool enabled = true) {
        QAction* a = action(QString::fromLatin1(name));
        a->setVisible(shown);
        a->setEnabled(enabled);
    };
    show("popAdd", true);
    show("popSep2", true);
    show("popEdit", true, m.editEnabled);
    show("popDelete", true, m.editEnabled);
    show("popSep0", m.separator0);
    show("popCopyPage", m.copyPage, m.copyPageEnabled);
    show("popCopyPageTo", m.copyPageTo, m.copyPageEnabled);
    show("popMovePage", m.movePage, m.copyPageEnabled);
    show("popSep4", m.moveUpDown);
    show("popMoveUp", m.moveUpDown, m.moveUpEnabled);
    show("popMoveDown", m.moveUpDown, m.moveDownEnabled);
    show("popCopy", m.copyPaste, m.copyEnabled);
    show("popPaste", m.copyPaste, m.pasteEnabled);
    action(QStringLiteral("popDesign"))->setEnabled(m.designEnabled);
    action(QStringLiteral("popCopyPage"))->setText(ScreenRecoMaint_CopyPageCaption());
    action(QStringLiteral("popCopyPageTo"))->setText(ScreenRecoMaint_CopyPageToCaption());
}

// Leaves Cancel and SaveAllChanges alone, so save and exitClicked can set them before finish calls
// this. edit_.ChangesMade is overwritten with the flag in state, so a flag altered in edit_ must
// reach state first, as save and tabChanged see to.
void FrmScreenRecoMaint::syncToHandOff()
{
    edit_.txtScreenID = txtScreenID_->text();
    edit_.ckEnabled = ckEnabled_->isChecked();
    edit_.txtCursorRow = txtCursorRow_->text();
    edit_.txtCursorCol = txtCursorCol_->text();
    edit_.txtEventStartPos = txtEventStartPos_->text();
    edit_.ckShow = ckShow_->isChecked();
    edit_.cmbShowScreenInstance = cmbShowScreenInstance_->currentText();
    edit_.ckAllowDups = ckAllowDups_->isChecked();
    edit_.ckViewPortLocked = ckViewPortLocked_->isChecked();
    edit_.tViewPortRow = tViewPortRow_->text();
    edit_.tViewPortCol = tViewPortCol_->text();
    edit_.ckUpscaleAllowed = ckUpscaleAllowed_->isChecked();
    edit_.ckUpscaleFullscreen = ckUpscaleFullscreen_->isChecked();
    edit_.tInactivityTimeout = tInactivityTimeout_->text();
    edit_.theseStrings = state.theseStrings;
    edit_.theseVariables = state.theseVariables;
    edit_.theseHostAPIs = state.theseHostAPIs;
    edit_.theseResponses = state.theseResponses;
    edit_.theseInputMods = state.theseInputMods;
    edit_.theseReformatScreens = state.theseReformatScreens;
    edit_.mapFile = mapFile_;
    edit_.originalID = state.originalID;
    edit_.ChangesMade = state.ChangesMade;
}

void FrmScreenRecoMaint::takeBack()
{
    syncToHandOff();
}

// Widths are saved first, while state.listMode still names the old list; later they would be
// stored under the new one. The hand-off is then brought up to date because
// ScreenRecoMaint_TabChange works on it. Tabs are numbered from 1 there, so index 0 is passed as
// 1.
void FrmScreenRecoMaint::tabChanged(int index)
{
    Listview_SaveColumnWidths(lvElements_, ScreenRecoMaint_ListName(state.listMode));
    syncToHandOff();
    QString focus;
    const ScreenEditorView v = ScreenRecoMaint_TabChange(edit_, index + 1, list_, serverBuild());
    // The check may have normalised boxes and applied the screen.
    loading_ = true;
    txtCursorRow_->setText(edit_.txtCursorRow);
    txtCursorCol_->setText(edit_.txtCursorCol);
    cmbShowScreenInstance_->setCurrentText(edit_.cmbShowScreenInstance);
    loading_ = false;
    // Both are taken back from the hand-off, or the next syncToHandOff would write the old values
    // over what the tab change set.
    state.originalID = edit_.originalID;
    state.ChangesMade = edit_.ChangesMade;
    currentTab_ = index;
    state.listMode = v.listMode;
    // The key belongs to the list just left; kept, it could select an unrelated row in the new
    // one.
    state.selectedKey.clear();
    setWindowTitle(v.caption);
    action(QStringLiteral("popAdd"))->setText(v.addCaption);
    action(QStringLiteral("popAddHalcyraAPI"))->setVisible(v.webServiceAddsShown);
    action(QStringLiteral("popAddTamselAPI"))->setVisible(v.webServiceAddsShown);
    action(QStringLiteral("popDesign"))->setVisible(v.designShown);
    action(QStringLiteral("popSep5"))->setVisible(v.designShown);
    action(QStringLiteral("popDesign"))->setText(v.designCaption);
    ListLoad();
}

// Holds one verb at a time: a second call within the delay replaces the first and restarts the
// timer.
void FrmScreenRecoMaint::deferred(const QString& verb)
{
    verb_ = verb;
    tmrPopup_->start();
}

// The verb is copied and cleared first, so one set while a command is still running is not wiped
// afterwards. state.screenID is refreshed from the box, so the commands see the ID as typed.
void FrmScreenRecoMaint::runDeferred()
{
    const QString verb = verb_;
    verb_.clear();
    const bool pages = state.listMode == QLatin1String("Reformatting");
    state.screenID = txtScreenID_->text();
    if (verb == QLatin1String("Add")) {
        if (pages) {
            // A true result from adding a page, as from the designer further down, saves at once
            // with SaveAllChanges set, which closes the editor if the check passes.
            if (ScreenRecoMaint_Reformat_Add(state, mapFile_))
                save(true);
        }
        else
            ScreenRecoMaint_Add(state, 0, 0, QString());
    } else if (verb == QLatin1String("AddHalcyraAPI")) {
        mHalcyraApi_Add(state);
    } else if (verb == QLatin1String("AddTamselAPI")) {
        mTamselMessage_Add(state);
    } else if (verb == QLatin1String("Paste")) {
        // The paste is chosen by content: first API data for which mHalcyraApi_IsHalcyraApi gives
        // a non-empty string, then apiNumber 29, then the general case, which also handles an
        // empty buffer. The pointer is tested first so that it is not followed when nothing was
        // copied.
        if (copiedHostAPI && !mHalcyraApi_IsHalcyraApi(copiedHostAPI->apiData).isEmpty())
            mHalcyraApi_Paste(state);
        else if (copiedHostAPI && copiedHostAPI->apiNumber == 29)
            mTamselMessage_Paste(state);
        else
            ScreenRecoMaint_PasteHostAPI(state);
    } else if (verb == QLatin1String("Copy")) {
        ScreenRecoMaint_Reformat_Copy(state);
    } else if (verb == QLatin1String("CopyTo")) {
        ScreenRecoMaint_Reformat_CopyTo(state);
    } else if (verb == QLatin1String("Design")) {
        if (ScreenReco_Design(state, mapFile_, false))
            save(true);
    }
    // Also reached after save has closed the window. The object still exists then, because
    // ScreenReco_RunEditor holds it until exec has returned.
    ListLoad();
}

// On the host API tab the choice rests on the text shown in the third column, so the two captions
// compared here must stay the same as those in the rows. Without a current row kind is empty and
// the general update runs.
void FrmScreenRecoMaint::editRow()
{
    if (state.listMode == QLatin1String("Reformatting")) {
        ScreenRecoMaint_Reformat_Edit(state);
        return;
    }
    const ui::ListRow* row = lvElements_->currentRow();
    const QString kind = row ? row->text(2) : QString();
    if (state.listMode == QLatin1String("HostAPIs") && kind == QLatin1String("Halcyra API"))
        mHalcyraApi_Update(state);
    else if (state.listMode == QLatin1String("HostAPIs") && kind == QLatin1String("Quorvantis Tamsel Message"))
        mTamselMessage_Update(state);
    else
        ScreenRecoMaint_Update(state);
}

// Returns true when the window closes for saving and false when it stays open. An unchanged screen
// that has an ID skips the check. all additionally sets SaveAllChanges, which the constructor
// cleared.
bool FrmScreenRecoMaint::save(bool all)
{
    if (!isEnabled())
        return false;
    syncToHandOff();
    // A screen without an id is never saved, changed or not (a new screen saved at once would
    // otherwise close the editor, save nothing and say nothing).
    if (edit_.ChangesMade || edit_.txtScreenID.trimmed().isEmpty()) {
        QString focus;
        if (!ScreenRecoMaint_Validate(edit_, serverBuild(), &focus)) {
            // The boxes are filled again from edit_, which the check was free to alter, with
            // loading_ set so that this does not pass for typing. The focus then goes to the
            // control the check named.
            loading_ = true;
            fill();
            loading_ = false;
            if (QWidget* w = control(focus))
                w->setFocus();
            state.ChangesMade = edit_.ChangesMade;
            return false;
        }
        // finish copies state.ChangesMade over the flag in the hand-off, so the value left by the
        // check has to be in state by then.
        state.ChangesMade = edit_.ChangesMade;
    }
    edit_.Cancel = false;
    if (all)
        edit_.SaveAllChanges = true;
    finish();
    return true;
}

// Asks when changes are pending and Save is on offer. Yes goes through save, which leaves the
// window open if the check fails; No closes with Cancel set; another answer returns to editing.
// With nothing to ask, the window closes with Cancel false.
void FrmScreenRecoMaint::exitClicked()
{
    if (state.ChangesMade && action(QStringLiteral("popSave"))->isVisible()) {
        switch (ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel, ui::Icon::Question,
                           QStringLiteral("Changes Pending"))) {
        case ui::Answer::Yes:
            save(false);
            return;
        case ui::Answer::No:
            edit_.Cancel = true;
            finish();
            return;
        default:
            return;
        }
    }
    edit_.Cancel = false;
    finish();
}

// The caller must have set edit_.Cancel. The sync comes first, so the hand-off is complete by the
// time closeWith ends the window.
void FrmScreenRecoMaint::finish()
{
    syncToHandOff();
    closeWith(edit_.Cancel);
}

} // namespace qv::admin
