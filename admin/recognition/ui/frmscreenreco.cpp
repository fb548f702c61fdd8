/*
 * Edits the recognition screens of one host entry on a working copy. ScreenReco_Configure() fills
 * a ScreenRecoList from the entry, runs FrmScreenReco on it and copies the result back through
 * ScreenReco_CloseList() when changes were kept. The window holds little state of its own: menu
 * commands, double-clicks and drops call the list, and refresh() then redraws rows, selection and
 * caption from it. Row indexes link the two, so the view must keep the list's order. Commands that
 * may end the window return a flag that goes to finishWith().
 */
#include "admin/recognition/ui/frmscreenreco.h"
#include "admin/recognition/mapmanager.h"

#include "admin/admins/serversettings.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecomaint.h"
#include "admin/recognition/ui/importpreview.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

const QString kServerPathKey = QStringLiteral("networkimagepathserver");
const QString kDesignerPathKey = QStringLiteral("networkimagepathdesigner");

// Keeps at most a non-blank setting: a blank path removes the key, an existing one is changed in
// place, and a missing one is added.
void storePath(colProperties& settings, const QString& key, const QString& path)
{
    if (path.trimmed().isEmpty()) {
        settings.Remove(key);
    } else if (const auto p = settings.Item(key)) {
        p->propertyValue = path;
    } else {
        settings.Add(key, path, key);
    }
}

} // namespace

// Returns a reference to one shared function object, so a caller can put another preview in its
// place; it starts out as the real window.
RecoImportPreviewWindow& screenRecoImportPreviewWindow()
{
    static RecoImportPreviewWindow window = ScreenReco_ShowImportPreview;
    return window;
}

void ScreenReco_OpenList(const ScreenRecoHostEntry& host, ScreenRecoList& list)
{
    // The list edits a clone; the host entry keeps its own screens until ScreenReco_CloseList()
    // replaces them.
    list.theseScreens = host.recoScreens.Clone();
    list.recoEnabled = host.recoEnabled;
    list.hostName = host.txtHostName;
    list.hostEmulation = host.hostEmulation;
    list.editable = host.editable;
    // Without a current server the build counts as 0.
    list.serverBuild = currentServer ? currentServer->serverBuild : 0;
    list.SaveAllChanges = false;
    // A missing setting reads as an empty path, the same as a blank one; storePath() turns both
    // back into no setting.
    const auto path = [&](const QString& key) {
        const auto p = host.guiSettings.Item(key);
        return p ? p->propertyValue.trimmed() : QString();
    };
    list.imageNetworkPathServer = path(kServerPathKey);
    list.imageNetworkPathDesigner = path(kDesignerPathKey);
    list.hostGuiSettings.clear();
    for (const auto& p : host.guiSettings)
        list.hostGuiSettings.insert(p->propertyConstant, p->propertyValue);
    // Comes last, once the screens, rights, build and settings above are in place.
    list.ListLoad();
}

void ScreenReco_CloseList(const ScreenRecoList& list, ScreenRecoHostEntry& host)
{
    host.recoScreens = list.theseScreens;
    storePath(host.guiSettings, kServerPathKey, list.imageNetworkPathServer);
    storePath(host.guiSettings, kDesignerPathKey, list.imageNetworkPathDesigner);
    // Settles the enabled flag from the result: no screens turns recognition off, screens with
    // recognition on keep it on, and screens with it off leave the choice to the user.
    if (list.theseScreens.Count() == 0) {
        host.recoEnabled = false;
    } else if (!list.recoEnabled) {
        host.recoEnabled =
            ui::MsgBox(QStringLiteral("There are recogition screens defined, but screen recogntion is current not "
                                      "enabled.\r\n\r\nDo you want to have screen recognition enabled for this Telnet "
                                      "Host Entry?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Enable Screen Recognition"))
            == ui::Answer::Yes;
    } else {
        host.recoEnabled = true;
    }
    host.ChangesMade = true;
    // Passes a "Save All" on to the host entry's own editor, so the request survives the closing
    // of this window.
    host.SaveAllChanges = list.SaveAllChanges;
}

