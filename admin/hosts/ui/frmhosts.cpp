/*
 * Runs the telnet host list of one host group, and doubles as a search window over client
 * settings. Host commands come from the pop-up menu, a double click or a row drag; they work on
 * hostEntries, and reordering renumbers that collection and rebuilds the list from it. ChangesMade
 * records that there is something to store, and saving validates the group, sends it to the server
 * and closes the dialog. Search mode reuses the name box as the search term and the list as
 * results, with menus and editing switched off. showModal() does the final setup and must be the
 * way in.
 */
#include "admin/hosts/ui/frmhosts.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hosts/ui/hostgroupsview.h"
#include "admin/hosts/ui/hostlistview.h"
#include "admin/hosts/ui/hostmaint.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// When set, it replaces the modal loop in showModal(); when empty, exec() runs as usual.
HostsDialogDriver g_driver;

// Default widths are in twips (1440 to the inch), so 2300 is about 1.6 inches.
struct HostColumn {
    const char* header;
    double widthTwips;
};
constexpr HostColumn kHostColumns[] = {
    {"Host Name", 2300}, {"Host Address", 2300}, {"Host Port", 850}, {"Emulation", 1000}, {"Size", 1000}};

} // namespace

void setHostsDialogDriver(HostsDialogDriver driver)
{
    g_driver = std::move(driver);
}

