/*
 * Shows which buttons a tap-spot collection would give on a chosen screen map, using the designer
 * window in preview mode. The command loads the maps, builds the window and a SpotsPreviewMode on
 * the stack, and runs the window modally. Choosing a map renders it, replaces the working page
 * with an empty one of the host's size, computes the buttons from the host text, and gives them
 * both to the page as elements and to the layer that paints them. The layer reads the window's
 * host screen through a pointer, so the window must outlive its painting.
 */
#include "admin/designer/ui/spotspreview.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/ui/errorbox.h"
#include "admin/designer/cells.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/designer/ui/guicontrols.h"
#include "admin/overlays/ui/frmspots.h"
#include "admin/recognition/screenmaps.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QToolTip>

namespace qv::admin {

namespace {

// Milliseconds of a clock that only moves forward.
qint64 ticks()
{
    // One clock serves all calls and starts with the first. The added 1 keeps a stored time
    // distinct from the 0 that start() puts in previewLoadTimestamp.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + 1;
}

} // namespace

// --- the button layer ------------------------------------------------------------------------------

SpotButtonLayer::SpotButtonLayer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guiButtons"));
    // Qt then fills no background before the paint, so the layer draws nothing but its buttons.
    setAttribute(Qt::WA_NoSystemBackground);
}

QRect SpotButtonLayer::buttonRect(const SpotButton& b) const
{
    // Rows and columns count from 1, pixels from 0. With cells of 8 by 16, row 2, column 5 and
    // width 10 give x 32, y 16, 80 wide and 16 high. A button is one row high.
    return QRect((b.col - 1) * cellW_, (b.row - 1) * cellH_, b.width * cellW_, cellH_);
}

void SpotButtonLayer::setButtons(const QList<SpotButton>& buttons, int cellWidth, int cellHeight, const HostScreen* host)
{
    buttons_ = buttons;
    cellW_ = cellWidth;
    cellH_ = cellHeight;
    // Only the pointer is kept. The expressions run again at each paint, so the screen must stay
    // alive and a changed screen shows at the next paint.
    host_ = host;
    // The mask is the union of the button rectangles and depends on the cell size, so buttons,
    // cell size and mask have to change together.
    QRegion shape;
    for (const SpotButton& b : buttons_)
        shape += buttonRect(b);
    // A widget without a shape would cover the whole grid.
    setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
    update();
}

ButtonFace SpotButtonLayer::face(const SpotButton& b) const
{
    // The button as the page element it stands for, painted as the designer paints a graphical
    // button: a caption directive sets the width, and the expression's match gives the text. Each
    // button stands for its own match, so a spot found twice on a row is not "too many".
    clsRefElement e;
    e.elementType = QStringLiteral("guibutton");
    e.elementValue = b.value;
    e.elementHostRow = qint16(b.hostRow);
    e.elementHostCol = qint16(b.hostCol);
    e.elementInputFormat = b.inputFormat;
    return Design_GUIButtonFace(e, host_ ? *host_ : HostScreen{}, true);
}

void SpotButtonLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setFamily(QStringLiteral("Roboto"));
    // Two thirds of the cell height, but at least 6 pixels: a cell of 16 gives 10, a cell of 8
    // would give 5 and gets 6.
    f.setPixelSize(qMax(6, cellH_ * 2 / 3));
    for (const SpotButton& b : buttons_)
        Design_PaintButton(p, buttonRect(b), face(b), f, true);
}

bool SpotButtonLayer::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        for (const SpotButton& b : buttons_)
            if (buttonRect(b).contains(help->pos())) {
                // Passing the rectangle makes Qt take the tip down once the pointer leaves this
                // button.
                QToolTip::showText(help->globalPos(), b.tooltip, this, buttonRect(b));
                return true;
            }
        QToolTip::hideText();
        // Ignoring the event lets Qt offer the tip request to the parent widget.
        e->ignore();
        return true;
    }
    // The preview's buttons take no input.
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Reporting the event as handled keeps clicks on a button from reaching the grid below.
        return true;
    default:
        return QWidget::event(e);
    }
}

