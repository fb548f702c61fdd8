/*
 * Builds the agent settings dialog, checks what was typed and shows the agent's live status. Boxes
 * start empty here, and the outcome goes back through Cancel, which is set before the window is
 * hidden. Queries start from the Refresh button or from window activation and both end in
 * TamselAgent_QueryStats, which waits for the reply and fills the status labels. While commsBusy
 * is set, OK and Cancel refuse to act, so the dialog's buttons cannot close it in the middle of a
 * query.
 */
#include "admin/analytics/ui/frmtamselagent.h"

#include "admin/analytics/agentsettings.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/placement_widget.h"
#include "common/wire/requests.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

// Limits length only: five characters are enough for 65535, but "12ab" can be typed too. Whether
// the text is a usable number is left to TamselAgent_ValidateSettings.
QLineEdit* numberBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(5);
    box->setMaximumWidth(90);
    return box;
}

// Plain text keeps a "<" in a status or failure reason from being taken as rich text markup by the
// label.
QLabel* statusLine(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

FrmTamselAgent::FrmTamselAgent(QWidget* parent)
    : GuardedDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmTamselAgent"));
    setWindowTitle(QStringLiteral("Quorvantis Tamsel Agent Settings"));
    auto* layout = new QVBoxLayout(this);

    auto* settings = new QGroupBox(QStringLiteral("Tamsel Agent Settings"), this);
    auto* sf = new QFormLayout(settings);
    ckAgentEnabled = new QCheckBox(QStringLiteral("Enable Tamsel Agent"), settings);
    sf->addRow(ckAgentEnabled);
    tTamselServerIP = new QLineEdit(settings);
    tTamselServerIP->setMaxLength(255);
    sf->addRow(QStringLiteral("Tamsel Server IP:"), tTamselServerIP);
    tTamselServerPort = numberBox(settings);
    sf->addRow(QStringLiteral("Tamsel Server Port:"), tTamselServerPort);
    ckUseSSL = new QCheckBox(QStringLiteral("Use SSL"), settings);
    sf->addRow(ckUseSSL);
    tHTTPTimeout = numberBox(settings);
    sf->addRow(QStringLiteral("HTTP Timeout:"), tHTTPTimeout);
    layout->addWidget(settings);

    auto* logs = new QGroupBox(QStringLiteral("Tamsel Agent Log Settings"), this);
    auto* lf = new QFormLayout(logs);
    ckLogEnabled = new QCheckBox(QStringLiteral("Enable Tamsel Agent Logging"), logs);
    lf->addRow(ckLogEnabled);
    tLogSize = numberBox(logs);
    lf->addRow(QStringLiteral("Max Log Size (KB):"), tLogSize);
    ckBackupLogs = new QCheckBox(QStringLiteral("Enable Backups"), logs);
    lf->addRow(ckBackupLogs);
    tBackupsToKeep = numberBox(logs);
    lf->addRow(QStringLiteral("Backups to Keep:"), tBackupsToKeep);
    layout->addWidget(logs);

    auto* status = new QGroupBox(QStringLiteral("Tamsel Agent Status"), this);
    auto* st = new QVBoxLayout(status);
    lblAgentStatus = statusLine(status);
    lblAgentQueueSize = statusLine(status);
    lblAgentLastSync = statusLine(status);
    lblAgentFailureReason = statusLine(status);
    lblAgentRejectSkip = statusLine(status);
    for (QLabel* l : {lblAgentStatus, lblAgentQueueSize, lblAgentLastSync, lblAgentFailureReason, lblAgentRejectSkip})
        st->addWidget(l);
    cRefresh = new QPushButton(QStringLiteral("&Refresh"), status);
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addStretch();
    refreshRow->addWidget(cRefresh);
    st->addLayout(refreshRow);
    layout->addWidget(status);

    auto* buttons = new QHBoxLayout;
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // Room for the status lines as they come: the last sync takes two lines, a reason may wrap.
    setMinimumWidth(420);
    const int line = fontMetrics().lineSpacing();
    lblAgentLastSync->setMinimumHeight(2 * line + 2);
    lblAgentFailureReason->setMinimumHeight(2 * line + 2);

    // textEdited and clicked fire for the user's own input, not for setText or setChecked. Filling
    // the boxes from code, as TamselAgent_ValidateSettings does, therefore does not count as a
    // change.
    for (QLineEdit* box : {tTamselServerIP, tTamselServerPort, tHTTPTimeout, tLogSize, tBackupsToKeep})
        connect(box, &QLineEdit::textEdited, this, [this] { markChanged(); });
    for (QCheckBox* box : {ckAgentEnabled, ckUseSSL, ckLogEnabled, ckBackupLogs})
        connect(box, &QCheckBox::clicked, this, [this] { markChanged(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(cRefresh, &QPushButton::clicked, this, [this] { cRefresh_Click(); });

    // Uses the same ini path and panel flag as Form_SaveWindow in the destructor; the two calls
    // must stay in step.
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    // The address goes into a server file kept in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmTamselAgent::~FrmTamselAgent()
{
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// Turns window activation into a status query. Before the first query lastQueryEnd_ is invalid, so
// the first activation passes; after that, one arriving 1500 ms after a query ended is ignored and
// one at 2001 ms is accepted. The zero timer lets this event finish first, because the query waits
// for its answer.
bool FrmTamselAgent::event(QEvent* e)
{
    // Every activation asks the agent again, but not the one that follows the dialog's own boxes
    // of a query just ended: a silent server would otherwise raise its box without end.
    if (e->type() == QEvent::WindowActivate && !querying_
        && (!lastQueryEnd_.isValid() || lastQueryEnd_.elapsed() > 2000))
        QTimer::singleShot(0, this, [this] {
            // Tested again because the dialog may have been hidden, or another query begun,
            // between the event and the timer.
            if (isVisible() && !querying_)
                TamselAgent_QueryStats();
        });
    return GuardedDialog::event(e);
}

// Tests commsBusy rather than querying_, and tells the user why the click did nothing. Returns
// true when the caller must stop.
bool FrmTamselAgent::refuseWhileBusy()
{
    if (!commsBusy)
        return false;
    ui::MsgBox(QStringLiteral("Please wait until Tamsel Agent query has completed..."), ui::Buttons::OK,
               ui::Icon::Exclamation, QStringLiteral("Tamsel Agent Query Busy"));
    return true;
}

// The right is tested before the input, so a user without it is never asked to correct a field.
// That case closes the dialog as cancelled and the edits are dropped, while a failed check leaves
// it open with the text intact.
void FrmTamselAgent::OKButton_Click()
{
    if (refuseWhileBusy())
        return;
    if (!UserAdmin_IsAllowed(RIGHT_SERVER_SETTINGS_EDIT)) {
        ui::MsgBox(QStringLiteral("You are not authorized to save changes."), ui::Buttons::OK, ui::Icon::None,
                   QStringLiteral("Not Authorized"));
        Cancel = true;
        hideWindow(false);
        return;
    }
    if (!TamselAgent_ValidateSettings())
        return;
    Cancel = false;
    hideWindow(true);
}

void FrmTamselAgent::CancelButton_Click()
{
    if (refuseWhileBusy())
        return;
    if (!ChangesMade) {
        Cancel = true;
        hideWindow(false);
        return;
    }
    switch (askChangesPending()) {
    // Goes through the whole OK path, so choosing Save can still leave the dialog open on a bad
    // field, or end as cancelled when the right is missing.
    case PendingChoice::Save: OKButton_Click(); break;
    case PendingChoice::Discard:
        Cancel = true;
        hideWindow(false);
        break;
    case PendingChoice::Stay: break;
    }
}

// The result is not needed here, since the labels already show it. If a request is already running
// the query returns at once and the labels keep their text.
void FrmTamselAgent::cRefresh_Click()
{
    ui::setHourglass(true);
    TamselAgent_QueryStats();
    ui::setHourglass(false);
}

// Checks a copy of the five texts. On success the copy is written back, so the boxes show the
// values as TamselAgent_Check left them; on a fault they keep what the user typed.
bool FrmTamselAgent::TamselAgent_ValidateSettings()
{
    TamselAgentBoxes b{tTamselServerIP->text(), tTamselServerPort->text(), tHTTPTimeout->text(), tLogSize->text(),
                       tBackupsToKeep->text()};
    const std::optional<TamselAgentFault> fault = TamselAgent_Check(b);
    if (!fault) {
        tTamselServerIP->setText(b.ip);
        tTamselServerPort->setText(b.port);
        tHTTPTimeout->setText(b.timeout);
        tLogSize->setText(b.logSize);
        tBackupsToKeep->setText(b.backups);
        return true;
    }
    // A fault may come without a message; then only the focus moves to the box.
    if (!fault->message.isEmpty())
        ui::MsgBox(fault->message, ui::Buttons::OK, ui::Icon::Exclamation, fault->title);
    // Indexed by fault->box, so this order must match that enumeration: value 2 puts the focus in
    // tHTTPTimeout.
    QLineEdit* boxes[] = {tTamselServerIP, tTamselServerPort, tHTTPTimeout, tLogSize, tBackupsToKeep};
    boxes[int(fault->box)]->setFocus();
    return false;
}

// Sends one request and waits for the reply, returning true only if it came. With a request
// running or no current server it returns false and leaves the labels alone. Past that test, every
// path must reach the end: an early return would leave commsBusy set and lock both OK and Cancel.
bool FrmTamselAgent::TamselAgent_QueryStats()
{
    if (commsBusy || !currentServer)
        return false;
    // Only the flag: the main tree and list stay as they are while the dialog waits.
    commsBusy = true;
    // Stops activations that arrive during the wait from starting a second query.
    querying_ = true;
    ServerLink& link = serverLink();
    bool answered = false;
    // A failed bind leaves answered false, so it is shown just like a silent agent.
    const bool bound = link.udp_Bind(*currentServer);
    if (bound) {
        const QString request = wire::Req_AgentStats();
        WriteAuditLog(QStringLiteral("TamselAgent_QueryStats() Sending: ") + request);
        answered = link.sendAndWait(request, 4, link.timings.ordinaryWaitMs);
    }
    if (!answered) {
        WriteAuditLog(QStringLiteral("TamselAgent_QueryStats(): Request ended in error"));
        lblAgentStatus->setText(QStringLiteral("[No Response]"));
        // Emptied so that figures from an earlier reply do not stand beside "[No Response]".
        for (QLabel* l : {lblAgentQueueSize, lblAgentLastSync, lblAgentFailureReason, lblAgentRejectSkip})
            l->clear();
        // Only the status says so: a silent agent does not mark the server as not answering,
        // which would log the administrator off and leave the edit in the dialog unsaveable.
    } else {
        WriteAuditLog(QStringLiteral("TamselAgent_QueryStats(): Server has responded to request"));
        const TamselAgentStatusLines lines = TamselAgent_StatusLines(agentStatsReply);
        lblAgentStatus->setText(lines.status);
        lblAgentQueueSize->setText(lines.queue);
        lblAgentLastSync->setText(lines.lastSync);
        lblAgentFailureReason->setText(lines.failure);
        lblAgentRejectSkip->setText(lines.rejectSkip);
    }
    // querying_ is cleared only after this call, so an activation during it starts nothing. The
    // timer then starts the two-second pause, which event() observes but the Refresh button does
    // not.
    SetCommsBusy(false);
    querying_ = false;
    lastQueryEnd_.start();
    return answered;
}

} // namespace qv::admin
