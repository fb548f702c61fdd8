/*
 * Shows one session's record and its ten user variables in a window of its own and fetches them
 * again on demand. Connections_Details takes the session of the first selected row, reuses an open
 * window with the same ID or creates one, sets thisServer and then calls load with the listed
 * entry. load finds the labels by object name, so the names given to value() in the constructor
 * and those used in load must agree. refresh asks the server again for the page in front and
 * closes the window once the session is gone. The buttons lead to targets held in one DetailsLinks
 * shared by the windows.
 */
#include "admin/sessions/ui/frmconnectiondetails.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/lookup.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/details.h"
#include "admin/sessions/queries.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// The function-local static is created on first use, so setDetailsLinks may run at any point of
// start-up without depending on the order of static initialisation.
DetailsLinks& links()
{
    static DetailsLinks l;
    return l;
}

// A label that answers double-clicks.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Stays empty on labels that have no double-click action. Calling an empty std::function
    // throws, hence the test before the call.
    std::function<void()> doubleClicked;

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        if (doubleClicked)
            doubleClicked();
    }
};

// Tells the user first and closes afterwards. The window has WA_DeleteOnClose, so close() also
// schedules its deletion and callers must return without using the window further.
void sessionGone(FrmConnectionDetails* w, const QString& id)
{
    ui::MsgBox(QStringLiteral("Session ") + id + QStringLiteral(" is no longer active."), ui::Buttons::OK,
               ui::Icon::Exclamation, QStringLiteral("Session Terminated"));
    w->close();
}

} // namespace

void setDetailsLinks(DetailsLinks l)
{
    links() = std::move(l);
}

FrmConnectionDetails::FrmConnectionDetails(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmConnectionDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    tabDetails = new QTabWidget(this);
    layout->addWidget(tabDetails);

    // The page is created without a parent because addTab takes it over. The labels end up below
    // this page, and findChild still reaches them from the window because it searches recursively.
    auto* details = new QWidget;
    auto* form = new QFormLayout(details);
    const auto row = [&](const QString& caption, QLabel* label) {
        form->addRow(caption, label);
        return label;
    };
    row(QStringLiteral("Unique ID:"), value("lUniqueID"));
    lSessionID = row(QStringLiteral("Session ID:"), value("lSessionID", QStringLiteral("Right-click to copy Session ID to clipboard")));
    row(QStringLiteral("Device Type:"), value("lDeviceType", QStringLiteral("Right-click to copy Device Type to clipboard")));
    row(QStringLiteral("Device Name:"), value("lDeviceName", QStringLiteral("Right-click to copy Device Name to clipboard")));
    row(QStringLiteral("MAC Address:"), value("lMACAddress", QStringLiteral("Right-click to copy MAC to clipboard")));
    lIPAddress = row(QStringLiteral("Client IP:Port:"), value("lIPAddress"));
    row(QStringLiteral("Server IP:Port:"), value("lServerIP"));
    row(QStringLiteral("Session Started:"), value("lSessionStarted"));
    row(QStringLiteral("Last Activity:"), value("lLastActivity"));
    // The caption is kept as a member because load changes its text along with the value beside
    // it.
    lStatusCaption = new QLabel(QStringLiteral("Device Status:"));
    form->addRow(lStatusCaption, value("lStatus"));
    row(QStringLiteral("Client Version:"), value("lClientVersion"));
    row(QStringLiteral("User ID:"), value("lUserID"));
    row(QStringLiteral("Rows x Cols:"), value("lRowsCols"));
    lDeviceGroup = row(QStringLiteral("Device Group:"), value("lDeviceGroup"));
    auto* buttons = new QHBoxLayout;
    cmdKeyboardMap = new QPushButton(this);
    cmdKeyboardMap->setObjectName(QStringLiteral("cmdKeyboardMap"));
    cmdDeviceGroup = new QPushButton(this);
    cmdDeviceGroup->setObjectName(QStringLiteral("cmdDeviceGroup"));
    // Both buttons stay hidden until load has worked out from the session, the build and the
    // user's rights whether they apply.
    cmdKeyboardMap->hide();
    cmdDeviceGroup->hide();
    buttons->addWidget(cmdKeyboardMap);
    buttons->addWidget(cmdDeviceGroup);
    buttons->addStretch();
    form->addRow(buttons);
    tabDetails->addTab(details, QStringLiteral("Details"));

    auto* variables = new QWidget;
    auto* varForm = new QFormLayout(variables);
    // The index runs from 0 to 9 while captions and object names count from 1, so lVariables[0] is
    // "lVariable1" and lVariables[9] is "lVariable10".
    for (int i = 0; i < 10; ++i) {
        lVariables[i] = new QLabel(variables);
        lVariables[i]->setTextFormat(Qt::PlainText);
        lVariables[i]->setObjectName(QStringLiteral("lVariable%1").arg(i + 1));
        varForm->addRow(QStringLiteral("%1:").arg(i + 1), lVariables[i]);
    }
    tabDetails->addTab(variables, QStringLiteral("User Variables"));

    // Connected after both pages are in place, because adding the first page to an empty tab
    // widget already emits currentChanged and would start a refresh during construction.
    connect(tabDetails, &QTabWidget::currentChanged, this, [this] {
        if (!m_loading)
            refresh();
    });
    // The static_cast holds only because value() creates its labels as ClickLabel; a plain QLabel
    // here would be undefined behaviour.
    static_cast<ClickLabel*>(lIPAddress)->doubleClicked = [this] { lookUpHostName(); };
    // Shared by the button and the double-click on the group label, so both ways apply the same
    // check. Either the edit or the view right on thisServer is enough, and without a server the
    // answer is the refusal.
    const auto openGroup = [this] {
        const bool edit = thisServer && UserAdmin_IsAllowedOn(*thisServer, RIGHT_DEVGROUPS_EDIT);
        if (!edit && !(thisServer && UserAdmin_IsAllowedOn(*thisServer, RIGHT_DEVGROUPS_VIEW))) {
            ui::MsgBox(QStringLiteral("You are not authorized to view or edit the device group."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Not Authorized to Device Groups"));
            return;
        }
        if (links().deviceGroup)
            links().deviceGroup(lDeviceGroup->text().trimmed());
    };
    static_cast<ClickLabel*>(lDeviceGroup)->doubleClicked = openGroup;
    connect(cmdDeviceGroup, &QPushButton::clicked, this, openGroup);
    connect(cmdKeyboardMap, &QPushButton::clicked, this, [this] {
        if (links().keyboardMap)
            links().keyboardMap(deviceType, emulationType, addMap);
    });
    resize(520, 460);
}

// Creates a label that load and valueOf can find by its object name. Five of the names also get a
// right-click menu for copying; the other labels ignore the right button.
QLabel* FrmConnectionDetails::value(const char* name, const QString& tip)
{
    auto* l = new ClickLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);   // texts from the server are shown as they are
    l->setToolTip(tip);
    const QString n = QLatin1String(name);
    if (n == QLatin1String("lSessionID") || n == QLatin1String("lDeviceType") || n == QLatin1String("lDeviceName")
        || n == QLatin1String("lMACAddress") || n == QLatin1String("lIPAddress")) {
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QLabel::customContextMenuRequested, this, [this, l](const QPoint& at) {
            if (QApplication::keyboardModifiers() != Qt::NoModifier)
                return;
            const QString text = l->text().trimmed();
            // A blank device name or the placeholder "{Automatic}" is not a real name, so no menu
            // is offered for it.
            if (l->objectName() == QLatin1String("lDeviceName") && (text.isEmpty() || text == QLatin1String("{Automatic}")))
                return;
            QMenu menu(this);
            menu.addAction(QStringLiteral("&Copy"), this, [this, l] { copyFrom(l); });
            menu.exec(l->mapToGlobal(at));
        });
    }
    return l;
}

