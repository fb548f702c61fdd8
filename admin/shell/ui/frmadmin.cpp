/*
 * Builds the administrator's main window and runs it from construction to the end of the program.
 * The constructor hands callbacks to other modules, creates the panes, menus and timers, and
 * finishes by restoring the stored placement. Later size changes go through one layout routine
 * that works from the splitter position, held in twips. Menu verbs are stored and run a moment
 * later by a single-shot timer, which passes them with the view and the selected row to the
 * dispatcher. Closing first collects reasons to refuse; if there are none, it saves the layout,
 * closes the server link and audit log, and then closes the other windows.
 */
#include "admin/shell/ui/frmadmin.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/dispatch.h"
#include "admin/core/rights.h"
#include "admin/logon/authenticate.h"
#include "admin/recognition/mapmanager.h"
#include "admin/recognition/screenmaps.h"
#include "admin/shell/features.h"
#include "admin/shell/mainframe.h"
#include "admin/shell/menuaccess.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/listcommands.h"
#include "admin/shell/ui/menubar.h"
#include "admin/shell/ui/logo.h"
#include "admin/shell/ui/treenav.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QKeySequence>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

#include <exception>
#include <limits>

namespace qv::admin {

namespace {

// Set by the constructor and cleared by the destructor, so it is null before the main window
// exists and after it is gone. Terminate compares against it to leave the main window out of its
// closing loop.
FrmAdmin* g_frmAdmin = nullptr;

// The program's windows in the order they were loaded (first shown): Terminate unloads them the
// last-loaded first. Qt keeps no such order of its own.
class WindowOrder : public QObject {
public:
    // A guarded pointer turns null when its window is deleted, but the entry stays in the list, so
    // readers must test each one for null.
    QList<QPointer<QWidget>> windows;

protected:
    // Installed on the application object, this sees the events of widgets everywhere. The
    // isWindow test drops child widgets, and the contains test keeps a window at the place of its
    // first showing when it is hidden and shown again. Returning false lets the event travel on to
    // its receiver.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && !windows.contains(w))
                windows.append(w);
        }
        return false;
    }
};

// The first call creates the recorder and installs it, so it must come after the QApplication
// exists and before the first window that should be recorded is shown. The constructor of FrmAdmin
// makes that call. The object is not deleted here and stays for the rest of the run.
WindowOrder& windowOrder()
{
    static WindowOrder* order = [] {
        auto* o = new WindowOrder;
        qApp->installEventFilter(o);
        return o;
    }();
    return *order;
}

const QColor kHeaderGreen(56, 177, 81);

QFont headerFont()
{
    QFont f = QApplication::font();
    f.setFamily(QStringLiteral("Arial"));
    // Where Arial is not installed, the hint makes Qt look for another sans serif face.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(13.5);
    f.setBold(true);
    return f;
}

// With green false the label keeps the text colour it inherits, which sets the changing value
// apart from its green caption.
QLabel* headerLabel(const QString& text, QWidget* parent, bool green)
{
    auto* l = new QLabel(text, parent);
    l->setFont(headerFont());
    if (green) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kHeaderGreen);
        l->setPalette(p);
    }
    return l;
}

// Called from catch blocks in slots and event handlers, since an exception must not travel back
// into Qt's event loop. The callers pass the name of the failing routine as the title.
void reportError(const QString& title, const std::exception& e)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical, title);
}

} // namespace

// ------------------------------------------------------------------------------------------------

Grabber::Grabber(FrmAdmin* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setObjectName(QStringLiteral("pbGrabber"));
    setCursor(Qt::SizeHorCursor);
}

void Grabber::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        owner_->dragging_ = true;
}

// The x position counts from the grabber's own left edge, so it is an offset from where the bar
// stands now, negative to the left, and not a window coordinate. Each move shifts the bar, so the
// next event is measured from the new place.
void Grabber::mouseMoveEvent(QMouseEvent* e)
{
    if (owner_->dragging_)
        owner_->grabber_move(ui::pixelsToTwipsX(int(e->position().x()), this));
}

// Releasing whichever button ends the drag; only the start is tied to the left one.
void Grabber::mouseReleaseEvent(QMouseEvent*)
{
    owner_->dragging_ = false;
}

// ------------------------------------------------------------------------------------------------

