#pragma once
// frmTransfer: the transfer progress window. Requesters that move files or lists from a device or
// a server open it through ServerLink::openTransferWindow (the opener installed here), clear its
// CancelTransfer and test it while they wait; the receiver sets its label and progress.

#include "admin/serverlink/transfer.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv::admin {

class ServerLink;

class FrmTransfer : public QDialog, public TransferWindow {
    Q_OBJECT
public:
    // Loads the window (placement restored) and registers it with link while it lives.
    explicit FrmTransfer(ServerLink& link, QWidget* parent = nullptr);
    // Unloads it: the placement is stored and the link forgets it.
    ~FrmTransfer() override;

    QLabel* lblTransfer = nullptr;
    QPushButton* cCancel = nullptr;
    QProgressBar* pbTransfer = nullptr;
    bool CancelTransfer = false;

    void cCancel_Click();

    // TransferWindow
    QString caption() const override;
    QString label() const override;
    void setLabel(const QString& text) override;
    void setProgress(qint64 value, qint64 maximum) override;
    bool cancelTransfer() const override { return CancelTransfer; }
    void clearCancelTransfer() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;   // Esc answers Cancel

private:
    ServerLink& m_link;
};

// Makes frmTransfer the window link opens: shown (not modal) with the caller's caption over the
// window parent() gives.
void installTransferWindow(ServerLink& link, std::function<QWidget*()> parent);

} // namespace qv::admin
