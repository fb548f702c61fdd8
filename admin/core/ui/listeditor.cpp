/*
 * Builds one list window whose behaviour comes from the functions in mode_: menu and mouse events
 * call the public action methods, which apply the common rules and then the mode's function, if
 * one is set. Commands end the window by hiding it, so the caller can still read ChangesMade and
 * the rows before deleting it. Calls from signals into a mode's functions go through guarded(),
 * which turns an exception into a message box instead of letting it pass into Qt's event loop.
 */
#include "admin/core/ui/listeditor.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/errorbox.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/core/ui/popupmenu.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {

const QColor kRed(255, 0, 0);

// Right-clicks and double-clicks on the list's rows reach the window through this filter.
class ListMouse : public QObject {
public:
    // The window is the parent and so deletes the filter.
    explicit ListMouse(FrmNAT* owner) : QObject(owner), owner_(owner) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        // Only a plain right press is taken; other buttons, and a press with Shift, Ctrl or Alt
        // held, are left to the list. Double-clicks arrive through the list's rowDoubleClicked
        // signal.
        if (m->button() != Qt::RightButton || (m->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto* row = static_cast<ui::ListRow*>(owner_->lvNAT->itemAt(m->position().toPoint()));
        owner_->rightClick(row);
        // True keeps the press from the list, so that rightClick() alone settles the current row
        // and the selection.
        return true;
    }

private:
    FrmNAT* owner_;
};

} // namespace

bool isRedRow(const ui::ListRow* row)
{
    // A null row is not red, and the colour must match exactly: (254, 0, 0) does not count.
    return row && row->cellForeColor(0) == kRed;
}

void setRowRed(ui::ListRow* row, bool red)
{
    if (row)
        row->setForeColor(red ? kRed : QColor(Qt::black));
}

void setListEditorDriver(ListEditorDriver d)
{
    // An empty driver is passed on as empty. Wrapped in the lambda below it would look installed,
    // and calling it would throw std::bad_function_call.
    if (!d) {
        setModalDriver(QStringLiteral("frmNAT"), {});
        return;
    }
    setModalDriver(QStringLiteral("frmNAT"), [d](QDialog& w) { d(static_cast<FrmNAT&>(w)); });
}

