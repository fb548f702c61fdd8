/*
 * Moves a file between this computer and a device by way of the server, with or without a dialog.
 * Reliable_SendFile and Reliable_ReceiveFile start from the selected session row and go through
 * transferSelected to transferDialog, which shows the dialog, runs the transfer and shows the
 * dialog again after a failure. Callers that already know the session enter at Reliable_SendDialog
 * or Reliable_ReceiveDialog. Reliable_Send and Reliable_Receive skip the dialog and report success
 * as a bool.
 */
#include "admin/deployment/ui/reliabledialogs.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/deployment/reliable.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/sessions/devicefiles.h"
#include "admin/sessions/ui/sessionviews.h"
#include "common/placement_widget.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace qv::admin {

namespace {

// With the format fixed to plain text, Qt does not guess, so a value that looks like markup is
// shown as it is.
QLabel* valueLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(160);
    return l;
}

// The dialog with its retry loop, both directions.
void transferDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& deviceType,
                    const QString& ipAddress, const QString& macAddress, const QString& filePath, bool send)
{
    // No dialog opens while communications are busy or when there is no server.
    if (commsBusy || !server)
        return;
    FrmReliableTransfer dialog(MainWindow_DialogParent());
    dialog.setWindowTitle(send ? QStringLiteral("Transfer File to Device") : QStringLiteral("Transfer File from Device"));
    // Must happen before exec, because sendMode reads this caption: it also switches the name
    // check and the browse button to receiving.
    if (!send)
        dialog.cSend->setText(QStringLiteral("&Receive"));
    dialog.lblSessionID->setText(sessionId);
    dialog.lblDeviceType->setText(deviceType);
    dialog.lblDeviceIP->setText(ipAddress);
    dialog.lblDeviceMAC->setText(macAddress);
    // A given path replaces the names the constructor restored. Otherwise those earlier names stay
    // as the starting point.
    if (send && !filePath.isEmpty()) {
        dialog.txtLocalFileName->setText(filePath);
        dialog.txtRemoteFileName->setText(Connections_GetFilename(filePath));
    }
    // One dialog object serves all passes, so the names typed survive a failed attempt.
    for (;;) {
        dialog.exec();
        if (dialog.Cancel)
            return;
        // Held in an optional so that the hourglass ends at reset, before the message box, and not
        // at the end of the pass. If the transfer throws, the optional's destructor ends it.
        std::optional<ui::HourglassGuard> busy(std::in_place);
        const QString sid = dialog.lblSessionID->text();
        const QString local = dialog.txtLocalFileName->text();
        const QString remote = dialog.txtRemoteFileName->text();
        const ReliableEnd end = send ? Reliable_SendFileTo(serverLink(), *server, sid, local, remote)
                                     : Reliable_ReceiveFileFrom(serverLink(), *server, sid, local, remote);
        busy.reset();
        if (end == ReliableEnd::Complete) {
            ui::MsgBox(QStringLiteral("Transfer Complete"), ui::Buttons::OK, ui::Icon::Exclamation, ReliableTitle(send));
            return;
        }
        // A server that stopped answering ends the loop; any other failure lets the names be
        // corrected and the transfer tried again.
        if (server->serverBuild == 0)
            return;
    }
}

void transferSelected(bool send)
{
    MainWindow* w = mainWindow();
    if (!w || !currentServer)
        return;
    const QList<ui::ListRow*> rows = w->mainList()->selectedRows();
    if (rows.isEmpty())
        return;
    // Only the first selected row counts, and its column 0 is the key of the session. A session no
    // longer in currentConnections ends the call quietly. The shared pointer keeps the object
    // alive while the dialog is open.
    const std::shared_ptr<clsConnection> session = serverLink().currentConnections.Item(rows.first()->text(0));
    if (!session)
        return;
    if (!Connection_IsAwake(currentServer, *session))
        return;
    QWidget* parent = w->dialogParent();
    if (parent)
        parent->setEnabled(false);
    // Enables the parent again on every way out, an exception included; otherwise it would go on
    // refusing input.
    struct Enable {
        QWidget* p;
        ~Enable()
        {
            if (p)
                p->setEnabled(true);
        }
    } enable{parent};
    if (send)
        Reliable_SendDialog(currentServer, session->sessionID, session->deviceType, session->IPAddress,
                            session->macAddress, QString());
    else
        Reliable_ReceiveDialog(currentServer, session->sessionID, session->deviceType, session->IPAddress,
                               session->macAddress);
}

} // namespace