FrmAdmin::FrmAdmin(QWidget* parent) : QMainWindow(parent)
{
    // Set first, so that code called from the rest of the constructor already gets this window
    // from frmAdmin(). At that point its widgets are not yet built.
    g_frmAdmin = this;
    // Called for its side effect: it starts recording before the main window is first shown.
    windowOrder();
    registerMainWindow(this);
    // The session details window leads to the device groups and keyboard maps.
    setDetailsLinks({[](const QString& group) { Devices_Configure(group); },
                     [](const QString& type, const QString& emulation, bool add) { KeyboardList_Configure(type, emulation, add); }});
    // The usage-tracking lists open the server logs of a device in the log viewer.
    setUsageLogLinks({[](QString& name) { return currentServer && LogFileGet(currentServer, name, QString()); },
                      [](const QString& name, const QString& title) {
                          // The server and the data path are read when a log is opened, not when
                          // the link is set up, so the callback follows a later change of the
                          // current server.
                          Logging_Show(currentServer, dataPath + QStringLiteral("/logs/"), name, title, QString(), QString());
                      }});
    // Its files and logs lead to the log viewer, the reliable channel and the screen maps.
    SessionFileLinks files;
    files.logFileGet = LogFileGet;
    files.loggingShow = Logging_Show;
    files.loggingFileEdit = Logging_FileEdit;
    files.reliableReceive = Reliable_Receive;
    // The lambda asks for serverLink() at each use instead of keeping the value from construction
    // time.
    files.screenMapsLoad = [] { return ScreenReco_ScreenMaps_Load(serverLink()); };
    files.screenMapExists = ScreenReco_ScreenMap_Exists;
    files.screenMapAdd = [](const QString& name) { return ScreenReco_ScreenMap_Add(serverLink(), name); };
    files.configFileGet = [](const QString& file) { return ConfigFileGet(file); };
    files.screenMapsBrowse = [](const QString& name) {
        ScreenReco_ScreenMaps_Browse(true, name, 0, UserAdmin_IsAllowed(RIGHT_HOSTS_EDIT));
    };
    setSessionFileLinks(files);
    // The file editor sends the saved device file over the reliable channel.
    setLogEditorLinks({Reliable_Send, Connections_SendDeviceCommand});
    // closeEvent asks these two callbacks whether work is still going on. It also accepts empty
    // ones and takes them as "no".
    queryRunning = [] { return Servers_QueryRunning(); };
    // The full qualification is needed: inside this class the bare name means the member being
    // assigned, not the namespace-level one.
    commsBusy = [] { return qv::admin::commsBusy; };
    setObjectName(QStringLiteral("frmAdmin"));
    setWindowTitle(QStringLiteral("Quorvantis Administrator"));

    central_ = new QWidget(this);
    setCentralWidget(central_);

    frAdmin = new QFrame(central_);
    frAdmin->setObjectName(QStringLiteral("frAdmin"));
    frAdmin->setFrameShape(QFrame::NoFrame);
    ui::setGeometryTwips(frAdmin, 0, 0, kLogoFrameWidth, kLogoFrameHeight);
    auto* logo = new QLabel(frAdmin);
    logo->setObjectName(QStringLiteral("imgLogo"));
    ui::setGeometryTwips(logo, 180, 60, 4020, 825);
    logo->setPixmap(quorvantisLogo(logo->size()));

    pbCurrentServer = new QWidget(central_);
    pbCurrentServer->setObjectName(QStringLiteral("pbCurrentServer"));
    ui::setGeometryTwips(pbCurrentServer, kListLeft, 0, 14715, 435);
    {
        auto* row = new QHBoxLayout(pbCurrentServer);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(ui::twipsToPixelsX(90, this));
        auto* caption = headerLabel(QStringLiteral("Current Server:"), pbCurrentServer, true);
        caption->setObjectName(QStringLiteral("lblCurrentServer"));
        lbCurrentServer = headerLabel(QStringLiteral("n/a"), pbCurrentServer, false);
        lbCurrentServer->setObjectName(QStringLiteral("lbCurrentServer"));
        row->addWidget(caption);
        // The stretch factor gives the server name all the width the caption leaves.
        row->addWidget(lbCurrentServer, 1);
    }

    pbManage = new QWidget(central_);
    pbManage->setObjectName(QStringLiteral("pbManage"));
    ui::setGeometryTwips(pbManage, kListLeft, 420, 4935, 555);
    {
        auto* row = new QHBoxLayout(pbManage);
        row->setContentsMargins(0, 0, 0, 0);
        lblManage = headerLabel(QString(), pbManage, true);
        lblManage->setObjectName(QStringLiteral("lblManage"));
        row->addWidget(lblManage, 1);
    }
    // Both header panels start hidden; Admin_ShowViewHeader decides for each view which of them
    // appear.
    pbManage->hide();

    pbConnections = new QWidget(central_);
    pbConnections->setObjectName(QStringLiteral("pbConnections"));
    ui::setGeometryTwips(pbConnections, kListLeft, 420, 14715, 555);
    // Shown together with the manage header (the device lists of usage tracking), the count header
    // lies over it: it paints its whole area, so the caption of the view before does not show through.
    pbConnections->setAutoFillBackground(true);
    {
        auto* row = new QHBoxLayout(pbConnections);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(ui::twipsToPixelsX(90, this));
        lbConnections = headerLabel(QString(), pbConnections, true);
        lbConnections->setObjectName(QStringLiteral("lbConnections"));
        lbConnections->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lblConnectionsType = headerLabel(QStringLiteral("Current Connections"), pbConnections, false);
        lblConnectionsType->setObjectName(QStringLiteral("lblConnectionsType"));
        row->addWidget(lbConnections);
        row->addWidget(lblConnectionsType, 1);
    }
    pbConnections->hide();

    cBack = new QPushButton(QStringLiteral("Back"), central_);
    cBack->setObjectName(QStringLiteral("cBack"));
    cBack->setStyleSheet(QStringLiteral("QPushButton#cBack { background-color: rgb(0,192,0); "
                                        "border: 1px solid rgb(0,110,0); }"));
    ui::setGeometryTwips(cBack, 8700, 480, kBackWidth, 360);
    cBack->hide();
    connect(cBack, &QPushButton::clicked, this, [this] {
        try {
            cBack_Click();
        } catch (const std::exception& e) {
            reportError(QStringLiteral("cBack_Click"), e);
        }
    });

    tvAdmin = new ui::TreeView(central_);
    tvAdmin->setObjectName(QStringLiteral("tvAdmin"));
    ui::setGeometryTwips(tvAdmin, 0, kPaneTop, 4275, 3195);
    connect(tvAdmin, &ui::TreeView::nodeClicked, this, [](ui::TreeNode* node) { tvAdmin_NodeClick(node); });

    pbGrabber = new Grabber(this, central_);
    ui::setGeometryTwips(pbGrabber, 4260, kPaneTop, kBarWidth, 3195);
    // Must match the left edge given to the grabber just above. Drags and layouts start from this
    // value and not from the widget's pixel position, which is rounded.
    barLeft_ = 4260;

    lvAdmin = new ui::ListView(central_);
    lvAdmin->setObjectName(QStringLiteral("lvAdmin"));
    ui::setGeometryTwips(lvAdmin, kListLeft, kPaneTop, 4935, 3195);

    sbAdmin = new QStatusBar(this);
    sbAdmin->setObjectName(QStringLiteral("sbAdmin"));
    sbAdmin->setSizeGripEnabled(true);
    sbAdmin->setFixedHeight(ui::twipsToPixelsY(kStatusBarHeight, this));
    setStatusBar(sbAdmin);
    // The loop counts from 0, while the object names and setStatusText count from 1. The panel
    // with i == 3 is therefore panel 4; it takes the spare width and is the one used for the
    // transfer progress bar.
    for (int i = 0; i < 6; ++i) {
        auto* panel = new QLabel(sbAdmin);
        panel->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(3, 0, 3, 0);
        sbAdmin->addWidget(panel, i == 3 ? 1 : 0);
        statusPanels_[i] = panel;
    }
    setStatusText(1, QStringLiteral("Current Server: n/a "));
    setStatusText(2, QStringLiteral("S/N: "));
    setStatusText(3, QStringLiteral(" "));
    // Fills the date and time panels at once; otherwise they would stay empty until the timer
    // first fires a second later.
    refreshClock();
    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("tmrClock"));
    connect(clock, &QTimer::timeout, this, &FrmAdmin::refreshClock);
    clock->start(1000);

    pbTransferProgress = new QProgressBar(central_);
    pbTransferProgress->setObjectName(QStringLiteral("pbTransferProgress"));
    ui::setGeometryTwips(pbTransferProgress, 60, 1080, 855, 375);
    pbTransferProgress->hide();

    // Created before createMenus, which puts it into the View menu. Its check mark is the stored
    // state that treeShown() reads.
    mnuServerShowTree = new QAction(QStringLiteral("Show Server &Tree"), this);
    mnuServerShowTree->setObjectName(QStringLiteral("mnuServerShowTree"));
    mnuServerShowTree->setCheckable(true);
    // The triggered signal comes from a user's choice and not from setChecked, so setTreeShown can
    // set the check mark without calling itself again.
    connect(mnuServerShowTree, &QAction::triggered, this, [this](bool on) { setTreeShown(on); });

    tmrPopup = new QTimer(this);
    tmrPopup->setObjectName(QStringLiteral("tmrPopup"));
    tmrPopup->setInterval(10);
    tmrPopup->setSingleShot(true);
    connect(tmrPopup, &QTimer::timeout, this, &FrmAdmin::tmrPopup_Timer);
    createMenus();
    createPopupMenus(*this);
    installListEvents(*this);

    const QRect design = ui::twipsToPixels({0, 0, double(kDesignWidth), double(kDesignHeight)}, this);
    // The designed size is too small to work in: a first start (no stored size) opens at most of
    // the screen instead.
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(screen ? firstWindowSize(design.size(), screen->availableGeometry().size()) : design.size());
    // At least as wide as the logo frame.
    setMinimumWidth(ui::twipsToPixelsX(kLogoFrameWidth, this) + (frameGeometry().width() - width()));

    // Comes last because it uses the tree action, the tree, the grabber and barLeft_, which must
    // all exist by then.
    formLoad();
}