// formMode must be declared before mode_ in the class: members are initialised in that order, and
// mode.word has to be copied before std::move empties the argument.
FrmNAT::FrmNAT(ListEditorMode mode, QWidget* parent)
    : QDialog(parent), formMode(mode.word), mode_(std::move(mode))
{
    setObjectName(QStringLiteral("frmNAT"));
    setWindowTitle(QStringLiteral("Manage Host One-to-One NAT"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~Qt::WindowMinimizeButtonHint
                   & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);

    const auto item = [this](QMenu* menu, const char* name, const QString& caption) {
        auto* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto sep = [](QMenu* menu, const char* name) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };

    mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSave = item(mnuFile, "mnuSave", QStringLiteral("&Save Changes"));
    mnuSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuSaveSep = sep(mnuFile, "mnuSaveSep");
    mnuExit = item(mnuFile, "mnuExit", QStringLiteral("E&xit"));

    popEditor = menuBar->addMenu(QStringLiteral("&NAT Entries"));
    popEditor->setObjectName(QStringLiteral("popEditor"));
    popAdd = item(popEditor, "popAdd", QStringLiteral("&Add New"));
    popDelete = item(popEditor, "popDelete", QStringLiteral("&Delete"));
    popSep = sep(popEditor, "popSep");
    popCopy = item(popEditor, "popCopy", QStringLiteral("&Copy"));
    popCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    popPaste = item(popEditor, "popPaste", QStringLiteral("&Paste"));
    popPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Hidden by default; the actions are public members, so a caller can show them for its mode.
    for (QAction* a : {popSep, popCopy, popPaste})
        a->setVisible(false);

    mnuProcess = menuBar->addMenu(QStringLiteral("&Process"));
    mnuProcess->setObjectName(QStringLiteral("mnuProcess"));
    mnuImport = item(mnuProcess, "mnuImport", QStringLiteral("&Import"));
    sep(mnuProcess, "mnuProcessSep");
    mnuCancel = item(mnuProcess, "mnuCancel", QStringLiteral("&Cancel"));
    showMenu(mnuProcess, false);

    mnuEdit = menuBar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuSelect = item(mnuEdit, "mnuSelect", QStringLiteral("&Select"));
    mnuEditSep = sep(mnuEdit, "mnuEditSep");
    mnuEditScreen = item(mnuEdit, "mnuEditScreen", QStringLiteral("Change Screen &Name"));
    mnuEditMap = item(mnuEdit, "mnuEditMap", QStringLiteral("Change &Map Name"));
    // This takes the menu out of the bar only: rightClick() can still open the same QMenu as a
    // pop-up.
    showMenu(mnuEdit, false);

    lvNAT = new ui::ListView(this);
    lvNAT->setObjectName(QStringLiteral("lvNAT"));
    lvNAT->setToolTip(QStringLiteral("Right-click on row for options"));
    layout->addWidget(lvNAT);
    // The viewport, not the list widget around it, receives the mouse presses, and its coordinates
    // are the ones itemAt() expects.
    lvNAT->viewport()->installEventFilter(new ListMouse(this));

    tmrPopup = new QTimer(this);
    tmrPopup->setObjectName(QStringLiteral("tmrPopup"));
    // The short delay lets the menu finish its own event handling first. A second choice before
    // the timeout restarts the timer, and only the later verb runs.
    tmrPopup->setInterval(10);
    tmrPopup->setSingleShot(true);
    connect(tmrPopup, &QTimer::timeout, this, [this] { guarded("tmrPopup_Timer", [this] { runVerb(); }); });

    // save(), exit(), import() and cancel() guard themselves; select() does not, so its connection
    // wraps it.
    connect(mnuSave, &QAction::triggered, this, [this] { save(); });
    connect(mnuExit, &QAction::triggered, this, [this] { exit(); });
    connect(mnuImport, &QAction::triggered, this, [this] { import(); });
    connect(mnuCancel, &QAction::triggered, this, [this] { cancel(); });
    connect(mnuSelect, &QAction::triggered, this, [this] { guarded("mnuSelect_Click", [this] { select(); }); });
    connect(popAdd, &QAction::triggered, this, [this] {
        verb_ = QStringLiteral("Add");
        tmrPopup->start();
    });
    connect(popDelete, &QAction::triggered, this, [this] {
        verb_ = QStringLiteral("Delete");
        tmrPopup->start();
    });
    connect(popCopy, &QAction::triggered, this, [this] {
        guarded("popCopy_Click", [this] {
            if (mode_.copy)
                mode_.copy(*this);
        });
    });
    connect(popPaste, &QAction::triggered, this, [this] {
        guarded("popPaste_Click", [this] {
            if (mode_.paste)
                mode_.paste(*this);
        });
    });
    connect(mnuEditScreen, &QAction::triggered, this, [this] {
        guarded("mnuEditScreen_Click", [this] {
            // Tested here, so the mode's function gets a row that is not null.
            if (mode_.changeScreenName && lvNAT->currentRow())
                mode_.changeScreenName(*this, lvNAT->currentRow());
        });
    });
    connect(mnuEditMap, &QAction::triggered, this, [this] {
        guarded("mnuEditMap_Click", [this] {
            if (mode_.changeMapName && lvNAT->currentRow())
                mode_.changeMapName(*this, lvNAT->currentRow());
        });
    });
    // The enabled states are worked out whenever a menu opens, so changes of the selection need
    // not be followed.
    connect(popEditor, &QMenu::aboutToShow, this, [this] { prepareEditor(); });
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { prepareEdit(); });
    connect(lvNAT, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow*) { doubleClick(); });
    connect(lvNAT, &ui::ListView::rowChecked, this, [this](ui::ListRow* row, bool on) {
        guarded("lvNAT_ItemCheck", [this, row, on] { checkRow(row, on); });
    });

    // Design size; a stored placement replaces it.
    resize(ui::twipsToPixelsX(6300, this), ui::twipsToPixelsY(4500, this));
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
}

FrmNAT::~FrmNAT()
{
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    // The list still exists here, because child widgets are deleted later, by the base class.
    try {
        // Without this test Listview_SaveColumnWidths() would replace the empty name by the list's
        // object name and store widths for a mode that keeps none.
        if (!mode_.columnWidthsName.isEmpty())
            Listview_SaveColumnWidths(lvNAT, mode_.columnWidthsName);
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr);
    } catch (...) {
        // Placement is a courtesy; the caller has read what it needs.
    }
}

void FrmNAT::guarded(const char* procedure, const std::function<void()>& body)
{
    RunGuarded(procedure, body);
}

void FrmNAT::showMenu(QMenu* menu, bool shown)
{
    // The entry in the bar is the menu's action; hiding the QMenu itself would only close an open
    // pop-up.
    if (menu)
        menu->menuAction()->setVisible(shown);
}

void FrmNAT::showModal()
{
    // Qualified, because inside the class the bare name finds this member, which takes no
    // argument.
    admin::showModal(*this);
}

void FrmNAT::prepareEditor()
{
    // Current and selected are separate states: a row can be current after losing its selection,
    // so both are tested.
    popDelete->setEnabled(lvNAT->currentRow() && lvNAT->currentRow()->isSelected());
}

void FrmNAT::prepareEdit()
{
    ui::ListRow* row = lvNAT->currentRow();
    if (!row || !row->isSelected()) {
        for (QAction* a : {mnuSelect, mnuEditScreen, mnuEditMap})
            a->setEnabled(false);
        return;
    }
    if (mode_.redRowsLocked && isRedRow(row)) {
        mnuSelect->setEnabled(false);
        // The caption is set back because an earlier checked row may have left it at "&Deselect".
        mnuSelect->setText(QStringLiteral("&Select"));
        mnuEditScreen->setEnabled(true);
        mnuEditMap->setEnabled(true);
        return;
    }
    for (QAction* a : {mnuSelect, mnuEditScreen, mnuEditMap})
        a->setEnabled(true);
    // select() toggles the check mark, so the caption names what the command will do to this row.
    mnuSelect->setText(row->isChecked() ? QStringLiteral("&Deselect") : QStringLiteral("&Select"));
}