void ScreenReco_Configure(ScreenRecoHostEntry& host, ServerLink& link, QWidget* parent)
{
    ScreenRecoList list;
    {
        // The inner block ends the hourglass before the modal window opens.
        ui::HourglassGuard hourglass;
        ScreenReco_ScreenMaps_Load(link);
        // The spots' name is the entry without its last 10 characters: a 14-character entry leaves
        // the first 4. The qMin is needed because chopped() must not be given more than the
        // length; a shorter entry becomes empty.
        if (host.tapSpotsGraphical && !host.tapSpotsEntry.isEmpty())
            Spots_Load(link, host.tapSpotsEntry.chopped(qMin<qsizetype>(10, host.tapSpotsEntry.size())));
        TamselServer_GetSettings();
        ScreenReco_OpenList(host, list);
    }
    // Open, it keeps the host entry's screens with the map names they had: no renames meanwhile.
    const ScreenMapsScope scope({nullptr, QString(), host.hostEmulation, true});
    FrmScreenReco window(list, link, parent);
    window.exec();
    // If the user cancelled or changed nothing, the host entry is left as it was.
    if (list.ChangesMade && !list.Cancel)
        ScreenReco_CloseList(list, host);
}

FrmScreenReco::FrmScreenReco(ScreenRecoList& list, ServerLink& link, QWidget* parent)
    : ExitOnCloseDialog(parent), list_(list), link_(link)
{
    setObjectName(QStringLiteral("frmScreenReco"));
    // The standard editor is a fallback, installed when neither the list nor the global hook
    // supplies one.
    if (!list_.runEditor && !screenRecoEditor())
        list_.runEditor = [this](ScreenEditHandOff& e) { ScreenReco_RunEditor(e, &list_); };
    // The callback captures this window, while the list belongs to the caller and lives on; the
    // destructor has to clear it.
    list_.redraw = [this] { refresh(); };
    // The order matters: refresh() and applyRight() use the widgets and actions that build()
    // creates, and the default size is set before restorePlacement() so that a stored placement
    // can replace it.
    build();
    refresh();
    applyRight();
    resize(760, 420);
    restorePlacement();
}

FrmScreenReco::~FrmScreenReco()
{
    Listview_SaveColumnWidths(lvScreens_, QStringLiteral("lvScreens"));
    savePlacement();
    // The list view is a child and is destroyed after this body, by the base class. Cutting its
    // signals here keeps the handlers from running on a window that is half gone.
    lvScreens_->disconnect(this);
    list_.redraw = nullptr;
}

