/*
 * Draws a host screen map cell by cell and runs the modal window in which maps are managed or one
 * is picked. ScreenReco_ScreenMaps_Browse() loads a ScreenMapManager, opens FrmMapManager on it
 * and afterwards commits, cancels or returns the chosen name. The window and the manager share two
 * pieces of state: selected, which follows the current row, and ChangesMade, which together with
 * the window's Cancel decides the outcome. After a change of selection, showSelected() hands the
 * map to HostScreenView and fitToMap() resizes the window around it.
 */
#include "admin/recognition/ui/frmmapmanager.h"

#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/hostfile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Integer division: 4000 / 15 gives 266 pixels.
constexpr int kListWidth = 4000 / 15;   // 4000 twips
// The window fits a 1366 x 768 screen with its frame and menu.
constexpr int kMaxCanvasW = 1366 - kListWidth - 40;
// The largest canvas is thus 1366 - 266 - 40 = 1060 by 768 - 110 = 658 pixels; setMap() divides
// these by the map's columns and rows.
constexpr int kMaxCanvasH = 768 - 110;

} // namespace

// --- host screen ---------------------------------------------------------------------------------

HostScreenView::HostScreenView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hostScreen"));
    setAutoFillBackground(false);
}

// Turns a four-bit colour number into a colour; paintEvent() passes the two halves of a colour
// byte here.
QColor HostScreenView::cellColour(int value)
{
    static const QColor table[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                                     {255, 0, 0},     {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
                                     {128, 128, 128}, {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192}};
    // Values outside the table (none in 0-15 but 7) are drawn white, as the designer does.
    return value >= 0 && value < 16 ? table[value] : table[7];
}

void HostScreenView::setMap(const std::shared_ptr<clsScreenMap>& map)
{
    map_ = map;
    cellW_ = 9;
    cellH_ = 16;
    // A map without columns or rows keeps the 9 x 16 cell, which also avoids a division by zero
    // below.
    if (map_ && map_->mapHostCols > 0 && map_->mapHostRows > 0) {
        // An 80-column map would allow 1060 / 80 = 13 pixels and is held to 9; 132 columns give
        // 1060 / 132 = 8. The lower bounds of 5 and 9 keep text legible, so a map of more than 212
        // columns grows past the canvas limit.
        cellW_ = qBound(5, kMaxCanvasW / map_->mapHostCols, 9);
        cellH_ = qBound(9, kMaxCanvasH / map_->mapHostRows, 16);
    }
    updateGeometry();
    update();
}

QSize HostScreenView::sizeHint() const
{
    // With no map the size is that of an 80 x 24 screen, so the window keeps a usable shape.
    if (!map_)
        return {80 * cellW_, 24 * cellH_};
    // A zero dimension counts as one cell, which keeps the hint from being empty.
    return {qMax<int>(1, map_->mapHostCols) * cellW_, qMax<int>(1, map_->mapHostRows) * cellH_};
}

void HostScreenView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!map_)
        return;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Leaves three pixels of the cell height free: 13 pixel text in a 16 pixel cell, 6 in the
    // smallest of 9.
    font.setPixelSize(cellH_ - 3);
    p.setFont(font);
    const int cols = map_->mapHostCols;
    // With zero columns this is 0 and the loop is skipped, so the % and / by cols below cannot
    // divide by zero.
    const int cells = qMax(0, int(map_->mapHostRows) * cols);
    for (int i = 0; i < cells; ++i) {
        // The layers are stored row after row: with 80 columns, cell 85 is column 5 of row 1.
        const QRect r((i % cols) * cellW_, (i / cols) * cellH_, cellW_, cellH_);
        // One byte holds both colours, background in the high four bits and text in the low four.
        // 0x1E, for example, is blue (1) behind teal (14). A layer that ends early falls back to
        // 0x02, green on black.
        const int code = i < map_->mapColorLayer.size() ? map_->mapColorLayer.at(i).unicode() & 0xFF : 0x02;
        const int attributes = i < map_->mapAttributeLayer.size() ? map_->mapAttributeLayer.at(i).unicode() : 0;
        p.fillRect(r, cellColour(code >> 4));
        QFont f = font;
        // Bit 4 of the attributes is bold, 2 italic and 8 underline; they combine, so 12 is bold
        // and underlined. Starting from a fresh copy of the font keeps one cell's style out of the
        // next.
        f.setBold(attributes & 4);
        f.setItalic(attributes & 2);
        f.setUnderline(attributes & 8);
        p.setFont(f);
        p.setPen(cellColour(code & 0x0F));
        const QChar c = i < map_->mapTextLayer.size() ? map_->mapTextLayer.at(i) : QChar(' ');
        // Control characters have no glyph to show; such a cell keeps just its background.
        if (c.unicode() >= 32)
            p.drawText(r, Qt::AlignCenter, QString(c));
    }
}