// The comparison keeps the pointer intact if another instance has put itself there since.
FrmAdmin::~FrmAdmin()
{
    if (g_frmAdmin == this)
        g_frmAdmin = nullptr;
    unregisterMainWindow(this);
}

FrmAdmin* frmAdmin()
{
    return g_frmAdmin;
}

// Form_Setup returns the extra text that formUnload saved with the window placement, and the
// splitter position and tree state are parsed from it. Only the grabber is moved here; the tree
// and the list are fitted to it by layoutFrame at the next resize.
void FrmAdmin::formLoad()
{
    try {
        const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips,
                                                 screenHeightTwips);
        const SplitterState s = parseSplitterExtra(extra, int(barLeft_));
        mnuServerShowTree->setChecked(s.treeShown);
        tvAdmin->setVisible(s.treeShown);
        pbGrabber->setVisible(s.treeShown);
        // A position of zero or less is not taken over, and the bar stays at the 4260 twips set in
        // the constructor.
        if (s.barLeft > 0) {
            barLeft_ = s.barLeft;
            pbGrabber->move(ui::twipsToPixelsX(barLeft_, this), pbGrabber->y());
        }
    } catch (const std::exception& e) {
        reportError(QStringLiteral(" Form_Load "), e);
    }
}

// Measured on the central widget, so the menu bar and the status bar are not part of it. Fractions
// of a twip are cut off.
int FrmAdmin::innerWidthTwips() const
{
    return int(ui::pixelsToTwipsX(central_->width(), this));
}