// --- the preview mode ----------------------------------------------------------------------------

SpotsPreviewMode::SpotsPreviewMode(frmScreenDesigner& window, ScreenEditState& state, const QString& collectionName)
    : w_(window), state_(state), name_(collectionName)
{
}

bool SpotsPreviewMode::start()
{
    w_.mode = DesignerMode::Preview;
    designerMode = QStringLiteral("preview");
    w_.editable = false;
    w_.mnuFile->menuAction()->setVisible(false);
    w_.mnuView->menuAction()->setVisible(false);
    // Both callbacks capture this object, so it must live as long as the window can still deliver
    // list events.
    w_.previewMapClick = [this](QListWidgetItem* item) { mapClick(item); };
    w_.previewDoubleClick = [this](QListWidgetItem* item) { doubleClick(item); };
    // The grid is the layer's parent and deletes it, so this class does not.
    layer = new SpotButtonLayer(w_.hostGrid);

    QListWidget* list = w_.lvElements;
    // Blocked while the list is filled and the first row is chosen, so that no selection signal
    // starts a load; loadSelected() is called once below instead.
    list->blockSignals(true);
    list->clear();
    for (const auto& map : screenMaps) {
        auto* item = new QListWidgetItem(map->mapName, list);
        const QString emulation = map->mapEmulation.trimmed();
        item->setData(Qt::UserRole, QStringLiteral("MAP-") + map->mapName);
        item->setData(Qt::UserRole + 1, emulation.isEmpty() ? QStringLiteral("n/a") : emulation);
    }
    list->sortItems();
    // The first map in sorted order is the default. A remembered name replaces it only when a row
    // matches it exactly, case included.
    QListWidgetItem* chosen = list->count() > 0 ? list->item(0) : nullptr;
    if (!w_.rememberedPreviewScreen.isEmpty()) {
        const auto found = list->findItems(w_.rememberedPreviewScreen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            chosen = found.first();
    }
    // loadSelected() reads the list's current item, so the choice has to be set before it is
    // called.
    list->setCurrentItem(chosen);
    list->blockSignals(false);
    if (!chosen || !loadSelected())
        return false;
    w_.setWindowTitle(QStringLiteral("Previewing Velmora Tap Spot Collection '") + name_ + QStringLiteral("'"));
    list->setToolTip(QStringLiteral("Click a screen map to preview tap spots. Double-click to toggle."));
    w_.previewLoadTimestamp = 0;
    w_.previewShowButtons = true;
    // loadSelected() has already set the layer's visibility from the flag's earlier value, so the
    // layer is shown explicitly once the flag is true.
    layer->show();
    return true;
}

// The order matters: the host screen must be rendered before the working page can take its size,
// and the page must exist before showButtons() adds elements to it. A failed render returns before
// the page is replaced.
bool SpotsPreviewMode::loadSelected()
{
    QListWidgetItem* item = w_.lvElements->currentItem();
    if (!item)
        return false;
    const auto map = screenMaps.Item(item->text());
    state_.emulation = map ? map->mapEmulation.trimmed() : QString();
    w_.setMapFile(item->text());
    if (!w_.RenderDialog())
        return false;
    // The working page: as large as the host screen, empty; the buttons are made on it.
    state_.theseReformatScreens = colRefScreens{};
    clsRefScreen fresh;
    fresh.screenDeviceCols = qint16(w_.host.cols);
    fresh.screenDeviceRows = qint16(w_.host.rows);
    fresh.screenBackground = QStringLiteral("black");
    fresh.screenPage = 1;
    w_.thisRefScreen = state_.theseReformatScreens.Add(fresh, RefScreen_Key(w_.host.cols, w_.host.rows, 1));
    // The window's page description must point to the same new page and carry its size, or it
    // would still refer to the page of the previous map.
    w_.page.page = w_.thisRefScreen;
    w_.page.cols = w_.host.cols;
    w_.page.rows = w_.host.rows;
    showButtons();
    return true;
}

void SpotsPreviewMode::showButtons()
{
    // The result is kept in the member because the layer's list, the page elements and the error
    // text below all come from it.
    last = Spots_PreviewButtons(tapSpots, w_.host.text, w_.host.rows, w_.host.cols);
    for (const SpotButton& b : last.buttons) {
        clsRefElement e;
        e.elementType = QStringLiteral("guibutton");
        e.elementRow = qint16(b.row);
        e.elementCol = qint16(b.col);
        e.elementValue = b.value;
        e.elementHeight = 1;
        e.elementWidth = qint16(b.width);
        e.elementHostCol = qint16(b.hostCol);
        e.elementHostRow = qint16(b.hostRow);
        e.elementLength = qint16(b.length);
        e.elementScript = b.script;
        e.elementInputFormat = b.inputFormat;
        w_.thisRefScreen->screenElements.Add(e, RefElement_Key(b.row, b.col));
    }
    // Position 0, 0 in the grid with the grid's full size makes layer and grid coordinates agree.
    // It is repeated for each map because the grid's size and cells can differ after a render.
    layer->setGeometry(0, 0, w_.hostGrid->width(), w_.hostGrid->height());
    layer->setButtons(last.buttons, w_.hostGrid->cellWidth(), w_.hostGrid->cellHeight(), &w_.host);
    layer->setVisible(w_.previewShowButtons);
    // Reported last, so the buttons that were found are already in place when the message appears.
    if (!last.error.isEmpty())
        ui::MsgBox(last.error + QStringLiteral("\r\n\r\nPlease review your Regular Expression [regex] for syntax errors "
                                               "and try again."),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("ScreenReco_Design_LoadDynamicContentTapSpots"));
}

void SpotsPreviewMode::mapClick(QListWidgetItem* item)
{
    // A click on the map already shown changes nothing, which leaves its buttons hidden or visible
    // as the user last set them.
    if (!item || item->text() == w_.host.mapName)
        return;
    ui::setHourglass(true);
    w_.previewLoadTimestamp = ticks();
    w_.previewShowButtons = true;
    // The load uses the list's current item, not the argument, so the clicked row must already be
    // current.
    loadSelected();
    ui::setHourglass(false);
}

void SpotsPreviewMode::doubleClick(QListWidgetItem* item)
{
    // The double click whose first press loaded the map does not count.
    const qint64 since = ticks() - w_.previewLoadTimestamp;
    // With an interval of 400, a double click 250 ms after the load is ignored and one 700 ms
    // after it toggles the buttons. The lower bound of 100 holds even when the system interval is
    // shorter.
    if (!item || item->text() != w_.host.mapName || since <= qMax(100, QApplication::doubleClickInterval()))
        return;
    w_.previewShowButtons = !w_.previewShowButtons;
    layer->setVisible(w_.previewShowButtons);
}

// --- the command ---------------------------------------------------------------------------------

void Spots_Collection_Preview(const QString& collectionName)
{
    RunGuarded("Spots_Collection_Preview", [&] {
        // start() lists screenMaps, so the maps must be loaded before the window is built.
        ScreenReco_ScreenMaps_Load(serverLink());
        if (screenMaps.Count() == 0) {
            ui::MsgBox(QStringLiteral("There are no screen maps in the collection. You must Export Screen Maps first."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("No Screen Maps"));
            return;
        }
        ui::setHourglass(true);
        ScreenEditState state;   // the preview's working pages; nobody reads them afterwards
        // An open modal dialog is preferred as parent, so the preview belongs to the dialog it was
        // called from; the main window is the fallback.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent && mainWindow())
            parent = mainWindow()->dialogParent();
        frmScreenDesigner w(state, parent);
        // Declared after the window and the state it refers to, so it is destroyed before them.
        SpotsPreviewMode preview(w, state, collectionName);
        const bool shown = preview.start();
        // Turned off before showModal(), which returns only when the window closes. When start()
        // failed, the window is not shown but the steps after it still run.
        ui::setHourglass(false);
        if (shown)
            w.showModal();
        w.saveLayout();
        w.thisRefScreen.reset();
    });
}

void installSpotsPreview()
{
    spotsPreviewer() = [](const QString& name) { Spots_Collection_Preview(name); };
}

} // namespace qv::admin