FrmReliableTransfer::FrmReliableTransfer(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmReliableTransfer"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblSessionID = valueLabel(this);
    lblDeviceType = valueLabel(this);
    lblDeviceIP = valueLabel(this);
    lblDeviceMAC = valueLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("Session ID:"), this), 0, 0);
    grid->addWidget(lblSessionID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Device Type:"), this), 0, 2);
    grid->addWidget(lblDeviceType, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Device IP:"), this), 1, 0);
    grid->addWidget(lblDeviceIP, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Device MAC:"), this), 1, 2);
    grid->addWidget(lblDeviceMAC, 1, 3);
    layout->addLayout(grid);
    auto* names = new QGridLayout;
    auto* localLabel = new QLabel(QStringLiteral("Local File Name:"), this);
    txtLocalFileName = new QLineEdit(this);
    localLabel->setBuddy(txtLocalFileName);
    cBrowse = new QPushButton(QStringLiteral("..."), this);
    cBrowse->setFixedWidth(32);
    auto* remoteLabel = new QLabel(QStringLiteral("Remote File Name:"), this);
    txtRemoteFileName = new QLineEdit(this);
    remoteLabel->setBuddy(txtRemoteFileName);
    names->addWidget(localLabel, 0, 0);
    names->addWidget(txtLocalFileName, 0, 1);
    names->addWidget(cBrowse, 0, 2);
    names->addWidget(remoteLabel, 1, 0);
    names->addWidget(txtRemoteFileName, 1, 1, 1, 2);
    layout->addLayout(names);
    auto* buttons = new QHBoxLayout;
    cSend = new QPushButton(QStringLiteral("&Send File"), this);
    cSend->setDefault(true);
    cExit = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addStretch();
    buttons->addWidget(cSend);
    buttons->addWidget(cExit);
    layout->addLayout(buttons);
    resize(520, 180);
    connect(cSend, &QPushButton::clicked, this, &FrmReliableTransfer::cSend_Click);
    connect(cExit, &QPushButton::clicked, this, &FrmReliableTransfer::reject);
    connect(cBrowse, &QPushButton::clicked, this, &FrmReliableTransfer::cBrowse_Click);
    // The remote name travels in the server's code page.
    refuseNonAnsi(txtRemoteFileName, QStringLiteral("Remote File Name"));
    const QString extra = common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    if (!extra.trimmed().isEmpty()) {
        // The saved text is the local name, a bar and the remote name. For C:\tmp\a.txt|b.txt the
        // bar is at index 12, so the first 12 characters become the local name and b.txt the
        // remote one. Text without a bar is taken as a local name alone.
        const qsizetype bar = extra.indexOf(QLatin1Char('|'));
        txtLocalFileName->setText((bar >= 0 ? extra.left(bar) : extra).trimmed());
        txtRemoteFileName->setText(bar >= 0 ? extra.mid(bar + 1).trimmed() : QString());
    }
}

FrmReliableTransfer::~FrmReliableTransfer()
{
    // Writes the form that the constructor splits again. The cut to 254 characters takes from the
    // end, so the remote name suffers first: a local name of 250 characters and the bar leave room
    // for 3 more.
    const QString extra = (txtLocalFileName->text().trimmed() + QLatin1Char('|') + txtRemoteFileName->text().trimmed())
                              .left(254);
    common::Form_SaveWindow(this, iniPath(), centerAllPanels, &extra);
}

// The button caption is the only record of the direction, so the text here must match the
// constructor's exactly, ampersand included.
bool FrmReliableTransfer::sendMode() const
{
    return cSend->text() == QLatin1String("&Send File");
}

// Names that fail the check keep the dialog open with the focus in the box at fault. Cancel is
// cleared before the dialog closes, since transferDialog goes by that flag and not by the result
// of exec.
void FrmReliableTransfer::cSend_Click()
{
    if (const auto fault = Reliable_CheckNames(sendMode(), txtLocalFileName->text(), txtRemoteFileName->text())) {
        ui::MsgBox(fault->text, ui::Buttons::OK, ui::Icon::Critical, fault->title);
        (fault->local ? txtLocalFileName : txtRemoteFileName)->setFocus();
        return;
    }
    Cancel = false;
    hide();
    done(QDialog::Accepted);
}

void FrmReliableTransfer::cBrowse_Click()
{
    setEnabled(false);
    if (sendMode()) {
        // Goes in as the file pattern, and what it holds after the call becomes the remote name,
        // replacing the one in the box.
        QString pattern = QStringLiteral("*.*");
        const QString chosen = BrowseOpenFile(txtLocalFileName->text(), pattern);
        if (!chosen.isEmpty()) {
            txtLocalFileName->setText(chosen);
            txtRemoteFileName->setText(pattern);
        }
    } else {
        QString name = txtRemoteFileName->text().trimmed();
        const QString chosen = BrowseSaveFile(PathOnly(txtLocalFileName->text()), name);
        if (!chosen.isEmpty()) {
            txtLocalFileName->setText(chosen);
            // When receiving, a remote name already typed is kept, because it says which file to
            // fetch; only an empty box is filled.
            if (txtRemoteFileName->text().trimmed().isEmpty())
                txtRemoteFileName->setText(name);
        }
    }
    setEnabled(true);
}

// The Close button, Escape and the title bar's close button all arrive here. Setting the flag
// matters on a repeated pass, when the earlier attempt has left it false and the loop would
// otherwise start another transfer.
void FrmReliableTransfer::reject()
{
    Cancel = true;
    QDialog::reject();
}

// Runs a single attempt without a dialog; any end other than Complete, or a null server, gives
// false.
bool Reliable_Send(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localPath,
                   const QString& remoteName)
{
    if (!server)
        return false;
    return Reliable_SendFileTo(serverLink(), *server, sessionId, localPath, remoteName) == ReliableEnd::Complete;
}

bool Reliable_Receive(const std::shared_ptr<clsServer>& server, const QString& sessionId, const QString& localFile,
                      const QString& remotePath)
{
    if (!server)
        return false;
    return Reliable_ReceiveFileFrom(serverLink(), *server, sessionId, localFile, remotePath) == ReliableEnd::Complete;
}

void Reliable_SendDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                         const QString& deviceType, const QString& ipAddress, const QString& macAddress,
                         const QString& filePath)
{
    transferDialog(server, sessionId, deviceType, ipAddress, macAddress, filePath, true);
}

// Takes no file path, so the dialog opens with the names restored from its last use.
void Reliable_ReceiveDialog(const std::shared_ptr<clsServer>& server, const QString& sessionId,
                            const QString& deviceType, const QString& ipAddress, const QString& macAddress)
{
    transferDialog(server, sessionId, deviceType, ipAddress, macAddress, QString(), false);
}

void Reliable_SendFile()
{
    transferSelected(true);
}

void Reliable_ReceiveFile()
{
    transferSelected(false);
}

} // namespace qv::admin