// --- window --------------------------------------------------------------------------------------

FrmMapManager::FrmMapManager(ScreenMapManager& manager, bool manage, bool editable, bool recoListOpen, QWidget* parent)
    : ExitOnCloseDialog(parent), manager_(manager), manage_(manage), editable_(editable)
{
    setObjectName(QStringLiteral("frmScreenDesigner"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Select mode gets no menu: a double-click takes a map, and closing the window goes through
    // exitClicked().
    if (manage_) {
        auto* bar = new QMenuBar(this);
        layout->setMenuBar(bar);
        QMenu* file = bar->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        QAction* save = file->addAction(QStringLiteral("&Save Changes"), this, [this] {
            // Saving here means closing with Cancel false; the writing is done by
            // ScreenReco_ScreenMaps_Browse(), which calls Commit() if ChangesMade is set.
            Cancel = false;
            closeWith(false);
        });
        save->setObjectName(QStringLiteral("mnuFileSave"));
        save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
        save->setVisible(editable_);
        QAction* import = file->addAction(QStringLiteral("&Import"), this, [this] { command(QStringLiteral("Import")); });
        import->setObjectName(QStringLiteral("mnuFileSaveAll"));
        import->setVisible(editable_);
        file->addSeparator()->setObjectName(QStringLiteral("mnuFileSep3"));
        file->addAction(QStringLiteral("E&xit"), this, [this] { exitClicked(); })->setObjectName(QStringLiteral("mnuFileExit"));
    }
    lvElements = new ui::ListView(this);
    lvElements->setObjectName(QStringLiteral("lvElements"));
    lvElements->setFixedWidth(kListWidth);
    lvElements->addColumn(QStringLiteral("Screen Map"), 4000 * 3 / 4.0 - 60);
    lvElements->setColumnTag(0, QString());
    lvElements->addColumn(QStringLiteral("Emulation"), 4000 / 4.0);
    lvElements->sortBy(0, Qt::AscendingOrder);
    lvElements->setContextMenuPolicy(Qt::CustomContextMenu);
    if (!manage_)
        lvElements->setToolTip(QStringLiteral("Double-click a screen map to select"));
    layout->addWidget(lvElements);
    canvas = new HostScreenView(this);
    layout->addWidget(canvas, 1, Qt::AlignLeft | Qt::AlignTop);

    popEditor = new QMenu(this);
    popEditor->setObjectName(QStringLiteral("popEditor"));
    popRename_ = popEditor->addAction(QStringLiteral("&Rename"), this, [this] { command(QStringLiteral("Rename")); });
    popRename_->setObjectName(QStringLiteral("popRename"));
    popDelete_ = popEditor->addAction(QStringLiteral("&Delete"), this, [this] { command(QStringLiteral("Delete")); });
    popDelete_->setObjectName(QStringLiteral("popDelete"));
    popEditor->addAction(QStringLiteral("E&xport"), this, [this] { command(QStringLiteral("Export")); })
        ->setObjectName(QStringLiteral("popExport"));
    // command() reads this visibility and the enabled state below as the permission to act, so
    // they guard more than the look of the menu.
    popRename_->setVisible(editable_ && !recoListOpen);
    popDelete_->setEnabled(editable_);

    connect(lvElements, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
    connect(lvElements, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { popup(at); });
    connect(lvElements, &ui::ListView::rowDoubleClicked, this, [this](ui::ListRow*) {
        if (manage_)
            return;
        Cancel = false;
        // In select mode ChangesMade means that a map was taken. Without it the caller returns an
        // empty name, even if a row is highlighted.
        manager_.ChangesMade = true;
        closeWith(false);
    });
    setWindowTitle(manage_ ? QStringLiteral("Manage Screen Maps") : QStringLiteral("Select a Screen Map"));
    refill();
}

void FrmMapManager::refill()
{
    // Clearing and filling the list can change its current item, which would run showSelected()
    // and overwrite manager_.selected before the row is looked up again below.
    QSignalBlocker quiet(lvElements);
    lvElements->clearRows();
    for (const ScreenMapManager::Row& r : manager_.rows()) {
        ui::ListRow* row = lvElements->addRow(QStringLiteral("MAP-") + r.name, r.name, {r.emulation});
        if (row)
            row->setTag(r.tag);
    }
    lvElements->sortNow();
    // The key is built just as in the loop above. After a rename or delete the name may have no
    // row, and then none is made current here.
    if (ui::ListRow* row = lvElements->row(QStringLiteral("MAP-") + manager_.selected)) {
        lvElements->setCurrentRow(row);
        lvElements->scrollToItem(row);
    }
    // The signals were held back, so the canvas and manager_.selected are brought into step by an
    // explicit call.
    quiet.unblock();
    showSelected();
}

// Makes the current row the manager's selected map, which the commands and the final result work
// from. Without a current row the name becomes empty and the canvas goes blank.
void FrmMapManager::showSelected()
{
    ui::ListRow* row = lvElements->currentRow();
    manager_.selected = row ? row->text(0) : QString();
    canvas->setMap(row ? screenMaps.Item(manager_.selected) : nullptr);
    fitToMap();
}

void FrmMapManager::fitToMap()
{
    const QSize canvasSize = canvas->sizeHint();
    // The canvas is fixed first, then the window around it; neither can be resized by the user.
    canvas->setFixedSize(canvasSize);
    const int menu = layout() && layout()->menuBar() ? layout()->menuBar()->sizeHint().height() : 0;
    // An 80 x 24 map makes a canvas of 720 x 384, hence a window 266 + 720 = 986 wide and 384 plus
    // the menu high. The floor of 200 keeps the list usable beside a very low map.
    setFixedSize(kListWidth + canvasSize.width(), qMax(canvasSize.height(), 200) + menu);
    // A larger map grows the window where it stands: keep it on the screen.
    if (QScreen* s = screen()) {
        const QRect free = s->availableGeometry();
        const QRect frame = frameGeometry();
        QPoint at = frame.topLeft();
        // QRect::right() is left + width - 1, hence the + 1. The outer qMax is applied last, so a
        // window wider than the screen lines up with the left edge and hangs over on the right;
        // the next line does the same for top and bottom.
        at.setX(qMax(free.left(), qMin(at.x(), free.right() + 1 - frame.width())));
        at.setY(qMax(free.top(), qMin(at.y(), free.bottom() + 1 - frame.height())));
        if (at != frame.topLeft())
            move(at);
    }
}

void FrmMapManager::popup(const QPoint& at)
{
    if (!manage_)
        return;
    // The row under the pointer becomes current before the menu opens, since the commands act on
    // manager_.selected. A click on empty space leaves the selection as it was.
    if (ui::ListRow* row = static_cast<ui::ListRow*>(lvElements->itemAt(at))) {
        lvElements->setCurrentRow(row);
        showSelected();
    }
    popEditor->popup(lvElements->viewport()->mapToGlobal(at));
}

// Carries out a menu or key command through the manager and refills the list when the manager
// reports a change. Rights are checked here because callers can get in without going through the
// menu; select mode ignores all commands.
void FrmMapManager::command(const QString& word)
{
    if (!manage_)
        return;
    if (word == QLatin1String("Rename")) {
        if (!popRename_->isVisible())
            return;
        if (manager_.Rename())
            refill();
    } else if (word == QLatin1String("Delete")) {
        // The Delete key comes here too: the same right as the menu item.
        if (!popDelete_->isEnabled())
            return;
        const ScreenMapManager::Removed r = manager_.Remove();
        // Emptied leaves nothing to manage, so the window closes as a save and the caller can
        // commit the removal. Any result other than Emptied or Yes leaves the list alone.
        if (r == ScreenMapManager::Removed::Emptied) {
            Cancel = false;
            closeWith(false);
        } else if (r == ScreenMapManager::Removed::Yes) {
            refill();
        }
    } else if (word == QLatin1String("Export")) {
        manager_.Export();
    } else if (word == QLatin1String("Import")) {
        if (editable_ && manager_.Import())
            refill();
    }
}

void FrmMapManager::keyPressEvent(QKeyEvent* e)
{
    // In select mode the key falls through to the dialog's normal handling.
    if (e->key() == Qt::Key_Delete && manage_) {
        command(QStringLiteral("Delete"));
        return;
    }
    ExitOnCloseDialog::keyPressEvent(e);
}

// Yes closes with Cancel false and the caller commits; No closes with Cancel true and the changes
// are dropped; Cancel keeps the window open. Without changes there is no question, and Cancel
// false does no harm because ChangesMade is false too.
void FrmMapManager::exitClicked()
{
    if (manager_.ChangesMade) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                        ui::Icon::None, QStringLiteral("Changes Pending"));
        if (a == ui::Answer::Cancel)
            return;
        Cancel = a != ui::Answer::Yes;
    } else {
        Cancel = false;
    }
    closeWith(Cancel);
}

// --- the entry -----------------------------------------------------------------------------------

QString ScreenReco_ScreenMaps_Browse(ServerLink& link, bool manage, const QString& mapName, bool notice, bool editable,
                                     QWidget* parent)
{
    if (screenMaps.Count() == 0) {
        ui::MsgBox(QStringLiteral("There are no screen maps in the collection. You must Export Screen Maps first."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("No Screen Maps"));
        return {};
    }
    const ScreenMapsContext context = screenMapsContext();
    // Held by pointer so that it can be released before the window opens, well ahead of the end of
    // this function.
    auto hourglass = std::make_unique<ui::HourglassGuard>();
    if (!manage && notice && mapName.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Your current recognition screen does not have a Screen Map associated with it.") + kCrLf
                       + kCrLf + QStringLiteral("You can select a Screen Map from the following dialog."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Select a Screen Map"));
    }
    // Renames rewrite hosts.xml: it has to be the server's and read through.
    if (manage && editable)
        ScreenMap_FetchHosts(link);
    ScreenMapManager manager(link, Hosts_LocalPath());
    // Rows are loaded for the emulation in the context, so the collection can hold maps and this
    // list still be empty.
    manager.ListLoad(context.emulation);
    if (manager.rows().isEmpty()) {
        hourglass.reset();
        ui::MsgBox(QStringLiteral("There are no '") + context.emulation
                       + QStringLiteral("' screen maps in the collection. You must Export Screen Maps first."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("No Screen Maps"));
        return {};
    }
    const QString wanted = mapName.trimmed();
    if (!wanted.isEmpty() && screenMaps.Exists(wanted)) {
        // The stored mapName is used rather than the passed text, because refill() finds the row
        // by a key made from the row's own name.
        const auto map = screenMaps.Item(wanted);
        bool listed = false;
        for (const auto& r : manager.rows())
            listed = listed || r.name == map->mapName;
        // A map that exists but is not among the loaded rows brings a message, and the window
        // opens without a preselected map.
        if (listed) {
            manager.selected = map->mapName;
        } else {
            ui::MsgBox(QStringLiteral("The current screen map named '") + mapName + QStringLiteral("' for '")
                           + context.emulation
                           + QStringLiteral("' emulation is not found in the screen maps collection. You must choose "
                                            "a new Screen Map."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Screen Map Not Found"));
        }
    }
    FrmMapManager window(manager, manage, editable, context.recoListOpen, parent);
    if (!manage)
        window.setWindowTitle(QStringLiteral("Select a Screen Map for '") + context.screenId + QStringLiteral("'"));
    // Cleared just before the window runs, so that what is read afterwards comes from the user's
    // actions in it.
    manager.ChangesMade = false;
    hourglass.reset();
    window.exec();

    QString result;
    // Manage mode ends in exactly one of Commit() or Cancel() and returns an empty name either
    // way.
    if (manage) {
        if (manager.ChangesMade && !window.Cancel)
            manager.Commit();
        else
            manager.Cancel();
        return result;
    }
    if (!manager.ChangesMade || window.Cancel || manager.selected.isEmpty())
        return result;
    const QString chosen = manager.selected;
    // With no editor in the context there are no elements to check the map against, so the name is
    // returned as it is.
    if (!context.editor)
        return chosen;
    MapMismatches counts;
    if (ScreenReco_ScreenMap_Validate(chosen, *context.editor, counts))
        return chosen;
    // A failed validation with no mismatches counted ends here without a question, as does the
    // user's refusal; both return an empty name and leave the editor's elements alone.
    if (counts.none() || !ScreenMap_AskMismatches(counts))
        return result;
    // Runs after the user has agreed, and changes the editor's state before the new map name is
    // handed back.
    ScreenReco_ScreenMap_RemoveMismatches(chosen, *context.editor);
    return chosen;
}

} // namespace qv::admin
