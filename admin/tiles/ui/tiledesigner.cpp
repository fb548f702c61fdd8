/*
 * Turns the shared screen designer window into an editor for one tile collection. The collection
 * col_ holds the stored pages, while thisTilePage is a separate working copy whose buttons are
 * drawn by pooled controls over the grid. Edits to buttons set window.ChangesMade; storing the
 * working page, or changing settings or pages, sets tileChangesMade, and Save writes the
 * collection when that flag is set. Controls find their button through a tag made of its row and
 * column, so a control must be released before its button moves or its page is replaced. Menu
 * commands that open a dialog run from a short timer.
 */
#include "admin/tiles/ui/tiledesigner.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/ansifields.h"
#include "admin/designer/canvasedit.h"
#include "admin/designer/cells.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/hostmodel/editstate.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "admin/tiles/briopanels.h"
#include "admin/tiles/tilechecks.h"
#include "admin/tiles/ui/briopanelsview.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTreeWidget>

#include <cmath>

namespace qv::admin {

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no designer is open.
TileDesigner* g_current = nullptr;

// 2400 twips: the element list's width; 8295 twips: the least inner width of the window.
constexpr int kElementListWidth = 160;
// At 15 twips a pixel, 8295 twips come to 553 pixels and 2400 to 160.
constexpr int kLeastWidth = 553;
// Stands in a control's fontSize for "fit the caption to the button, size not worked out yet". It
// is a marker and must not reach the font as a size; paintButton replaces it with the measured
// one.
constexpr int kFillMark = 2160;
// The drag handlers accept this format alone, so text or files dragged over the page list are
// ignored. The data is the row's position, counted from 1, as decimal text.
const char* const kPageMime = "application/x-qv-tile-page";

QString tagOf(const clsTileElement& b)
{
    // Row 3, column 12 gives "03012". The five characters are what
    // BrioPanels_Design_GetTileElement compares.
    return QStringLiteral("%1%2").arg(b.elementRow, 2, 10, QLatin1Char('0')).arg(b.elementCol, 3, 10, QLatin1Char('0'));
}

qint16 whole(const QString& text)
{
    // Rounds to the nearest whole number, with ties going to the even one in the default rounding
    // mode (2.5 becomes 2), and clamps before the cast so that 40000 becomes 32767 instead of
    // wrapping to a negative number.
    const double v = std::nearbyint(Val(text));
    return qint16(std::clamp(v, -32768.0, 32767.0));
}

QColor colourOf(const QString& rgb)
{
    const qint32 v = RGBtoColor(rgb);
    // The colour number keeps red in its lowest byte: 0xFF8040 splits into red 0x40, green 0x80
    // and blue 0xFF.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

void refuse(const TileRefusal& r)
{
    ui::MsgBox(r.text, ui::Buttons::OK, r.icon, r.title);
}

std::shared_ptr<clsTilePage> emptyPage()
{
    // The button list is created even for an empty page, because the designer walks it without a
    // null test.
    auto page = std::make_shared<clsTilePage>();
    page->pageElements = std::make_shared<colTileElems>();
    return page;
}

// The rows and columns fields select their whole text when they take the focus.
class SelectOnFocus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The selection waits for the next turn of the event loop, since the mouse press that
        // brought the focus would otherwise clear it again. The field is the timer's context, so
        // nothing runs if the field is destroyed first.
        if (e->type() == QEvent::FocusIn)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        // The event is passed on; swallowing it would stop the field from taking the focus
        // normally.
        return false;
    }
};

// The page list: rows are dragged to reorder the pages, a right press opens the page pop-up and
// leaving it may ask for the working page's changes.
class PageList : public QTreeWidget {
public:
    PageList(TileDesigner& d, QWidget* parent) : QTreeWidget(parent), designer_(d)
    {
        setObjectName(QStringLiteral("lvPages"));
        setRootIsDecorated(false);
        // Row order is page order here: drags and moves work with row positions, so the widget
        // must not sort the rows itself.
        setSortingEnabled(false);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setToolTip(QStringLiteral("Right-click on row for options"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        QTreeWidgetItem* row = itemAt(e->position().toPoint());
        // A right press is not handed to the tree, so it does not change the current row. The
        // designer compares the pressed row with the current one to decide whether to open the
        // menu.
        if (e->button() == Qt::RightButton) {
            designer_.lvPages_MouseDown(row, e->button(), e->modifiers());
            return;
        }
        QTreeWidget::mousePressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTreeWidget::focusOutEvent(e);
        // Opening a pop-up menu also takes the focus away; without this test the page menu itself
        // would bring up the question about pending changes.
        if (e->reason() != Qt::PopupFocusReason)
            designer_.lvPages_LostFocus();
    }
    void startDrag(Qt::DropActions) override
    {
        // The designer is asked first, because it refuses in read-only mode and for the one drag
        // that may follow a question box.
        if (!designer_.lvPages_OLEStartDrag())
            return;
        QTreeWidgetItem* row = currentItem();
        if (!row)
            return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kPageMime), QByteArray::number(indexOfTopLevelItem(row) + 1));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(kPageMime)))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (e->mimeData()->hasFormat(QString::fromLatin1(kPageMime)))
            e->acceptProposedAction();
        else
            e->ignore();
    }
    void dropEvent(QDropEvent* e) override
    {
        // The tree must not move or remove rows on its own. The designer reorders the pages in the
        // collection and refills the list from there, so the drop reports no action and the base
        // handler is not called.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        if (!e->mimeData()->hasFormat(QString::fromLatin1(kPageMime)))
            return;
        const int source = e->mimeData()->data(QString::fromLatin1(kPageMime)).toInt();
        QTreeWidgetItem* row = itemAt(e->position().toPoint());
        // Positions count from 1, and 0 stands for a drop on no row.
        designer_.lvPages_OLEDragDrop(source, row ? indexOfTopLevelItem(row) + 1 : 0);
    }

private:
    TileDesigner& designer_;
};

} // namespace

// --- the button control -----------------------------------------------------------------------------

TileButtonControl::TileButtonControl(TileDesigner& designer, int index, QWidget* parent)
    : QWidget(parent), designer_(designer), index_(index)
{
    setObjectName(QStringLiteral("tileButton"));
    // Qt does not clear the background before painting, so paintButton has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive without a held button too; the handler tells the two cases apart by the left
    // button's state.
    setMouseTracking(true);
    // A new control is hidden and has an empty tag, the state in which the pool counts it as free.
    hide();
}

void TileButtonControl::paintEvent(QPaintEvent*)
{
    designer_.paintButton(*this);
}

void TileButtonControl::mousePressEvent(QMouseEvent* e)
{
    designer_.tileButton_MouseDown(*this, e->button(), e->position().toPoint(), e->modifiers());
}

void TileButtonControl::mouseMoveEvent(QMouseEvent* e)
{
    designer_.tileButton_MouseMove(*this, e->position().toPoint(), e->buttons() & Qt::LeftButton);
}

void TileButtonControl::mouseReleaseEvent(QMouseEvent* e)
{
    designer_.tileButton_MouseUp(*this, e->position().toPoint());
}

void TileButtonControl::mouseDoubleClickEvent(QMouseEvent*)
{
    designer_.tileButton_DblClick(*this);
}

// --- the designer -------------------------------------------------------------------------------------

TileDesigner* TileDesigner::current()
{
    return g_current;
}

std::function<QString(QMenu&)>& TileDesigner::menuDriver()
{
    // When set, this function is called in place of showing a menu and returns the object name of
    // the chosen item. Both popup and addMenu ask it.
    static std::function<QString(QMenu&)> driver;
    return driver;
}

TileDesigner::TileDesigner(frmScreenDesigner& w, std::shared_ptr<clsTileCol> collection,
                           std::shared_ptr<clsTilePage> page)
    : window(w), col_(std::move(collection))
{
    // The global and col_ point to the same item, so the check and the export, which read
    // thisTileCol, see what is designed here.
    thisTileCol = col_;
    thisTilePage = page ? page : emptyPage();
    // The code below walks the button list without testing it, so a page that came without one
    // gets an empty list.
    if (!thisTilePage->pageElements)
        thisTilePage->pageElements = std::make_shared<colTileElems>();
    g_current = this;
    // The timer fires once, 10 ms after a command was put off, by which time the menu that chose
    // it has returned.
    tmrPopup_.setInterval(10);
    tmrPopup_.setSingleShot(true);
    QObject::connect(&tmrPopup_, &QTimer::timeout, &window, [this] { runPending(); });
    build();
    // The window's own save, export and exit commands are routed here while tiles are designed.
    window.modeHooks.save = [this] { save(); };
    window.modeHooks.saveAll = [this] { exportCollection(); };
    window.modeHooks.exit = [this] { exit(); };
    window.modeHooks.render = [this] { return BrioPanels_Design_RenderDialog(false, false); };
    // The element dialog reaches the tile check through this global function. It captures this
    // object, so the destructor must clear it.
    designerTileCheck() = [this] { return BrioPanels_Design_Element_Validate(); };
}

TileDesigner::~TileDesigner()
{
    designerTileCheck() = {};
    // The hooks capture this designer, which is destroyed before its window, so they may not
    // outlive it.
    window.modeHooks = {};
    if (g_current == this)
        g_current = nullptr;
    // The element dialog checks tile buttons only while this designer is open.
    designerMode.clear();
}