// Builds the dialog in its host-list form; setupSearch() later converts it for searching. Both
// forms share the same widgets, so the handlers connected here test searchMode() where their
// behaviour differs.
FrmHosts::FrmHosts(QWidget* parent) : HostDialog(parent)
{
    setObjectName(QStringLiteral("frmHosts"));
    setWindowTitle(QStringLiteral("Manage Telnet Hosts"));

    menuBar = new QMenuBar(this);
    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuSave = mnuFile->addAction(QStringLiteral("&Save Changes"));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSep = mnuFile->addSeparator();
    mnuExit = mnuFile->addAction(QStringLiteral("E&xit"));
    connect(mnuSave, &QAction::triggered, this, &FrmHosts::mnuSave_Click);
    connect(mnuExit, &QAction::triggered, this, &FrmHosts::mnuExit_Click);

    popEditor = new QMenu(QStringLiteral("&Hosts"), this);
    popAdd = popEditor->addAction(QStringLiteral("&Add New"));
    popEdit = popEditor->addAction(QStringLiteral("&Edit"));
    popEditor->addSeparator();
    popCopy = popEditor->addAction(QStringLiteral("&Copy"));
    popPaste = popEditor->addAction(QStringLiteral("&Paste"));
    popEditor->addSeparator();
    popDelete = popEditor->addAction(QStringLiteral("&Delete"));
    popEditor->addSeparator();
    popMoveUp = popEditor->addAction(QStringLiteral("Move &Up"));
    popMoveDown = popEditor->addAction(QStringLiteral("&Move Down"));
    // The verb strings must match those compared in runPopup(); a verb without a branch there
    // would do nothing.
    const std::pair<QAction*, const char*> verbs[] = {{popAdd, "Add"},   {popEdit, "Edit"},     {popCopy, "Copy"},
                                                      {popPaste, "Paste"}, {popDelete, "Delete"}, {popMoveUp, "MoveUp"},
                                                      {popMoveDown, "MoveDown"}};
    for (const auto& [action, verb] : verbs) {
        const QString v = QString::fromLatin1(verb);
        // The verb is captured by value because the lambda outlives the loop variable.
        connect(action, &QAction::triggered, this, [this, v] { choose(v); });
    }

    tmrPopup = new QTimer(this);
    // One shot per chosen command: choose() starts the timer and runPopup() does the work 10 ms
    // later, once the menu's own event handling has returned.
    tmrPopup->setSingleShot(true);
    tmrPopup->setInterval(10);
    connect(tmrPopup, &QTimer::timeout, this, &FrmHosts::runPopup);

    auto* frame = new QGroupBox(this);
    lblGroupName = new QLabel(QStringLiteral("Group Name:"), frame);
    txtGroupName = new QLineEdit(frame);
    ckGroupMenuTitle = new QCheckBox(QStringLiteral("Use 'Group Name' as Menu Title"), frame);
    ckGroupShowQuit = new QCheckBox(QStringLiteral("Display 'Quit' on Host Menu"), frame);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblGroupName);
    nameRow->addWidget(txtGroupName, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(ckGroupMenuTitle);
    boxes->addWidget(ckGroupShowQuit);
    boxes->addStretch();
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(nameRow);
    frameLayout->addLayout(boxes);

    lvHosts = new HostListView(this);
    lvHosts->setObjectName(QStringLiteral("lvHosts"));
    lvHosts->setToolTip(QStringLiteral("Right-click on row for options"));
    lvHosts->setMultiSelect(false);
    // The viewport, not the list widget itself, receives the mouse presses of an item view, so the
    // right-click filter has to sit there.
    lvHosts->viewport()->installEventFilter(this);
    // Search results have no order to store, so dragging is refused in that mode.
    lvHosts->dragAllowed = [this] { return !searchMode(); };
    lvHosts->dropped = [this](int from, int to) { dropRow(from, to); };
    connect(lvHosts, &ui::ListView::rowDoubleClicked, this, [this] { rowDoubleClicked(); });
    txtGroupName->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(frame);
    layout->addWidget(lvHosts, 1);

    // textEdited fires for typing but not for setText(), so filling the box from code does not
    // count as a change. A search term is not a change either.
    connect(txtGroupName, &QLineEdit::textEdited, this, [this] {
        if (!searchMode())
            markChanged();
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so loading a group leaves
    // ChangesMade alone.
    connect(ckGroupMenuTitle, &QCheckBox::clicked, this, &FrmHosts::markChanged);
    connect(ckGroupShowQuit, &QCheckBox::clicked, this, &FrmHosts::markChanged);

    resize(ui::twipsToPixelsX(7900, this), ui::twipsToPixelsY(5200, this));
    SaveAllChanges = false;
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmHosts::~FrmHosts()
{
    unload();
}

// Stores column widths and window placement once, guarded by unloaded_. It can still read lvHosts
// when called from the destructor, because Qt deletes child widgets later, in the base class
// destructor. Exceptions are caught here since one leaving a destructor would end the program.
void FrmHosts::unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        Listview_SaveColumnWidths(lvHosts, QStringLiteral("View_Hosts"));
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr, popMode);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
}

// Turns editing on or off as a whole: the flag gates the right-click menu and mnuSave_Click(), and
// the Save entry with its separator disappears along with it.
void FrmHosts::setPopupVisible(bool visible)
{
    popupVisible_ = visible;
    mnuSave->setVisible(visible);
    mnuSep->setVisible(visible);
}

// Converts the dialog for searching. The column order set here (group, name, description) is the
// one runSearch() fills and rowDoubleClicked() reads back, so the three must change together.
void FrmHosts::setupSearch(const QString& mode)
{
    popMode = mode;
    setWindowTitle(QStringLiteral("Search Client Settings"));
    menuBar->setVisible(false);
    mnuFile->menuAction()->setVisible(false);
    popupVisible_ = false;
    ckGroupMenuTitle->setVisible(false);
    ckGroupShowQuit->setVisible(false);
    lblGroupName->setText(QStringLiteral("Search Term:"));
    lvHosts->setToolTip(QStringLiteral("Double-click to select a Client Setting"));
    lvHosts->clearRows();
    lvHosts->clearColumns();
    lvHosts->addColumn(QStringLiteral("Setting Group"), 2000, Qt::AlignLeft, QStringLiteral("group"));
    lvHosts->addColumn(QStringLiteral("Setting Name"), 3000, Qt::AlignLeft, QStringLiteral("name"));
    lvHosts->addColumn(QStringLiteral("Setting Description"), 5000, Qt::AlignLeft, QStringLiteral("desc"));
}

void FrmHosts::markChanged()
{
    ChangesMade = true;
}

// Rebuilds the columns. The name View_Hosts must equal the one unload() saves the widths under,
// and the column numbers passed for the lookup start at 1.
void FrmHosts::Hosts_ListSetup()
{
    lvHosts->clearRows();
    lvHosts->clearColumns();
    QString listName = QStringLiteral("View_Hosts");
    int n = 1;
    for (const HostColumn& c : kHostColumns)
        lvHosts->addColumn(QString::fromLatin1(c.header), Listview_GetColumnWidth(lvHosts, n++, c.widthTwips, listName));
    lvHosts->setSorted(false);
}

// Refills the list from hostEntries and restores the selection by name. selectedHostName must
// already be lower case, as only the row text is lowered here; with duplicate names the first
// match wins. Without a match the first row is selected, and an empty list gets no selection.
void FrmHosts::Hosts_ListLoad()
{
    lvHosts->setUpdatesEnabled(false);
    lvHosts->clearRows();
    ui::ListRow* wanted = nullptr;
    for (const HostRow& r : Hosts_Rows(hostEntries)) {
        ui::ListRow* row = lvHosts->addRow(r.key, r.text, r.cells);
        if (row && !wanted && r.text.toLower() == selectedHostName)
            wanted = row;
    }
    if (!wanted)
        wanted = lvHosts->rowAt(0);
    if (wanted)
        lvHosts->setCurrentRow(wanted);
    lvHosts->setUpdatesEnabled(true);
}

// Position of the selected row counted from 1, or 0 for none. A current row that is not selected
// also gives 0, so commands do not act on a row the user sees as unselected.
int FrmHosts::selectedPosition() const
{
    ui::ListRow* row = lvHosts->currentRow();
    return row && row->isSelected() ? lvHosts->rowIndex(row) + 1 : 0;
}

QStringList FrmHosts::rowKeys() const
{
    QStringList keys;
    for (ui::ListRow* row : lvHosts->rows())
        keys << row->key();
    return keys;
}

// Matches the menu to the selection just before it is shown. With three rows, position 1 allows
// only Move Down, position 3 only Move Up, and position 0 leaves just Add New and, if a host was
// copied, Paste.
void FrmHosts::updatePopupState()
{
    const int p = selectedPosition();
    const int n = lvHosts->rowCount();
    const bool any = p > 0;
    popEdit->setEnabled(any);
    popCopy->setEnabled(any);
    popDelete->setEnabled(any);
    popMoveUp->setEnabled(any && p > 1);
    popMoveDown->setEnabled(any && p < n);
    popPaste->setEnabled(copiedHost != nullptr);
    popAdd->setEnabled(true);
}

// Hands the verb to runPopup() through popMode; a second choice before the timer fires restarts it
// and replaces the first.
void FrmHosts::choose(const QString& verb)
{
    popMode = verb;
    tmrPopup->start();
}

void FrmHosts::runPopup()
{
    tmrPopup->stop();
    // Copied because popMode is a shared member that may change while a command is running.
    const QString verb = popMode;
    // Exceptions stop here, as Qt does not support them passing out of a slot into its event loop.
    try {
        bool thenSaveAll = false;
        if (verb == QLatin1String("Add")) {
            HostMaint_Add(*this);
            thenSaveAll = true;
        } else if (verb == QLatin1String("Edit")) {
            HostMaint_Update(*this);
            thenSaveAll = true;
        } else if (verb == QLatin1String("Copy")) {
            HostMaint_Copy(*this);
        } else if (verb == QLatin1String("Paste")) {
            HostMaint_Paste(*this);
            thenSaveAll = true;
        } else if (verb == QLatin1String("Delete")) {
            HostMaint_Remove(*this);
        } else if (verb == QLatin1String("MoveUp")) {
            moveUp();
        } else if (verb == QLatin1String("MoveDown")) {
            moveDown();
        }
        // SaveAllChanges, left set after an add, edit or paste, stores the whole group at once,
        // which also closes this dialog if the save succeeds. Copy, delete and the moves do not
        // take this path.
        if (thenSaveAll && SaveAllChanges)
            mnuSave_Click();
    } catch (const std::exception& e) {
        reportUnexpected("tmrPopup_Timer", e);
    }
}

// Applies a new key order to hostEntries, then reloads the list from it. selected counts from 1 in
// the new order; a value out of range gives an empty key.
void FrmHosts::applyOrder(const QStringList& keys, int selected)
{
    Hosts_Renumber(hostEntries, keys);
    const QString selectedKey = selected >= 1 && selected <= keys.size() ? keys.at(selected - 1) : QString();
    const auto h = hostEntries.Item(selectedKey);
    // Set before the reload, which picks its row by this name.
    selectedHostName = h ? h->hostname.toLower() : QString();
    Hosts_ListLoad();
    // Selects again by key, since the reload matches by name and could have stopped at another
    // entry with the same name.
    if (ui::ListRow* row = lvHosts->row(selectedKey)) {
        lvHosts->setCurrentRow(row);
        lvHosts->scrollToItem(row);
    }
}

void FrmHosts::moveUp()
{
    const int p = selectedPosition();
    if (p <= 1)
        return;
    applyOrder(Hosts_DropOrder(rowKeys(), p, p - 1), p - 1);
    markChanged();
}

void FrmHosts::moveDown()
{
    const int p = selectedPosition();
    if (p < 1 || p >= lvHosts->rowCount())
        return;
    // Moving down is a drop onto the row after the next one, or onto the end.
    QStringList keys = rowKeys();
    // With rows A, B, C and A selected (p = 1), move(0, 1) gives B, A, C, and position 2 is then
    // selected, which is A again.
    keys.move(p - 1, p);
    applyOrder(keys, p + 1);
    markChanged();
}

// Positions count from 1. A drop outside the rows or onto the dragged row itself puts the list
// back in its present order and does not mark a change.
void FrmHosts::dropRow(int from, int to)
{
    try {
        const QStringList keys = rowKeys();
        if (from < 1 || from > keys.size())
            return;
        if (to < 1 || to == from) {
            applyOrder(keys, from);
            return;
        }
        applyOrder(Hosts_DropOrder(keys, from, to), Hosts_DropSelection(from, to));
        markChanged();
    } catch (const std::exception& e) {
        reportUnexpected("OLEDragDrop", e);
    }
}

// In search mode this reports the chosen setting to settingChosen and closes; otherwise it edits
// the selected host, like the menu's Edit.
void FrmHosts::rowDoubleClicked()
{
    if (searchMode()) {
        ui::ListRow* row = lvHosts->currentRow();
        if (!row || !row->isSelected())
            return;
        // The dialog closes before the callback runs, so the callback does not work underneath it.
        // The row is read afterwards, so closing must leave the list filled.
        closeByCode();
        if (settingChosen) {
            const QStringList cells = row->subItems();
            settingChosen({row->key(), row->text(0), cells.value(0), cells.value(1)});
        }
        return;
    }
    if (selectedPosition() == 0)
        return;
    HostMaint_Update(*this);
    if (SaveAllChanges)
        mnuSave_Click();
}

// Replaces the result rows with the hits for the term. A blank term returns early and leaves the
// previous results standing.
void FrmHosts::runSearch()
{
    if (txtGroupName->text().trimmed().isEmpty())
        return;
    lvHosts->setUpdatesEnabled(false);
    lvHosts->clearRows();
    const bool forProfiles = popMode == QLatin1String("SearchConfigureSettings");
    for (const SettingHit& hit : Hosts_SearchSettings(settingDefs, txtGroupName->text(), forProfiles))
        lvHosts->addRow(hit.key, hit.group, {hit.setting, hit.description});
    lvHosts->setUpdatesEnabled(true);
}

// Returns true only when the group was both validated and stored; otherwise the dialog stays open
// with the user's input. selectedGroupName is updated only after a successful store, trimmed and
// in lower case.
bool FrmHosts::saveAndClose()
{
    ui::HourglassGuard busy;
    if (!HostGroups_Validate(*this))
        return false;
    if (!Hosts_Save())
        return false;
    selectedGroupName = txtGroupName->text().trimmed().toLower();
    closeByCode();
    return true;
}

void FrmHosts::mnuSave_Click()
{
    // Needed because runPopup() and rowDoubleClicked() call this directly as well; the isEnabled()
    // test also blocks a second save while Hosts_Save() has the dialog disabled.
    if (!isEnabled() || searchMode() || !popupVisible_)
        return;
    if (!ChangesMade) {
        closeByCode();
        return;
    }
    saveAndClose();
}

// Asks only if there are unsaved changes. Any answer besides Yes or No leaves the dialog open, and
// so does a Yes whose save fails.
void FrmHosts::mnuExit_Click()
{
    if (searchMode() || !ChangesMade) {
        closeByCode();
        return;
    }
    const ui::Answer a = askToSaveChanges();
    if (a == ui::Answer::No) {
        ChangesMade = false;
        closeByCode();
    } else if (a == ui::Answer::Yes) {
        if (saveAndClose())
            ChangesMade = true;
    }
}

// The dialog is disabled while storing, and every way out must enable it again, including the
// exception path, where that happens before the error is reported.
bool FrmHosts::Hosts_Save()
{
    setEnabled(false);
    ui::HourglassGuard busy;
    bool stored = false;
    try {
        const QString name = txtGroupName->text();
        // Both conditions count: a group merely typed as Default in an enabled box is stored as an
        // ordinary group.
        if (name == QLatin1String("Default") && !txtGroupName->isEnabled()) {
            stored = HostGroups_SaveDefault(serverLink());
        } else {
            stored = HostGroups_SaveGroup(serverLink(), name, ckGroupMenuTitle->isChecked(), ckGroupShowQuit->isChecked());
            if (!stored) {
                // The local copy may hold the group under its new name already (the upload
                // failed): the next save must replace that element, not add a second one.
                QStringList names;
                if (HostGroups_ReadGroupNames(Hosts_LocalPath(), names) && names.contains(name.trimmed()))
                    editGroupName = name.trimmed();
            }
        }
    } catch (const std::exception& e) {
        setEnabled(true);
        reportUnexpected("Hosts_Save", e);
        return false;
    }
    setEnabled(true);
    // Cleared only on success; after a failure the name must survive for the next attempt.
    if (stored)
        editGroupName.clear();
    return stored;
}

// A failure to restore the window placement is reported, but the dialog still opens.
// SaveAllChanges is reset on each showing so that an earlier choice does not carry over.
void FrmHosts::showModal()
{
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips, popMode);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
    SaveAllChanges = false;
    reopen();
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

bool FrmHosts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtGroupName && event->type() == QEvent::KeyPress && searchMode()) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            runSearch();
            // Consuming the key keeps Enter from reaching the dialog, where it could press a
            // default button.
            return true;
        }
    }
    if (watched == lvHosts->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton) {
            // The press is swallowed even when no menu is offered, so a right click then has no
            // effect on the list.
            if (!popupVisible_ || searchMode() || (m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
                return true;
            ListView_ProcessRightClick(lvHosts, m->position().toPoint());
            // The row under the pointer becomes current before updatePopupState() runs, because
            // the menu entries are enabled from the selection. The cast relies on the list holding
            // only ListRow items; a click on empty space gives null.
            if (auto* row = static_cast<ui::ListRow*>(lvHosts->itemAt(m->position().toPoint())))
                lvHosts->setCurrentRow(row);
            updatePopupState();
            popEditor->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    return HostDialog::eventFilter(watched, event);
}

} // namespace qv::admin
