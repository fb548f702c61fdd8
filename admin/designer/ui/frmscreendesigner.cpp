/*
 * Drives the modal window in which a reformatted page is laid out beside the host screen it draws
 * from, and in which recognition strings or screen variables are marked on the host screen alone.
 * ScreenReco_Design_Open makes sure a screen map is chosen, builds the window, calls open and then
 * showModal, and turns the Cancel and save-all flags into its result. open takes a working copy of
 * the stored page, and RenderDialog loads the host map, renders the page from it and lays out the
 * grids. Mouse, list and menu events move one shared selection and end in adding, updating,
 * dragging or removing an element. Added, updated and dragged elements pass through storeNew, and
 * storePage copies the result back on Save.
 */
#include "admin/designer/ui/frmscreendesigner.h"

#include "admin/core/designerlink.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/textroutines.h"
#include "admin/core/ui/errorbox.h"
#include "admin/designer/cells.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/recognition/elementops.h"
#include "admin/recognition/mapmanager.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/recognition/ui/editorlinks.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "common/placement_widget.h"
#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QApplication>

#include <stdexcept>

namespace qv::admin {

// Holds the copied element itself, not a clone, at file scope, so it outlasts the designer window
// it was copied in. Paste takes the element type from it and passes it on as a template.
std::shared_ptr<clsRefElement> elementClipboard;

// The colours and attributes last confirmed for one element kind, kept until the program ends. The
// first request for a kind inserts an empty entry, and Element_Add reads empty attributes as
// nothing remembered. Do not hold the reference across a call that may insert another kind, as the
// hash may then move its entries.
RememberedLook& rememberedLook(const QString& kind)
{
    static QHash<QString, RememberedLook> looks;
    return looks[kind];
}

namespace {

// 2000 twips at 96 dpi: the element list's width.
constexpr int kListWidth = 133;

// The position in this table is the colour index handed to
// ScreenReco_Design_Color_GetColorfromIndex, so the order must match that function's numbering;
// Element_Add likewise counts on 0 being black and 2 being green.
const char* const kColourItems[8] = {"Black", "Blue", "Green", "Turquoise", "Red", "Pink", "Yellow", "White"};

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The number of the frame in the element dialog that edits this kind. -1 marks a kind without such
// a frame, and Element_Add and Element_Update then pass it to graphicalAdd or graphicalUpdate.
int frameOf(const QString& kind)
{
    if (kind == QLatin1String("constant"))
        return 4;
    if (kind == QLatin1String("variable"))
        return 5;
    if (kind == QLatin1String("copy"))
        return 6;
    if (kind == QLatin1String("input"))
        return 7;
    return -1;
}

// Index into the dialog's arrays of colour lists and attribute boxes: constant 0, variable 1, copy
// 2, input 3. An unknown kind would give -5, so callers test frameOf first.
int listOf(const QString& kind)
{
    return frameOf(kind) - 4;
}

// Completes the "Add " and "Update " captions. Whatever is not one of the first three kinds gets
// the input title, which holds because the callers have already turned away kinds without a frame.
QString kindTitle(const QString& kind)
{
    if (kind == QLatin1String("constant"))
        return QStringLiteral("Reformatting Constant");
    if (kind == QLatin1String("variable"))
        return QStringLiteral("Reformatting Variable");
    if (kind == QLatin1String("copy"))
        return QStringLiteral("Reformatting Copy Block");
    return QStringLiteral("Reformatting Input Field");
}

// Start and end are passed on unchanged, and both belong to the range, as the loops in Highlight
// show.
QList<QPair<int, int>> pairs(const QList<CellRange>& ranges)
{
    QList<QPair<int, int>> out;
    for (const CellRange& r : ranges)
        out.append({r.start, r.end});
    return out;
}

// Spreads a stored code over the boxes: first character bold, second underline, third blink, last
// italic. "1001" ticks bold and italic. Missing positions count as off, so an empty code clears
// all four, and so does "HOST", which contains no 1.
void setAttributeBoxes(frmScreenRecoElement& d, int i, const QString& code)
{
    const auto at = [&](int k) { return code.size() > k && code.at(k) == QLatin1Char('1'); };
    d.ckAttBold[i]->setChecked(at(0));
    d.ckAttUnderline[i]->setChecked(at(1));
    d.ckAttBlink[i]->setChecked(at(2));
    // Italic is taken from the last character rather than from a fixed position, so a code longer
    // than four characters still yields it.
    d.ckAttItalic[i]->setChecked(!code.isEmpty() && code.back() == QLatin1Char('1'));
}

// The way back from the boxes to the stored code. The host box can be null for a kind, so its
// pointer is tested before it is read.
QString attributeCode(const frmScreenRecoElement& d, int i)
{
    const bool host = d.ckAttHost[i] && d.ckAttHost[i]->isChecked();
    return ScreenReco_Design_Attribute_GetStorageCode(d.ckAttBold[i]->isChecked(), d.ckAttUnderline[i]->isChecked(),
                                                     d.ckAttBlink[i]->isChecked(), d.ckAttItalic[i]->isChecked(), host);
}

// Text to number, rounded and then narrowed to the 16 bits of the element's position and size
// fields.
qint16 number(const QLineEdit* e)
{
    return qint16(Design_RoundEven(Val(e->text())));
}

} // namespace

// When set, openMenu asks this function for the chosen item instead of showing the popup; an empty
// result means nothing was chosen. The static is shared by all designer windows.
std::function<std::optional<MenuItem>(frmScreenDesigner&)>& frmScreenDesigner::menuDriver()
{
    static std::function<std::optional<MenuItem>(frmScreenDesigner&)> driver;
    return driver;
}

// The widgets are built first because the orientation and font steps write to them. The two global
// hooks installed at the end capture this window, which is why the destructor empties them.
frmScreenDesigner::frmScreenDesigner(ScreenEditState& state, QWidget* parent) : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("frmScreenDesigner"));
    setWindowTitle(QStringLiteral("Screen Recognition and Reformat Designer"));
    setModal(true);
    build();
    // Orientation from the placement's extra text: "H" horizontal, anything else vertical.
    const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, common::Form_DesktopWidthTwips(),
                                             common::Form_DesktopHeightTwips());
    // The extra text is one orientation letter followed by a screen name: "HMAIN" means horizontal
    // with MAIN as the remembered preview screen. saveLayout writes the same form, so both must
    // change together.
    horizontal_ = extra.startsWith(QLatin1Char('H'));
    rememberedPreviewScreen = extra.mid(1).trimmed();
    mnuViewHorizontal->setChecked(horizontal_);
    mnuViewVertical->setChecked(!horizontal_);
    loadFont();
    // Half a second for each blink phase.
    tmrBlink.setInterval(500);
    connect(&tmrBlink, &QTimer::timeout, this, [this] { blinkTick(); });
    tmrBlink.start();
    // Single shot with a short delay: a menu command stored by deferred runs from the event loop,
    // after the menu code that queued it has returned.
    tmrPopup.setInterval(10);
    tmrPopup.setSingleShot(true);
    connect(&tmrPopup, &QTimer::timeout, this, [this] { runPending(); });
    designerElementCheck() = [this] { return dialogCheck(); };
    designerRestore() = [this](int row, int col, int length) {
        // Host marks are drawn only while Elements is ticked, so otherwise there is nothing to
        // take away; without a loaded host map the column count is zero and no cell can be worked
        // out.
        if (!mnuViewElements->isChecked() || host.cols <= 0)
            return;
        // Row and column count from 1, cells from 0: row 2, column 5 on 80 columns is cell 84.
        const int start = (row - 1) * host.cols + col - 1;
        for (int c = start; c < start + length && c < host.cells(); ++c)
            hostGrid->clearMark(c);
    };
}

frmScreenDesigner::~frmScreenDesigner()
{
    // The pools only list their controls; the controls go with the page grid.
    for (GuiPool* pool : {guiLabel, guiButton, guiCopyBlockButton, guiField, guiImage})
        delete pool;
    // Both hooks hold a pointer to this window and would call into a destroyed object if they
    // stayed set.
    designerElementCheck() = {};
    designerRestore() = {};
    // open sets this global to "reformat"; it is emptied again here, while a "tile" value is left
    // standing.
    if (designerMode != QLatin1String("tile"))
        designerMode.clear();
}