// An unknown label name gives an empty string, the same as a label without text.
QString FrmConnectionDetails::valueOf(const char* labelName) const
{
    const auto* l = findChild<QLabel*>(QLatin1String(labelName));
    return l ? l->text() : QString();
}

// The address label goes through clientAddressCopyText because its text can hold more than the
// address, such as the host name that lookUpHostName appends. Other labels are copied trimmed.
void FrmConnectionDetails::copyFrom(QLabel* label)
{
    const QString text = label == lIPAddress ? clientAddressCopyText(label->text()) : label->text().trimmed();
    if (QClipboard* c = QApplication::clipboard()) {
        c->clear();
        c->setText(text);
    }
}

// Fills the page from the given entry without asking the server. thisServer must be set
// beforehand, since the rights callback answers false without it and the buttons would be chosen
// as if the user had no rights.
void FrmConnectionDetails::load(const clsConnection& s)
{
    const int build = currentServer ? currentServer->serverBuild : 0;
    const SessionDetails d = sessionDetails(s, build);
    setWindowTitle(d.caption);
    const auto set = [this](const char* name, const QString& text) {
        if (auto* l = findChild<QLabel*>(QLatin1String(name)))
            l->setText(text);
    };
    set("lUniqueID", d.uniqueId);
    set("lSessionID", d.sessionId);
    set("lDeviceType", d.deviceType);
    set("lDeviceName", d.deviceName);
    set("lMACAddress", d.macAddress);
    set("lIPAddress", d.clientAddress);
    set("lServerIP", d.serverAddress);
    set("lSessionStarted", d.started);
    set("lLastActivity", d.lastActivity);
    lStatusCaption->setText(d.statusCaption);
    set("lStatus", d.status);
    set("lClientVersion", d.clientVersion);
    set("lUserID", d.userId);
    set("lRowsCols", d.rowsCols);
    set("lDeviceGroup", d.deviceGroup);
    lIPAddress->setToolTip(QStringLiteral("Double-click to look up host name, Right-click to copy IP to clipboard."));
    dnsIPAddress = d.dnsAddress;
    // The device type is taken over only from build 139 on. With build 138, or with 0 when there
    // is no current server, it stays empty and the keyboard map link receives an empty type.
    deviceType = build >= 139 ? s.deviceType.trimmed() : QString();
    const DetailsButtons b = detailsButtons(s, build, [this](int right) {
        return thisServer && UserAdmin_IsAllowedOn(*thisServer, right);
    });
    emulationType = b.emulationType;
    addMap = b.addMap;
    cmdKeyboardMap->setVisible(b.keyboardMap);
    cmdKeyboardMap->setText(b.keyboardCaption);
    cmdKeyboardMap->setToolTip(b.keyboardTip);
    cmdDeviceGroup->setVisible(b.deviceGroup);
    cmdDeviceGroup->setText(b.groupCaption);
    cmdDeviceGroup->setToolTip(b.groupTip);
    lDeviceGroup->setToolTip(b.groupLabelTip);
}

