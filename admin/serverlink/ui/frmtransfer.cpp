/*
 * Shows how far a file transfer has come and notes the user's wish to cancel it. The window
 * registers itself with its ServerLink on construction and withdraws in the destructor; in
 * between, label and progress are set from outside. Cancel, Esc and the close request only raise a
 * flag, which the requester has to poll. The window goes away when the requester destroys the
 * pointer it got from the opener.
 */
#include "admin/serverlink/ui/frmtransfer.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/uierrors.h"
#include "common/placement_widget.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

FrmTransfer::FrmTransfer(ServerLink& link, QWidget* parent) : QDialog(parent), m_link(link)
{
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("Transfer File from Device"));
    // A fixed dialog without control box: only Cancel ends it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* outer = new QVBoxLayout(this);
    lblTransfer = new QLabel(QStringLiteral("Opening File..."), this);
    lblTransfer->setObjectName(QStringLiteral("lblTransfer"));
    lblTransfer->setAlignment(Qt::AlignCenter);
    lblTransfer->setWordWrap(true);
    outer->addWidget(lblTransfer, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cCancel->setObjectName(QStringLiteral("cCancel"));
    cCancel->setToolTip(QStringLiteral("Click here to cancel the transfer"));
    buttons->addWidget(cCancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    pbTransfer = new QProgressBar(this);
    pbTransfer->setObjectName(QStringLiteral("pbTransfer"));
    pbTransfer->setTextVisible(false);
    // A range of 0 to 0 would make Qt show a moving busy indicator; 0 to 1 gives an empty bar
    // until the first progress arrives.
    pbTransfer->setRange(0, 1);
    pbTransfer->setValue(0);
    outer->addWidget(pbTransfer);

    connect(cCancel, &QPushButton::clicked, this, &FrmTransfer::cCancel_Click);

    setFixedSize(ui::twipsToPixelsX(4680, this), ui::twipsToPixelsY(1590, this));
    try {
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Load ", e);
    }
    // Registered last, once the label and bar exist to be updated. The link is held by reference
    // and must outlive the window, as the destructor uses it again.
    m_link.setTransferWindow(this);
}

FrmTransfer::~FrmTransfer()
{
    // Another window may have registered since; its registration must not be wiped out by this
    // one.
    if (m_link.transferWindow() == this)
        m_link.setTransferWindow(nullptr);
    // An exception escaping a destructor would end the program, so it is reported here.
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels);
    } catch (const std::exception& e) {
        reportUnexpected(" Form_Unload ", e);
    }
}

void FrmTransfer::cCancel_Click()
{
    CancelTransfer = true;
    cCancel->setEnabled(false);
    lblTransfer->setText(QStringLiteral("Cancel Pending..."));
    // Paints at once, since the requester may be busy and not return to the event loop soon.
    repaint();
}

QString FrmTransfer::caption() const
{
    return windowTitle();
}

QString FrmTransfer::label() const
{
    return lblTransfer->text();
}

void FrmTransfer::setLabel(const QString& text)
{
    lblTransfer->setText(text);
}

void FrmTransfer::setProgress(qint64 value, qint64 maximum)
{
    // The bar counts in int: large transfers are shown in kibibytes.
    const int shift = maximum > 0x3FFFFFFF ? 10 : 0;
    // Both numbers are shifted alike, which keeps their ratio: 3 GiB (3221225472) becomes a range
    // of 3145728, and half of it 1572864. A maximum of 0 or less counts as 1, and the value is
    // clamped to the range.
    pbTransfer->setRange(0, int(qMax<qint64>(maximum, 1) >> shift));
    pbTransfer->setValue(int(qBound<qint64>(0, value, qMax<qint64>(maximum, 1)) >> shift));
}

void FrmTransfer::clearCancelTransfer()
{
    // Called before a new wait, as a flag left from an earlier cancel would stop it immediately.
    CancelTransfer = false;
    cCancel->setEnabled(true);
}

void FrmTransfer::closeEvent(QCloseEvent* e)
{
    // Closed by the requester when it is done (it destroys the window); the user has Cancel.
    e->ignore();
    cCancel_Click();
}

void FrmTransfer::reject()
{
    cCancel_Click();
}

void installTransferWindow(ServerLink& link, std::function<QWidget*()> parent)
{
    // The link is captured by reference and must outlive the opener. The parent function is copied
    // and called at each opening, so the window goes over whichever widget is right at that
    // moment. That widget must outlive the returned pointer, because Qt deletes children along
    // with their parent.
    link.setTransferWindowOpener([&link, parent](const QString& caption) -> std::unique_ptr<TransferWindow> {
        auto window = std::make_unique<FrmTransfer>(link, parent ? parent() : nullptr);
        window->setWindowTitle(caption);
        window->show();
        window->repaint();
        return window;
    });
}

} // namespace qv::admin