// Searches all descendants, so it also finds actions owned by the menus; the result is null for an
// unknown name.
QAction* FrmScreenReco::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void FrmScreenReco::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    lvScreens_ = new ui::ListView(this);
    lvScreens_->setObjectName(QStringLiteral("lvScreens"));
    layout->addWidget(lvScreens_);

    // Gives a menu item its object name, by which action() finds it later, and connects it with an
    // optional shortcut.
    const auto add = [this](QMenu* menu, const char* name, const QString& text, auto slot,
                            const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    mnuFile_ = bar->addMenu(QStringLiteral("&File"));
    QAction* enabled = add(mnuFile_, "popRecoEnabled", QStringLiteral("&Recognition Enabled"), [this] {
        list_.ToggleRecognition();
        // Qt flips a checkable action before triggered arrives, so the mark is set again from the
        // list in case ToggleRecognition() decided otherwise.
        action(QStringLiteral("popRecoEnabled"))->setChecked(list_.recoEnabled);
    });
    enabled->setCheckable(true);
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("sepAfterEnabled"));
    add(mnuFile_, "popImport", QStringLiteral("&Import Screens"), [this] {
        ScreenReco_ImportPreview(list_, link_, screenRecoImportPreviewWindow());
        refresh();
    });
    add(mnuFile_, "popExport", QStringLiteral("&Export Screens"), [this] { ScreenReco_Export(list_); });
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("sepAfterExport"));
    add(mnuFile_, "popManageMaps", QStringLiteral("&Manage Screen Maps"), [this] {
        // The browser is a replaceable hook and may be unset; then the item does nothing. The
        // first argument asks for manage mode.
        if (screenMapsBrowser())
            screenMapsBrowser()(true, QString(), 0, list_.editable);
    });
    mnuFile_->addSeparator();
    QMenu* paths = mnuFile_->addMenu(QStringLiteral("Network Image &Paths"));
    paths->menuAction()->setObjectName(QStringLiteral("popPaths"));
    add(paths, "popServerPath", QStringLiteral("&Server Path"), [this] { list_.AskServerPath(); });
    add(paths, "popDesignerPath", QStringLiteral("&Designer Path"), [this] { list_.AskDesignerPath(); });
    mnuFile_->addSeparator()->setObjectName(QStringLiteral("sepBeforeSave"));
    add(mnuFile_, "popSave", QStringLiteral("&Save Changes"), [this] { finishWith(list_.SaveChanges()); },
        QKeySequence(QStringLiteral("Ctrl+S")));
    add(mnuFile_, "popSaveAll", QStringLiteral("Save &All"), [this] { finishWith(list_.SaveAll()); });
    mnuFile_->addSeparator();
    add(mnuFile_, "popExit", QStringLiteral("E&xit"), [this] { exitClicked(); });

    mnuScreens_ = bar->addMenu(QStringLiteral("&Screens"));
    // Add, Edit, Copy and Paste go through the timer below instead of running inside the menu's
    // handler.
    add(mnuScreens_, "popAdd", QStringLiteral("&Add"), [this] { deferred(QStringLiteral("Add")); });
    add(mnuScreens_, "popEdit", QStringLiteral("&Edit"), [this] { deferred(QStringLiteral("Edit")); });
    mnuScreens_->addSeparator();
    add(mnuScreens_, "popCopy", QStringLiteral("&Copy"), [this] { deferred(QStringLiteral("Copy")); },
        QKeySequence(QStringLiteral("Ctrl+C")));
    add(mnuScreens_, "popPaste", QStringLiteral("&Paste"), [this] { deferred(QStringLiteral("Paste")); },
        QKeySequence(QStringLiteral("Ctrl+V")));
    mnuScreens_->addSeparator();
    // Wraps a list method that returns nothing into a handler that calls it at once and then
    // redraws.
    const auto now = [this](void (ScreenRecoList::*f)()) {
        return [this, f] {
            (list_.*f)();
            refresh();
        };
    };
    add(mnuScreens_, "popDelete", QStringLiteral("&Delete"), now(&ScreenRecoList::Remove), QKeySequence(Qt::Key_Delete));
    add(mnuScreens_, "popDeleteAll", QStringLiteral("Delete All"), now(&ScreenRecoList::RemoveAll));
    mnuScreens_->addSeparator();
    add(mnuScreens_, "popFind", QStringLiteral("&Find"), now(&ScreenRecoList::Find), QKeySequence(QStringLiteral("Ctrl+F")));
    add(mnuScreens_, "popFindNext", QStringLiteral("Find &Next"), now(&ScreenRecoList::FindNext),
        QKeySequence(Qt::Key_F3));
    mnuScreens_->addSeparator();
    // The same for the move methods, which return bool; the result is ignored because the redraw
    // is right in both cases.
    const auto move = [this](bool (ScreenRecoList::*f)()) {
        return [this, f] {
            (list_.*f)();
            refresh();
        };
    };
    add(mnuScreens_, "popMoveTop", QStringLiteral("Move to &Top"), move(&ScreenRecoList::MoveTop),
        QKeySequence(QStringLiteral("Ctrl+T")));
    add(mnuScreens_, "popMoveUp", QStringLiteral("Move &Up"), move(&ScreenRecoList::MoveUp),
        QKeySequence(QStringLiteral("Ctrl+U")));
    add(mnuScreens_, "popMoveDown", QStringLiteral("&Move Down"), move(&ScreenRecoList::MoveDown),
        QKeySequence(QStringLiteral("Ctrl+D")));
    add(mnuScreens_, "popMoveBottom", QStringLiteral("Move to &Bottom"), move(&ScreenRecoList::MoveBottom),
        QKeySequence(QStringLiteral("Ctrl+B")));
    // The enabled states depend on the selection, so they are worked out as the menu opens.
    connect(mnuScreens_, &QMenu::aboutToShow, this, &FrmScreenReco::updateScreensMenu);

    tmrPopup_ = new QTimer(this);
    tmrPopup_->setObjectName(QStringLiteral("tmrPopup"));
    // One pick gives one run: a second pick within the 10 ms restarts the timer, and the verb
    // stored last wins.
    tmrPopup_->setSingleShot(true);
    tmrPopup_->setInterval(10);
    connect(tmrPopup_, &QTimer::timeout, this, [this] {
        // The answer is kept while the list is redrawn, because finishWith() may close the window
        // and has to come last.
        const bool close = list_.RunPopup();
        refresh();
        finishWith(close);
    });

    QString name = QStringLiteral("lvScreens");
    const struct {
        const char* key;
        const char* caption;
        double width;
    } columns[] = {{"id", "Screen ID", 2500},  {"enabled", "Enabled", 500}, {"show", "Show", 500},
                   {"row", "Cursor Row", 1000}, {"col", "Cursor Col", 1000}, {"map", "Screen Map", 4000}};
    int n = 0;
    for (const auto& c : columns) {
        // Columns are numbered from 1 for the width lookup, and the width in the table is passed
        // along as the default.
        lvScreens_->addColumn(QString::fromLatin1(c.caption), Listview_GetColumnWidth(lvScreens_, ++n, c.width, name),
                              Qt::AlignLeft, QString::fromLatin1(c.key));
    }
    // A row's index is the screen's position in list_, used for selecting, moving and dropping.
    // Sorting the view would make those indexes point at other screens.
    lvScreens_->setSorted(false);
    lvScreens_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvScreens_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!list_.editable || QApplication::keyboardModifiers() != Qt::NoModifier)
            return;
        ListView_ProcessRightClick(lvScreens_, pos);
        ui::ListRow* row = static_cast<ui::ListRow*>(lvScreens_->itemAt(pos));
        // The row under the pointer becomes the list's selection before the menu states are
        // computed; on empty space it is -1.
        list_.selected = row ? lvScreens_->rowIndex(row) : -1;
        if (row)
            lvScreens_->setCurrentRow(row);
        else
            lvScreens_->clearSelectedRows();
        updateScreensMenu();
        mnuScreens_->popup(lvScreens_->viewport()->mapToGlobal(pos));
    });
    connect(lvScreens_, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow* row) {
        list_.selected = lvScreens_->rowIndex(row);
        list_.Update();
        refresh();
        // The editor opened by Update() can ask for everything to be saved; the list is then saved
        // and this window closed as well.
        if (list_.SaveAllChanges)
            finishWith(list_.SaveAll());
    });
    connect(lvScreens_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // A null item means the current row was cleared; list_.selected then stays as it was.
        if (item)
            list_.selected = lvScreens_->indexOfTopLevelItem(item);
    });
    // In an item view the mouse and drag events arrive at the viewport, so the filter goes there
    // and not on the view.
    lvScreens_->viewport()->installEventFilter(this);
    lvScreens_->viewport()->setAcceptDrops(false);
    action(QStringLiteral("popRecoEnabled"))->setChecked(list_.recoEnabled);
}