// Works on the page in front only. The ID is read back from the label, so load must have run
// before.
void FrmConnectionDetails::refresh()
{
    if (!thisServer)
        return;
    const QString id = lSessionID->text();
    ServerLink& link = serverLink();
    if (tabDetails->currentIndex() == 0) {
        // A failed query counts as the end of the session only while commsBusy is false. If the
        // link is busy, the failure proves nothing about the session and the window stays as it
        // is.
        if (Connections_QuerySingleSession(link, *thisServer, id) && queriedSession)
            load(*queriedSession);
        else if (!commsBusy)
            sessionGone(this, id);
        return;
    }
    const int build = thisServer->serverBuild;
    // Servers below build 140 are not asked; the labels are made from an empty list of entries.
    // The loop reads indexes 0 to 9, so userVariableLabels must return at least ten texts.
    if (build < 140) {
        const QStringList labels = userVariableLabels(build, {});
        for (int i = 0; i < 10; ++i)
            lVariables[i]->setText(labels.at(i));
        return;
    }
    if (!Connections_GetSessionUserVariables(link, *thisServer, id))
        return;
    // A lower bound of 1 in the reply is the sign that the session no longer exists, so it is
    // tested before the entries are used.
    if (sessionUserVariables.lowerBound == 1) {
        sessionGone(this, id);
        return;
    }
    const QStringList labels = userVariableLabels(build, sessionUserVariables.entries);
    for (int i = 0; i < 10; ++i)
        lVariables[i]->setText(labels.at(i));
}

void FrmConnectionDetails::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Blocks under the hourglass while the name is resolved. A success sets m_lookedUp, so a second
// double-click does not append the name twice; a failure leaves the flag unset and the user can
// try again.
void FrmConnectionDetails::lookUpHostName()
{
    if (m_lookedUp)
        return;
    ui::setHourglass(true);
    ReverseDns_Startup();
    const QString name = ReverseDns_Lookup(dnsIPAddress).trimmed();
    ReverseDns_Cleanup();
    ui::setHourglass(false);
    if (name.isEmpty()) {
        ui::MsgBox(QStringLiteral("Host name could not be resolved for client IP address ") + dnsIPAddress + QLatin1Char('.'),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Reverse DNS"));
        return;
    }
    // With the name "host1" the text " (host1)" is added behind the address already shown.
    lIPAddress->setText(lIPAddress->text() + QStringLiteral(" (") + name + QLatin1Char(')'));
    lIPAddress->setToolTip(name);
    m_lookedUp = true;
}

void Connections_Details()
{
    MainWindow* w = mainWindow();
    if (!w || w->mainList()->rowCount() == 0)
        return;
    const QList<ui::ListRow*> rows = w->mainList()->selectedRows();
    if (rows.isEmpty())
        return;
    const auto session = serverLink().currentConnections.Item(rows.first()->text(0));
    if (!session)
        return;
    FrmConnectionDetails* window = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<FrmConnectionDetails*>(top);
        // A closed window is hidden at once but deleted later, so it can still be among the
        // top-level widgets. Skipping hidden ones avoids reviving a window about to be destroyed.
        if (d && d->lSessionID->text() == session->sessionID && !d->testAttribute(Qt::WA_WState_Hidden)) {
            window = d;
            break;
        }
    }
    if (!window)
        window = new FrmConnectionDetails(w->dialogParent());
    // Set before load, which needs the server for its rights checks, and set again on a reused
    // window.
    window->thisServer = currentServer;
    window->load(*session);
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace qv::admin