void TileDesigner::build()
{
    QWidget* canvas = window.canvas();
    // Tile mode draws on the page grid, so the host grid is put away.
    window.hostGrid->hide();
    frTile = new QGroupBox(QStringLiteral("BrioPanel Settings"), canvas);
    frTile->setObjectName(QStringLiteral("frTile"));
    auto* grid = new QGridLayout(frTile);
    auto label = [&](const char* text, int row, int column) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), frTile), row, column);
    };
    label("Tile ID:", 0, 0);
    lblTileID = new QLabel(frTile);
    lblTileID->setObjectName(QStringLiteral("lblTileID"));
    grid->addWidget(lblTileID, 0, 1);
    label("Name:", 0, 2);
    txtTileName = new QLineEdit(frTile);
    txtTileName->setObjectName(QStringLiteral("txtTileName"));
    txtTileName->setToolTip(QStringLiteral("Enter the name of this Tile Collection"));
    grid->addWidget(txtTileName, 0, 3, 1, 3);
    label("Rows:", 1, 0);
    txtTileRows = new QLineEdit(frTile);
    txtTileRows->setObjectName(QStringLiteral("txtTileRows"));
    txtTileRows->setToolTip(QStringLiteral("Enter the number of rows for this Tile Collection"));
    grid->addWidget(txtTileRows, 1, 1);
    label("Columns:", 1, 2);
    txtTileCols = new QLineEdit(frTile);
    txtTileCols->setObjectName(QStringLiteral("txtTileCols"));
    txtTileCols->setToolTip(QStringLiteral("Enter the number of columns for this Tile Collection"));
    grid->addWidget(txtTileCols, 1, 3);
    ckTileHUpscale = new QCheckBox(QStringLiteral("Allow Horiz Upscale"), frTile);
    ckTileHUpscale->setObjectName(QStringLiteral("ckTileHUpscale"));
    ckTileHUpscale->setToolTip(QStringLiteral("Check this to allow the Tile Collection to be upscaled Horizontally"));
    grid->addWidget(ckTileHUpscale, 2, 0, 1, 2);
    label("Horiz Align:", 2, 2);
    cmbTileHAlign = new QComboBox(frTile);
    cmbTileHAlign->setObjectName(QStringLiteral("cmbTileHAlign"));
    cmbTileHAlign->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    cmbTileHAlign->setToolTip(QStringLiteral("Select the Horizontal Alignment for this Tile Collection when it is upscaled"));
    grid->addWidget(cmbTileHAlign, 2, 3);
    ckTileVUpscale = new QCheckBox(QStringLiteral("Allow Vert Upscale"), frTile);
    ckTileVUpscale->setObjectName(QStringLiteral("ckTileVUpscale"));
    ckTileVUpscale->setToolTip(QStringLiteral("Check this to allow the Tile Collection to be upscaled Vertically"));
    grid->addWidget(ckTileVUpscale, 3, 0, 1, 2);
    label("Vert Align:", 3, 2);
    cmbTileVAlign = new QComboBox(frTile);
    cmbTileVAlign->setObjectName(QStringLiteral("cmbTileVAlign"));
    cmbTileVAlign->addItems({QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")});
    cmbTileVAlign->setToolTip(QStringLiteral("Select the vertical Alignment for this Tile Collection when it is upscaled"));
    grid->addWidget(cmbTileVAlign, 3, 3);
    lvPages = new PageList(*this, frTile);
    lvPages->setMinimumWidth(330);
    grid->addWidget(lvPages, 0, 6, 4, 1);
    grid->setColumnStretch(6, 1);

    refuseNonAnsi(txtTileName, QStringLiteral("Name"));
    // textEdited reports typing and not setText, so filling the field from the collection does not
    // count as a change.
    QObject::connect(txtTileName, &QLineEdit::textEdited, &window, [this] { settingChanged(); });
    auto* selectAll = new SelectOnFocus(frTile);
    for (QLineEdit* e : {txtTileRows, txtTileCols}) {
        e->installEventFilter(selectAll);
        const bool rows = e == txtTileRows;
        // This fires on Enter and on leaving the field, even when nothing was altered;
        // sizeFieldLeft compares the values first and ignores such calls.
        QObject::connect(e, &QLineEdit::editingFinished, &window, [this, rows] { sizeFieldLeft(rows); });
    }
    // clicked is sent for the user's own click and not for setChecked, so loading the settings
    // does not mark a change. The alignment counts only with upscaling on, hence its box follows
    // the tick.
    QObject::connect(ckTileHUpscale, &QCheckBox::clicked, &window, [this](bool on) {
        cmbTileHAlign->setEnabled(on);
        settingChanged();
    });
    QObject::connect(ckTileVUpscale, &QCheckBox::clicked, &window, [this](bool on) {
        cmbTileVAlign->setEnabled(on);
        settingChanged();
    });
    for (QComboBox* c : {cmbTileHAlign, cmbTileVAlign})
        QObject::connect(c, &QComboBox::activated, &window, [this] { settingChanged(); });
    QObject::connect(lvPages, &QTreeWidget::itemClicked, &window, [this] { lvPages_Click(); });
    // A mouse press changes the current row while the button is still down. That case is left to
    // itemClicked, so a page is not switched twice, nor at the start of a drag. Arrow keys arrive
    // with no button held and are handled here.
    QObject::connect(lvPages, &QTreeWidget::currentItemChanged, &window, [this] {
        if (!filling_ && QApplication::mouseButtons() == Qt::NoButton)
            lvPages_Click();   // moved by the keyboard
    });

    // The grid and the element list answer in tile mode.
    CellGrid* g = window.pageGrid;
    g->onPress = [this](int cell, QMouseEvent* e) { gridPress(cell, e->button()); };
    g->onMove = [this](int cell, QMouseEvent*) { window.updateStatus(cell, col_->tileCols); };
    // Empty handlers make the grid ignore releases and double clicks in tile mode; buttons get
    // theirs through their own controls.
    g->onRelease = [](int, QMouseEvent*) {};
    g->onDoubleClick = [](int) {};
    // itemPressed comes for any mouse button and just selects here; the menu follows from the
    // context menu request, which passes no item when the empty space was pressed.
    QObject::connect(window.lvElements, &QListWidget::itemPressed, &window,
                     [this](QListWidgetItem* item) { elementsPress(item, Qt::LeftButton); });
    QObject::connect(window.lvElements, &QListWidget::customContextMenuRequested, &window,
                     [this](QPoint pos) { elementsPress(window.lvElements->itemAt(pos), Qt::RightButton); });
    QObject::connect(window.lvElements, &QListWidget::itemDoubleClicked, &window, [this](QListWidgetItem* item) {
        if (!editable)
            return;
        elementsPress(item, Qt::LeftButton);
        BrioPanels_Design_Element_Update();
    });
}

void TileDesigner::settingChanged()
{
    // This flag is for the collection's settings and pages. Unsaved buttons of the working page
    // are tracked apart in window.ChangesMade.
    if (!filling_ && editable)
        tileChangesMade = true;
}

void TileDesigner::deferred(const QString& word)
{
    // One command is held at a time; a second call before the timer fires replaces the first.
    pending_ = word;
    tmrPopup_.start();
}

void TileDesigner::runPending()
{
    tmrPopup_.stop();
    // The word is taken out before the command runs, because the command may open a dialog whose
    // event loop can put off another one.
    const QString word = pending_;
    pending_.clear();
    if (word == QLatin1String("tile_page_add"))
        BrioPanels_Design_Page_Add(nullptr);
    else if (word == QLatin1String("tile_page_update"))
        BrioPanels_Design_Page_Edit();
    else if (word == QLatin1String("tilebutton_add"))
        BrioPanels_Design_Element_Add(QStringLiteral("button"), popupCellIndex, nullptr);
    else if (word == QLatin1String("tilebutton_paste") && copiedTileElement)
        BrioPanels_Design_Element_Add(QStringLiteral("button"), popupCellIndex, copiedTileElement.get());
    else if (word == QLatin1String("tilebutton_update"))
        BrioPanels_Design_Element_Update();
}

// A pop-up with the named items of popEditor: each shown or hidden, enabled or not. Returns the
// name of the item chosen.
QString TileDesigner::popup(const QStringList& shown, const QStringList& enabled)
{
    struct Item {
        const char* name;
        const char* caption;
    };
    // The names are what callers pass in and compare on return. A null caption makes a separator.
    static const Item items[] = {
        {"popEdit", "&Edit"},          {"popDelete", "&Delete"},        {"popDeletePage", "&Delete Page"},
        {"popAddPage", "&Add Page"},   {"popEditSep", nullptr},         {"popCopy", "&Copy"},
        {"popPaste", "&Paste"},        {"popCopyColors", "C&opy Attributes"}, {"popPasteColors", "Pa&ste Attributes"},
        {"popPageMoveUp", "Move &Up"}, {"popPageMoveDown", "Move &Down"},
    };
    QMenu menu(&window);
    menu.setObjectName(QStringLiteral("popEditor"));
    QString chosen;
    for (const Item& item : items) {
        const QString name = QString::fromLatin1(item.name);
        QAction* a = item.caption ? menu.addAction(QString::fromLatin1(item.caption)) : menu.addSeparator();
        a->setObjectName(name);
        // An item missing from shown is hidden, and one missing from enabled is grayed, so callers
        // can keep the menu's layout stable and vary what can be chosen.
        a->setVisible(shown.contains(name));
        a->setEnabled(enabled.contains(name));
        QObject::connect(a, &QAction::triggered, &menu, [&chosen, name] { chosen = name; });
    }
    // popCopyButton is not an item. Its presence in the shown list changes the caption of popCopy,
    // which serves both pages and buttons.
    if (QAction* copy = menu.findChild<QAction*>(QStringLiteral("popCopy")); copy && shown.contains(QStringLiteral("popCopyButton")))
        copy->setText(QStringLiteral("&Copy Button"));
    if (menuDriver())
        chosen = menuDriver()(menu);
    else
        menu.exec(QCursor::pos());
    // Stays empty when the menu is closed without a choice, and callers then match no command.
    return chosen;
}

// --- layout ---------------------------------------------------------------------------------------------

bool TileDesigner::BrioPanels_Design_RenderDialog(bool fillSettings, bool loadPages)
{
    // Rebuilds the view in a fixed order: cell layers, grid, sizes, settings, lists, button
    // controls. fillSettings is for opening, since a later refill would overwrite a name or an
    // alignment that was typed but not yet taken into the collection. loadPages also sets up the
    // page columns again.
    try {
        // Either right is enough to edit. Without both, the window still opens, but commands that
        // would change something return early.
        editable = UserAdmin_IsAllowed(RIGHT_BRIOPANELS_ADD) || UserAdmin_IsAllowed(RIGHT_BRIOPANELS_EDIT);
        ui::HourglassGuard busy;
        // Drawing is held back while the parts are rearranged; both ways out of this method switch
        // it on again.
        window.setUpdatesEnabled(false);
        window.mode = DesignerMode::Tile;
        designerMode = QStringLiteral("tile");
        window.tmrBlink.stop();
        window.setWindowTitle(QStringLiteral("Design BrioPanels Collection"));
        BrioPanels_Design_SetupTiles();
        window.mnuFileSave->setVisible(editable);
        window.mnuFileSaveAll->setVisible(editable);
        window.mnuFileSaveAll->setText(QStringLiteral("&Export Collection"));
        for (QAction* a : window.mnuFile->actions()) {
            if (a->objectName() == QLatin1String("mnuFileSep1"))
                a->setVisible(editable);
            else if (a->objectName() == QLatin1String("mnuFileSep2"))
                a->setVisible(false);
        }
        window.mnuFileBackground->setVisible(false);
        if (auto* view = qobject_cast<QMenu*>(window.mnuViewElements->parent()))
            view->menuAction()->setVisible(false);
        window.mnuVelmora->setVisible(false);
        window.hostGrid->hide();

        // The grid gets its rows and columns here, ahead of the lines below that take their
        // measures from it.
        BrioPanels_Design_RenderTiles();
        CellGrid* g = window.pageGrid;
        g->move(kElementListWidth, 0);
        g->show();
        // QRect's right edge is inclusive, hence the + 1: a grid of 400 pixels placed at 160 has
        // right() 559 and ends at 560. That is above the least width of 553, so 560 counts unless
        // the settings box asks for more.
        const int innerWidth = qMax(qMax(g->geometry().right() + 1, kLeastWidth), frTile->sizeHint().width());
        window.lvElements->setGeometry(0, 0, kElementListWidth, g->height());
        window.lvElements->show();
        frTile->setGeometry(0, g->height(), innerWidth, qMax(frTile->sizeHint().height(), 150));
        frTile->show();
        window.canvas()->resize(innerWidth, frTile->geometry().bottom() + 1);
        window.fitWindow();

        if (fillSettings) {
            // While filling_ is set, the change handlers that test it return at once, so loading
            // the stored values is not taken for editing.
            filling_ = true;
            lblTileID->setText(QString::number(col_->tileID));
            txtTileRows->setText(QString::number(col_->tileRows));
            txtTileCols->setText(QString::number(col_->tileCols));
            txtTileName->setText(col_->tileName);
            ckTileHUpscale->setChecked(col_->tileHUpscale);
            // The numbers are positions in the list filled in build (Left, Center, Right). An
            // empty or unknown value falls back to Left, and below to Top.
            cmbTileHAlign->setCurrentIndex(col_->tileHAlign == QLatin1String("center")  ? 1
                                           : col_->tileHAlign == QLatin1String("right") ? 2
                                                                                         : 0);
            ckTileVUpscale->setChecked(col_->tileVUpscale);
            cmbTileVAlign->setCurrentIndex(col_->tileVAlign == QLatin1String("center")   ? 1
                                           : col_->tileVAlign == QLatin1String("bottom") ? 2
                                                                                          : 0);
            filling_ = false;
        }
        // Read-only: nothing typed can be kept, so nothing can be typed.
        for (QWidget* w : {static_cast<QWidget*>(txtTileName), static_cast<QWidget*>(txtTileRows),
                           static_cast<QWidget*>(txtTileCols), static_cast<QWidget*>(ckTileHUpscale),
                           static_cast<QWidget*>(ckTileVUpscale)})
            w->setEnabled(editable);
        // An alignment matters when upscaling in its direction is allowed, so its box is enabled
        // just then.
        cmbTileHAlign->setEnabled(editable && ckTileHUpscale->isChecked());
        cmbTileVAlign->setEnabled(editable && ckTileVUpscale->isChecked());
        lvPages->setDragEnabled(editable);
        lvPages->setAcceptDrops(editable);
        if (loadPages) {
            BrioPanels_Design_Pages_ListSetup();
            BrioPanels_Design_Pages_ListLoad();
        }
        BrioPanels_Design_Elements_ListSetup();
        BrioPanels_Design_Elements_ListLoad();
        // The controls are placed after the lists are filled, so the highlight below finds both
        // the control and the list entry.
        BrioPanels_Design_RenderElements();
        if (window.lvElements->count() > 0) {
            QListWidgetItem* first = window.lvElements->item(0);
            window.lvElements->setCurrentItem(first);
            window.lvElements->scrollToItem(first);
            // The old highlight goes off before the selection changes, because its control is
            // found through the old button. The list is sorted, so the first entry becomes the new
            // selection.
            BrioPanels_Design_Element_Highlight(selectedTileElement, false);
            selectedTileElement = thisTilePage->pageElements->Item(first->data(Qt::UserRole).toString());
            BrioPanels_Design_Element_Highlight(selectedTileElement, true);
        }
        window.setUpdatesEnabled(true);
        return true;
    } catch (const std::exception& e) {
        // An error may have struck in the middle of filling, so drawing is released and filling_
        // cleared; left set, it would mute the change handlers.
        window.setUpdatesEnabled(true);
        filling_ = false;
        reportUnexpected("BrioPanels_Design_RenderDialog", e);
        return false;
    }
}

void TileDesigner::BrioPanels_Design_SetupTiles()
{
    // Negative sizes count as 0, which gives empty layers. Each layer holds one character per
    // cell, row after row: 5 rows of 21 columns make 105.
    const int rows = qMax<int>(0, col_->tileRows), cols = qMax<int>(0, col_->tileCols);
    const int n = rows * cols;
    textLayer = QString(n, QLatin1Char(' '));
    // A chessboard whose top-left cell is gray: gray where row + column is even.
    const QChar gray(char16_t(ScreenReco_Design_Color_GetCode(QStringLiteral("white"), QStringLiteral("gray"))));
    const QChar white(char16_t(ScreenReco_Design_Color_GetCode(QStringLiteral("black"), QStringLiteral("white"))));
    colourLayer = QString(n, gray);
    // White cells start at column 2 in odd rows and at column 1 in even ones. In a grid of 21
    // columns, row 2, column 1 lands on index (2 - 1) * 21 + 1 - 1 = 21.
    for (int r = 1; r <= rows; ++r)
        for (int c = (r % 2 == 1 ? 2 : 1); c <= cols; c += 2)
            colourLayer[(r - 1) * cols + c - 1] = white;
    attributeLayer = QString(n, QChar(char16_t(0)));
}

void TileDesigner::BrioPanels_Design_RenderTiles()
{
    CellGrid* g = window.pageGrid;
    // Marks and a drag outline left from the former size or page would lie on the wrong cells.
    g->clearMarks();
    g->setDragOutline({});
    // The grid is handed the addresses of this designer's own strings, so a layer is changed in
    // place and the cells are then refreshed.
    g->setLayers(&textLayer, &colourLayer, &attributeLayer, col_->tileRows, col_->tileCols);
    g->updateCells();
}

void TileDesigner::BrioPanels_Design_RenderElements()
{
    // Counts buttons and not list items, since items of another type get no control. Controls are
    // taken from the start of the pool, which grows when the page has more buttons than before.
    // Surplus controls are not touched here, so a change of page frees them first through
    // BrioPanels_Design_Elements_RemoveAll.
    int i = 0;
    for (const auto& b : *thisTilePage->pageElements) {
        if (b->elementType != QLatin1String("button"))
            continue;
        while (tileButton.size() <= i)
            tileButton.append(new TileButtonControl(*this, int(tileButton.size()), window.pageGrid));
        TileButtonControl* c = tileButton.at(i++);
        c->tag = tagOf(*b);
        BrioPanels_Design_Element_Configure_TileButton(c, *b);
    }
}

// --- settings -------------------------------------------------------------------------------------------

void TileDesigner::sizeFieldLeft(bool rows)
{
    if (!editable || filling_)
        return;
    QLineEdit* field = rows ? txtTileRows : txtTileCols;
    const int current = rows ? col_->tileRows : col_->tileCols;
    // Compares what the text would be stored as, so a different spelling of the same number is no
    // change.
    if (whole(field->text()) == current)
        return;
    if (!BrioPanels_ValidateSize()) {
        // The stored number is put back, so leaving the field again finds no difference and does
        // not repeat the message.
        filling_ = true;
        field->setText(QString::number(current));
        filling_ = false;
        field->setFocus();
        field->selectAll();
        return;
    }
    if (rows)
        col_->tileRows = whole(field->text());
    else
        col_->tileCols = whole(field->text());
    // Shows the number as stored, which can differ from the typed text after rounding or clamping.
    field->setText(QString::number(rows ? col_->tileRows : col_->tileCols));
    tileChangesMade = true;
    // Controls are released before the grid is built in its new size; rendering then places them
    // afresh.
    BrioPanels_Design_Elements_RemoveAll();
    BrioPanels_Design_RenderDialog(false, false);
}

bool TileDesigner::BrioPanels_ValidateSize()
{
    // Both fields are checked together, along with whether the working page has unsaved changes.
    if (const TileCheck r = BrioPanels_CheckSize(*col_, window.ChangesMade, txtTileRows->text(), txtTileCols->text())) {
        refuse(*r);
        return false;
    }
    return true;
}

// --- pages ----------------------------------------------------------------------------------------------

void TileDesigner::BrioPanels_Design_Pages_ListSetup()
{
    lvPages->clear();
    lvPages->setColumnCount(3);
    lvPages->setHeaderLabels({QStringLiteral("Page Number"), QStringLiteral("Page Name"), QStringLiteral("Element Count")});
    // The layout must be applied first, or the list's width below would still be the one from
    // before. A visible width of 330 gives (330 - 2) / 3 = 109 pixels a column.
    frTile->layout()->activate();
    // A third of the list each, but never narrower than its header.
    const int third = qMax(60, (lvPages->viewport()->width() - 2) / 3);
    for (int i = 0; i < 3; ++i)
        lvPages->setColumnWidth(i, qMax(third, lvPages->header()->sectionSizeHint(i)));
}

void TileDesigner::BrioPanels_Design_Pages_ListLoad()
{
    filling_ = true;
    lvPages->clear();
    QTreeWidgetItem* working = nullptr;
    for (const auto& p : BrioPanels_PagesInOrder(*col_)) {
        // The working page is counted from its own copy, which may hold buttons not yet stored;
        // other pages are counted as the collection has them.
        const int count = p->key == thisTilePage->key ? thisTilePage->pageElements->Count()
                                                      : (p->pageElements ? p->pageElements->Count() : 0);
        auto* row = new QTreeWidgetItem(lvPages, {QString::number(p->pageNumber), p->pageName, QString::number(count)});
        row->setData(0, Qt::UserRole, p->key);
        if (p->key == thisTilePage->key)
            working = row;
    }
    // Done while filling_ is still set, so that selecting the row is not treated as a change of
    // page.
    if (working)
        lvPages->setCurrentItem(working);
    filling_ = false;
}

QTreeWidgetItem* TileDesigner::pageRow(const QString& key) const
{
    // Keys are compared and not names or positions, since a page keeps its row identity through
    // the key stored at load time. The result is null when no row has the key.
    for (int i = 0; i < lvPages->topLevelItemCount(); ++i)
        if (lvPages->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return lvPages->topLevelItem(i);
    return nullptr;
}

// "Do you want to save your changes?" for the working page: Yes stores it into the collection, No
// gives it back as stored. False on Cancel (the changes stay pending).
bool TileDesigner::askPending()
{
    const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                    ui::Icon::Question, QStringLiteral("Changes Pending"));
    // The press that led here could start a drag of the row: the next start is refused.
    refuseDrag_ = true;
    if (a == ui::Answer::Cancel)
        return false;
    // Must run before thisTilePage is replaced, because it goes through the buttons of the page
    // being left.
    BrioPanels_Design_Elements_RemoveAll();
    thisTilePage = BrioPanels_PagePending(*col_, *thisTilePage, a == ui::Answer::Yes);
    // A Yes moves the change up a level: the page is no longer pending, but the collection now
    // differs from what was last saved.
    if (a == ui::Answer::Yes)
        tileChangesMade = true;
    window.ChangesMade = false;
    return true;
}

void TileDesigner::lvPages_Click()
{
    if (filling_)
        return;
    QTreeWidgetItem* row = lvPages->currentItem();
    if (!row)
        return;
    const QString key = row->data(0, Qt::UserRole).toString();
    // Clicking the page already being edited must not replace the working copy, or its unsaved
    // buttons would be lost.
    if (key == thisTilePage->key)
        return;
    if (window.ChangesMade && !askPending()) {
        // On Cancel the list goes back to the page still being edited; filling_ keeps that from
        // counting as another click.
        filling_ = true;
        lvPages->setCurrentItem(pageRow(thisTilePage->key));
        filling_ = false;
        return;
    }
    // Looked up after the question, as a Yes has just altered the collection.
    const auto stored = col_->tilePages ? col_->tilePages->Item(key) : nullptr;
    if (!stored)
        return;
    ui::HourglassGuard busy;
    BrioPanels_Design_Elements_RemoveAll();
    selectedTileElement.reset();
    // The stored page stays as it is until the changes to this copy are taken over.
    thisTilePage = TilePage_Copy(*stored);
    BrioPanels_Design_RenderDialog(false, false);
    BrioPanels_Design_Pages_ListLoad();
}

void TileDesigner::lvPages_LostFocus()
{
    // With several pages the question comes when another row is chosen. A single page offers no
    // other row, so leaving the list is the moment to ask.
    if (lvPages->topLevelItemCount() != 1 || !window.ChangesMade || !editable)
        return;
    if (askPending()) {
        // askPending has released the controls and replaced the working page, so buttons and page
        // rows are built again.
        BrioPanels_Design_RenderDialog(false, false);
        BrioPanels_Design_Pages_ListLoad();
    }
}

void TileDesigner::lvPages_MouseDown(QTreeWidgetItem* row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Shift with the right button opens no menu, as with the tile buttons.
    if (!editable || button != Qt::RightButton || (modifiers & Qt::ShiftModifier))
        return;
    if (row && row != lvPages->currentItem())
        return;   // another row: no menu
    // -1 means the empty space below the rows, where Add and, with a copied page, Paste remain
    // possible.
    const int at = row ? lvPages->indexOfTopLevelItem(row) : -1;
    QStringList shown = {QStringLiteral("popEdit"), QStringLiteral("popDeletePage"), QStringLiteral("popAddPage"),
                         QStringLiteral("popCopy"), QStringLiteral("popPaste"), QStringLiteral("popPageMoveUp"),
                         QStringLiteral("popPageMoveDown"), QStringLiteral("popEditSep")};
    QStringList enabled = {QStringLiteral("popAddPage")};
    if (copiedTilePage)
        enabled << QStringLiteral("popPaste");
    // The entries for moving depend on the position: of three pages the first can go down, the
    // last up, and the middle one both ways.
    if (row) {
        enabled << QStringLiteral("popEdit") << QStringLiteral("popDeletePage") << QStringLiteral("popCopy");
        if (at > 0)
            enabled << QStringLiteral("popPageMoveUp");
        if (at < lvPages->topLevelItemCount() - 1)
            enabled << QStringLiteral("popPageMoveDown");
    }
    // Edit and Add Page ask for a name in a dialog, so they are put off until the menu and the
    // mouse press are done with. The others run at once.
    const QString chosen = popup(shown, enabled);
    if (chosen == QLatin1String("popEdit"))
        deferred(QStringLiteral("tile_page_update"));
    else if (chosen == QLatin1String("popDeletePage"))
        BrioPanels_Design_Page_Remove();
    else if (chosen == QLatin1String("popAddPage"))
        deferred(QStringLiteral("tile_page_add"));
    else if (chosen == QLatin1String("popCopy"))
        pageCopy();
    else if (chosen == QLatin1String("popPaste"))
        pagePaste();
    else if (chosen == QLatin1String("popPageMoveUp"))
        popPageMove_Click(-1);
    else if (chosen == QLatin1String("popPageMoveDown"))
        popPageMove_Click(1);
}

void TileDesigner::BrioPanels_Design_Page_Add(const clsTilePage* source)
{
    if (!editable)
        return;
    // The working page is about to be replaced, so its changes must be settled first; Cancel gives
    // up the new page.
    if (window.ChangesMade && !askPending())
        return;
    QString name;
    // Repeats until a name passes the text check and is not taken in this collection, or the user
    // cancels. Each turn starts with an empty field.
    for (;;) {
        const auto answer = ui::prompter().input(QStringLiteral("Enter the name for the new tile page:"),
                                                 QStringLiteral("Add BrioPanels Page"), QString());
        if (!answer)
            return;
        name = *answer;
        if (const TileCheck bad = BrioPanels_CheckText(QStringLiteral("Page Name"), name)) {
            refuse(*bad);
            continue;
        }
        if (!BrioPanels_PageNameTaken(*col_, name))
            break;
        if (ui::MsgBox(QStringLiteral("The page name '") + name
                           + QStringLiteral("' already exists in this Tile Collection.\r\n\r\nPlease enter a unique page name"),
                       ui::Buttons::OKCancel, ui::Icon::Exclamation)
            == ui::Answer::Cancel)
            return;
    }
    // The controls of the old page are released while thisTilePage still points to it.
    BrioPanels_Design_Elements_RemoveAll();
    selectedTileElement.reset();
    // A null source starts an empty page; a paste passes the copied page.
    thisTilePage = BrioPanels_PageAdd(*col_, name, source);
    BrioPanels_Design_RenderDialog(false, true);
    tileChangesMade = true;
}

void TileDesigner::BrioPanels_Design_Page_Edit()
{
    // The working page is a copy, so it is checked that the collection still holds a page under
    // its key.
    if (!thisTilePage || !col_->tilePages || !col_->tilePages->Item(thisTilePage->key)) {
        ui::MsgBox(QStringLiteral("Could not access the selected tile page."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("Edit BrioPanels Page Name"));
        return;
    }
    const auto answer = ui::prompter().input(QStringLiteral("Enter the new name for the selected tile page:"),
                                             QStringLiteral("Edit BrioPanels Page Name"), thisTilePage->pageName.trimmed());
    // A blank answer counts as Cancel and keeps the old name.
    if (!answer || answer->trimmed().isEmpty())
        return;
    if (const TileCheck bad = BrioPanels_CheckText(QStringLiteral("Page Name"), *answer)) {
        refuse(*bad);
        return;
    }
    // Takes both the collection and the working copy, because they are separate items and must
    // agree after the renaming.
    BrioPanels_PageRename(*col_, *thisTilePage, *answer);
    tileChangesMade = true;
    BrioPanels_Design_Pages_ListLoad();
}

void TileDesigner::BrioPanels_Design_Page_Remove()
{
    QTreeWidgetItem* row = lvPages->currentItem();
    if (!row || !thisTilePage)
        return;
    if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the Tile Page named '") + row->text(1)
                       + QStringLiteral("'?"),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete Tile Page"))
        != ui::Answer::Yes)
        return;
    ui::HourglassGuard busy;
    // Both steps come before the removal, since the controls and the selection refer to the page
    // that is about to go.
    BrioPanels_Design_Elements_RemoveAll();
    selectedTileElement.reset();
    // The working page's pending changes go with it when it is the page deleted.
    const QString key = row->data(0, Qt::UserRole).toString();
    // The call removes the page from the collection and returns the page to work on next.
    thisTilePage = BrioPanels_PageRemove(*col_, key);
    window.ChangesMade = false;
    BrioPanels_Design_RenderDialog(false, false);
    BrioPanels_Design_Pages_ListLoad();
    tileChangesMade = true;
}

void TileDesigner::popPageMove_Click(int step)
{
    QTreeWidgetItem* row = lvPages->currentItem();
    if (!row)
        return;
    // A false result means that nothing moved, so no change is recorded.
    if (!BrioPanels_PageMove(*col_, row->data(0, Qt::UserRole).toString(), step))
        return;
    // The key is copied out before the reload, which deletes the row object.
    const QString key = row->data(0, Qt::UserRole).toString();
    BrioPanels_Design_Pages_ListLoad();
    filling_ = true;
    lvPages->setCurrentItem(pageRow(key));
    filling_ = false;
    tileChangesMade = true;
}

bool TileDesigner::lvPages_OLEStartDrag()
{
    // One refusal is used up here. It stops the press that led to the question box from dragging a
    // row afterwards; the next drag works again.
    if (refuseDrag_) {
        refuseDrag_ = false;
        return false;
    }
    return editable;
}

void TileDesigner::lvPages_OLEDragDrop(int source, int target)
{
    if (!editable || source <= 0)
        return;
    QTreeWidgetItem* sourceRow = lvPages->topLevelItem(source - 1);
    // Read before the list is refilled, because the row objects do not survive that.
    const QString key = sourceRow ? sourceRow->data(0, Qt::UserRole).toString() : QString();
    // A drop beside the rows (0) or on the dragged row itself moves nothing. The list is refilled
    // in any case and the dragged page selected again.
    const bool moved = target > 0 && target != source && BrioPanels_PageDrop(*col_, source, target);
    BrioPanels_Design_Pages_ListLoad();
    if (QTreeWidgetItem* again = pageRow(key)) {
        filling_ = true;
        lvPages->setCurrentItem(again);
        filling_ = false;
        lvPages->scrollToItem(again);
    }
    if (moved)
        tileChangesMade = true;
}

void TileDesigner::pageCopy()
{
    if (thisTilePage)
        copiedTilePage = BrioPanels_PageCopy(*thisTilePage);
}

void TileDesigner::pagePaste()
{
    if (!copiedTilePage || !BrioPanels_ValidatePasteSize())
        return;
    // A local reference keeps the copied page alive while the name prompt is open, even if the
    // buffer gets another page meanwhile.
    const auto source = copiedTilePage;
    BrioPanels_Design_Page_Add(source.get());
}

bool TileDesigner::BrioPanels_ValidatePasteSize()
{
    if (!copiedTilePage)
        return false;
    // Measured against the sizes in the fields, not those of the collection the page was copied
    // from.
    if (const TileCheck r = BrioPanels_CheckPasteSize(*copiedTilePage, txtTileRows->text(), txtTileCols->text())) {
        refuse(*r);
        return false;
    }
    return true;
}

// --- buttons --------------------------------------------------------------------------------------------

void TileDesigner::BrioPanels_Design_Element_Configure_TileButton(TileButtonControl* c, const clsTileElement& b)
{
    CellGrid* g = window.pageGrid;
    // Justification "F" asks for the largest caption that fits. Setting the marker at each
    // configuration makes the next paint measure again, so a new size or caption takes effect.
    c->fontSize = b.elementJustification == QLatin1String("F") ? kFillMark : window.pageGrid->font().pointSize();
    // pointSize() is -1 for a font set in pixels; such a value, or one above 200 that is not the
    // marker, becomes 10.
    if (c->fontSize <= 0 || (c->fontSize != kFillMark && c->fontSize > 200))
        c->fontSize = 10;
    // Rows and columns count from 1. With cells 10 pixels wide, a button at column 3 and 2 columns
    // wide starts at x = 20 and is 20 pixels wide.
    c->setGeometry(g->cellWidth() * (b.elementCol - 1), g->cellHeight() * (b.elementRow - 1),
                   g->cellWidth() * b.elementWidth, g->cellHeight() * b.elementHeight);
    c->setToolTip(b.elementScript);
    // "*" names the font of every device; "[designer]" the designer's own and ends the walk.
    c->fontName = QStringLiteral("Roboto");
    if (!b.elementFont.isEmpty()) {
        // The text is a list of place~font pairs split by "|". From "*~A|[designer]~B" the result
        // is B, in either order, since the designer's own entry ends the walk. Entries without
        // exactly two parts are skipped, and with no match the default stays.
        for (const QString& entry : b.elementFont.split(QLatin1Char('|'))) {
            const QStringList parts = entry.split(QLatin1Char('~'));
            if (parts.size() != 2)
                continue;
            if (parts.at(0) == QLatin1String("*")) {
                c->fontName = parts.at(1);
            } else if (parts.at(0).compare(QLatin1String("[designer]"), Qt::CaseInsensitive) == 0) {
                c->fontName = parts.at(1);
                break;
            }
        }
    }
    c->raise();
    c->show();
    c->update();
}

TileButtonControl* TileDesigner::BrioPanels_Design_Element_NewTileButton()
{
    // A control is free when it is hidden and its tag is empty, the state
    // BrioPanels_Design_Elements_RemoveAll leaves behind.
    for (TileButtonControl* c : tileButton)
        if (c->tag.isEmpty() && c->isHidden())
            return c;
    // The index given is the position it takes in the list. Controls are reused and not taken out
    // of the list, so the index stays valid for looking up the button.
    auto* c = new TileButtonControl(*this, int(tileButton.size()), window.pageGrid);
    tileButton.append(c);
    return c;
}

TileButtonControl* TileDesigner::controlOf(const clsTileElement& b) const
{
    // The tag is built from the button's present row and column, so this must be called before the
    // position changes; afterwards the old control would not be found.
    const QString tag = tagOf(b);
    for (TileButtonControl* c : tileButton)
        if (c->tag == tag)
            return c;
    return nullptr;
}

void TileDesigner::ScreenTiles_Design_Element_Render(const std::shared_ptr<clsTileElement>& b, bool remove)
{
    if (!b)
        return;
    TileButtonControl* c = controlOf(*b);
    if (!c)
        return;
    if (remove) {
        // Clearing the tag is what returns the control to the pool; hiding alone would leave it
        // matching the old position.
        c->hide();
        c->highlighted = false;
        c->tag.clear();
        return;
    }
    BrioPanels_Design_Element_Highlight(b, true);
    // Setting up the control again picks up changed colours, font and size.
    BrioPanels_Design_Element_Configure_TileButton(c, *b);
}

void TileDesigner::BrioPanels_Design_Element_Highlight(const std::shared_ptr<clsTileElement>& b, bool on)
{
    if (!b)
        return;
    // Switching off touches the control alone. Switching on also brings the element list to the
    // same button.
    if (TileButtonControl* c = controlOf(*b)) {
        c->highlighted = on;
        c->update();
    }
    if (!on)
        return;
    for (int i = 0; i < window.lvElements->count(); ++i) {
        QListWidgetItem* item = window.lvElements->item(i);
        if (item->data(Qt::UserRole).toString() == b->key) {
            // Signals are held back so that moving the list's current entry is not reported as a
            // choice by the user.
            window.lvElements->blockSignals(true);
            window.lvElements->setCurrentItem(item);
            window.lvElements->blockSignals(false);
            window.lvElements->scrollToItem(item);
        }
    }
}

std::shared_ptr<clsTileElement> TileDesigner::BrioPanels_Design_GetTileElement(const QString& type, int index) const
{
    // The index is tested, so a control outside the pool's range gives null instead of a wrong
    // button.
    if (type != QLatin1String("button") || index < 0 || index >= tileButton.size())
        return nullptr;
    const QString tag = tileButton.at(index)->tag.left(5);
    if (tag.isEmpty())
        return nullptr;
    // Searches the working page for the button whose position matches the control's tag. Callers
    // get the page's own item, so a change to it is a change to the page.
    for (const auto& b : *thisTilePage->pageElements)
        if (b->elementType == type && tagOf(*b) == tag)
            return b;
    return nullptr;
}

void TileDesigner::paintButton(TileButtonControl& c)
{
    QPainter p(&c);
    const auto b = BrioPanels_Design_GetTileElement(QStringLiteral("button"), c.index());
    // A control without a button has nothing to show.
    if (!b) {
        p.fillRect(c.rect(), Qt::transparent);
        return;
    }
    const QString caption = ScreenReco_Design_ParseUnicode(b->elementCaption).trimmed();
    const QRect all = c.rect();
    p.fillRect(all, colourOf(b->elementBackgroundRGB));
    p.setPen(QPen(colourOf(b->elementBorderRGB), 2));
    // A pen 2 pixels wide is centred on its line, so the frame is drawn 1 pixel inside to stay
    // within the control. That leaves 4 pixels less in each direction for the caption.
    p.drawRect(all.adjusted(1, 1, -1, -1));
    const int innerW = all.width() - 4, innerH = all.height() - 4;
    // Symbols of the private area are drawn from "FontAwesome" when the button's font lacks them.
    QFont font;
    font.setFamilies({c.fontName, QStringLiteral("FontAwesome")});
    // Measuring also sets the size in font, so the last call before drawing decides the size that
    // is drawn.
    auto measure = [&](int size) {
        font.setPointSize(size);
        const QFontMetrics m(font);
        return QSize(m.horizontalAdvance(caption), m.height());
    };
    if (b->elementJustification == QLatin1String("F") && c.fontSize == kFillMark) {
        // Grows from 10 points in steps of 2 until the width or the height reaches 98 percent of
        // the inner area: with an inner height of 50 it stops at the first size at least 49 pixels
        // high. The limit of 1000 bounds the loop.
        int size = 10;
        QSize s = measure(size);
        while (s.width() < 0.98 * innerW && s.height() < 0.98 * innerH && size < 1000) {
            size += 2;
            s = measure(size);
        }
        // The result replaces the marker, so later paints skip the search until the control is set
        // up again.
        c.fontSize = size;
    }
    const QSize s = measure(c.fontSize);
    p.setFont(font);
    p.setPen(colourOf(b->elementCaptionRGB));
    // Centred vertically inside the frame: an inner height of 36 and a text height of 20 give y =
    // 2 + 16 / 2 = 10.
    const int y = 2 + (innerH - s.height()) / 2;
    int x = 2 + (innerW - s.width()) / 2;
    // Left and right captions both keep 4 pixels from the control's edge; other justifications,
    // the fitted one included, stay centred.
    if (b->elementJustification == QLatin1String("R"))
        x = 2 + innerW - s.width() - 2;
    else if (b->elementJustification == QLatin1String("L"))
        x = 4;
    p.drawText(QRect(x, y, s.width(), s.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    if (c.highlighted) {
        // Raised: light above and left, dark below and right.
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(all.topLeft(), all.topRight());
        p.drawLine(all.topLeft(), all.bottomLeft());
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(all.bottomLeft(), all.bottomRight());
        p.drawLine(all.topRight(), all.bottomRight());
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(all.adjusted(3, 3, -4, -4));
    }
}

void TileDesigner::fillDialog(frmScreenRecoElement& d, const QString& title, const clsTileElement& from, int row, int col)
{
    // The dialog's loader wants an edit state; tiles have no screen behind them, so an unchanged
    // default one is passed.
    static const ScreenEditState none;
    ElementForm form;
    form.frame = FrameString;
    form.caption = title;
    form.serverBuild = currentServer ? currentServer->serverBuild : 0;
    d.loadForm(form, none);
    // The sample is drawn from these as the frame is shown.
    d.guiLabelFonts = from.elementFont;
    d.buttonCaptionAlignment = from.elementJustification;
    // An empty colour is not passed on, so the dialog keeps the value it already has.
    if (!from.elementBackgroundRGB.isEmpty())
        d.buttonBackgroundColor = from.elementBackgroundRGB;
    if (!from.elementCaptionRGB.isEmpty())
        d.buttonCaptionColor = from.elementCaptionRGB;
    if (!from.elementBorderRGB.isEmpty())
        d.buttonBorderColor = from.elementBorderRGB;
    // Frame 12 holds the tile button fields; BrioPanels_Design_Element_Validate looks at the same
    // frame to tell whether its check applies.
    d.showGraphicalFrame(12, title, form.serverBuild);
    // Row and column come as arguments and not from the button, so a pasted button is placed at
    // the chosen cell and not at the one it was copied from.
    d.txtTileButtonRow->setText(QString::number(row));
    d.txtTileButtonCol->setText(QString::number(col));
    d.txtTileButtonHeight->setText(QString::number(from.elementHeight));
    d.txtTileButtonWidth->setText(QString::number(from.elementWidth));
    d.txtTileButtonCaption->setText(from.elementCaption);
    d.txtTileButtonScript->setText(from.elementScript);
    d.txtTileButtonTransparency->setText(QString::number(from.elementTransparency));
    d.ckTileButtonKeyboard->setChecked(from.elementKeyboard);
    d.ckTileButtonBrioMenu->setChecked(from.elementBrioMenu);
}

clsTileElement TileDesigner::readDialog() const
{
    // dialog_ must be set; both callers read it before they clear the pointer.
    const frmScreenRecoElement& d = *dialog_;
    clsTileElement b;
    b.elementType = QStringLiteral("button");
    b.elementRow = whole(d.txtTileButtonRow->text());
    b.elementCol = whole(d.txtTileButtonCol->text());
    b.elementHeight = whole(d.txtTileButtonHeight->text());
    b.elementWidth = whole(d.txtTileButtonWidth->text());
    b.elementTransparency = whole(d.txtTileButtonTransparency->text());
    b.elementCaption = d.txtTileButtonCaption->text();
    b.elementScript = d.txtTileButtonScript->text();
    b.elementFont = d.guiLabelFonts;
    b.elementJustification = d.buttonCaptionAlignment;
    b.elementCaptionRGB = d.buttonCaptionColor;
    b.elementBackgroundRGB = d.buttonBackgroundColor;
    b.elementBorderRGB = d.buttonBorderColor;
    b.elementBrioMenu = d.ckTileButtonBrioMenu->isChecked();
    b.elementKeyboard = d.ckTileButtonKeyboard->isChecked();
    // The key follows the position as entered, so changing row or column in the dialog also
    // changes the key.
    b.key = colTileElems::keyOf(b.elementRow, b.elementCol);
    return b;
}

// The button as the dialog left it, added last to the working page, selected and shown.
void TileDesigner::storeButton(const clsTileElement& fresh)
{
    // Adding stores a copy, and the selection is the stored item, not the argument. The key must
    // be free: an update or a move removes the old button before coming here.
    selectedTileElement = thisTilePage->pageElements->Add(fresh, fresh.key);
    if (QTreeWidgetItem* row = pageRow(thisTilePage->key))
        row->setText(2, QString::number(thisTilePage->pageElements->Count()));
    TileButtonControl* c = BrioPanels_Design_Element_NewTileButton();
    // The tag must be in place before the highlight below, which finds the control by it.
    c->tag = tagOf(fresh);
    BrioPanels_Design_Element_Configure_TileButton(c, fresh);
    window.ChangesMade = true;
    // The reload marks the entry of selectedTileElement, so the selection is set before it.
    BrioPanels_Design_Elements_ListLoad();
    BrioPanels_Design_Element_Highlight(selectedTileElement, true);
    ScreenTiles_Design_Element_Render(selectedTileElement, false);
}

void TileDesigner::BrioPanels_Design_Element_Add(const QString& type, int cellIndex, const clsTileElement* source)
{
    // The columns are tested because the cell index is divided by them below.
    if (type != QLatin1String("button") || !editable || col_->tileCols <= 0)
        return;
    clsTileElement from;
    if (source) {
        from = *source;
    } else {
        // A new button starts at one cell, centred, with the designer's default font.
        from.elementHeight = 1;
        from.elementWidth = 1;
        from.elementFont = QStringLiteral("[designer]~Roboto");
        from.elementJustification = QStringLiteral("C");
        from.elementTransparency = 0;
    }
    // Turns the cell index, counted from 0, into a row and a column counted from 1: in a grid of
    // 21 columns, cell 24 gives row 24 / 21 + 1 = 2 and column 24 - 21 + 1 = 4.
    const int row = cellIndex / col_->tileCols + 1;
    const int col = cellIndex - (row - 1) * col_->tileCols + 1;
    frmScreenRecoElement d(&window);
    // The check called from inside the dialog reads the fields through this pointer. The dialog is
    // a local object, so the pointer is cleared once it is done.
    dialog_ = &d;
    // Empty for a new button, so the check has no existing button to leave out of account.
    updating_.reset();
    fillDialog(d,
               source && !source->elementCaption.isEmpty() ? QStringLiteral("Paste Tile Button")
                                                           : QStringLiteral("Add Tile Button"),
               from, row, col);
    // A paste counts as changed from the start, so confirming it unaltered still adds the button.
    // A new button must be edited first.
    d.ChangesMade = source != nullptr;
    d.showModal();
    if (!d.Cancel && d.ChangesMade)
        storeButton(readDialog());
    dialog_ = nullptr;
    d.unload();
}

void TileDesigner::BrioPanels_Design_Element_Update()
{
    if (!selectedTileElement || !editable)
        return;
    // Keeps the button alive after the selection is reset and the page's list has let it go.
    const auto old = selectedTileElement;
    frmScreenRecoElement d(&window);
    dialog_ = &d;
    // Passed to the check, so that the button being updated can be told apart from the others on
    // the page.
    updating_ = old;
    {
        // The scope ends the hourglass before the dialog waits for the user.
        ui::HourglassGuard busy;
        fillDialog(d, QStringLiteral("Update Tile Button"), *old, old->elementRow, old->elementCol);
    }
    d.ChangesMade = false;
    d.showModal();
    if (!d.Cancel && d.ChangesMade) {
        const clsTileElement fresh = readDialog();
        // The order matters: the control is found through the old position, then the old key is
        // freed, so the fresh button can be stored even under the same key.
        ScreenTiles_Design_Element_Render(old, true);
        thisTilePage->pageElements->Remove(old->key);
        selectedTileElement.reset();
        storeButton(fresh);
    }
    updating_.reset();
    dialog_ = nullptr;
    d.unload();
}

bool TileDesigner::BrioPanels_Design_Element_Validate()
{
    // With no dialog open, or another frame shown, the dialog is not editing a tile button and
    // nothing is to be checked.
    if (!dialog_ || !dialog_->frElement[12] || dialog_->frElement[12]->isHidden())
        return true;
    frmScreenRecoElement& d = *dialog_;
    TileButtonFields f{d.txtTileButtonRow->text(),    d.txtTileButtonCol->text(),
                       d.txtTileButtonHeight->text(), d.txtTileButtonWidth->text(),
                       d.txtTileButtonTransparency->text(), d.txtTileButtonCaption->text(),
                       d.txtTileButtonScript->text()};
    TileCheck r = BrioPanels_CheckButton(f, col_->tileRows, col_->tileCols, *thisTilePage->pageElements, updating_.get());
    // The check may put the fields into another form, so the values are written back whether it
    // passes or not; the user sees what was judged.
    d.txtTileButtonRow->setText(f.row);
    d.txtTileButtonCol->setText(f.col);
    d.txtTileButtonHeight->setText(f.height);
    d.txtTileButtonWidth->setText(f.width);
    d.txtTileButtonTransparency->setText(f.transparency);
    // Each further check runs when the ones before it passed, so one message at most is shown.
    if (!r)
        r = BrioPanels_CheckText(QStringLiteral("Caption"), f.caption, true);
    if (!r)
        r = BrioPanels_CheckText(QStringLiteral("Script"), f.script);
    if (!r)
        return true;
    refuse(*r);
    // The refusal names its field. Caption and Script appear in two spellings, the capitalised
    // ones being the labels handed to the text check above. A name not listed here leads to the
    // row field.
    QLineEdit* focus = r->field == QLatin1String("caption")        ? d.txtTileButtonCaption
                       : r->field == QLatin1String("script")       ? d.txtTileButtonScript
                       : r->field == QLatin1String("transparency") ? d.txtTileButtonTransparency
                       : r->field == QLatin1String("col")          ? d.txtTileButtonCol
                       : r->field == QLatin1String("height")       ? d.txtTileButtonHeight
                       : r->field == QLatin1String("width")        ? d.txtTileButtonWidth
                       : r->field == QLatin1String("Caption")      ? d.txtTileButtonCaption
                       : r->field == QLatin1String("Script")       ? d.txtTileButtonScript
                                                                   : d.txtTileButtonRow;
    focus->setFocus();
    return false;
}

bool TileDesigner::BrioPanels_Design_Element_ValidateClass(int row, int col, const clsTileElement& b)
{
    // Used for a drop, where the values come from the pointer and not from the dialog's fields.
    if (const TileCheck r = BrioPanels_CheckMove(row, col, b, *thisTilePage->pageElements)) {
        refuse(*r);
        return false;
    }
    return true;
}

void TileDesigner::BrioPanels_Design_Element_Remove()
{
    const auto b = selectedTileElement;
    if (!b || !editable)
        return;
    if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the selected Tile Button?"), ui::Buttons::YesNo,
                   ui::Icon::Question, QStringLiteral("Delete Tile Button"))
        != ui::Answer::Yes)
        return;
    // b still holds the button after it has left the list, which the release of its control below
    // depends on.
    thisTilePage->pageElements->Remove(b->key);
    if (QTreeWidgetItem* row = pageRow(thisTilePage->key))
        row->setText(2, QString::number(thisTilePage->pageElements->Count()));
    window.ChangesMade = true;
    ScreenTiles_Design_Element_Render(b, true);
    // The selection is dropped before the reload, so no entry is matched with the deleted button.
    // The first remaining entry is selected instead.
    selectedTileElement.reset();
    BrioPanels_Design_Elements_ListLoad();
    if (window.lvElements->count() > 0) {
        QListWidgetItem* first = window.lvElements->item(0);
        window.lvElements->setCurrentItem(first);
        window.lvElements->scrollToItem(first);
        selectedTileElement = thisTilePage->pageElements->Item(first->data(Qt::UserRole).toString());
        BrioPanels_Design_Element_Highlight(selectedTileElement, true);
    }
}

void TileDesigner::BrioPanels_Design_Elements_RemoveAll()
{
    // This frees the controls; the page keeps its buttons. Marks, tags and visibility are reset,
    // so the pool can serve the next page.
    for (const auto& b : *thisTilePage->pageElements)
        ScreenTiles_Design_Element_Render(b, true);
    // Controls of buttons no longer on the page are freed as well.
    for (TileButtonControl* c : tileButton) {
        c->hide();
        c->highlighted = false;
        c->tag.clear();
    }
}

void TileDesigner::BrioPanels_Design_Elements_ListSetup()
{
    // The entries begin with the padded row and column, so sorting by text puts the buttons in
    // grid order.
    window.lvElements->setSortingEnabled(true);
    window.lvElements->setToolTip(QStringLiteral("Tile Element"));
}

void TileDesigner::BrioPanels_Design_Elements_ListLoad()
{
    QListWidget* list = window.lvElements;
    // Clearing and refilling would otherwise report changes of the current entry.
    list->blockSignals(true);
    list->clear();
    for (const auto& b : *thisTilePage->pageElements) {
        QString kind = b->elementType;
        if (!kind.isEmpty())
            kind[0] = kind.at(0).toUpper();
        auto* item = new QListWidgetItem(b->key + QStringLiteral(" (") + kind + QStringLiteral(")"), list);
        // The bare key is kept beside the text, because the text shown has the type added, as in
        // "Row 03 Col 012 (Button)".
        item->setData(Qt::UserRole, b->key);
        // Compares the items themselves and not their keys, so a replaced button must already be
        // the selection when this runs.
        if (b == selectedTileElement)
            list->setCurrentItem(item);
    }
    list->sortItems();
    list->blockSignals(false);
}

// --- mouse ----------------------------------------------------------------------------------------------

void TileDesigner::gridPress(int cell, Qt::MouseButton button)
{
    if (button != Qt::RightButton || !editable)
        return;
    // Buttons are stored with a page, so without one there is nowhere to put them.
    if (!col_->tilePages || col_->tilePages->Count() == 0) {
        ui::MsgBox(QStringLiteral("You must add a Page to your Tile Collection first."), ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Cannot Add Elements"));
        return;
    }
    // Remembered for the command, which runs after the menu has closed. It counts from 0 and
    // becomes a row and column when the button is added.
    popupCellIndex = cell;
    addMenu();
}

// The Button and Paste items of an empty cell or of the element list's empty space.
void TileDesigner::addMenu()
{
    QMenu menu(&window);
    menu.setObjectName(QStringLiteral("popGraphicalElements"));
    QString chosen;
    QAction* add = menu.addAction(QStringLiteral("&Button"));
    add->setObjectName(QStringLiteral("popAddGUIButton"));
    QObject::connect(add, &QAction::triggered, &menu, [&chosen] { chosen = QStringLiteral("popAddGUIButton"); });
    // Paste appears only while a button has been copied; the buffer outlives the designer, so it
    // may come from another collection.
    if (copiedTileElement) {
        menu.addSeparator()->setObjectName(QStringLiteral("sepGraphicalElements"));
        QAction* paste = menu.addAction(QStringLiteral("&Paste"));
        paste->setObjectName(QStringLiteral("popPasteElement"));
        QObject::connect(paste, &QAction::triggered, &menu, [&chosen] { chosen = QStringLiteral("popPasteElement"); });
    }
    if (menuDriver())
        chosen = menuDriver()(menu);
    else
        menu.exec(QCursor::pos());
    // Both commands open a dialog, so they wait for the timer.
    if (chosen == QLatin1String("popAddGUIButton"))
        deferred(QStringLiteral("tilebutton_add"));
    else if (chosen == QLatin1String("popPasteElement"))
        deferred(QStringLiteral("tilebutton_paste"));
}

void TileDesigner::buttonMenu()
{
    // The attribute buffer is the designer's own, shared with the graphical buttons of pages.
    CopiedAttributes& buffer = copiedAttributes();
    QStringList shown = {QStringLiteral("popEdit"), QStringLiteral("popDelete"), QStringLiteral("popEditSep"),
                         QStringLiteral("popCopy"), QStringLiteral("popCopyButton"), QStringLiteral("popCopyColors")};
    if (buffer.any())
        shown << QStringLiteral("popPasteColors");
    // The same list serves twice, so an item that is shown can also be chosen.
    const QString chosen = popup(shown, shown);
    // Read after the menu has closed, since the selection is what the commands work on.
    const auto b = selectedTileElement;
    if (!b)
        return;
    if (chosen == QLatin1String("popEdit")) {
        deferred(QStringLiteral("tilebutton_update"));
    } else if (chosen == QLatin1String("popDelete")) {
        BrioPanels_Design_Element_Remove();
    } else if (chosen == QLatin1String("popCopy")) {
        // The buffer shares the button item. An update or a drag stores a new item in the page, so
        // neither alters what will be pasted.
        copiedTileElement = b;
    } else if (chosen == QLatin1String("popCopyColors")) {
        buffer = {b->elementBackgroundRGB, b->elementCaptionRGB, b->elementBorderRGB, b->elementJustification,
                  b->elementTransparency};
    } else if (chosen == QLatin1String("popPasteColors")) {
        b->elementBackgroundRGB = buffer.background;
        b->elementCaptionRGB = buffer.caption;
        b->elementBorderRGB = buffer.border;
        b->elementJustification = buffer.justification;
        b->elementTransparency = buffer.transparency;
        // Sets up the control again, because a new justification can also change how the caption's
        // size is found.
        ScreenTiles_Design_Element_Render(b, false);
        window.ChangesMade = true;
    }
}

void TileDesigner::tileButton_MouseDown(TileButtonControl& c, Qt::MouseButton button, QPoint pos,
                                        Qt::KeyboardModifiers modifiers)
{
    const auto b = BrioPanels_Design_GetTileElement(QStringLiteral("button"), c.index());
    // The selection moves in read-only mode too; the test below stops just the dragging and the
    // menu.
    BrioPanels_Design_Element_Highlight(selectedTileElement, false);
    selectedTileElement = b;
    BrioPanels_Design_Element_Highlight(b, true);
    if (!editable || !b)
        return;
    if (button == Qt::LeftButton) {
        pressed_ = &c;
        // A press alone is no drag. grab_ keeps where in the button it was seized, and the row and
        // column are the outline's starting place.
        dragging_ = false;
        grab_ = pos;
        dragRow_ = b->elementRow;
        dragCol_ = b->elementCol;
    } else if (button == Qt::RightButton && !(modifiers & Qt::ShiftModifier)) {
        buttonMenu();
    }
}

void TileDesigner::tileButton_MouseMove(TileButtonControl& c, QPoint pos, bool leftHeld)
{
    if (!pressed_)
        return;
    // The button comes from the control that was pressed, as that is the one being moved.
    const auto b = BrioPanels_Design_GetTileElement(QStringLiteral("button"), pressed_->index());
    if (!b)
        return;
    // The status line takes a cell index counted from 0: row 2, column 4 in a grid of 21 columns
    // is (2 - 1) * 21 + 4 - 1 = 24.
    window.updateStatus((b->elementRow - 1) * col_->tileCols + b->elementCol - 1, col_->tileCols);
    if (!leftHeld)
        return;
    CellGrid* g = window.pageGrid;
    dragging_ = true;
    // The button's top-left corner moved by the pointer's travel, snapped to the nearest cell; the
    // outline stays where the button would run off the grid.
    const QPoint corner = c.pos() + (pos - grab_);
    const DragCell nearest = Design_NearestCell(corner.x(), corner.y(), g->cellWidth(), g->cellHeight(), col_->tileCols,
                                                col_->tileRows);
    const DragCell snapped = Design_DragSnap(nearest, {dragRow_, dragCol_}, b->elementWidth, b->elementHeight,
                                             col_->tileCols, col_->tileRows);
    // The outline's cell is remembered as the fallback for the next move. The button itself keeps
    // its place until the release.
    dragRow_ = snapped.row;
    dragCol_ = snapped.col;
    g->setDragOutline(QRect((dragCol_ - 1) * g->cellWidth(), (dragRow_ - 1) * g->cellHeight(),
                            b->elementWidth * g->cellWidth(), b->elementHeight * g->cellHeight()));
}

void TileDesigner::tileButton_MouseUp(TileButtonControl& c, QPoint pos)
{
    CellGrid* g = window.pageGrid;
    g->setDragOutline({});
    // Both facts are taken before the press is forgotten below, so any return after that leaves a
    // clean state for the next press.
    const bool moved = dragging_ && pressed_;
    const auto b = pressed_ ? BrioPanels_Design_GetTileElement(QStringLiteral("button"), pressed_->index()) : nullptr;
    pressed_.clear();
    dragging_ = false;
    if (!moved || !b)
        return;
    const QPoint corner = c.pos() + (pos - grab_);
    const DragCell nearest = Design_NearestCell(corner.x(), corner.y(), g->cellWidth(), g->cellHeight(), col_->tileCols,
                                                col_->tileRows);
    const TileCell drop = BrioPanels_DropCell(nearest.row, nearest.col, *b, col_->tileRows, col_->tileCols);
    // Back on its own cell, the button has not moved, and no change is recorded.
    if (drop.row == b->elementRow && drop.col == b->elementCol)
        return;
    if (!BrioPanels_Design_Element_ValidateClass(drop.row, drop.col, *b))
        return;
    // The control is released while the button still has its old position, and the old key is
    // removed before the copy is stored under the new one.
    ScreenTiles_Design_Element_Render(b, true);
    thisTilePage->pageElements->Remove(b->key);
    selectedTileElement.reset();
    // Works on a copy, so the old item keeps its values for others who hold it.
    clsTileElement fresh = *b;
    fresh.elementRow = qint16(drop.row);
    fresh.elementCol = qint16(drop.col);
    fresh.key = colTileElems::keyOf(drop.row, drop.col);
    storeButton(fresh);
}

void TileDesigner::tileButton_DblClick(TileButtonControl& c)
{
    Q_UNUSED(c);
    // The second click is followed by a release of its own; with the press forgotten, that release
    // cannot end a drag.
    pressed_.clear();
    dragging_ = false;
    if (editable)
        BrioPanels_Design_Element_Update();
}

void TileDesigner::elementsPress(QListWidgetItem* item, Qt::MouseButton button)
{
    // The old button loses its highlight first, since its control is looked up through the
    // selection that is about to change.
    BrioPanels_Design_Element_Highlight(selectedTileElement, false);
    selectedTileElement.reset();
    if (item) {
        selectedTileElement = thisTilePage->pageElements->Item(item->data(Qt::UserRole).toString());
        BrioPanels_Design_Element_Highlight(selectedTileElement, true);
    }
    if (button != Qt::RightButton || !editable)
        return;
    // On an entry the button's menu opens; on the empty space the add menu does, provided there is
    // a page to add to.
    if (item)
        buttonMenu();
    else if (col_->tilePages && col_->tilePages->Count() > 0)
        addMenu();
}

// --- File menu ------------------------------------------------------------------------------------------

void TileDesigner::save()
{
    if (!editable)
        return;
    // The working page is stored into the collection first, as the check and the save below read
    // the collection and not the copy. The change then counts for the collection, so it stays
    // pending if the check refuses.
    if (window.ChangesMade) {
        thisTilePage = BrioPanels_PagePending(*col_, *thisTilePage, true);
        window.ChangesMade = false;
        tileChangesMade = true;
    }
    // With nothing changed, the window just closes and nothing is written.
    if (tileChangesMade) {
        if (!BrioPanels_Validate(txtTileName->text())) {
            if (txtTileName->text().isEmpty())
                txtTileName->setFocus();
            return;
        }
        // Name, upscaling and alignment live in the fields until this point and enter the
        // collection once the check has passed. Rows and columns were taken over when their fields
        // were left.
        BrioPanels_TakeSettings(*col_, txtTileName->text(), ckTileHUpscale->isChecked(), cmbTileHAlign->currentText(),
                                ckTileVUpscale->isChecked(), cmbTileVAlign->currentText());
        thisTileCol = col_;
        if (!BrioPanels_Save(serverLink())) {
            // Nothing is lost: the designer stays open on what was designed.
            window.status->setText(
                QStringLiteral("The collection was not saved: the server did not take it. Your changes are still here."));
            return;
        }
        // This becomes the result of BrioPanels_DesignWindow, which tells the caller to read the
        // list again.
        saved = true;
    }
    window.closeByCode(false);
}

void TileDesigner::exportCollection()
{
    if (!editable)
        return;
    // The export reads the collection, which lacks what is still in the fields or on the working
    // page, so pending changes must be saved first.
    if (window.ChangesMade || tileChangesMade) {
        ui::MsgBox(QStringLiteral("You cannot export a BrioPanels Collection while changes are pending."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Changes Pending"));
        return;
    }
    thisTileCol = col_;
    BrioPanels_Export();
}

void TileDesigner::exit()
{
    if (editable && (window.ChangesMade || tileChangesMade)) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                        ui::Icon::Question, QStringLiteral("Changes Pending"));
        if (a == ui::Answer::Yes) {
            // save closes the window itself when it succeeds; when the check or the server
            // refuses, the window stays open.
            save();
            return;
        }
        if (a == ui::Answer::Cancel)
            return;
        // The answer was No: the window closes without a save, and saved remains false.
        window.closeByCode(true);
        return;
    }
    window.closeByCode(false);
}

// --- the way in -----------------------------------------------------------------------------------------

bool BrioPanels_DesignWindow(const std::shared_ptr<clsTileCol>& working, const std::shared_ptr<clsTilePage>& page,
                             bool changesMade)
{
    static ScreenEditState noScreen;
    // The window belongs to a modal window already open, or else to the main window's parent for
    // dialogs.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && mainWindow())
        parent = mainWindow()->dialogParent();
    frmScreenDesigner w(noScreen, parent);
    bool saved = false;
    {
        // The inner scope destroys the designer before the window it refers to, which also removes
        // its hooks from the window.
        TileDesigner d(w, working, page);
        if (!d.BrioPanels_Design_RenderDialog(true, true))
            return false;
        // Set after the first rendering, so that opening counts as no change to the page. The
        // caller decides whether the collection starts as changed, as it does for a paste.
        w.ChangesMade = false;
        d.tileChangesMade = changesMade;
        if (d.txtTileName->text().trimmed().isEmpty() && d.editable)
            d.txtTileName->setFocus();
        w.showModal();
        // Copied out because the designer is gone once the scope ends.
        saved = d.saved;
    }
    w.saveLayout();
    return saved;
}

} // namespace qv::admin