int FrmAdmin::innerHeightTwips() const
{
    return int(ui::pixelsToTwipsY(central_->height(), this));
}

int FrmAdmin::barLeftTwips() const
{
    return int(barLeft_);
}

bool FrmAdmin::treeShown() const
{
    return mnuServerShowTree->isChecked();
}

// The visibility must be set before grabber_move, which looks at the grabber to choose between the
// layout with a tree and the one without.
void FrmAdmin::setTreeShown(bool shown)
{
    mnuServerShowTree->setChecked(shown);
    tvAdmin->setVisible(shown);
    pbGrabber->setVisible(shown);
    grabber_move(0);
}

// Places the bar, tree and list for a shift of the bar by the given twips; an offset of 0 just
// fits them again to the present width. The heights are left as they are, because layoutFrame sets
// them.
void FrmAdmin::grabber_move(double offsetTwips)
{
    const int inner = innerWidthTwips();
    // isHidden tells whether the grabber was hidden explicitly. isVisible would also be false
    // while the main window itself is not yet shown, and would give the wrong layout then.
    const PaneLayout l = grabberLayout(int(barLeft_), int(offsetTwips), kBarWidth, inner,
                                       !pbGrabber->isHidden());
    const int top = ui::twipsToPixelsY(kPaneTop, this);
    if (pbGrabber->isHidden()) {
        // Without the tree the list starts at the left edge. barLeft_ is not touched, so the bar
        // returns to its old place when the tree is shown again.
        lvAdmin->setGeometry(0, top, ui::twipsToPixelsX(l.listWidth, this), lvAdmin->height());
        return;
    }
    // The position that grabberLayout returned is stored, not the one asked for, so the next drag
    // starts from where the bar really is.
    barLeft_ = l.barLeft;
    pbGrabber->move(ui::twipsToPixelsX(l.barLeft, this), top);
    tvAdmin->setGeometry(0, top, ui::twipsToPixelsX(l.treeWidth, this), tvAdmin->height());
    lvAdmin->setGeometry(ui::twipsToPixelsX(l.listLeft, this), top,
                         ui::twipsToPixelsX(l.listWidth, this), lvAdmin->height());
}

// The flag stops a nested call while the panes are being moved. A minimized window is skipped, so
// that its size does not disturb the stored bar position.
void FrmAdmin::layoutFrame()
{
    if (inResize_)
        return;
    inResize_ = true;
    if (!isMinimized()) {
        const int inner = innerWidthTwips();
        // A bar outside the window goes to the middle. For example, a position of 9000 twips in a
        // window now 8000 wide becomes 4000.
        if (barLeft_ < 0 || barLeft_ > inner)
            barLeft_ = inner / 2.0;
        // Sets the widths first; the loop below then reads each width back and changes only the
        // height.
        grabber_move(0);
        // The panes fill the client area below the header (the status bar lies outside it).
        const int paneHeight = qMax(0, central_->height() - ui::twipsToPixelsY(kPaneTop, this));
        for (QWidget* w : {static_cast<QWidget*>(tvAdmin), static_cast<QWidget*>(lvAdmin), pbGrabber})
            w->resize(w->width(), paneHeight);
        const int left = ui::twipsToPixelsX(kListLeft, this);
        const int right = central_->width();
        // The header panels begin at kListLeft, and a window narrower than that would give a
        // negative width, so it is held at 0.
        pbManage->resize(qMax(0, right - left), pbManage->height());
        pbConnections->resize(qMax(0, right - left), pbConnections->height());
        // Keeps the button 60 twips from the right edge, which is 4 pixels at 96 dpi.
        cBack->move(right - ui::twipsToPixelsX(60 + kBackWidth, this), cBack->y());
    }
    inResize_ = false;
}

void FrmAdmin::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    layoutFrame();
}

