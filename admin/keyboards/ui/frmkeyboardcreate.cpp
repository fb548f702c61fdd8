/*
 * Builds the modal window that collects a keyboard's description, device type and emulation, for a
 * new keyboard as well as for a copy. OK puts the fields through Keyboard_CreateValidate, then
 * either moves the focus to the field that was refused or closes the window. Both buttons leave
 * through finish, which records the outcome in Cancel. Before that, showModal presets Cancel and
 * either runs exec or hands the window to an installed driver.
 */
#include "admin/keyboards/ui/frmkeyboardcreate.h"

#include "admin/core/ui/ansifields.h"
#include "admin/keyboards/keyboardview.h"
#include "admin/keyboards/ui/dialogsupport.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::admin {

namespace {

// Empty until set; while it holds a function, showModal calls that instead of exec.
KeyboardCreateDriver g_driver;

} // namespace

void setKeyboardCreateDriver(KeyboardCreateDriver driver)
{
    g_driver = std::move(driver);
}

FrmKeyboardCreate::FrmKeyboardCreate(QWidget* parent) : CommandDialog(parent)
{
    setObjectName(QStringLiteral("frmKeyboardCreate"));
    setWindowTitle(QStringLiteral("Create a Keyboard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* grid = new QGridLayout(this);
    txtKeyboardName = new QLineEdit(this);
    txtKeyboardName->setToolTip(QStringLiteral("Enter a Description for the Keyboard Map"));
    txtDeviceType = new QLineEdit(this);
    txtDeviceType->setToolTip(QStringLiteral("Enter The Type Code for the Device"));
    lbEmulation = new QComboBox(this);
    lbEmulation->addItems({QStringLiteral("5250"), QStringLiteral("3270"), QStringLiteral("VT"), QStringLiteral("Zarn")});
    // Nothing is preselected: index -1 makes emulation() return "" until a choice is made.
    lbEmulation->setCurrentIndex(-1);
    lbEmulation->setToolTip(QStringLiteral("Select the Emulation Type"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    grid->addWidget(new QLabel(QStringLiteral("Description:"), this), 0, 0);
    grid->addWidget(txtKeyboardName, 0, 1);
    grid->addWidget(cmdOK, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Device Type:"), this), 1, 0);
    grid->addWidget(txtDeviceType, 1, 1);
    grid->addWidget(cmdCancel, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Emulation:"), this), 2, 0);
    grid->addWidget(lbEmulation, 2, 1);
    // Every typed letter arrives in upper case.
    connect(txtDeviceType, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText moves the cursor to the end, so its position is put back. Typing "b" between A
        // and C gives "AbC" with the cursor at 2, then "ABC" still at 2. setText does not emit
        // textEdited, so this handler does not run again.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = txtDeviceType->cursorPosition();
            txtDeviceType->setText(upper);
            txtDeviceType->setCursorPosition(cursor);
        }
    });
    connect(cmdOK, &QPushButton::clicked, this, &FrmKeyboardCreate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmKeyboardCreate::cmdCancel_Click);
    // Comes after the grid is filled, since the size hint is worked out from its contents.
    setFixedSize(sizeHint());
    placeWindow(this);
    // What is typed here goes to the server, which keeps text in Windows-1252.
    refuseNonAnsiIn(this);
}

FrmKeyboardCreate::~FrmKeyboardCreate() = default;

QString FrmKeyboardCreate::emulation() const
{
    return lbEmulation->currentIndex() < 0 ? QString() : lbEmulation->currentText();
}

void FrmKeyboardCreate::cmdOK_Click()
{
    try {
        // A disabled emulation box is what marks the window as a copy; here it only changes the
        // title.
        const QString title = lbEmulation->isEnabled() ? QStringLiteral("Create a Keyboard")
                                                       : QStringLiteral("Copy a Keyboard");
        KeyboardCreateFocus focus = KeyboardCreateFocus::None;
        if (!Keyboard_CreateValidate(title, txtKeyboardName->text(), txtDeviceType->text(), emulation(), &focus)) {
            if (focus == KeyboardCreateFocus::Description)
                txtKeyboardName->setFocus();
            else if (focus == KeyboardCreateFocus::DeviceType)
                txtDeviceType->setFocus();
            else if (focus == KeyboardCreateFocus::Emulation)
                lbEmulation->setFocus();
            return;
        }
        finish(false);
    } catch (const std::exception& e) {
        ShowUnexpectedError("cmdOK_Click", e);
    }
}

void FrmKeyboardCreate::cmdCancel_Click()
{
    finish(true);
}

void FrmKeyboardCreate::finish(bool cancelled)
{
    // Set before closing, so the outcome is already in place when showModal returns.
    Cancel = cancelled;
    closeByCode(!cancelled);
}

void FrmKeyboardCreate::showModal()
{
    // Reset at each showing, so an earlier OK does not carry over and only cmdOK_Click can turn it
    // to false.
    Cancel = true;
    if (g_driver) {
        g_driver(*this);
        return;
    }
    exec();
}

void FrmKeyboardCreate::unload()
{
    saveWindow(this);
}

} // namespace qv::admin