// Creates the menus, grids and list and connects them, once, from the constructor. Visibility and
// enabling that depend on rights, server build or mode are decided later in open and RenderDialog.
void frmScreenDesigner::build()
{
    auto* menus = new QMenuBar(this);
    mnuFile = menus->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    // Adds a menu item with an object name by which it can be found, and drops the checked
    // argument of triggered, so a handler that needs the new state reads it from the action.
    auto add = [this](QMenu* m, const char* name, const QString& caption, std::function<void()> run) {
        QAction* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run] { run(); });
        return a;
    };
    mnuFileSave = add(mnuFile, "mnuFileSave", QStringLiteral("&Save Changes"), [this] { mnuFileSave_Click(); });
    mnuFileSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    mnuFileSaveAll = add(mnuFile, "mnuFileSaveAll", QStringLiteral("Save &All"), [this] { mnuFileSaveAll_Click(); });
    QAction* sep1 = mnuFile->addSeparator();
    sep1->setObjectName(QStringLiteral("mnuFileSep1"));
    mnuFileFont = add(mnuFile, "mnuFileFont", QStringLiteral("Select &Font"), [this] { mnuFileFont_Click(); });
    QMenu* background = mnuFile->addMenu(QStringLiteral("Set &Background"));
    mnuFileBackground = background->menuAction();
    mnuFileBackground->setObjectName(QStringLiteral("mnuFileBackground"));
    // The index is captured by value for each item; the eight items share one object name and
    // differ by caption and array position.
    for (int i = 0; i < 8; ++i) {
        mnuBackgroundColor[i] = add(background, "mnuFileBackgroundColor", QString::fromLatin1(kColourItems[i]),
                                    [this, i] { setBackgroundColour(i); });
        mnuBackgroundColor[i]->setCheckable(true);
    }
    mnuFileBackgroundGUIImage = add(background, "mnuFileBackgroundGUIImage", QStringLiteral("Graphical Image"), [this] {
        if (!editable || !thisRefScreen)
            return;
        // storeNew files the background image under this fixed key instead of a row and column, so
        // the lookup tells whether the page already has one. If it does, the command selects and
        // edits it rather than adding a second.
        const auto existing = thisRefScreen->screenElements.Item(QStringLiteral("Row 00 Col 000"));
        if (!existing) {
            Element_Add(QStringLiteral("guibackgroundimage"), 0);
            return;
        }
        Highlight(selectedReformatElement, false);
        selectedReformatElement = existing;
        Highlight(existing, true);
        Element_Update();
    });
    mnuFileBackgroundGUIImage->setCheckable(true);
    mnuFileBackgroundGUIImage->setVisible(false);
    QAction* sep2 = mnuFile->addSeparator();
    sep2->setObjectName(QStringLiteral("mnuFileSep2"));
    mnuFileExit = add(mnuFile, "mnuFileExit", QStringLiteral("E&xit"), [this] { mnuFileExit_Click(); });
    connect(mnuFile, &QMenu::aboutToShow, this, [this] {
        // A graphical background hides the colour items.
        const bool image = thisRefScreen && thisRefScreen->screenElements.Item(QStringLiteral("Row 00 Col 000"));
        // Colours are offered only when neither an image element nor a dynamic background file
        // supplies the background; setBackgroundColour refuses the dynamic case as well.
        const bool colours = !image && page.dynamicBackgroundFile.trimmed().isEmpty();
        mnuFileBackgroundGUIImage->setChecked(image);
        for (int i = 0; i < 8; ++i) {
            mnuBackgroundColor[i]->setVisible(colours);
            // The background is held as a colour value, so it is turned back into an index here,
            // at each opening of the menu, to tick the matching item.
            mnuBackgroundColor[i]->setChecked(colours && ScreenReco_Design_Color_GetIndexfromColor(currentBackgroundColor) == i);
        }
    });

    QMenu* view = menus->addMenu(QStringLiteral("&View"));
    mnuView = view;
    view->setObjectName(QStringLiteral("mnuView"));
    // HighlightAll clears the host marks first and redraws them only when this item is ticked, so
    // one call serves both switching on and switching off.
    mnuViewElements = add(view, "mnuViewElements", QStringLiteral("&Elements"), [this] { HighlightAll(); });
    mnuViewElements->setCheckable(true);
    mnuViewElements->setChecked(true);
    QMenu* orientation = view->addMenu(QStringLiteral("&Orientation"));
    mnuViewOrientation = orientation->menuAction();
    mnuViewHorizontal = add(orientation, "mnuViewOrientationHorizontal", QStringLiteral("&Horizontal"),
                            [this] { setOrientation(true); });
    mnuViewVertical = add(orientation, "mnuViewOrientationVertical", QStringLiteral("&Vertical"),
                          [this] { setOrientation(false); });
    // The two orientation items are not in an action group; setOrientation sets both ticks so that
    // exactly one stays on.
    mnuViewHorizontal->setCheckable(true);
    mnuViewVertical->setCheckable(true);
    mnuViewUnderlineInput = add(view, "mnuViewUnderlineInput", QStringLiteral("&Underline Input Fields"), [this] {
        hostGrid->setUnderlined(mnuViewUnderlineInput->isChecked() ? pairs(host.inputFields) : QList<QPair<int, int>>{});
        // HighlightAll starts by clearing all host marks. In page design it would wipe the marks
        // of the selected element and draw nothing in their place, so it is skipped there.
        if (!pageDesign())
            HighlightAll();
    });
    mnuViewUnderlineInput->setCheckable(true);
    mnuViewRefresh = add(view, "mnuViewRefresh", QStringLiteral("&Refresh"), [this] { RenderDialog(); });
    QMenu* velmora = menus->addMenu(QStringLiteral("&Velmora"));
    mnuVelmora = velmora->menuAction();
    // Stays hidden until open shows it for a user with the edit right on a server build above 150.
    mnuVelmora->setVisible(false);
    mnuVelmoraLoadDynamic = add(velmora, "mnuVelmoraLoadDynamic", QStringLiteral("Load &Dynamic Content"),
                                [this] { ScreenReco_Design_LoadDynamicContentPreview(); });

    popEditor = new QMenu(this);
    popEditor->setObjectName(QStringLiteral("popEditor"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(menus);
    scroll_ = new QScrollArea(this);
    // The canvas must keep the size layoutGrids gives it; a resizable scroll area would stretch or
    // squeeze it to the viewport instead of scrolling.
    scroll_->setWidgetResizable(false);
    canvas_ = new QWidget;
    canvas_->setObjectName(QStringLiteral("canvas"));
    hostGrid = new CellGrid(canvas_);
    hostGrid->setObjectName(QStringLiteral("hostGrid"));
    pageGrid = new CellGrid(canvas_);
    pageGrid->setObjectName(QStringLiteral("pageGrid"));
    lvElements = new QListWidget(canvas_);
    lvElements->setObjectName(QStringLiteral("lvElements"));
    // The list sorts by its text, so a row number says nothing about the order of the page's
    // elements. Rows are matched to elements by the key stored under Qt::UserRole.
    lvElements->setSortingEnabled(true);
    lvElements->setContextMenuPolicy(Qt::CustomContextMenu);
    // The scroll area takes ownership of the canvas, which is created without a parent, and with
    // it of the grids and the list.
    scroll_->setWidget(canvas_);
    outer->addWidget(scroll_, 1);
    auto* bar = new QStatusBar(this);
    status = new QLabel(bar);
    status->setObjectName(QStringLiteral("sbDesigner"));
    bar->addWidget(status, 1);
    outer->addWidget(bar);

    hostGrid->onPress = [this](int cell, QMouseEvent* e) { hostPress(cell, e->button()); };
    hostGrid->onMove = [this](int cell, QMouseEvent* e) {
        // A move event reports no button of its own, so the held buttons are tested to know
        // whether the band is still being dragged.
        hostMove(cell, e->position().toPoint(), e->buttons() & Qt::LeftButton);
    };
    hostGrid->onRelease = [this](int cell, QMouseEvent*) { hostRelease(cell); };
    hostGrid->onDoubleClick = [this](int cell) { hostDoubleClick(cell); };
    pageGrid->onPress = [this](int cell, QMouseEvent* e) { pagePress(cell, e->button(), e->position().toPoint()); };
    pageGrid->onMove = [this](int cell, QMouseEvent* e) { pageMove(cell, e->position().toPoint()); };
    pageGrid->onRelease = [this](int, QMouseEvent* e) { pageRelease(e->position().toPoint()); };
    pageGrid->onDoubleClick = [this](int cell) { pageDoubleClick(cell); };
    // itemPressed does not say which button was used, so it serves just to select; the right
    // button's menu arrives through the context menu signal below.
    connect(lvElements, &QListWidget::itemPressed, this, [this](QListWidgetItem* item) {
        listPress(item, Qt::LeftButton);
    });
    // This signal also comes from the empty part of the list, where itemAt returns null; listPress
    // then opens the menu meant for no row.
    connect(lvElements, &QListWidget::customContextMenuRequested, this, [this](QPoint pos) {
        listPress(lvElements->itemAt(pos), Qt::RightButton);
    });
    connect(lvElements, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (mode == DesignerMode::Preview) {
            if (previewDoubleClick)
                previewDoubleClick(item);
            return;
        }
        if (editable && pageDesign())
            Element_Update();
    });
    buildGraphics();
    // Makes the selection follow the current row, whether it changed by mouse, by keyboard or by
    // setCurrentRow. RenderDialog and Element_Remove depend on this: they set row 0 and the
    // element gets selected here. Code that merely mirrors the selection into the list blocks the
    // list's signals to stay out of this handler.
    connect(lvElements, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (mode == DesignerMode::Preview) {
            if (item && previewMapClick)
                previewMapClick(item);
            return;
        }
        if (!item || !thisRefScreen)
            return;
        const auto e = thisRefScreen->screenElements.Item(item->data(Qt::UserRole).toString());
        if (e && e != selectedReformatElement) {
            Highlight(selectedReformatElement, false);
            selectedReformatElement = e;
            Highlight(e, true);
        }
    });
}

// Reads the font from the ini file and gives it to both grids, so host and page cells have equal
// size. The grids change size with it, so a rendered window needs RenderDialog afterwards.
void frmScreenDesigner::loadFont()
{
    QString name = ini::getString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("ScreenDesigner_FontName"),
                                  QStringLiteral("Andale Mono"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Courier New");
    const QString sizeText = ini::getString(iniPath(), QStringLiteral("SYSTEM"),
                                            QStringLiteral("ScreenDesigner_FontSize"), QStringLiteral("12"));
    int size = sizeText.trimmed().isEmpty() ? 12 : int(Val(sizeText));
    // A size out of range is replaced, not clamped: 60 becomes 12, not 48. Text that gives no
    // usable number ends up here as well.
    if (size < 8 || size > 48)
        size = 12;
    cellFont_ = QFont(name, size);
    hostGrid->setCellFont(cellFont_);
    pageGrid->setCellFont(cellFont_);
}

// Without a current server the build is 0, which fails the minimum-build tests, so the features
// tied to a build stay hidden.
int frmScreenDesigner::serverBuild() const
{
    return currentServer ? currentServer->serverBuild : 0;
}

// Both conditions are needed: host design of strings or variables also runs in Reformat mode and
// is told apart only by the list mode.
bool frmScreenDesigner::pageDesign() const
{
    return mode == DesignerMode::Reformat && state_.listMode == QLatin1String("Reformatting");
}

// Tells the two kinds of host design apart, so it has meaning once pageDesign is false; anything
// but "Strings" is then treated as variables.
bool frmScreenDesigner::hostDesignStrings() const
{
    return state_.listMode == QLatin1String("Strings");
}

QString frmScreenDesigner::emulation() const
{
    return state_.emulation;
}

// Decides how a new input field gets its host position: typed by hand on such a host, otherwise
// taken from the field under the pointer.
bool frmScreenDesigner::vtHost() const
{
    return Design_IsVT(emulation());
}

// Prepares the window for one page or for host design and renders it. On false, because the page
// is not stored or the host map did not load, the caller must not show the window. An element
// change later touches the working copy alone.
bool frmScreenDesigner::open(const QString& mapFile, const QString& pageKey, bool pageJustAdded)
{
    mode = DesignerMode::Reformat;
    designerMode = QStringLiteral("reformat");
    const bool right = UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT);
    const int build = serverBuild();
    page.emulation = emulation();
    page.serverBuild = build;
    page.guiSettings = state_.guiSettings;
    const colRecoScreens none;
    // The callback outlives this call, so the empty collection used when there are no host screens
    // is captured by value.
    page.variableByName = [this, none](const QString& id) {
        return ScreenRecoMaint_GetVariableByName(id, state_.theseVariables, state_.hostScreens ? *state_.hostScreens : none,
                                                 state_.originalID);
    };
    // True for variables defined on this very screen; Highlight uses it to decide whether a
    // variable has cells to mark on the host grid.
    page.ownVariable = [this](const QString& id) { return bool(state_.theseVariables.Item(id)); };
    if (!pageDesign()) {
        // Host design of strings and variables: nothing here is stored by the designer itself.
        for (QAction* a : mnuFile->actions())
            if (a != mnuFileFont && a != mnuFileExit)
                a->setVisible(false);
        // This blocks page edits and the designer's own Save, not the host design itself: strings
        // and variables are added, changed and removed directly in state_ through the
        // ScreenRecoMaint functions.
        editable = false;
    } else {
        const auto stored = state_.theseReformatScreens.Item(pageKey);
        if (!stored) {
            ui::MsgBox(QStringLiteral("Could not select reformatted screen."), ui::Buttons::OK, ui::Icon::Exclamation,
                       QStringLiteral("Selection Error"));
            return false;
        }
        // A working copy: the stored page changes only on Save.
        thisRefScreen = std::make_shared<clsRefScreen>(*stored);
        // The elements are cloned on top of the copy of the screen, because some commands, such as
        // the initial cursor mark, change an element in place and must not reach the stored page
        // before Save.
        thisRefScreen->screenElements = stored->screenElements.Clone();
        // The model shares the working copy, so an element changed in place is seen at the next
        // rendering.
        page.page = thisRefScreen;
        editable = right;
        mnuFileSave->setVisible(right);
        mnuFileSave->setEnabled(right);
        // From the quick-access view the screen is saved on its own: no Save All.
        const bool saveAll = right && state_.saveAllShown;
        mnuFileSaveAll->setVisible(saveAll);
        mnuFileSaveAll->setEnabled(saveAll);
        // Features appear by server build: the background menu from 141, the graphical image from
        // 148 and the dynamic content menu from 151, each only with the edit right.
        const bool background = right && build >= 141;
        mnuFileBackground->setVisible(background);
        mnuFileBackground->setEnabled(background);
        mnuFileBackgroundGUIImage->setVisible(right && build > 147);
        // The chosen background lives in this member from now on. RenderDialog hands it to the
        // page model and storePage to the stored page; the working copy's own field is not updated
        // by a colour choice.
        currentBackgroundColor = thisRefScreen->screenBackground;
        mnuVelmora->setVisible(right && build > 150);
        lastForeColorIndex = -1;
        lastBackColorIndex = -1;
    }
    mapFile_ = mapFile;
    if (!RenderDialog())
        return false;
    // A page that was just added counts as changed even if nobody touches it, so Exit asks about
    // it and Save stores it.
    ChangesMade = pageJustAdded;
    return true;
}