// Without the right to edit, the Screens menu and the import, export and save items disappear, and
// the enabled mark and the paths are greyed. "Manage Screen Maps" stays available and receives the
// same right when it opens.
void FrmScreenReco::applyRight()
{
    const bool e = list_.editable;
    mnuScreens_->menuAction()->setVisible(e);
    for (const char* name : {"popSave", "popSaveAll", "popImport", "popExport"})
        action(QString::fromLatin1(name))->setVisible(e);
    for (const char* name : {"sepAfterEnabled", "sepAfterExport", "sepBeforeSave"}) {
        if (QAction* sep = action(QString::fromLatin1(name)))
            sep->setVisible(e);
    }
    action(QStringLiteral("popRecoEnabled"))->setEnabled(e);
    action(QStringLiteral("popPaths"))->setEnabled(e);
}

void FrmScreenReco::refresh()
{
    // clearRows() and addRow() can change the current item, and the handler for that would
    // overwrite list_.selected, which is needed below to restore the selection.
    const bool blocked = lvScreens_->blockSignals(true);
    lvScreens_->setUpdatesEnabled(false);
    lvScreens_->clearRows();
    // The first text goes into the row itself and the rest fill the further columns; value(0)
    // yields an empty string if there are no texts.
    for (const auto& r : list_.rows)
        lvScreens_->addRow(r.key, r.texts.value(0), r.texts.mid(1));
    // An index of -1, or one past the end after a deletion, leaves the current row unset.
    if (list_.selected >= 0 && list_.selected < lvScreens_->rowCount()) {
        ui::ListRow* row = lvScreens_->rowAt(list_.selected);
        lvScreens_->setCurrentRow(row);
        lvScreens_->scrollToItem(row);
    }
    lvScreens_->setUpdatesEnabled(true);
    // Restores the earlier state rather than switching signals on, so a caller that had blocked
    // them stays undisturbed.
    lvScreens_->blockSignals(blocked);
    setWindowTitle(list_.caption);
    setEnabled(list_.enabled);
}