void FrmNAT::rightClick(ui::ListRow* row)
{
    guarded("lvNAT_MouseDown", [this, row] {
        // Cleared first, so that lastPopup() gives nullptr after each early return below.
        lastPopup_ = nullptr;
        // The selection is settled before the menu opens, since prepareEditor() and prepareEdit()
        // read it then. A click beside the rows clears it, which leaves "&Delete" disabled.
        if (row)
            lvNAT->setCurrentRow(row);
        else
            lvNAT->clearSelectedRows();
        switch (mode_.rightClick) {
        case ListEditorMode::RightClick::None:
            return;
        case ListEditorMode::RightClick::Editor:
            if (mode_.editorAllowed && !mode_.editorAllowed())
                return;
            lastPopup_ = popEditor;
            break;
        case ListEditorMode::RightClick::EditMenu:
            if (!row)
                return;
            lastPopup_ = mnuEdit;
            break;
        }
        showPopupMenu(lastPopup_, QCursor::pos());
    });
}

void FrmNAT::runVerb()
{
    tmrPopup->stop();
    // A verb whose function is unset does nothing. verb_ keeps its value afterwards; the next menu
    // choice overwrites it before starting the timer.
    if (verb_ == QLatin1String("Add") && mode_.add)
        mode_.add(*this);
    else if (verb_ == QLatin1String("Delete") && mode_.remove)
        mode_.remove(*this);
}

void FrmNAT::doubleClick()
{
    guarded("lvNAT_DblClick", [this] {
        ui::ListRow* row = lvNAT->currentRow();
        if (mode_.doubleClick) {
            // The row is passed on as it is: it may be null or not selected, and the mode's
            // function has to allow for that.
            mode_.doubleClick(*this, row);
            return;
        }
        if (lvNAT->checkBoxes() && row && row->isSelected())
            select();
    });
}

void FrmNAT::select()
{
    ui::ListRow* row = lvNAT->currentRow();
    if (!row || !row->isSelected())
        return;
    // prepareEdit() disables the command for such a row, but a double-click comes here without the
    // menu.
    if (mode_.redRowsLocked && isRedRow(row))
        return;
    row->setChecked(!row->isChecked());
    if (row->isChecked())
        afterCheck(row);
}

void FrmNAT::checkRow(ui::ListRow* row, bool checked)
{
    // inCheck_ is true while afterCheck() takes a check mark back; a signal raised by that change
    // must not start the handling again.
    if (!row || inCheck_)
        return;
    lvNAT->setCurrentRow(row);
    // After a click the row already has this state; a driver calling checkRow() directly has not
    // changed it yet.
    if (row->isChecked() != checked)
        row->setChecked(checked);
    if (checked)
        afterCheck(row);
}

void FrmNAT::afterCheck(ui::ListRow* row)
{
    // A mode with its own function takes over completely: the red-row rule below is skipped, and
    // taking the mark back is up to that function.
    if (mode_.rowChecked) {
        mode_.rowChecked(*this, row);
        return;
    }
    if (isRedRow(row)) {
        // Example: checkRow(row, true) on a red row leads here; if setChecked(false) raises
        // rowChecked(row, false), the nested checkRow() returns at once because of the flag.
        inCheck_ = true;
        row->setChecked(false);
        inCheck_ = false;
    }
}

void FrmNAT::import()
{
    guarded("mnuImport_Click", [this] {
        // For an import ChangesMade is the user's answer, not a record of edits: true here, false
        // in cancel().
        ChangesMade = true;
        hide();
    });
}

void FrmNAT::cancel()
{
    guarded("mnuCancel_Click", [this] {
        ChangesMade = false;
        hide();
    });
}

void FrmNAT::save()
{
    guarded("mnuSave_Click", [this] {
        if (!isEnabled())
            return;
        // Nothing is written here. ChangesMade stays as the mode's functions left it, so saving
        // without edits still reports false, and a refusal hides the window all the same.
        if (mode_.saveAllowed && !mode_.saveAllowed())
            ChangesMade = false;
        hide();
    });
}

void FrmNAT::exit()
{
    guarded("mnuExit_Click", [this] {
        // Yes leaves ChangesMade true, which tells the caller to save; No clears it; Cancel
        // returns before the window is hidden.
        if (ChangesMade) {
            const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                            ui::Icon::Question, QStringLiteral("Changes Pending"));
            if (a == ui::Answer::Cancel)
                return;
            if (a == ui::Answer::No)
                ChangesMade = false;
        }
        hide();
    });
}

void FrmNAT::closeEvent(QCloseEvent* e)
{
    // The close box acts as Exit; the caller ends the window by deleting it.
    e->ignore();
    exit();
}

// QDialog::reject() is not called, as it would hide the window without asking about changes.
void FrmNAT::reject()
{
    // Escape acts as Exit too.
    exit();
}

} // namespace qv::admin