// Rebuilds the whole view from the models; called on opening and after a change of font,
// background or orientation. The host map is loaded first because the page is rendered from it,
// and the layout comes last because it needs the final grid sizes. A host map that fails to load
// returns false before either grid is touched.
bool frmScreenDesigner::RenderDialog()
{
    // A mode with its own render hook takes over completely, including the result.
    if (modeHooks.render)
        return modeHooks.render();
    if (!ScreenReco_Design_LoadHostMap(mapFile_.trimmed(), screenMaps, serverBuild(), emulation(), host))
        return false;
    ScreenReco_Design_RenderHost();
    if (mode == DesignerMode::Preview) {
        // The map list and the host screen; the preview lays its buttons over the screen.
        pageGrid->hide();
        lvElements->show();
    } else if (!pageDesign()) {
        mnuViewElements->setVisible(true);
        mnuViewOrientation->setVisible(false);
        setWindowTitle(hostDesignStrings() ? QStringLiteral("Design Recognition Strings")
                                           : QStringLiteral("Design Screen Variables"));
        pageGrid->hide();
        lvElements->hide();
        HighlightAll();
    } else {
        mnuViewElements->setVisible(false);
        mnuViewOrientation->setVisible(true);
        page.cols = thisRefScreen->screenDeviceCols;
        // Size and background must be in the model before ScreenReco_Design_LoadReformatMap builds
        // the layers from it.
        page.rows = thisRefScreen->screenDeviceRows;
        page.background = currentBackgroundColor;
        ScreenReco_Design_LoadReformatMap(page, host);
        // The grid keeps pointers to these strings, which are members of this window. Later
        // changes inside them need just updateCells, not another setLayers.
        pageGrid->setLayers(&page.text, &page.colour, &page.attributes, page.rows, page.cols);
        pageGrid->show();
        lvElements->show();
        ScreenReco_Design_RenderGraphics();
        ListLoad();
        // With nothing selected, making row 0 current selects and highlights its element through
        // the list's handler. An existing selection is highlighted again, so that its marks match
        // the newly loaded layers.
        if (lvElements->count() > 0 && !selectedReformatElement) {
            lvElements->setCurrentRow(0);
        } else if (selectedReformatElement) {
            Highlight(selectedReformatElement, true);
        }
        setWindowTitle(QStringLiteral("Designing '") + state_.screenID + QStringLiteral("' reformatted for ")
                       + QString::number(page.rows) + QStringLiteral(" rows and ") + QString::number(page.cols)
                       + QStringLiteral(" columns"));
    }
    layoutGrids();
    return true;
}

void frmScreenDesigner::ScreenReco_Design_RenderHost()
{
    hostGrid->setLayers(&host.text, &host.colour, &host.attributes, host.rows, host.cols);
    // The field ranges come from the map just loaded, so the underlines are set anew with each
    // rendering.
    hostGrid->setUnderlined(mnuViewUnderlineInput->isChecked() ? pairs(host.inputFields) : QList<QPair<int, int>>{});
}

// Places the visible parts and sizes the canvas around them. Horizontally the order is page, list,
// host; vertically the list runs down the left side with the page above the host screen. Both
// grids must already have their final size.
void frmScreenDesigner::layoutGrids()
{
    const int gap = 7;   // 100 twips
    if (mode == DesignerMode::Preview) {
        // The map list at the top left, 4000 twips wide, the host screen right of it.
        lvElements->setGeometry(0, 0, 267, hostGrid->height());
        hostGrid->move(267, 0);
    } else if (!pageDesign()) {
        hostGrid->move(0, 0);
    } else if (horizontal_) {
        pageGrid->move(0, 0);
        lvElements->setGeometry(pageGrid->width(), 0, kListWidth, qMax(pageGrid->height(), hostGrid->height()));
        // QRect::right is the last pixel inside, hence the 1: a page grid 640 wide puts the list
        // at 640 to 772 and the host grid at 773.
        hostGrid->move(lvElements->geometry().right() + 1, 0);
    } else {
        pageGrid->move(kListWidth, 0);
        hostGrid->move(kListWidth, pageGrid->height() + gap);
        lvElements->setGeometry(0, 0, kListWidth, hostGrid->geometry().bottom() + 1);
    }
    // Only the parts shown in the current mode are united, so the leftover geometry of a hidden
    // grid does not enlarge the scrolling area.
    QRect all = hostGrid->geometry();
    if (pageDesign())
        all = all.united(pageGrid->geometry()).united(lvElements->geometry());
    else if (mode == DesignerMode::Preview)
        all = all.united(lvElements->geometry());
    canvas_->resize(all.right() + 1, all.bottom() + 1);
    fitWindow();
}

void frmScreenDesigner::fitWindow()
{
    // The window fits the screen: the canvas scrolls when the grids are larger.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // A fixed allowance for the menu bar, the status bar and the scroll area's frame.
    const int chromeH = 60;
    // The frame's size is known only once shown; a title bar and borders are allowed for.
    const QSize margins = (frameGeometry().size() - geometry().size()).expandedTo(QSize(16, 48));
    // The frame is kept out of the usable size: on a 1366 x 768 screen with the smallest margins
    // of 16 and 48 the window grows to at most 1350 x 720, and the rest scrolls.
    const QSize size(qMin(canvas_->width() + 4, screen.width() - margins.width()),
                     qMin(canvas_->height() + chromeH, screen.height() - margins.height()));
    resize(size);
    // Grown by the layout, the window is moved back onto the screen where it would run off it.
    const QSize frame = size + margins;
    const QPoint at = frameGeometry().topLeft();
    // On a screen 1366 wide starting at 0, a frame 1000 wide may start no further right than 366,
    // so a window at 500 moves to 366. The inner qMax keeps the upper bound from falling below the
    // lower one when the frame is wider than the screen; the left edge then wins.
    const int x = qBound(screen.left(), at.x(), qMax(screen.left(), screen.right() + 1 - frame.width()));
    const int y = qBound(screen.top(), at.y(), qMax(screen.top(), screen.bottom() + 1 - frame.height()));
    if (x != at.x() || y != at.y())
        move(x, y);
}

// Refills the list from the page's elements. Signals are blocked because clearing and setting the
// current item would otherwise run the selection handler in the middle of the rebuild.
void frmScreenDesigner::ListLoad()
{
    lvElements->blockSignals(true);
    lvElements->clear();
    if (thisRefScreen) {
        for (const auto& e : thisRefScreen->screenElements) {
            auto* item = new QListWidgetItem(Design_ElementListText(*e), lvElements);
            item->setData(Qt::UserRole, e->key);
            // Compares pointers, so the selection must already be the object held by the current
            // collection; storeNew sets it before calling here.
            if (e == selectedReformatElement)
                lvElements->setCurrentItem(item);
        }
    }
    lvElements->blockSignals(false);
}

// Turns a cell index into positions counted from 1: index 81 on 80 columns shows row 2, column 2,
// position 82. With no columns there is nothing to divide by and the text stays as it was.
void frmScreenDesigner::updateStatus(int index, int displayCols)
{
    if (displayCols <= 0)
        return;
    status->setText(QStringLiteral("Current Row: %1, Col: %2, Pos: %3")
                        .arg(index / displayCols + 1)
                        .arg(index % displayCols + 1)
                        .arg(index + 1));
}

// --- highlighting -----------------------------------------------------------------------------

void frmScreenDesigner::Highlight(const std::shared_ptr<clsRefElement>& e, bool on)
{
    // Null is accepted so that callers can drop or set the selection without testing it first.
    if (!e)
        return;
    // Black on white; the null character leaves the layer's own character in place.
    const CellGrid::Mark mark{0x000000, 0xFFFFFF, QChar()};
    if (GuiControl* c = controlOf(*e)) {
        c->highlighted = on;
        c->update();
    }
    // Ranges include their end cell and are cut at the end of the page. Switching off removes a
    // cell's mark whoever set it, so the old selection must be switched off before the new one is
    // switched on, or cells they share would lose their mark.
    for (const CellRange& r : Design_PageCells(page, *e))
        for (int c = r.start; c <= r.end && c < page.cells(); ++c)
            on ? pageGrid->setMark(c, mark) : pageGrid->clearMark(c);
    // A variable that belongs to another screen has no source cells on this host screen, so only
    // its page cells are marked.
    const bool source = e->elementType != QLatin1String("variable") || page.ownVariable(e->elementValue);
    if (source)
        for (const CellRange& r : Design_HighlightedHostCells(page, host, *e))
            for (int c = qMax(0, r.start); c <= r.end && c < host.cells(); ++c)
                on ? hostGrid->setMark(c, mark) : hostGrid->clearMark(c);
    // Moves the list to the element's row. The signals stay blocked, since the row change would
    // otherwise come back through the selection handler.
    if (on) {
        lvElements->blockSignals(true);
        for (int i = 0; i < lvElements->count(); ++i)
            if (lvElements->item(i)->data(Qt::UserRole).toString() == e->key)
                lvElements->setCurrentRow(i);
        lvElements->blockSignals(false);
    }
}

// Redraws the marks of host design from scratch: all strings or all variables of the screen. The
// clearing comes before the test, so hiding the elements leaves a bare host screen.
void frmScreenDesigner::HighlightAll()
{
    hostGrid->clearMarks();
    if (pageDesign() || !mnuViewElements->isChecked())
        return;
    const int cells = host.cells();
    if (hostDesignStrings()) {
        for (const auto& s : state_.theseStrings) {
            // Row 3, column 10 on 80 columns gives cell 169.
            const int start = (s->stringRow - 1) * host.cols + s->stringCol - 1;
            // A value beginning with "blank(" describes a run of cells instead of spelling them
            // out. Each of its cells shows character 223, so that the run can be seen, and
            // RecoString_Cells supplies the number of cells.
            const bool blank = s->stringValue.startsWith(QLatin1String("blank("));
            const int n = RecoString_Cells(s->stringValue);
            for (int k = 0; k < n && start + k < cells; ++k) {
                // A row or column of zero can put the start before the first cell; those cells are
                // skipped and the rest are still marked.
                if (start + k < 0)
                    continue;
                const QChar ch = blank ? QChar(char16_t(223)) : s->stringValue.at(k);
                // Red text marks a string that must not match, black one that must.
                hostGrid->setMark(start + k, {s->stringNotMatch ? 0xFF0000u : 0u, 0xFFFFFF, ch});
            }
        }
    } else {
        for (const auto& v : state_.theseVariables) {
            const int start = (v->variableRow - 1) * host.cols + v->variableCol - 1;
            // Only the colours change: the null character lets the host's own text show through,
            // cut at the end of the screen.
            for (int k = 0; k < v->variableLength && start + k < cells; ++k)
                if (start + k >= 0)
                    hostGrid->setMark(start + k, {0, 0xFFFFFF, QChar()});
        }
    }
}

// --- File and View menus ------------------------------------------------------------------------

void frmScreenDesigner::storePage()
{
    // The page is found by columns, rows and page number, none of which the designer changes.
    const auto stored = state_.theseReformatScreens.Item(
        RefScreen_Key(thisRefScreen->screenDeviceCols, thisRefScreen->screenDeviceRows, thisRefScreen->screenPage));
    if (!stored)
        return;
    // Cloned once more, so the stored page and the working copy do not share one collection.
    stored->screenElements = thisRefScreen->screenElements.Clone();
    stored->screenBackground = currentBackgroundColor;
    // This is the flag of the surrounding editor, separate from the window's own ChangesMade.
    state_.ChangesMade = true;
}