void FrmScreenReco::deferred(const QString& verb)
{
    // Stored before the timer starts, since the timeout handler passes no verb to RunPopup().
    list_.popMode = verb;
    tmrPopup_->start();
}

void FrmScreenReco::updateScreensMenu()
{
    const ScreenRecoList::MenuState s = list_.menuState();
    action(QStringLiteral("popEdit"))->setEnabled(s.edit);
    action(QStringLiteral("popCopy"))->setEnabled(s.copy);
    action(QStringLiteral("popDelete"))->setEnabled(s.remove);
    action(QStringLiteral("popPaste"))->setEnabled(s.paste);
    // Top goes with Up, and Bottom with Down: where one step is impossible, so is the whole way.
    action(QStringLiteral("popMoveTop"))->setEnabled(s.moveUp);
    action(QStringLiteral("popMoveUp"))->setEnabled(s.moveUp);
    action(QStringLiteral("popMoveDown"))->setEnabled(s.moveDown);
    action(QStringLiteral("popMoveBottom"))->setEnabled(s.moveDown);
}

void FrmScreenReco::exitClicked()
{
    finishWith(list_.Exit());
}

// False leaves the window open, for example when the user backs out of a question. Otherwise
// list_.Cancel decides between rejected and accepted, so it must be set by then.
void FrmScreenReco::finishWith(bool close)
{
    if (close)
        closeWith(list_.Cancel);
}

// Mixes two countings: sourcePosition starts at 1, the target row at 0, with -1 for a drop on
// empty space.
void FrmScreenReco::dropRow(int sourcePosition, const QPoint& pos)
{
    ui::ListRow* row = static_cast<ui::ListRow*>(lvScreens_->itemAt(pos));
    list_.Drop(sourcePosition, row ? lvScreens_->rowIndex(row) : -1);
    refresh();
}

// Implements row dragging on the viewport. A press notes the point, a long enough move starts a
// blocking drag, and the drag events of that same drag come back through this filter, where the
// drop ends in dropRow(). A read-only list skips all of this.
bool FrmScreenReco::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != lvScreens_->viewport() || !list_.editable)
        return ExitOnCloseDialog::eventFilter(watched, e);
    // Static because the press and the later moves reach the filter in separate calls.
    static QPoint pressAt;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        pressAt = static_cast<QMouseEvent*>(e)->position().toPoint();
        break;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A drag needs the left button held, a selected row and the platform's drag distance, so
        // that a slightly shaky click stays a click.
        if (!(m->buttons() & Qt::LeftButton) || list_.selected < 0
            || (m->position().toPoint() - pressAt).manhattanLength() < QApplication::startDragDistance())
            break;
        auto* data = new QMimeData;
        // Positions travel starting at 1: the first row is sent as "1". toInt() gives 0 for
        // unreadable data, which therefore cannot be mistaken for a row.
        data->setData(QString::fromLatin1(kScreenRowMime), QByteArray::number(list_.selected + 1));
        // Drops are accepted just while a drag from this list runs. exec() blocks until the drag
        // ends, and then they are switched off again.
        lvScreens_->viewport()->setAcceptDrops(true);
        auto* drag = new QDrag(lvScreens_);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        lvScreens_->viewport()->setAcceptDrops(false);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Both the enter and the move event derive from QDropEvent, so one cast serves the two
        // cases.
        auto* d = static_cast<QDropEvent*>(e);
        // Only rows of this list move here; anything else shows the no-drop pointer.
        if (d->mimeData()->hasFormat(QString::fromLatin1(kScreenRowMime))) {
            d->setDropAction(Qt::MoveAction);
            d->accept();
        } else {
            d->ignore();
        }
        // Consumes the event, so the list view's own drag handling cannot change the answer.
        return true;
    }
    case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        lvScreens_->viewport()->setAcceptDrops(false);
        if (!d->mimeData()->hasFormat(QString::fromLatin1(kScreenRowMime))) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        // The position is in viewport coordinates, which is what itemAt() in dropRow() expects.
        dropRow(d->mimeData()->data(QString::fromLatin1(kScreenRowMime)).toInt(), d->position().toPoint());
        return true;
    }
    default:
        break;
    }
    // Presses, short moves and all other events still reach the view, which needs them for
    // selection and scrolling.
    return ExitOnCloseDialog::eventFilter(watched, e);
}

} // namespace qv::admin
