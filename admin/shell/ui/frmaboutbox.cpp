/*
 * Shows the modal About box with the program version, build date, storage mode and the file dates
 * of four definition sets, and offers system information and the data folder from its buttons.
 * Admin_ShowAbout creates the box on the stack; the constructor builds the widgets, sets up the
 * form and fills in the text from Admin_AboutText, and the destructor saves the window through the
 * same ini path. Failures while loading or opening are reported in a message box, those while
 * saving are dropped.
 */
#include "admin/core/ui/errorbox.h"
#include "admin/shell/ui/frmaboutbox.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/devices/settingdefs.h"
#include "admin/hostmodel/halcyradefs.h"
#include "admin/hosts/hostprops.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/shell/ui/logo.h"
#include "common/placement_widget.h"
#include "platform/os/shell.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>

namespace qv::admin {

namespace {


// The day this program was built, as yyyymmdd.
QString buildDate()
{
    // __DATE__ pads a one-digit day with a second space, as in "Jan  5"; simplified() reduces that
    // to one so the single-d pattern matches, and the result then ends in 0105. The C locale is
    // needed because the month names are English whatever the user's language. The value is fixed
    // when this source is compiled.
    const QDate d = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QFrame* line(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

} // namespace

QString Admin_AboutText()
{
    const QString crlf = QStringLiteral("\r\n");
    // Lines end in CR LF here; the box converts them for its label, so other users of this text
    // get the CR LF form.
    return QStringLiteral("Administrator Version ") + versionText() + crlf + QStringLiteral("Build Date: ") + buildDate()
           + crlf + QStringLiteral("Storage Mode = ") + storageMode + crlf + crlf + QStringLiteral("Client Settings = ")
           + DeviceSettingDefs_GetFileDate() + crlf + QStringLiteral("Keyboard Defs. = ") + Keyboard_GetFileDate() + crlf
           + QStringLiteral("Host Properties = ") + Hosts_GetPropertiesFileDate() + crlf
           + QStringLiteral("Halcyra API Defs. = ") + HalcyraApiDefs_GetFileDate();
}

FrmAboutBox::FrmAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAboutBox"));
    setWindowTitle(QStringLiteral("About Quorvantis Administrator"));
    // Replaces the whole set of flags, so Qt::Dialog has to be named again to keep this a dialog
    // window; the close button is requested explicitly as well.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(quorvantisLogo(QSize(268, 55)));
    logo->setAlignment(Qt::AlignCenter);
    lblProductName = new QLabel(QStringLiteral("Administrator"), this);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(18);
    f.setBold(true);
    lblProductName->setFont(f);
    lblProductName->setAlignment(Qt::AlignCenter);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setWordWrap(true);
    lblVersion->setMinimumWidth(320);
    lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* notice = new QLabel(QStringLiteral("This program is part of the Quorvantis tool set.\n"
                                             "Keep the definition files of its folder up to date."),
                              this);
    notice->setObjectName(QStringLiteral("lblDisclaimer"));
    notice->setWordWrap(true);

    cOK = new QPushButton(QStringLiteral("OK"), this);
    cOK->setObjectName(QStringLiteral("cOK"));
    cOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdOpenFolder = new QPushButton(QStringLiteral("&Explore Storage"), this);
    cmdOpenFolder->setObjectName(QStringLiteral("cmdOpenFolder"));

    // The inner layouts start without a parent. addLayout hands them to the outer layout, which is
    // installed on the dialog and so owns them; the widgets already belong to the dialog.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdOpenFolder);
    buttons->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(lblVersion, 1);
    middle->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logo);
    layout->addWidget(lblProductName);
    layout->addWidget(line(this));
    layout->addWidget(line(this));
    layout->addLayout(middle);
    layout->addWidget(notice);
    // Word-wrapped labels ask for too little height: the box takes the size its texts need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Hiding ends the modal display but does not destroy the box; that happens when
    // Admin_ShowAbout leaves its scope, after showModal returns.
    connect(cOK, &QPushButton::clicked, this, [this] { hide(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [] {
        // Caught inside the slot, because Qt does not support exceptions travelling out through
        // its signal delivery.
        try {
            StartSysInfo();
        } catch (const std::exception& e) {
            ShowUnexpectedError("cmdSysInfo_Click", e);
        }
    });
    connect(cmdOpenFolder, &QPushButton::clicked, this, [this] { cmdOpenFolder_Click(); });

    // A failure in here is reported but does not leave the constructor, so the dialog still opens
    // with working buttons, though perhaps without its version text.
    try {
        // The guard covers the form setup and the reading of the file dates, and is released at
        // the end of the try block, before a handler shows its message.
        ui::HourglassGuard wait;
        common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
        lblVersion->setText(Admin_AboutText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } catch (const std::exception& e) {
        ShowUnexpectedError(" Form_Load ", e);
    }
}

FrmAboutBox::~FrmAboutBox()
{
    // Destructors are noexcept by default, so an exception leaving this one would terminate the
    // program; losing the saved placement is the lesser harm. The QDialog base still exists at
    // this point, so the window can still be read.
    try {
        common::Form_SaveWindow(this, iniPath(), centerAllPanels, nullptr);
    } catch (...) {
    }
}

void FrmAboutBox::cmdOpenFolder_Click()
{
    // No explorer here: the desktop's file manager opens the data folder, and a desktop without
    // one is told what to install.
    OpenWithDesktop(dataPath, QStringLiteral("Explore Storage"));
}

void StartSysInfo()
{
    const QString crlf = QStringLiteral("\r\n");
    const QString os = QSysInfo::prettyProductName();
    // An empty product name is taken as no information at all: one short message appears and the
    // kernel, host and Qt lines are skipped.
    if (os.isEmpty()) {
        ui::MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
        return;
    }
    ui::MsgBox(QStringLiteral("Operating System: ") + os + crlf + QStringLiteral("Kernel: ") + QSysInfo::kernelType()
                   + QLatin1Char(' ') + QSysInfo::kernelVersion() + crlf + QStringLiteral("Architecture: ")
                   + QSysInfo::currentCpuArchitecture() + crlf + QStringLiteral("Host Name: ")
                   + QSysInfo::machineHostName() + crlf + QStringLiteral("Qt Version: ") + QString::fromLatin1(qVersion()),
               ui::Buttons::OK, ui::Icon::Information, QStringLiteral("System Information"));
}

void Admin_ShowAbout()
{
    try {
        // Without a main window the box has no parent and opens as an independent top-level
        // window. As a local object it is destroyed on leaving the try block, also when showModal
        // throws, so its placement is saved before the error is shown.
        FrmAboutBox box(mainWindow() ? mainWindow()->dialogParent() : nullptr);
        showModal(box);
    } catch (const std::exception& e) {
        ShowUnexpectedError(" mnuHelp_Click ", e);
    }
}

} // namespace qv::admin