// For code that ends the window with a known outcome. The flag is set before done, so that a close
// or reject caused by it is not sent back to the Exit question.
void frmScreenDesigner::closeByCode(bool cancelled)
{
    Cancel = cancelled;
    closingByCode_ = true;
    done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

// Stores the page only if something changed, then closes with Cancel false; ScreenReco_Design_Open
// reports that as Saved. A mode with its own save hook decides everything itself.
void frmScreenDesigner::mnuFileSave_Click()
{
    if (modeHooks.save) {
        if (isEnabled())
            modeHooks.save();
        return;
    }
    if (!isEnabled() || !editable)
        return;
    if (ChangesMade && pageDesign())
        storePage();
    saveAll_ = false;
    Cancel = false;
    closingByCode_ = true;
    done(QDialog::Accepted);
}

// Works like Save but leaves saveAll_ set, from which ScreenReco_Design_Open tells its caller to
// save the rest as well. It is refused where the surrounding editor does not offer Save All.
void frmScreenDesigner::mnuFileSaveAll_Click()
{
    if (modeHooks.saveAll) {
        modeHooks.saveAll();
        return;
    }
    if (!editable || !state_.saveAllShown)
        return;
    if (pageDesign() && ChangesMade)
        storePage();
    saveAll_ = true;
    Cancel = false;
    closingByCode_ = true;
    done(QDialog::Accepted);
}

// Yes goes through Save, which also closes; Cancel leaves the window open; No closes with Cancel
// set, and the working copy is dropped. The caller goes by the Cancel member, not by the dialog's
// result code.
void frmScreenDesigner::mnuFileExit_Click()
{
    if (modeHooks.exit) {
        modeHooks.exit();
        return;
    }
    // Read-only: nothing can be stored, so nothing is asked.
    if (ChangesMade && editable) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes?"), ui::Buttons::YesNoCancel,
                                        ui::Icon::Question, QStringLiteral("Changes Pending"));
        if (a == ui::Answer::Yes) {
            mnuFileSave_Click();
            return;
        }
        if (a == ui::Answer::Cancel)
            return;
        Cancel = true;
    } else {
        // Leaving without pending changes does not count as cancelled, although the dialog itself
        // ends as rejected.
        Cancel = false;
    }
    closingByCode_ = true;
    done(QDialog::Rejected);
}

void frmScreenDesigner::mnuFileFont_Click()
{
    const auto chosen = ui::prompter().font(cellFont_, QStringLiteral("Select a Font and Size"));
    if (!chosen)
        return;
    // Qt reports -1 for the point size of a font that was set in pixels. That value would be
    // written as it is, and loadFont then falls back to 12.
    const int size = int(Design_RoundEven(chosen->pointSizeF() > 0 ? chosen->pointSizeF() : chosen->pointSize()));
    ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("ScreenDesigner_FontName"),
                     chosen->family().trimmed());
    ini::writeString(iniPath(), QStringLiteral("SYSTEM"), QStringLiteral("ScreenDesigner_FontSize"),
                     QString::number(size));
    // The font is read back from the ini file, so a chosen font passes the same limits as a stored
    // one. RenderDialog follows because the cell size, and with it the whole layout, may have
    // changed.
    loadFont();
    RenderDialog();
}

// The new colour reaches the page layers through RenderDialog and the stored page when it is
// saved; a dynamic background file takes precedence, so the choice is refused then.
void frmScreenDesigner::setBackgroundColour(int index)
{
    if (!editable || !page.dynamicBackgroundFile.trimmed().isEmpty())
        return;
    currentBackgroundColor = ScreenReco_Design_Color_GetColorfromIndex(index);
    ChangesMade = true;
    warnBackgroundConflict();
    RenderDialog();
}