// layoutFrame does nothing while the window is minimized, so the change back to a normal or
// maximized state has to trigger it again.
void FrmAdmin::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        layoutFrame();
}

// Reads currentView, so the caller must set that first. It also undoes what the previous view may
// have changed on the shared list: multiple selection, movable columns, tool tip and the text of
// panel 4. A view that wants these, or the Back button, must turn them on after this call.
void FrmAdmin::Admin_ShowViewHeader()
{
    pbCurrentServer->show();
    cBack->hide();
    pbConnections->setVisible(viewShowsConnectionsPanel(currentView));
    pbManage->setVisible(viewShowsManagePanel(currentView));
    lvAdmin->setMultiSelect(false);
    lvAdmin->setColumnsReorderable(false);
    lvAdmin->setToolTip(QString());
    setStatusText(4, QString());
}

// Panels are numbered 1 to 6. Any other number gives null, which setStatusText ignores and
// statusText answers with an empty string.
QLabel* FrmAdmin::statusPanel(int panel1) const
{
    return (panel1 >= 1 && panel1 <= 6) ? statusPanels_[panel1 - 1] : nullptr;
}

void FrmAdmin::setStatusText(int panel1, const QString& text)
{
    if (QLabel* p = statusPanel(panel1))
        p->setText(text);
}

QString FrmAdmin::statusText(int panel1) const
{
    const QLabel* p = statusPanel(panel1);
    return p ? p->text() : QString();
}

void FrmAdmin::setCurrentServerCaption(const QString& text)
{
    lbCurrentServer->setText(text);
}

void FrmAdmin::setManageCaption(const QString& text)
{
    lblManage->setText(text);
}

// repaint draws at once, while update would wait for the event loop; a new text thus appears even
// when a long operation follows.
void FrmAdmin::repaintStatusBar()
{
    sbAdmin->repaint();
}

// The bar is put into panel 4 at each showing, before it becomes visible. Hiding leaves it where
// it is.
void FrmAdmin::showTransferProgress(bool visible)
{
    if (visible)
        StatusBar_EmbedProgressBar(sbAdmin, pbTransferProgress, 4);
    pbTransferProgress->setVisible(visible);
}

void FrmAdmin::setTransferProgress(qint64 value, qint64 maximum)
{
    // The bar counts in ints; a file beyond that range is shown in kilobytes.
    const bool scale = maximum > std::numeric_limits<int>::max();
    // The range is set before the value because QProgressBar ignores a value outside its range. A
    // 3 GiB file has 3221225472 bytes, more than an int holds, so the maximum becomes 3145728. A
    // maximum of 0 makes the bar show a busy indicator.
    pbTransferProgress->setMaximum(int(scale ? maximum / 1024 : maximum));
    // The value is scaled like the maximum and capped by it, so a count that runs past the
    // expected size shows as full. In the 3 GiB example, 1073741824 bytes become 1048576, a third
    // of the bar.
    pbTransferProgress->setValue(int(qMin(scale ? value / 1024 : value, scale ? maximum / 1024 : maximum)));
}

// Runs every second from the clock timer. The AP in the format selects the 12-hour clock, so 14:05
// reads 2:05 PM.
void FrmAdmin::refreshClock()
{
    setStatusText(5, QDate::currentDate().toString(QStringLiteral("M/d/yyyy")));
    setStatusText(6, QTime::currentTime().toString(QStringLiteral("h:mm AP")));
}