// Only informs: the change that led here stays in force whatever the answer.
void frmScreenDesigner::warnBackgroundConflict()
{
    if (!Design_BackgroundColourConflict(page))
        return;
    ui::MsgBox(QStringLiteral("There is a possible graphical background color conflict on this screen. For this telnet "
                              "host entry, you have configured 'Dynamic Screen Settings' with a 'Color Scheme' set to "
                              "'Graphical Colors'. To ensure desired results, any reformatted screens should specify a "
                              "'Graphical Image' for the background."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("WARNING: Graphical Background Color Conflict"));
}

// Renders again to move the grids. The choice lasts beyond this window because saveLayout writes
// it with the placement.
void frmScreenDesigner::setOrientation(bool horizontalLayout)
{
    horizontal_ = horizontalLayout;
    mnuViewHorizontal->setChecked(horizontal_);
    mnuViewVertical->setChecked(!horizontal_);
    RenderDialog();
}

// The title bar's close button leads to the same question as Exit: the event is refused first, and
// Exit closes the window itself if the user agrees. QDialog's own handler calls reject while the
// window is visible, so reject needs the same flag.
void frmScreenDesigner::closeEvent(QCloseEvent* e)
{
    if (closingByCode_ || mode == DesignerMode::Preview) {
        QDialog::closeEvent(e);
        return;
    }
    e->ignore();
    mnuFileExit_Click();
}

// Escape arrives here and must not skip the question about unsaved changes.
void frmScreenDesigner::reject()
{
    if (closingByCode_) {
        QDialog::reject();
        return;
    }
    mnuFileExit_Click();
}

void frmScreenDesigner::keyPressEvent(QKeyEvent* e)
{
    // Read-only offers no way to store: the Delete key does nothing there.
    if (e->key() == Qt::Key_Delete && mode != DesignerMode::Preview && mode != DesignerMode::Tile) {
        // The key is used up even when nothing is removed. In host design it has no effect, as
        // strings and variables are deleted through the context menu.
        if (editable && pageDesign() && selectedReformatElement)
            Element_Remove();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Both grids change phase on the same tick, so blinking cells stay in step. The timer also runs
// while a popup menu is open, so the inverted cell under the menu lasts until the next tick.
void frmScreenDesigner::blinkTick()
{
    pageGrid->toggleBlink();
    hostGrid->toggleBlink();
    restorePopupCell();
}

void frmScreenDesigner::restorePopupCell()
{
    // Clearing the mark would also take away a selection mark on that cell, so the selected
    // element is highlighted again.
    if (popupMarked_) {
        pageGrid->clearMark(popupCellIndex);
        popupMarked_ = false;
        if (selectedReformatElement)
            Highlight(selectedReformatElement, true);
    }
}

// --- the context menu -------------------------------------------------------------------------

void frmScreenDesigner::openMenu(MenuContext context, const std::shared_ptr<clsRefElement>& element)
{
    // Collects what the choice of entries depends on; Design_MenuItems picks them, and the rest of
    // this method only builds and shows them. The raw element pointer is used within this call,
    // while the caller's shared pointer keeps the element alive.
    MenuFacts facts;
    facts.serverBuild = serverBuild();
    facts.vtHost = vtHost();
    const colRecoScreens none;
    facts.hasVariables = !ScreenRecoMaint_LoadVariableArray(state_.theseVariables,
                                                            state_.hostScreens ? *state_.hostScreens : none,
                                                            state_.originalID)
                              .isEmpty();
    facts.clipboardHolds = bool(elementClipboard);
    facts.coloursCopied = copiedAttributes().any();
    facts.element = element.get();
    // Kept in members so that a menu driver, which gets nothing but the window, can see what would
    // have been shown.
    menuContext = context;
    menuShown = Design_MenuItems(context, facts);
    // Rebuilt at each opening: nothing carries over.
    popEditor->clear();
    // The actions write to this local variable by reference, which works because exec does not
    // return before the menu is closed. They must not be triggered later; the next opening clears
    // them.
    std::optional<MenuItem> chosen;
    QMenu* addMenu = nullptr;
    QMenu* gui = nullptr;
    for (const MenuEntry& entry : menuShown) {
        QMenu* target = popEditor;
        // These entries go below an Add submenu, the graphical ones one level deeper. Each submenu
        // is made when its first entry turns up, so an empty one never appears.
        const bool adding = entry.item == MenuItem::AddConstant || entry.item == MenuItem::AddVariable
                            || entry.item == MenuItem::AddInput || entry.item == MenuItem::AddGUILabel
                            || entry.item == MenuItem::AddGUIButton || entry.item == MenuItem::AddGUIImage;
        if (adding) {
            if (!addMenu)
                addMenu = popEditor->addMenu(QStringLiteral("&Add"));
            target = addMenu;
            if (entry.item == MenuItem::AddGUILabel || entry.item == MenuItem::AddGUIButton
                || entry.item == MenuItem::AddGUIImage) {
                if (!gui)
                    gui = addMenu->addMenu(QStringLiteral("&Graphical Elements"));
                target = gui;
            }
        }
        if (entry.item == MenuItem::Separator) {
            popEditor->addSeparator();
            continue;
        }
        QAction* a = target->addAction(entry.caption);
        // Setting the tick has no effect on an action that is not checkable, so the next line can
        // run for each entry.
        a->setCheckable(entry.item == MenuItem::InitialCursor);
        a->setChecked(entry.checked);
        const MenuItem item = entry.item;
        connect(a, &QAction::triggered, this, [&chosen, item] { chosen = item; });
    }
    if (menuDriver())
        chosen = menuDriver()(*this);
    else
        popEditor->exec(QCursor::pos());
    // The command runs after the popup has closed, not inside the action's signal.
    if (chosen)
        runMenu(*chosen);
}

// Carries out the chosen entry. Several commands that open the element dialog are put off through
// deferred; the others run at once. Edit and Delete act on the string or variable under the
// pointer in host design and on the selected element in page design.
void frmScreenDesigner::runMenu(MenuItem item)
{
    switch (item) {
    case MenuItem::AddConstant: Element_Add(QStringLiteral("constant"), popupCellIndex); break;
    case MenuItem::AddVariable: Element_Add(QStringLiteral("variable"), popupCellIndex); break;
    case MenuItem::AddInput: deferred(QStringLiteral("inputfield_add")); break;
    case MenuItem::AddGUILabel: deferred(QStringLiteral("guilabel_add")); break;
    case MenuItem::AddGUIButton: deferred(QStringLiteral("guibutton_add")); break;
    case MenuItem::AddGUIImage: deferred(QStringLiteral("guiimage_add")); break;
    case MenuItem::Edit:
        if (!pageDesign()) {
            ScreenRecoMaint_Update(state_, popupRecoString_, popupRecoVariable_);
            HighlightAll();
        } else {
            deferred(QStringLiteral("design_element_update"));
        }
        break;
    case MenuItem::Delete:
        if (!pageDesign()) {
            ScreenRecoMaint_Remove(state_, popupRecoString_, popupRecoVariable_);
            HighlightAll();
        } else {
            Element_Remove();
        }
        break;
    case MenuItem::Remember:
        // Keeps the cell, counted from 1, as the page position for the next copy block or input
        // field: cell 165 on 80 columns becomes row 3, column 6. A remembered row of 0 means none.
        if (page.cols > 0) {
            rememberRow = popupCellIndex / page.cols + 1;
            rememberCol = popupCellIndex % page.cols + 1;
        }
        break;
    case MenuItem::InitialCursor: InitialCursor_Click(); break;
    case MenuItem::Copy:
        if (selectedReformatElement)
            elementClipboard = selectedReformatElement;
        break;
    case MenuItem::CopyColors:
        if (selectedReformatElement)
            Design_CopyAttributes(selectedReformatElement->elementValue);
        else
            Design_CopyAttributes(QString());
        break;
    case MenuItem::PasteColors:
        // Only a graphical button takes pasted colours. Its value is changed in place, without
        // storeNew, because neither its key nor its cells change; a repaint of its control is
        // enough.
        if (selectedReformatElement && selectedReformatElement->elementType == QLatin1String("guibutton")) {
            const CopiedAttributes& b = copiedAttributes();
            selectedReformatElement->elementValue = Caption_AddRgbTag(b.background, b.caption, b.border,
                                                                      b.justification,
                                                                      selectedReformatElement->elementValue);
            if (GuiControl* c = controlOf(*selectedReformatElement))
                c->update();
            ChangesMade = true;
        }
        break;
    case MenuItem::Paste:
        if (elementClipboard)
            deferred(QStringLiteral("design_element_paste"));
        break;
    default: break;   // graphical commands come with the graphical elements
    }
}

// There is a single slot: a second command before the timer fires replaces the first and starts
// the delay again.
void frmScreenDesigner::deferred(const QString& word)
{
    pendingCommand_ = word;
    tmrPopup.start();
}

void frmScreenDesigner::runPending()
{
    tmrPopup.stop();
    // The word is taken out before it is run, because the command may open a modal dialog whose
    // event loop can queue another one that must not be wiped afterwards.
    const QString word = pendingCommand_;
    pendingCommand_.clear();
    if (word == QLatin1String("design_element_update")) {
        Element_Update();
    } else if (word == QLatin1String("inputfield_add")) {
        // On a VT host the new field starts at the clicked page cell. Otherwise the cell is not
        // used: Element_Add takes the page position from the remembered cell.
        Element_Add(QStringLiteral("input"), vtHost() ? popupCellIndex : 0);
    } else if (word == QLatin1String("design_element_paste") && elementClipboard) {
        Element_Add(elementClipboard->elementType, popupCellIndex, elementClipboard);
    } else if (word == QLatin1String("guilabel_add")) {
        Element_Add(QStringLiteral("guilabel"), popupCellIndex);
    } else if (word == QLatin1String("guibutton_add")) {
        Element_Add(QStringLiteral("guibutton"), popupCellIndex);
    } else if (word == QLatin1String("guiimage_add")) {
        Element_Add(QStringLiteral("guiimage"), popupCellIndex);
    }
    // The graphical, tile and preview words are handled where those elements are built.
}

// --- host grid --------------------------------------------------------------------------------

void frmScreenDesigner::hostPress(int cell, Qt::MouseButton button)
{
    // The flag is set during a band selection and while listPress has its menu open; a second
    // press must not disturb either.
    if (selecting_ || mode != DesignerMode::Reformat)
        return;
    if (pageDesign() && !editable)
        return;
    hostGrid->setBand({});
    selectionMoved_ = false;
    if (pageDesign()) {
        // In page design a press on a host cell selects the page element that shows it, if there
        // is one, and goes no further. Bands and the field menu are thus left to cells no element
        // uses.
        Highlight(selectedReformatElement, false);
        selectedReformatElement = ScreenReco_Design_GetHostElement(page, host, cell);
        if (selectedReformatElement) {
            Highlight(selectedReformatElement, true);
            return;
        }
    }
    if (button == Qt::LeftButton) {
        // Nothing is chosen yet: hostMove widens the band and hostRelease acts on it.
        selecting_ = true;
        anchorCell_ = cell;
        bandEnd_ = cell;
    } else if (button == Qt::RightButton) {
        if (!pageDesign()) {
            // Both are emptied so that a later Edit or Delete cannot act on an item from an
            // earlier menu.
            popupRecoString_ = {};
            popupRecoVariable_ = {};
            if (hostDesignStrings())
                popupRecoString_ = ScreenReco_Design_GetRecognitionString(state_.theseStrings, host.cols, cell);
            else
                popupRecoVariable_ = ScreenReco_Design_GetScreenVariable(state_.theseVariables, host.cols, cell);
            if (popupRecoString_ || popupRecoVariable_)
                openMenu(MenuContext::HostItem, nullptr);
        } else if (ScreenReco_Design_isFieldAtPosition(host.inputFields, cell, &fieldStartPos, &fieldEndPos)) {
            // The test above has written the field's first and last cell to fieldStartPos and
            // fieldEndPos, from which Element_Add fills the host row, column and length.
            openMenu(MenuContext::HostField, nullptr);
        }
    }
}

void frmScreenDesigner::hostMove(int cell, QPoint pos, bool leftHeld)
{
    Q_UNUSED(pos);
    updateStatus(cell, host.cols);
    if (!selecting_ || !leftHeld)
        return;
    selectionMoved_ = true;
    // In host design the band stays on the anchor's row.
    if (!pageDesign() && host.cols > 0)
        cell = (anchorCell_ / host.cols) * host.cols + cell % host.cols;
    bandEnd_ = cell;
    // Uniting the two corner cells gives the full rectangle whichever way the pointer was dragged.
    const QRect a = hostGrid->cellRect(anchorCell_), b = hostGrid->cellRect(cell);
    hostGrid->setBand(a.united(b));
}

void frmScreenDesigner::hostRelease(int cell)
{
    if (!selecting_)
        return;
    // Cleared before any dialog is opened below, so the release ends the selection even if the
    // dialog is cancelled.
    selecting_ = false;
    hostGrid->setBand({});
    // The same row rule as in hostMove, so the result matches the band shown: with the anchor at
    // cell 85 and the release at cell 250 on 80 columns the end becomes cell 90.
    if (!pageDesign() && host.cols > 0)
        cell = (anchorCell_ / host.cols) * host.cols + cell % host.cols;
    // A plain click counts as the anchor cell alone; the band functions are told that the pointer
    // did not move and can return no offer.
    if (!selectionMoved_)
        cell = anchorCell_;
    if (!pageDesign()) {
        const auto offer = hostDesignStrings()
                               ? Design_StringsBand(host.text, host.cols, anchorCell_, cell, selectionMoved_)
                               : Design_VariablesBand(host.cols, anchorCell_, cell, selectionMoved_);
        if (offer) {
            ScreenRecoMaint_Add(state_, qint16(offer->row), qint16(offer->col), offer->text);
            HighlightAll();
        }
        return;
    }
    // Page design: a block chosen on the host screen becomes a copy block.
    fieldStartPos = qMin(anchorCell_, cell);
    // Ordered by cell index alone, which is not enough for a block dragged from upper right to
    // lower left; Element_Add sorts rows and columns separately.
    fieldEndPos = qMax(anchorCell_, cell);
    // A click without movement makes no copy block. The cell argument is 0 because a copy block's
    // page position comes from the remembered cell.
    if (selectionMoved_)
        Element_Add(QStringLiteral("copy"), 0);
}

// Opens the string or variable under the pointer for editing and draws the marks again, since its
// position or length may have changed.
void frmScreenDesigner::hostDoubleClick(int cell)
{
    if (pageDesign() || mode != DesignerMode::Reformat)
        return;
    if (hostDesignStrings()) {
        if (const auto s = ScreenReco_Design_GetRecognitionString(state_.theseStrings, host.cols, cell)) {
            ScreenRecoMaint_Update(state_, s, nullptr);
            HighlightAll();
        }
    } else if (const auto v = ScreenReco_Design_GetScreenVariable(state_.theseVariables, host.cols, cell)) {
        ScreenRecoMaint_Update(state_, nullptr, v);
        HighlightAll();
    }
}

// --- page grid --------------------------------------------------------------------------------

void frmScreenDesigner::pagePress(int cell, Qt::MouseButton button, QPoint pos)
{
    if (!pageDesign())
        return;
    // Selecting also works read-only; what follows the editable test does not.
    Highlight(selectedReformatElement, false);
    selectedReformatElement = ScreenReco_Design_GetReformatElement(page, cell);
    Highlight(selectedReformatElement, true);
    if (!editable || selecting_)
        return;
    // Anything left of an earlier drag is dropped, so a press on an empty cell cannot move the
    // previous element.
    dragging_ = false;
    dragArmed_ = false;
    dragElement_.reset();
    if (button == Qt::LeftButton && selectedReformatElement) {
        const auto& e = *selectedReformatElement;
        // The element's extent in cells, which the drag outline and the drop need; a type without
        // its own branch counts as one cell.
        int cols = 1, rows = 1;
        if (e.elementType == QLatin1String("copy")) {
            cols = e.elementWidth;
            rows = e.elementHeight;
        } else if (e.elementType == QLatin1String("input")) {
            cols = e.elementLength;
        } else if (e.elementType == QLatin1String("constant")) {
            cols = int(e.elementValue.size());
        } else if (e.elementType == QLatin1String("variable")) {
            const auto v = page.variable(e.elementValue);
            cols = v ? int(v->variableLength) : dragCols_;
        }
        // An element that runs past the right edge cannot be dragged: column 70 with a width of 20
        // ends at 89 on a page of 80.
        if (e.elementCol + cols - 1 <= page.cols) {
            dragElement_ = selectedReformatElement;
            dragArmed_ = true;
            // At least one cell, so that an empty constant still has an outline.
            dragCols_ = qMax(1, cols);
            dragRows_ = qMax(1, rows);
            const QRect first = pageGrid->cellRect((e.elementRow - 1) * page.cols + e.elementCol - 1);
            // Remembers where inside the element it was grabbed. Later positions are worked out
            // for its upper left corner, so it does not jump to the pointer.
            dragOffset_ = pos - first.topLeft();
            dragCell_ = {e.elementRow, e.elementCol};
        }
    } else if (button == Qt::RightButton && !selectedReformatElement) {
        // The previously inverted cell must be restored before its index is overwritten.
        restorePopupCell();
        popupCellIndex = cell;
        // The cell shows inverted while its menu is open.
        const int code = cell < page.colour.size() ? page.colour.at(cell).unicode() : 7;
        // Where the colour layer is too short for the cell, 7 stands in as its code.
        const CellColours cc = ScreenReco_Design_Label_Colours(code);
        // The text takes the cell's back colour and the back its complement, so a black cell turns
        // into black on white.
        pageGrid->setMark(cell, {cc.back, 0xFFFFFF - cc.back, QChar()});
        // Set before the menu opens, because the blink timer can restore the cell while openMenu
        // is still running.
        popupMarked_ = true;
        openMenu(MenuContext::EmptyPageCell, nullptr);
    } else if (button == Qt::RightButton) {
        openMenu(MenuContext::PageElement, selectedReformatElement);
    }
}

void frmScreenDesigner::pageMove(int cell, QPoint pos)
{
    updateStatus(cell, page.cols);
    if (!dragArmed_ || !dragElement_)
        return;
    // A single move event makes the press a drag, even within one cell; pageRelease sorts out a
    // drop onto the starting cell.
    dragging_ = true;
    const QPoint corner = pos - dragOffset_;
    const DragCell nearest = Design_NearestCell(corner.x(), corner.y(), pageGrid->cellWidth(), pageGrid->cellHeight(),
                                                page.cols, page.rows);
    // The cell shown last goes in along with the nearest one, so the next outline depends on where
    // the element was as well as on the pointer.
    dragCell_ = Design_DragSnap(nearest, dragCell_, dragCols_, dragRows_, page.cols, page.rows);
    // From cells counted from 1 to pixels: row 4, column 5 with cells of 8 x 16 puts the outline
    // at x 32, y 48.
    pageGrid->setDragOutline(QRect((dragCell_.col - 1) * pageGrid->cellWidth(), (dragCell_.row - 1) * pageGrid->cellHeight(),
                                   dragCols_ * pageGrid->cellWidth(), dragRows_ * pageGrid->cellHeight()));
}

void frmScreenDesigner::pageRelease(QPoint pos)
{
    pageGrid->setDragOutline({});
    // The drag state is copied out and reset before a message box can open, so that mouse events
    // arriving meanwhile do not go on dragging.
    const auto element = dragElement_;
    const bool moved = dragging_;
    dragArmed_ = dragging_ = false;
    dragElement_.reset();
    if (!element || !moved)
        return;
    const QPoint corner = pos - dragOffset_;
    const DragCell nearest = Design_NearestCell(corner.x(), corner.y(), pageGrid->cellWidth(), pageGrid->cellHeight(),
                                                page.cols, page.rows);
    // Worked out afresh from the release point by Design_DropCell; the outline's last cell is not
    // used.
    const DragCell drop = Design_DropCell(nearest, dragCols_, dragRows_, page.cols, page.rows);
    // Putting the element back where it was is no change and leaves ChangesMade alone.
    if (drop.row == element->elementRow && drop.col == element->elementCol)
        return;
    // Checked before anything is altered, so a refused drop leaves the element in its place.
    const DesignCheck check =
        ScreenReco_Design_Element_ValidateClass(drop.row, drop.col, *element, CheckContext{&page, &host, nullptr});
    if (!check.ok) {
        ui::MsgBox(check.text, ui::Buttons::OK, ui::Icon::Exclamation, check.title);
        return;
    }
    // The move is made on a copy, and the original stays in the page until storeNew has succeeded.
    clsRefElement fresh = *element;
    fresh.elementRow = qint16(drop.row);
    fresh.elementCol = qint16(drop.col);
    if (!storeNew(fresh, element))
        return;
    if (fresh.elementType == QLatin1String("input")) {
        // Input ranges of the page are kept as positions counted from 1, one more than the cell
        // index: row 2, column 5 on 80 columns is 85 here and cell 84 in the grid. The old element
        // still holds the old position, because the move was stored as a new one.
        const int oldStart = (element->elementRow - 1) * page.cols + element->elementCol;
        const int start = (drop.row - 1) * page.cols + drop.col;
        for (CellRange& r : page.inputFields)
            if (r.start == oldStart)
                r = {start, start + fresh.elementLength - 1};
    }
    ChangesMade = true;
}

// An empty cell gets a new constant. An element is opened only if it is also the selected one,
// which the first press of the double-click has normally made it.
void frmScreenDesigner::pageDoubleClick(int cell)
{
    if (!pageDesign() || !editable)
        return;
    const auto e = ScreenReco_Design_GetReformatElement(page, cell);
    if (!e)
        Element_Add(QStringLiteral("constant"), cell);
    else if (e == selectedReformatElement)
        Element_Update();
}

void frmScreenDesigner::listPress(QListWidgetItem* item, Qt::MouseButton button)
{
    if (!pageDesign() || !editable)
        return;
    // Holds off band selection and page editing while the menu below is open; it must be cleared
    // again on the way out.
    selecting_ = true;
    // The old marks go before the pointer is reset, as the element's cells could not be found
    // afterwards.
    Highlight(selectedReformatElement, false);
    selectedReformatElement.reset();
    if (item) {
        lvElements->setCurrentItem(item);
        selectedReformatElement = thisRefScreen->screenElements.Item(item->data(Qt::UserRole).toString());
        Highlight(selectedReformatElement, true);
    }
    if (button == Qt::RightButton)
        openMenu(item ? MenuContext::ListRow : MenuContext::ListNoRow, selectedReformatElement);
    selecting_ = false;
}

// --- storing elements -------------------------------------------------------------------------

void frmScreenDesigner::drawElement(const clsRefElement& e, bool remove)
{
    // Draws the element into the page layers or erases it from them, then repaints no more than
    // the cells it covers.
    ScreenReco_Design_Element_Render(page, host, e, remove);
    pageGrid->updateCells(pairs(Design_PageCells(page, e)));
}

// Stores fresh under its key in place of replaced (none: added). Done on a copy of the page's
// elements, which replaces them only when every step succeeded: the page never loses an element.
bool frmScreenDesigner::storeNew(const clsRefElement& fresh, const std::shared_ptr<clsRefElement>& replaced)
{
    colRefElements next = thisRefScreen->screenElements.Clone();
    // Removing the old element first frees its key, so an update that keeps its position does not
    // collide with itself. If the key is missing, the page is left unchanged.
    if (replaced && !next.Remove(replaced->key))
        return false;
    const QString key = fresh.elementType == QLatin1String("guibackgroundimage")
                            ? QStringLiteral("Row 00 Col 000")
                            : RefElement_Key(fresh.elementRow, fresh.elementCol);
    // Keys are unique, so an element at a row and column already in use is refused here. Only the
    // clone has been touched by then, and the page stays as it was.
    const auto added = next.Add(fresh, key);
    if (!added) {
        ShowUnexpectedError(replaced ? "ScreenReco_Design_Element_Update" : "ScreenReco_Design_Element_Add",
                            std::runtime_error("This key is already associated with an element of this collection"));
        return false;
    }
    // From here on nothing can fail. The old selection's marks are removed while the model still
    // describes the cells they lie on.
    Highlight(selectedReformatElement, false);
    if (replaced) {
        // The old element is erased from the layers before the collections are swapped, along with
        // its input range, which is found by its start position counted from 1.
        drawElement(*replaced, true);
        if (replaced->elementType == QLatin1String("input"))
            Design_RemoveInputRange(page.inputFields,
                                    (replaced->elementRow - 1) * page.cols + replaced->elementCol);
    }
    thisRefScreen->screenElements = next;
    page.page = thisRefScreen;
    // The selection must be the stored object rather than the caller's local value, because
    // ListLoad and the page handlers compare pointers.
    selectedReformatElement = added;
    // The other elements are drawn again over the erased cells they share.
    ScreenReco_Design_LoadReformatMap(page, host);
    pageGrid->updateCells();
    // Controls and list are rebuilt from the new collection, and the highlight comes last so that
    // it finds the new control and the new list row.
    ScreenReco_Design_RenderGraphics();
    ListLoad();
    Highlight(selectedReformatElement, true);
    return true;
}

// The entry check for the open element dialog, reached through the designerElementCheck hook. It
// gathers the shown frame's entries as text, has them checked, writes the normalised numbers back
// and reports the first problem. False keeps the entry from being accepted, as it does when no
// dialog is open.
bool frmScreenDesigner::dialogCheck()
{
    frmScreenRecoElement* d = dialog_;
    if (!d)
        return false;
    ReformatFields f;
    f.frame = d->shownFrame();
    // Frames 4 to 7 are the four plain kinds and map to colour lists 0 to 3; for other frames the
    // number falls outside that range and is not used.
    const int list = f.frame - 4;
    auto fill = [&](QLineEdit* row, QLineEdit* col) {
        f.row = row->text();
        f.col = col->text();
    };
    switch (f.frame) {
    case 4:
        fill(d->txtConstantRow, d->txtConstantCol);
        f.value = d->txtConstantValue->text();
        break;
    case 5:
        fill(d->txtReformatVariableRow, d->txtReformatVariableCol);
        f.value = d->lbReformatVariable->currentText();
        break;
    case 6:
        fill(d->txtCopyRow, d->txtCopyCol);
        f.height = d->txtCopyHeight->text();
        f.width = d->txtCopyWidth->text();
        f.hostRow = d->txtCopyHostRow->text();
        f.hostCol = d->txtCopyHostCol->text();
        break;
    case 7:
        fill(d->txtInputRow, d->txtInputCol);
        f.hostRow = d->txtInputHostRow->text();
        f.hostCol = d->txtInputHostCol->text();
        f.length = d->txtInputHostLength->text();
        f.fieldHeightIndex = qMax(0, d->lbFieldHeight->currentIndex());
        f.guiField = d->ckGUIField->isChecked();
        break;
    case 9:
        f.value = d->txtGUIBGImageFile->text();
        break;
    case 10:
        fill(d->txtGUIRow, d->txtGUICol);
        // Labels and images share frame 10, and the title alone tells which one is being edited.
        f.image = d->frElement[10]->title() == QLatin1String("Graphical Image");
        f.value = d->txtGUILabelCaption->text();
        f.script = d->txtGUITapScript->text();
        f.opacity = d->txtGUIImageOpacity->text();
        f.width = d->txtGUIWidth->text();
        f.height = d->txtGUIHeight->text();
        f.foreText = d->lbForeColor[4]->currentText();
        f.backText = d->lbBackColor[4]->currentText();
        break;
    case 11:
        fill(d->txtButtonRow, d->txtButtonCol);
        f.value = d->txtButtonCaption->text();
        f.script = d->txtButtonScript->text();
        f.regex = d->txtButtonRegex->text();
        f.width = d->txtButtonWidth->text();
        f.height = d->txtButtonHeight->text();
        f.hostRow = d->txtButtonHostRow->text();
        f.hostCol = d->txtButtonHostCol->text();
        break;
    default: break;
    }
    if (list >= 0 && list <= 3) {
        f.foreText = d->lbForeColor[list]->currentText();
        f.backText = d->lbBackColor[list]->currentText();
    }
    // The element being edited, or null while one is being added.
    const clsRefElement* selected = updating_ ? updating_.get() : nullptr;
    const DesignCheck check = ScreenReco_Design_Element_Check(f, CheckContext{&page, &host, selected});
    // The numbers go back normalised, as they were checked.
    auto put = [](QLineEdit* e, const QString& v) {
        // A null text means the check has nothing to put back. Equal text is not set again, as
        // setText would move the cursor and drop the selection and undo history.
        if (e && !v.isNull() && e->text() != v)
            e->setText(v);
    };
    switch (f.frame) {
    case 4: put(d->txtConstantRow, f.row); put(d->txtConstantCol, f.col); break;
    case 5: put(d->txtReformatVariableRow, f.row); put(d->txtReformatVariableCol, f.col); break;
    case 6:
        put(d->txtCopyRow, f.row); put(d->txtCopyCol, f.col); put(d->txtCopyHeight, f.height);
        put(d->txtCopyWidth, f.width); put(d->txtCopyHostRow, f.hostRow); put(d->txtCopyHostCol, f.hostCol);
        break;
    case 7:
        put(d->txtInputRow, f.row); put(d->txtInputCol, f.col); put(d->txtInputHostRow, f.hostRow);
        put(d->txtInputHostCol, f.hostCol);
        // A length with a comma, such as "7,2", gives digits and decimals and has to stay as
        // typed; readBack takes it apart.
        if (!f.length.contains(QLatin1Char(',')))
            put(d->txtInputHostLength, f.length);
        break;
    case 10:
        put(d->txtGUIRow, f.row); put(d->txtGUICol, f.col); put(d->txtGUIWidth, f.width);
        put(d->txtGUIHeight, f.height);
        if (f.image)
            put(d->txtGUIImageOpacity, f.opacity);
        break;
    case 11:
        put(d->txtButtonRow, f.row); put(d->txtButtonCol, f.col); put(d->txtButtonWidth, f.width);
        put(d->txtButtonHeight, f.height); put(d->txtButtonHostRow, f.hostRow); put(d->txtButtonHostCol, f.hostCol);
        break;
    default: break;
    }
    if (check.ok)
        return true;
    ui::MsgBox(check.text, ui::Buttons::OK, ui::Icon::Exclamation, check.title);
    // The check names the control at fault by object name; if the dialog has no such control, the
    // focus stays where it is.
    if (!check.focus.isEmpty())
        if (QWidget* w = d->findChild<QWidget*>(check.focus))
            w->setFocus();
    return false;
}

// Shows the element dialog with starting values and stores the result as a new element. What
// cellIndex means depends on the kind: constants, variables and VT input fields are placed there,
// while copy blocks and other input fields use the remembered cell and the chosen host range.
void frmScreenDesigner::Element_Add(const QString& kind, int cellIndex, const std::shared_ptr<clsRefElement>& templ)
{
    const int frame = frameOf(kind);
    if (frame < 0) {
        graphicalAdd(kind, cellIndex, templ);
        return;
    }
    // Rows and columns are found by dividing by the column count, so a page without a size cannot
    // take an element.
    if (!thisRefScreen || page.cols <= 0)
        return;
    frmScreenRecoElement d(this);
    // Lets dialogCheck reach the dialog. It points to a local object and is therefore emptied as
    // soon as showModal returns.
    dialog_ = &d;
    updating_.reset();
    ElementForm form;
    form.frame = FrameString;
    form.caption = QStringLiteral("Add ") + kindTitle(kind);
    form.serverBuild = serverBuild();
    d.loadForm(form, state_);
    d.showGraphicalFrame(frame, form.caption, form.serverBuild);
    const int list = listOf(kind);
    const RememberedLook& look = rememberedLook(kind);
    const int row = cellIndex / page.cols + 1, col = cellIndex % page.cols + 1;
    // Starting values for a kind that has not been used yet; a remembered look replaces them
    // further down.
    d.lbForeColor[list]->setCurrentIndex(2);   // green
    d.lbBackColor[list]->setCurrentIndex(0);   // black
    setAttributeBoxes(d, list, QStringLiteral("0000"));
    if (kind == QLatin1String("constant")) {
        d.txtConstantRow->setText(QString::number(row));
        d.txtConstantCol->setText(QString::number(col));
        d.txtConstantValue->clear();
        d.txtConstantTapScript->clear();
    } else if (kind == QLatin1String("variable")) {
        d.txtReformatVariableRow->setText(QString::number(row));
        d.txtReformatVariableCol->setText(QString::number(col));
        const colRecoScreens none;
        d.lbReformatVariable->clear();
        d.lbReformatVariable->addItems(
            ScreenRecoMaint_VariableChoices(state_.theseVariables, state_.hostScreens ? *state_.hostScreens : none));
        // No variable is preselected, so the user has to choose one.
        d.lbReformatVariable->setCurrentIndex(-1);
        d.txtVariableTapScript->clear();
    } else if (kind == QLatin1String("copy")) {
        d.txtCopyRow->setText(QString::number(rememberRow > 0 ? rememberRow : 0));
        d.txtCopyCol->setText(QString::number(rememberCol > 0 ? rememberCol : 0));
        const int hc = qMax(1, host.cols);
        // Both corners are taken as row and column and sorted separately. Dragging from row 2,
        // column 11 to row 3, column 6 on 80 columns gives cells 90 and 165; the swap makes it
        // columns 6 to 11, so height 2 and width 6.
        int r1 = fieldStartPos / hc + 1, r2 = fieldEndPos / hc + 1;
        int c1 = fieldStartPos - (r1 - 1) * hc + 1, c2 = fieldEndPos - (r2 - 1) * hc + 1;
        if (c2 < c1)
            std::swap(c1, c2);
        if (r2 < r1)
            std::swap(r1, r2);
        d.txtCopyHostRow->setText(QString::number(r1));
        d.txtCopyHostCol->setText(QString::number(c1));
        d.txtCopyHeight->setText(QString::number(r2 - r1 + 1));
        d.txtCopyWidth->setText(QString::number(c2 - c1 + 1));
        d.ckAttHost[2]->setChecked(false);
        d.txtCopyTapScript->clear();
        d.ckApplyTapSpots->setChecked(false);
    } else {
        const bool vt = vtHost();
        if (!vt) {
            d.txtInputRow->setText(QString::number(rememberRow > 0 ? rememberRow : 0));
            d.txtInputCol->setText(QString::number(rememberCol > 0 ? rememberCol : 0));
            const int hc = qMax(1, host.cols);
            // A field from cell 85 to cell 94 on 80 columns gives row 2, column 6 and length 10,
            // both ends counted.
            const int hostRow = fieldStartPos / hc + 1;
            d.txtInputHostRow->setText(QString::number(hostRow));
            d.txtInputHostCol->setText(QString::number(fieldStartPos - (hostRow - 1) * hc + 1));
            d.txtInputHostLength->setText(QString::number(fieldEndPos - fieldStartPos + 1));
        } else {
            d.txtInputRow->setText(QString::number(row));
            d.txtInputCol->setText(QString::number(col));
            // A VT host offers no field to take the position from, so the host row and column can
            // be typed and start at 0.
            for (QLineEdit* e : {d.txtInputHostRow, d.txtInputHostCol}) {
                e->setReadOnly(false);
                e->setText(QStringLiteral("0"));
            }
            d.txtInputHostLength->setText(QStringLiteral("1"));
            d.ckAttHost[3]->hide();
            d.ckInputAutoEnter->hide();
        }
        d.lbInputAllowed->setCurrentIndex(0);
        d.ckAttHost[3]->setChecked(false);
        d.ckAttUnderline[3]->setChecked(emulation() != QLatin1String("ZARN"));
        d.ckInputAutoEnter->setChecked(false);
        d.ckGUIField->setChecked(false);
        d.ckGUIField->setVisible(serverBuild() > 147);
        d.txtGhostText->clear();
    }
    // An empty code means this kind has no remembered look, and the values set above stay.
    if (!look.attributes.isEmpty()) {
        d.lbForeColor[list]->setCurrentIndex(look.foreIndex);
        d.lbBackColor[list]->setCurrentIndex(look.backIndex);
        setAttributeBoxes(d, list, look.attributes);
        // "HOST" is no position code, so it sets this box instead of the four attribute boxes.
        // Only copy blocks and input fields off VT hosts are given it.
        if (d.ckAttHost[list] && (list == 2 || (list == 3 && !vtHost())))
            d.ckAttHost[list]->setChecked(look.attributes == QLatin1String("HOST"));
    }
    // A dialog confirmed without a change is thrown away below. Where a remembered cell or a
    // template with a value stands behind it, it counts as changed from the start, so confirming
    // it as shown is enough.
    d.ChangesMade = rememberRow > 0 || (templ && !templ->elementValue.isEmpty());
    d.showModal();
    dialog_ = nullptr;
    if (d.Cancel || !d.ChangesMade) {
        d.unload();
        return;
    }
    clsRefElement e;
    e.elementType = kind;
    const qint16 r = number(kind == QLatin1String("constant")   ? d.txtConstantRow
                            : kind == QLatin1String("variable") ? d.txtReformatVariableRow
                            : kind == QLatin1String("copy")     ? d.txtCopyRow
                                                                : d.txtInputRow);
    const qint16 c = number(kind == QLatin1String("constant")   ? d.txtConstantCol
                            : kind == QLatin1String("variable") ? d.txtReformatVariableCol
                            : kind == QLatin1String("copy")     ? d.txtCopyCol
                                                                : d.txtInputCol);
    readBack(d, kind, r, c, e, false);
    if (storeNew(e, nullptr)) {
        // The remembered cell serves one copy block or input field and is then forgotten. It
        // survives a failed store, so the user can try again.
        if (kind == QLatin1String("copy") || kind == QLatin1String("input")) {
            rememberRow = 0;
            rememberCol = 0;
        }
        ChangesMade = true;
    }
    d.unload();
}

// Fills an element from the dialog's controls for its kind. Row and column come from the caller,
// and fields not named here keep the defaults of the element passed in. It also records the look
// for the next element of this kind.
void frmScreenDesigner::readBack(frmScreenRecoElement& d, const QString& kind, qint16 row, qint16 col, clsRefElement& e,
                                 bool update)
{
    const int list = listOf(kind);
    e.elementType = kind;
    e.elementRow = row;
    e.elementCol = col;
    e.elementForeGround = ScreenReco_Design_Color_GetColorfromIndex(d.lbForeColor[list]->currentIndex());
    e.elementBackGround = ScreenReco_Design_Color_GetColorfromIndex(d.lbBackColor[list]->currentIndex());
    e.elementAttributes = attributeCode(d, list);
    if (kind == QLatin1String("constant")) {
        e.elementValue = d.txtConstantValue->text().trimmed();
        e.elementScript = d.txtConstantTapScript->text().trimmed();
    } else if (kind == QLatin1String("variable")) {
        e.elementValue = d.lbReformatVariable->currentText().trimmed();
        e.elementScript = d.txtVariableTapScript->text().trimmed();
    } else if (kind == QLatin1String("copy")) {
        e.elementHeight = number(d.txtCopyHeight);
        e.elementWidth = number(d.txtCopyWidth);
        e.elementHostCol = number(d.txtCopyHostCol);
        e.elementHostRow = number(d.txtCopyHostRow);
        e.elementScript = d.txtCopyTapScript->text().trimmed();
        e.elementIsGUI = d.ckApplyTapSpots->isChecked();
    } else {
        const QString length = d.txtInputHostLength->text();
        const qsizetype comma = length.indexOf(QLatin1Char(','));
        // "7,2" means seven digits and two decimals and takes eight cells, one more than the
        // digits; "7,0" takes seven. The text is kept as the input format, so an update can show
        // it again.
        if (comma >= 0) {
            const qint16 digits = qint16(Design_RoundEven(Val(length.left(comma))));
            const qint16 decimals = qint16(Design_RoundEven(Val(length.mid(comma + 1))));
            e.elementLength = decimals != 0 ? qint16(digits + 1) : digits;
            e.elementInputFormat = length.trimmed();
        } else {
            e.elementLength = qint16(Design_RoundEven(Val(length)));
        }
        // The list counts from 0 and the height from 1; no choice counts as a height of 1.
        e.elementHeight = qint16(qMax(0, d.lbFieldHeight->currentIndex()) + 1);
        e.elementWidth = 0;
        e.elementHostCol = number(d.txtInputHostCol);
        e.elementHostRow = number(d.txtInputHostRow);
        // For an input field the script member holds the index of the allowed input, and
        // Element_Update turns it back into a list index.
        e.elementScript = QString::number(qMax(0, d.lbInputAllowed->currentIndex()));
        e.elementInputAutoEnter = d.ckInputAutoEnter->isChecked();
        e.elementIsGUI = d.ckGUIField->isChecked();
        // The initial cursor mark is not read from a control; an update carries it over from the
        // old element, while a new field starts without it.
        e.elementInitialCursorPos = update && d.originalInitialCursorPos;
        // The ghost text and its three colours are packed together into the value, from server
        // build 207 on; below that the value stays empty.
        if (serverBuild() >= 207)
            e.elementValue = Caption_AddRgbTag3(d.buttonBackgroundColor, d.buttonCaptionColor, d.buttonBorderColor,
                                                d.txtGhostText->text().trimmed());
    }
    // This happens before the element is stored, and on updates as well, so the last confirmed
    // look counts even if storing then fails.
    RememberedLook& look = rememberedLook(kind);
    look.attributes = e.elementAttributes;
    look.foreIndex = d.lbForeColor[list]->currentIndex();
    look.backIndex = d.lbBackColor[list]->currentIndex();
}

// Opens the selected element in the dialog and replaces it by a new one built from the entries.
// The old element remains in the page until storeNew has succeeded.
void frmScreenDesigner::Element_Update()
{
    if (!selectedReformatElement || !editable)
        return;
    // An own reference, because storeNew moves the selection to the new element while the old one
    // is still needed.
    const auto old = selectedReformatElement;
    const QString kind = old->elementType;
    const int frame = frameOf(kind);
    if (frame < 0) {
        graphicalUpdate(old);
        return;
    }
    frmScreenRecoElement d(this);
    dialog_ = &d;
    // Tells dialogCheck which element is being edited; emptied again once the dialog has closed.
    updating_ = old;
    ElementForm form;
    form.frame = FrameString;
    form.caption = QStringLiteral("Update ") + kindTitle(kind);
    form.serverBuild = serverBuild();
    d.loadForm(form, state_);
    d.showGraphicalFrame(frame, form.caption, form.serverBuild);
    const int list = listOf(kind);
    d.lbForeColor[list]->setCurrentIndex(ScreenReco_Design_Color_GetIndexfromColor(old->elementForeGround));
    d.lbBackColor[list]->setCurrentIndex(ScreenReco_Design_Color_GetIndexfromColor(old->elementBackGround));
    const bool hostCode = old->elementAttributes == QLatin1String("HOST");
    if (d.ckAttHost[list])
        d.ckAttHost[list]->setChecked(hostCode);
    // "HOST" has its own box, so the four attribute boxes get an empty code and are cleared.
    setAttributeBoxes(d, list, hostCode ? QString() : old->elementAttributes);
    const QString row = QString::number(old->elementRow), col = QString::number(old->elementCol);
    if (kind == QLatin1String("constant")) {
        d.txtConstantRow->setText(row);
        d.txtConstantCol->setText(col);
        d.txtConstantValue->setText(old->elementValue);
        d.txtConstantTapScript->setText(old->elementScript.trimmed());
    } else if (kind == QLatin1String("variable")) {
        d.txtReformatVariableRow->setText(row);
        d.txtReformatVariableCol->setText(col);
        const colRecoScreens none;
        d.lbReformatVariable->clear();
        d.lbReformatVariable->addItems(
            ScreenRecoMaint_VariableChoices(state_.theseVariables, state_.hostScreens ? *state_.hostScreens : none));
        // A variable that is no longer among the choices gives -1, which leaves the list without a
        // selection.
        d.lbReformatVariable->setCurrentIndex(d.lbReformatVariable->findText(old->elementValue, Qt::MatchExactly | Qt::MatchCaseSensitive));
        d.txtVariableTapScript->setText(old->elementScript.trimmed());
    } else if (kind == QLatin1String("copy")) {
        d.txtCopyRow->setText(row);
        d.txtCopyCol->setText(col);
        d.txtCopyHeight->setText(QString::number(old->elementHeight));
        d.txtCopyWidth->setText(QString::number(old->elementWidth));
        d.txtCopyHostRow->setText(QString::number(old->elementHostRow));
        d.txtCopyHostCol->setText(QString::number(old->elementHostCol));
        d.txtCopyTapScript->setText(old->elementScript.trimmed());
        d.ckApplyTapSpots->setChecked(serverBuild() >= 151 && old->elementIsGUI);
    } else {
        const bool vt = vtHost();
        d.originalInitialCursorPos = !vt && old->elementInitialCursorPos;
        if (vt) {
            d.ckAttHost[3]->hide();
            d.ckInputAutoEnter->hide();
            d.txtInputHostRow->setReadOnly(false);
            d.txtInputHostCol->setReadOnly(false);
        }
        d.txtInputRow->setText(row);
        d.txtInputCol->setText(col);
        d.txtInputHostRow->setText(QString::number(old->elementHostRow));
        d.txtInputHostCol->setText(QString::number(old->elementHostCol));
        // A field with a format shows it, such as "7,2", rather than the computed length 8, since
        // readBack would otherwise lose the decimals.
        d.txtInputHostLength->setText(old->elementInputFormat.trimmed().isEmpty() ? QString::number(old->elementLength)
                                                                                 : old->elementInputFormat);
        d.lbInputAllowed->setCurrentIndex(int(Val(old->elementScript)));
        d.ckGUIField->setChecked(old->elementIsGUI);
        d.ckGUIField->setVisible(serverBuild() > 147);
        // These colours stand in for whatever the element's caption tag leaves out; the tag's own
        // values replace them below.
        d.buttonBackgroundColor = QStringLiteral("FFFFFF");
        d.buttonCaptionColor = QStringLiteral("000000");
        d.buttonBorderColor = QStringLiteral("000000");
        d.buttonCaptionAlignment = QStringLiteral("L");
        CaptionTag tag;
        d.txtGhostText->setText(ScreenReco_Design_Element_ParseCaption(old->elementValue, &tag));
        if (!tag.background.isEmpty())
            d.buttonBackgroundColor = tag.background;
        if (!tag.caption.isEmpty())
            d.buttonCaptionColor = tag.caption;
        if (!tag.border.isEmpty())
            d.buttonBorderColor = tag.border;
        d.ckInputAutoEnter->setChecked(old->elementInputAutoEnter);
        // Back from a height counted from 1 to a list index; a height of 0 also selects the first
        // entry.
        d.lbFieldHeight->setCurrentIndex(qMax(0, old->elementHeight - 1));
    }
    // Reset after the controls are filled, so that filling them does not count as a change by the
    // user.
    d.ChangesMade = false;
    d.showModal();
    dialog_ = nullptr;
    updating_.reset();
    if (d.Cancel || !d.ChangesMade) {
        d.unload();
        return;
    }
    clsRefElement e;
    const qint16 r = number(kind == QLatin1String("constant")   ? d.txtConstantRow
                            : kind == QLatin1String("variable") ? d.txtReformatVariableRow
                            : kind == QLatin1String("copy")     ? d.txtCopyRow
                                                                : d.txtInputRow);
    const qint16 c = number(kind == QLatin1String("constant")   ? d.txtConstantCol
                            : kind == QLatin1String("variable") ? d.txtReformatVariableCol
                            : kind == QLatin1String("copy")     ? d.txtCopyCol
                                                                : d.txtInputCol);
    readBack(d, kind, r, c, e, true);
    if (storeNew(e, old))
        ChangesMade = true;
    d.unload();
}

// Asks and then removes the selected element from the working copy; the stored page loses it on
// Save.
void frmScreenDesigner::Element_Remove()
{
    // Keeps the element alive after the collection and the selection have let go of it, since its
    // type and position are still read.
    const auto e = selectedReformatElement;
    if (!e || !editable)
        return;
    // One question and title for each element type; a type without an entry is not removed.
    struct Question { const char* kind; QString text; const char* title; };
    const Question questions[] = {
        {"constant", QStringLiteral("Are you sure that you want to delete the constant '") + e->elementValue + QStringLiteral("'?"),
         "Delete Reformatting Constant"},
        {"variable", QStringLiteral("Are you sure that you want to delete the variable '") + e->elementValue + QStringLiteral("'?"),
         "Delete Reformatting Variable"},
        {"copy", QStringLiteral("Are you sure that you want to delete the selected copy block?"), "Delete Reformatting Copy Block"},
        {"input", QStringLiteral("Are you sure that you want to delete the selected input field?"),
         "Delete Reformatting Input Field"},
        {"guilabel", QStringLiteral("Are you sure that you want to delete the selected Graphical Label?"),
         "Delete Graphical Label"},
        {"guibutton", QStringLiteral("Are you sure that you want to delete the selected Graphical Button?"),
         "Delete Graphical Button"},
        {"guiimage", QStringLiteral("Are you sure that you want to delete the selected Graphical Image?"),
         "Delete Graphical Image"},
        {"guibackgroundimage", QStringLiteral("Are you sure that you want to delete your Graphical Background Image?"),
         "Delete Graphical Background Image"},
    };
    for (const Question& q : questions) {
        if (e->elementType != QLatin1String(q.kind))
            continue;
        if (ui::MsgBox(q.text, ui::Buttons::YesNo, ui::Icon::Question, QString::fromLatin1(q.title)) != ui::Answer::Yes)
            return;
        // The marks go while the element is still selected and its cells can be worked out.
        Highlight(e, false);
        thisRefScreen->screenElements.Remove(e->key);
        // The field's range is found by its start position counted from 1, as in storeNew.
        if (e->elementType == QLatin1String("input"))
            Design_RemoveInputRange(page.inputFields, (e->elementRow - 1) * page.cols + e->elementCol);
        // Without the image the plain background colour is in force again, so the check for a
        // conflict is made after the removal.
        if (e->elementType == QLatin1String("guibackgroundimage"))
            warnBackgroundConflict();
        ChangesMade = true;
        selectedReformatElement.reset();
        // The page is built anew from the remaining elements, so that one partly covered by the
        // removed element appears in full.
        ScreenReco_Design_LoadReformatMap(page, host);
        pageGrid->updateCells();
        ScreenReco_Design_RenderGraphics();
        ListLoad();
        if (lvElements->count() > 0)
            lvElements->setCurrentRow(0);
        return;
    }
}

void frmScreenDesigner::InitialCursor_Click()
{
    const auto e = selectedReformatElement;
    if (!e || e->elementType != QLatin1String("input") || !editable)
        return;
    // Toggles the mark in place: key and position do not change, so storeNew is not needed. The
    // selection is given up at the end, which is why its highlight goes first.
    Highlight(e, false);
    if (e->elementInitialCursorPos) {
        e->elementInitialCursorPos = false;
    } else {
        // Only one field of a page carries the mark.
        for (const auto& other : thisRefScreen->screenElements)
            if (other->elementType == QLatin1String("input"))
                other->elementInitialCursorPos = false;
        e->elementInitialCursorPos = true;
    }
    // Rendered again because the mark of another field may have been taken away as well.
    ScreenReco_Design_LoadReformatMap(page, host);
    pageGrid->updateCells();
    ChangesMade = true;
    selectedReformatElement.reset();
}

// --- opening ----------------------------------------------------------------------------------

std::function<void(frmScreenDesigner&)>& frmScreenDesigner::modalDriver()
{
    static std::function<void(frmScreenDesigner&)> driver;
    return driver;
}

// A driver, when set, works the window in place of exec, so the window is then never run as a
// modal dialog here.
void frmScreenDesigner::showModal()
{
    if (modalDriver()) {
        modalDriver()(*this);
        return;
    }
    exec();
}

// Writes the placement with the orientation letter and, in preview, the current map's text behind
// it, in the form the constructor takes apart.
void frmScreenDesigner::saveLayout()
{
    QString extra = horizontal_ ? QStringLiteral("H") : QStringLiteral("V");
    if (mode == DesignerMode::Preview && lvElements->currentItem())
        extra += lvElements->currentItem()->text();
    common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
}

// Runs the designer once and reports how it ended. mapFile is both input and output: a missing or
// vanished map is replaced by the user's choice. NotShown means that no map was chosen or that the
// window could not be prepared.
PageDesignResult ScreenReco_Design_Open(ScreenEditState& state, QString& mapFile, bool pageJustAdded,
                                        const QString& pageKey)
{
    const bool right = UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT);
    if (mapFile.trimmed().isEmpty() || !screenMaps.Exists(mapFile.trimmed())) {
        if (right) {
            // Chosen for the editor's screen: the selector names it and checks the map against it.
            const ScreenMapsScope scope({&state, state.screenID, state.emulation, false});
            // Without a browser the name becomes empty, just as when nothing is chosen, and the
            // method ends below without a window.
            mapFile = screenMapsBrowser() ? screenMapsBrowser()(false, mapFile, 0, true) : QString();
            // Choosing a map is a change to the screen itself, so it stays marked even if the
            // designer is cancelled afterwards.
            if (!mapFile.trimmed().isEmpty())
                state.ChangesMade = true;
        } else {
            ui::MsgBox(QStringLiteral("You are not authorized to associate a screen map with this recognition screen."),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Not Authorized to Design"));
        }
    }
    if (mapFile.trimmed().isEmpty())
        return PageDesignResult::NotShown;
    // A modal window already open becomes the parent, so that the designer is placed above it and
    // not above the main window behind it.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && mainWindow())
        parent = mainWindow()->dialogParent();
    frmScreenDesigner w(state, parent);
    w.setMapFile(mapFile);
    if (!w.open(mapFile, pageKey, pageJustAdded))
        return PageDesignResult::NotShown;
    w.showModal();
    // The placement is saved whatever the outcome, before the result is decided.
    w.saveLayout();
    if (w.Cancel)
        return PageDesignResult::Cancelled;
    return w.savedAll() ? PageDesignResult::SaveAll : PageDesignResult::Saved;
}

// Registers the entry points through which the rest of the program opens the designer.
void installScreenDesigner()
{
    screenDesigner() = [](ScreenEditState& state, QString& mapFile, bool pageJustAdded) {
        // Host design has no page, so the key is left empty; open does not look it up in that
        // case.
        const QString key = state.listMode == QLatin1String("Reformatting") ? state.selectedKey : QString();
        return ScreenReco_Design_Open(state, mapFile, pageJustAdded, key);
    };
    screenRecoPageDesigner() = [](ScreenEditState& state, QString& mapFile, const QString& pageKey) {
        // Opened through this entry, the page counts as just added, so leaving it without saving
        // asks first if the user may edit.
        return ScreenReco_Design_Open(state, mapFile, true, pageKey);
    };
    designerSelectFonts() = Design_SelectFonts;
}

} // namespace qv::admin