// Three local helpers build the tree: one for menus, one for named items, one that ties an item to
// a popup verb. Only some items are connected here; the others get just a name and a caption
// before wireMenuBar is called. Object names act as keys, so renaming one means changing the code
// that looks it up.
void FrmAdmin::createMenus()
{
    QMenuBar* bar = menuBar();
    // A menu's own action carries the menu's name too, so that the access rules find it.
    const auto menu = [](QWidget* parent, const char* name, const QString& caption) {
        auto* m = new QMenu(caption, parent);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        // The parent may be the menu bar or another menu, and each has its own addMenu, hence the
        // two casts.
        if (auto* b = qobject_cast<QMenuBar*>(parent))
            b->addMenu(m);
        else if (auto* p = qobject_cast<QMenu*>(parent))
            p->addMenu(m);
        return m;
    };
    const auto item = [this](QMenu* parent, const char* name, const QString& caption) {
        // The action belongs to the main window, not to the menu that lists it.
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        parent->addAction(a);
        return a;
    };
    const auto verb = [this](QAction* a, const char* text) {
        const QString v = QString::fromLatin1(text);
        // Goes through popupCommand, so a menu bar item runs by the same delayed path as the other
        // popup verbs.
        connect(a, &QAction::triggered, this, [this, v] { popupCommand(v); });
    };

    QMenu* file = menu(bar, "mnuFile", QStringLiteral("&File"));
    item(file, "mnuFileOptions", QStringLiteral("&Options"));
    item(file, "mnuFileExit", QStringLiteral("E&xit"));

    QMenu* servers = menu(bar, "mnuServers", QStringLiteral("&Servers"));
    item(servers, "mnuServerAdd", QStringLiteral("&Add"));
    item(servers, "mnuServerEdit", QStringLiteral("&Edit"));
    item(servers, "mnuServerDelete", QStringLiteral("&Delete"));
    item(servers, "mnuServerQuickAdd", QStringLiteral("&Quick Connect"));
    servers->addSeparator()->setObjectName(QStringLiteral("mnuServerSep"));
    QMenu* files = menu(servers, "mnuServerFiles", QStringLiteral("&Configuration"));
    verb(item(files, "mnuServerExport", QStringLiteral("&Export")), "Config_Export");
    verb(item(files, "mnuServerImport", QStringLiteral("&Import")), "Config_Import");
    servers->addSeparator()->setObjectName(QStringLiteral("mnuServerSep1"));
    item(servers, "mnuServerPrintList", QStringLiteral("&Print List"));
    item(servers, "mnuServerExportList", QStringLiteral("&Export List"));
    item(servers, "mnuServerLogOff", QStringLiteral("&Log Off"));
    QAction* sepRefresh = servers->addSeparator();
    sepRefresh->setObjectName(QStringLiteral("mnuServerSepRefresh"));
    // The separator and the refresh item after it both start hidden and belong together.
    sepRefresh->setVisible(false);
    QAction* popRefresh = item(servers, "mnuServerPopRefresh", QStringLiteral("&Refresh List"));
    popRefresh->setVisible(false);
    connect(popRefresh, &QAction::triggered, this, [] { Servers_QueryAll(); });

    QMenu* viewMenu = menu(bar, "mnuView", QStringLiteral("&View"));
    QAction* refresh = item(viewMenu, "mnuServerRefresh", QStringLiteral("&Refresh List"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    refresh->setShortcutContext(Qt::WindowShortcut);
    connect(refresh, &QAction::triggered, this, [this] { Admin_RefreshList(*this); });
    QAction* displayList = item(viewMenu, "mnuServerDisplayList", QStringLiteral("Display Server &List"));
    connect(displayList, &QAction::triggered, this, [] {
        try {
            // When the server list is already on view, the command leaves it alone instead of
            // loading it again.
            if (currentView != QLatin1String("servers")) {
                Servers_ListSetup();
                Servers_ListLoad(false);
            }
        } catch (...) {
        }
    });
    // This is the action made in the constructor, so the menu's check mark and treeShown() share
    // one state.
    viewMenu->addAction(mnuServerShowTree);

    QMenu* manage = menu(bar, "mnuManage", QStringLiteral("&Manage"));
    QMenu* connections = menu(manage, "mnuConnections", QStringLiteral("&Connections"));
    item(connections, "mnuConnectionsBySubnet", QStringLiteral("by &Subnet"));
    item(connections, "mnuConnectionsByDeviceType", QStringLiteral("by Device &Type"));
    item(connections, "mnuConnectionsByDeviceGroup", QStringLiteral("by Device &Group"));
    item(connections, "mnuConnectionsAllConnections", QStringLiteral("&All Connections"));
    QMenu* emulation = menu(manage, "mnuEmulationSettings", QStringLiteral("&Emulation Settings"));
    item(emulation, "mnuConfigureHosts", QStringLiteral("Telnet &Host Groups"));
    item(emulation, "mnuConfigureDevices", QStringLiteral("&Device Groups"));
    item(emulation, "mnuConfigureKeyboards", QStringLiteral("&Keyboard Maps"));
    item(emulation, "mnuConfigureSpots", QStringLiteral("&Tap Spot Collections"));
    item(emulation, "mnuConfigureBrioPanels", QStringLiteral("&BrioPanel Collections"));
    item(emulation, "mnuSessionPartners", QStringLiteral("Session &Partnerships"));
    QMenu* client = menu(manage, "mnuClientConfiguration", QStringLiteral("C&lient Configuration"));
    item(client, "mnuConfigureSettings", QStringLiteral("Cli&ent Settings"));
    item(client, "mnuConfigureSoftware", QStringLiteral("Clie&nt Deployment"));
    item(client, "mnuMarrowcall", QStringLiteral("Marrow&call Profiles"));
    item(client, "mnuMarrowset", QStringLiteral("&Marrowset Profiles"));
    QMenu* usage = menu(manage, "mnuUsageTracking", QStringLiteral("&Usage Tracking"));
    item(usage, "mnuUsageTrackingByCountry", QStringLiteral("by &Country"));
    item(usage, "mnuUsageTrackingByDivision", QStringLiteral("by &Division"));
    item(usage, "mnuUsageTrackingByLocation", QStringLiteral("by &Location"));
    item(usage, "mnuUsageTrackingByUserID", QStringLiteral("by &UserID"));
    item(usage, "mnuUsageTrackingAllDevices", QStringLiteral("&All Devices"));
    item(usage, "mnuUsageTrackingChangeSettings", QStringLiteral("C&hange Settings"));
    QMenu* tamsel = menu(manage, "mnuTamselTechPreview", QStringLiteral("Quorvantis Tamsel Tech Preview"));
    item(tamsel, "mnuTamselTechPreviewLaunch", QStringLiteral("&Launch"));
    item(tamsel, "mnuTamselTechPreviewChangeSettings", QStringLiteral("&Change Settings"));
    QMenu* admins = menu(manage, "mnuAdminUsers", QStringLiteral("Administrat&or Management"));
    item(admins, "mnuAdminListUsers", QStringLiteral("List &Users"));
    item(admins, "mnuAdminListGroups", QStringLiteral("List &Groups"));
    item(admins, "mnuAdminChangeSettings", QStringLiteral("&Change Settings"));
    QMenu* serverConfig = menu(manage, "mnuServerConfiguration", QStringLiteral("&Server Configuration"));
    item(serverConfig, "mnuAlerts", QStringLiteral("Server &Alerts"));
    item(serverConfig, "mnuTamselAgent", QStringLiteral("&Quorvantis Tamsel Agent"));
    item(serverConfig, "mnuFileSettings", QStringLiteral("Ser&ver Settings"));
    item(serverConfig, "mnuServerTerminate", QStringLiteral("Te&rminate Server"));
    QMenu* changePw = menu(manage, "mnuFileChgPW", QStringLiteral("Chan&ge Password"));
    item(changePw, "mnuFileChgPWFull", QStringLiteral("&Full Administration"));
    item(changePw, "mnuFileChgPWConnList", QStringLiteral("&Connection List Only"));
    item(changePw, "mnuFileChgPWSubnetList", QStringLiteral("&Subnet Connection List Only"));
    // Has the same caption as the submenu above; only the object names tell the two apart.
    item(manage, "mnuFileChgUserPW", QStringLiteral("Chan&ge Password"));

    QMenu* logs = menu(bar, "mnuLogs", QStringLiteral("&Logs"));
    item(logs, "mnuLogsViewManager", QStringLiteral("&Manager"));
    item(logs, "mnuLogsViewAuthentication", QStringLiteral("&Device Identification"));
    item(logs, "mnuLogsViewStatistics", QStringLiteral("&Server Statistics"));
    item(logs, "mnuLogsViewTamsel", QStringLiteral("&Tamsel Server Tech Preview"));
    item(logs, "mnuLogsViewTamselAgent", QStringLiteral("Quorvantis Tamsel &Agent"));
    item(logs, "mnuLogsViewDMDB", QStringLiteral("De&vice Management DB"));
    item(logs, "mnuLogsViewAdminDB", QStringLiteral("&Administrator DB"));
    item(logs, "mnuLogsViewUsageDB", QStringLiteral("&Usage Tracking DB"));
    item(logs, "mnuLogsViewStdOut", QStringLiteral("Standard &Out"));
    item(logs, "mnuLogsViewStdErr", QStringLiteral("Standard &Err"));
    item(logs, "mnuLogsZipAllLogs", QStringLiteral("&Zip All Server Logs"));

    // The name mnuHelp belongs to the About item below, not to this menu.
    QMenu* help = menu(bar, "mHelp", QStringLiteral("&Help"));
    // The help page in the desktop's browser; F1 anywhere in the main window.
    QAction* contents = item(help, "mnuHelpContents", QStringLiteral("&Contents"));
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setShortcutContext(Qt::WindowShortcut);
    help->addSeparator();
    item(help, "mnuHelp", QStringLiteral("&About Administrator..."));
    // Must stay at the end, when the whole menu tree exists.
    wireMenuBar(*this);
}

// Stores the verb and returns, so the menu can finish closing before the command runs. A second
// verb within the 10 ms restarts the timer and replaces the first, so one command runs.
void FrmAdmin::popupCommand(const QString& verb)
{
    popMode = verb;
    tmrPopup->start();
}

void FrmAdmin::tmrPopup_Timer()
{
    tmrPopup->stop();
    try {
        DispatchContext context;
        context.owner = this;
        ui::ListRow* row = lvAdmin->currentRow();
        // The list can have a current row that is not selected. Such a row does not count, and the
        // command then runs without a selection.
        if (row && row->isSelected()) {
            context.hasSelection = true;
            context.selectedText = row->text(0);
            // Column 1 is the row's own text, so sub-item index 2 is column 4. value() gives an
            // empty default when the row has fewer sub-items.
            context.selectedColumn4 = row->subItems().value(2);
            // Captures the row by pointer, so the callback may be used only as long as that row is
            // still in the list.
            context.ensureVisible = [this, row] { lvAdmin->scrollToItem(row); };
        }
        // The view is read now, when the timer fires, not when the verb was chosen.
        Popup_Dispatch(currentView, popMode, context);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("tmrPopup_Timer"), e);
    }
}

// Keeps the user from choosing another node or row while an exchange is under way. Each call with
// true needs a later one with false, or both panes stay locked.
void FrmAdmin::commsBusyChanged(bool busy)
{
    tvAdmin->setEnabled(!busy);
    lvAdmin->setEnabled(!busy);
}

void FrmAdmin::serverMarkedNoResponse(clsServer& server)
{
    // Each step on its own: a failing one must not keep the others from running.
    std::shared_ptr<clsServer> entry = serverList ? serverList->Item(server.key()) : nullptr;
    try {
        if (entry)
            Servers_TreeBuildNodes(entry);
    } catch (const std::exception&) {
    }
    try {
        Servers_ListSetup();
        Servers_ListLoad(false);
    } catch (const std::exception&) {
    }
    try {
        Admin_SetMenuAccess();
    } catch (const std::exception&) {
    }
}

void FrmAdmin::serverStatusUpdated(clsServer& server)
{
    Servers_ListViewUpdate(server);
}

void FrmAdmin::setHourglass(bool on)
{
    // The qualification matters: the bare name would call this method again without end.
    ui::setHourglass(on);
}

void FrmAdmin::showManageView()
{
    Admin_Manage_ListSetup();
    Admin_Manage_ListLoad();
}

void FrmAdmin::setMenuAccess()
{
    try {
        // With no current server, a default-constructed one stands in, so the access rules still
        // run and the menus are still updated.
        const clsServer none;
        const clsServer& server = currentServer ? *currentServer : none;
        applyMenuAccess(this, menuAccess(menuAccessInput(server, [](int right) { return rightAllowed(right); })));
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Admin_SetMenuAccess"), e);
    }
}

// close() runs closeEvent before it returns, so the flag is set exactly for that call. Clearing it
// afterwards keeps a later close by the user from counting as one by code. The result is false
// when closeEvent refused.
bool FrmAdmin::closeByCode()
{
    closingByCode_ = true;
    const bool closed = close();
    closingByCode_ = false;
    return closed;
}

// Every refusal is shown, and a single one is enough to keep the window open. Nothing is saved or
// shut down until all the checks have passed.
void FrmAdmin::closeEvent(QCloseEvent* e)
{
    try {
        CloseRequest request;
        request.fromCode = closingByCode_;
        request.visibleWindows = visibleWindowCount();
        request.queryRunning = queryRunning && queryRunning();
        request.commsBusy = commsBusy && commsBusy();
        const QList<Refusal> refusals = closeRefusals(request);
        for (const Refusal& r : refusals)
            ui::MsgBox(r.text, ui::Buttons::OK, ui::Icon::Exclamation, r.title);
        // Open forms are recognized by the exact title of the first refusal, so this text must
        // stay equal to the one closeRefusals produces. In that case the help is left open; for
        // other refusals it is closed even though the window stays.
        const bool openForms = !refusals.isEmpty()
                               && refusals.first().title == QLatin1String("You Have Open Forms Pending");
        if (!openForms)
            Get_Help(this, kHelpCloseAll);
        if (!refusals.isEmpty()) {
            e->ignore();
            return;
        }
    } catch (const std::exception& ex) {
        // An error during the checks counts as a refusal, so the program stays open.
        reportError(QStringLiteral("Form_QueryUnload"), ex);
        e->ignore();
        return;
    }
    formUnload();
    e->accept();
}

// Column widths, bar position and tree state are saved while the widgets are still in place.
// Terminate stands outside the try block, so the shutdown goes on even if saving fails.
void FrmAdmin::formUnload()
{
    try {
        Admin_List_SaveColumnWidths();
        const QString extra = splitterExtra(int(barLeft_), treeShown());
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Form_Unload"), e);
    }
    Terminate();
}

// ------------------------------------------------------------------------------------------------

int visibleWindowCount()
{
    // The main window counts too while it is visible, so a result of 1 can mean that no other
    // window is open.
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        // Popup menus, tool tips and splash screens are also top-level widgets, but they have
        // other window types and are not counted.
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool)
            ++count;
    }
    return count;
}

void Terminate()
{
    try {
        Servers_CloseLink();
        EndAuditLog();
        // Unload the other windows, the last-loaded first; the main window is closing already.
        // Windows never shown follow.
        QList<QPointer<QWidget>> windows = windowOrder().windows;
        // Windows missing from the record go to the front of this copy, and the loop below runs
        // from the back. If A, B and C were shown in that order and X never was, the list is X, A,
        // B, C and the closing order C, B, A, X.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!windows.contains(w))
                windows.prepend(w);
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            QWidget* w = *it;
            // An entry is null when its window is already deleted, perhaps by the closing of one
            // before it. A widget that has since been placed inside another is no longer a window
            // and is left to its parent.
            if (!w || w == g_frmAdmin || !w->isWindow())
                continue;
            w->close();
        }
        windowOrder().windows.clear();
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Terminate"), e);
    }
}

void FrmAdmin::showBackButton(bool shown)
{
    cBack->setVisible(shown);
}

// The manage header's caption is more than display text: it is the argument that
// UsageTracking_Back works from. A change to the wording given to setManageCaption therefore
// reaches this command as well.
void FrmAdmin::cBack_Click()
{
    UsageTracking_Back(lblManage->text());
}

} // namespace qv::admin
