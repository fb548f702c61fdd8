/*
 * Runs the editors opened from the device group dialog: program calls, screen-based printing,
 * startup scripts, barcodes and alternate keyboards. The first three build a SubDialog on the
 * stack, fill it from the group dialog's members, run it modally and copy the values back only
 * when its Cancel flag is false. The barcode and keyboard editors live elsewhere and are only
 * handed the group's data here. Accepted edits land in the FrmDeviceMaint members and set its
 * ChangesMade; nothing in these functions saves to disk. When the group is not editable the boxes
 * are disabled, and OK then closes without a copy back.
 */
#include "admin/devices/ui/devicesubdialogs.h"

#include "admin/core/scriptmnemonics.h"
#include "admin/core/scripttext.h"
#include "admin/core/ui/guardeddialog.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/devicevalidate.h"
#include "admin/devices/ui/altkeyboardeditor.h"
#include "admin/devices/ui/frmdevicemaint.h"
#include "admin/keyboards/ui/dialogsupport.h"
#include "admin/keyboards/ui/keyboarddialogs.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace qv::admin {

namespace {

// Makes a line edit with its object name. A maxLength of 0 sets no limit and leaves Qt's default;
// a null tip leaves the box without a tooltip.
QLineEdit* edit(QWidget* parent, const QString& name, int maxLength, const char* tip = nullptr)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (tip)
        e->setToolTip(QString::fromUtf8(tip));
    return e;
}

// The common frame of the three dialogs: OK and Cancel, the changes question, the close box as
// Cancel.
class SubDialog : public GuardedDialog {
public:
    // Creates the two buttons but does not place them; finish() does that once the caller has
    // built its content.
    SubDialog(const QString& objectName, const QString& caption, QWidget* parent) : GuardedDialog(parent)
    {
        setObjectName(objectName);
        setWindowTitle(caption);
        // CustomizeWindowHint drops the default title bar buttons, so only the title and the close
        // box named here are shown.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        OKButton = new QPushButton(QStringLiteral("&OK"), this);
        OKButton->setObjectName(QStringLiteral("OKButton"));
        OKButton->setDefault(true);
        CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
        CancelButton->setObjectName(QStringLiteral("CancelButton"));
        connect(OKButton, &QPushButton::clicked, this, [this] { okClick(); });
        connect(CancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
    }

    // Set by the signal connections of the input widgets; it decides whether Cancel asks about
    // pending changes first.
    bool ChangesMade = false;
    // The result the caller reads after run(). It starts as true, so only an OK that passes its
    // check lets the values be copied back.
    bool Cancel = true;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    // OK's check; the read-only rule is readOnly.
    std::function<bool()> validate;
    std::function<bool()> readOnly;

    // The read-only test comes first, so a group that can only be viewed closes without being
    // validated and reports Cancel, even if its stored values would fail the check.
    void okClick()
    {
        if (readOnly && readOnly()) {
            Cancel = true;
            hideWindow(false);
            return;
        }
        // A failed check leaves the dialog open with Cancel unchanged, so the user can correct the
        // entry and try again.
        if (validate && !validate())
            return;
        Cancel = false;
        hideWindow(true);
    }
    void cancelClick()
    {
        if (ChangesMade) {
            switch (askChangesPending()) {
            case PendingChoice::Save:
                // Save takes the same path as OK, so the check still applies: a faulty entry keeps
                // the dialog open instead of being stored.
                okClick();
                return;
            case PendingChoice::Stay:
                return;
            // Discard leaves the switch and closes below just as an unchanged dialog does.
            case PendingChoice::Discard:
                break;
            }
        }
        Cancel = true;
        hideWindow(false);
    }
    // Buttons at the bottom right of the content.
    void finish(QLayout* content)
    {
        // Call this once per dialog, after the content is complete: it installs the dialog's only
        // top-level layout, which takes over the content layout and gives the widgets in it their
        // parent.
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(OKButton);
        buttons->addWidget(CancelButton);
        auto* outer = new QVBoxLayout(this);
        outer->addLayout(content);
        outer->addLayout(buttons);
        // SetFixedSize ties the window to the size its content asks for, so the user cannot resize
        // it.
        outer->setSizeConstraint(QLayout::SetFixedSize);
    }
    // Shown modally at its saved placement, which it stores again when it closes.
    void run()
    {
        placeWindow(this);
        showModal(*this);
        saveWindow(this);
    }
    // textChanged also fires for setText, so callers connect a box after filling it; otherwise
    // loading the stored value would count as a change.
    void watch(QLineEdit* e)
    {
        connect(e, &QLineEdit::textChanged, this, [this] { ChangesMade = true; });
    }

protected:
    // Routes the base class's cancel command through the same changes question as the Cancel
    // button.
    void cancelCommand() override { cancelClick(); }
};

// Typing turns to upper case.
void upperCaseTyping(QLineEdit* e)
{
    // textEdited fires for the user's edits but not for setText, so the setText below does not
    // call this handler again, and stored values loaded by code keep their case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so the position is kept and put back; without
            // this, typing in the middle of a text would jump to its end after each lower case
            // letter.
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
}

// A list whose entries' first characters are the stored codes (parity, flow control).
void selectByFirstLetter(QComboBox* list, const QString& code)
{
    // Clearing the choice first means an empty or unlisted code shows as no selection rather than
    // as the first entry. The comparison is case-sensitive: "E" picks "Even", "e" picks nothing.
    list->setCurrentIndex(-1);
    if (code.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).left(1) == code) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// Selects the entry whose text reads as the value, so 9600 picks "9600". A value not in the list
// leaves nothing selected, which chosenNumber reads back as 0.
void selectByNumber(QComboBox* list, qint64 value)
{
    list->setCurrentIndex(-1);
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).trimmed().toLongLong() == value) {
            list->setCurrentIndex(i);
            return;
        }
    }
}

// Counterpart of selectByNumber: the number of the selected entry, or 0 when nothing is selected.
qint64 chosenNumber(const QComboBox* list)
{
    return list->currentIndex() < 0 ? 0 : list->currentText().trimmed().toLongLong();
}

// Counterpart of selectByFirstLetter: "Xon/Xoff" gives "X", and no selection gives an empty
// string.
QString chosenLetter(const QComboBox* list)
{
    return list->currentIndex() < 0 ? QString() : list->currentText().left(1);
}

// Returns false in every case, so a check can tell the fault and fail in one return statement. The
// focus is set after the message box has closed, which puts the user in the faulty box.
bool refuse(const char* text, const char* title, QWidget* focus)
{
    ui::MsgBox(QString::fromLatin1(text), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    focus->setFocus();
    return false;
}

} // namespace

// Both the OK check and the copy back read the row, column and timeout through this function, so
// the number that was checked is the number that is stored.
qint64 Devices_PrintNumber(const QString& text)
{
    return Devices_NumericValue(text);
}

namespace {

// Borrowed pointers to the boxes the check needs; the dialog owns the widgets, and the struct
// lives only for one call of the check.
struct PrintBoxes {
    QCheckBox* enabled;
    QLineEdit* startId;
    QLineEdit* startCol;
    QLineEdit* startRow;
    QLineEdit* endId;
    QLineEdit* timeout;
};

// The printing dialog's OK check: nothing is checked while printing is off; else the first fault
// is told and its box takes the focus.
bool PrintMaint_Validate(const PrintBoxes& b)
{
    // With printing off, blank indicators and out-of-range numbers are accepted and copied back as
    // they are, so the ranges below hold only for groups with printing enabled.
    if (!b.enabled->isChecked())
        return true;
    if (b.startId->text().trimmed().isEmpty())
        return refuse("Print Start Indicator is required.", "Invalid Start ID", b.startId);
    // The order of the tests decides which message appears when several boxes are wrong: start ID,
    // column, row, end ID, then timeout.
    const qint64 col = Devices_PrintNumber(b.startCol->text());
    if (col < 1 || col > 132)
        return refuse("Print Start Indicator Column must be between 1 and 132.", "Invalid Start Column", b.startCol);
    const qint64 row = Devices_PrintNumber(b.startRow->text());
    if (row < 1 || row > 27)
        return refuse("Print Start Indicator Row must be between 1 and 27.", "Invalid Start Row", b.startRow);
    if (b.endId->text().trimmed().isEmpty())
        return refuse("Print End Indicator is required.", "Invalid End ID", b.endId);
    const qint64 timeout = Devices_PrintNumber(b.timeout->text());
    if (timeout < 0 || timeout > 255)
        return refuse("Print Timeout must be between 0 and 255.", "Invalid Printer Timeout", b.timeout);
    return true;
}

// The script dialog's OK check: each script that is not blank, in slot order; the first fault
// (told by the script check) takes the focus.
bool Devices_ScriptValidate(QLineEdit* const (&boxes)[3])
{
    // Slots count from 1 and the array from 0: slot 1 is the 5250 script, 2 the 3270 script and 3
    // the VT script. The slot number is passed on to Script_Validate, so the array order must not
    // change.
    for (int slot = 1; slot <= 3; ++slot) {
        const QString text = boxes[slot - 1]->text().trimmed();
        if (!text.isEmpty() && !Script_Validate(slot, text)) {
            boxes[slot - 1]->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace

// Edits the three program calls of the group. Members and boxes are two parallel arrays of nine,
// so filling and copying back are plain loops over the same index.
void Devices_PgmCallMaint(FrmDeviceMaint& dialog)
{
    try {
        SubDialog d(QStringLiteral("frmPgmCallMaint"), QStringLiteral("Manage Program Calls for ") + dialog.tDescription->text(),
                    &dialog);
        // Ordered as description, file name and program for each call: call n, counted from 0,
        // uses entries n*3 to n*3+2, so the second call has 3, 4 and 5. The boxes below must
        // follow the same order.
        QString* members[9] = {&dialog.callDescription1, &dialog.callFileName1, &dialog.callProgram1,
                               &dialog.callDescription2, &dialog.callFileName2, &dialog.callProgram2,
                               &dialog.callDescription3, &dialog.callFileName3, &dialog.callProgram3};
        QLineEdit* boxes[9];
        auto* column = new QVBoxLayout;
        for (int n = 0; n < 3; ++n) {
            auto* frame = new QGroupBox(QStringLiteral("Program Call %1").arg(n + 1), &d);
            auto* form = new QFormLayout(frame);
            // The object names count from 0 while the frame titles count from 1: "Program Call 1"
            // holds tCallDescription0.
            boxes[n * 3] = edit(&d, QStringLiteral("tCallDescription%1").arg(n), 21,
                                "Enter the message to be displayed to the user while the program is running");
            boxes[n * 3 + 1] = edit(&d, QStringLiteral("tCallFileName%1").arg(n), 12,
                                    "This is the name of the file which will be created on the device to contain the "
                                    "screen dump data");
            boxes[n * 3 + 2] = edit(&d, QStringLiteral("tCallProgram%1").arg(n), 400, "Enter the Device command or program name");
            boxes[n * 3 + 2]->setMinimumWidth(360);
            form->addRow(QStringLiteral("User Message:"), boxes[n * 3]);
            form->addRow(QStringLiteral("Screen Dump File:"), boxes[n * 3 + 1]);
            form->addRow(QStringLiteral("Command/Program:"), boxes[n * 3 + 2]);
            column->addWidget(frame);
        }
        for (int i = 0; i < 9; ++i) {
            // A line edit cuts text to its maximum length, so a stored value longer than the box
            // allows is shown, and after OK stored, shortened.
            boxes[i]->setText(*members[i]);
            boxes[i]->setEnabled(dialog.editable());
            d.watch(boxes[i]);
        }
        d.finish(column);
        // The first box stands for all nine, since they are enabled or disabled together. The
        // array is captured by reference, which holds because run() returns before it goes out of
        // scope.
        d.readOnly = [&boxes] { return !boxes[0]->isEnabled(); };
        d.ChangesMade = false;
        d.run();
        // Also true after OK on a read-only group, so the members are written only for an accepted
        // edit.
        if (d.Cancel)
            return;
        for (int i = 0; i < 9; ++i)
            *members[i] = boxes[i]->text();
        // Set after any accepted OK, even when no text was altered.
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("Devices_PgmCallMaint", e);
    }
}

// Edits the screen-based printing settings. The order matters: build the widgets, fill them,
// connect the change signals, run, then copy back; connecting earlier would let the filling itself
// count as a change.
void Devices_PrintMaint(FrmDeviceMaint& dialog)
{
    try {
        SubDialog d(QStringLiteral("frmPrintMaint"), QStringLiteral("Manage Printing Settings for ") + dialog.tDescription->text(),
                    &dialog);
        auto* ckPrintEnabled = new QCheckBox(QStringLiteral("Enable Screen-Based Printing"), &d);
        ckPrintEnabled->setObjectName(QStringLiteral("ckPrintEnabled"));
        auto* ckPrintDisplayScreen = new QCheckBox(QStringLiteral("Display Screen Containing Printer Data"), &d);
        ckPrintDisplayScreen->setObjectName(QStringLiteral("ckPrintDisplayScreen"));
        auto* ckPrintThrottle = new QCheckBox(QStringLiteral("Enable Print Transaction Throttling"), &d);
        ckPrintThrottle->setObjectName(QStringLiteral("ckPrintThrottle"));
        QLineEdit* tPrintStartRow = edit(&d, QStringLiteral("tPrintStartRow"), 2);
        QLineEdit* tPrintStartCol = edit(&d, QStringLiteral("tPrintStartCol"), 3);
        // The identifier boxes pass 0 and so have no limit of their own, unlike the row, column
        // and timeout boxes, which are held to two or three characters.
        QLineEdit* tPrintStartId = edit(&d, QStringLiteral("tPrintStartId"), 0);
        QLineEdit* tPrintContinueId = edit(&d, QStringLiteral("tPrintContinueId"), 0);
        QLineEdit* tPrintEndId = edit(&d, QStringLiteral("tPrintEndId"), 0);
        QLineEdit* tPrintCRLFId = edit(&d, QStringLiteral("tPrintCRLFId"), 0);
        QLineEdit* tPrintTimeout = edit(&d, QStringLiteral("tPrintTimeout"), 3);
        auto action = [&d](const char* name) {
            auto* c = new QComboBox(&d);
            c->setObjectName(QString::fromLatin1(name));
            c->setEditable(true);
            // NoInsert keeps typed text from becoming a new list row. The rows must stay in step
            // with barMnemonics, because setAction and actionOf use a row number as an index into
            // it.
            c->setInsertPolicy(QComboBox::NoInsert);
            return c;
        };
        QComboBox* cmbPrintCompletionAction = action("cmbPrintCompletionAction");
        QComboBox* cmbPrintContinueAction = action("cmbPrintContinueAction");
        QComboBox* cmbPrintCancelAction = action("cmbPrintCancelAction");
        auto list = [&d](const char* name, const QStringList& entries) {
            auto* c = new QComboBox(&d);
            c->setObjectName(QString::fromLatin1(name));
            c->addItems(entries);
            return c;
        };
        QStringList ports;
        for (int i = 1; i <= 9; ++i)
            ports << QStringLiteral("COM%1").arg(i);
        QComboBox* lbPrintDevice = list("lbPrintDevice", ports);
        QComboBox* lbPrintBaudRate = list("lbPrintBaudRate", {"300", "600", "900", "1200", "2400", "4800", "9600", "19200", "38400",
                                                              "57600", "115200", "128000"});
        QComboBox* lbPrintDataBits = list("lbPrintDataBits", {"4", "5", "6", "7", "8"});
        // Only the first letter of a parity or flow control entry is stored, so the first letters
        // within each list must differ, and the blank after "Mark" never reaches the stored value.
        QComboBox* lbPrintParity = list("lbPrintParity", {"Odd", "Even", "None", "Space", "Mark "});
        QComboBox* lbPrintStopBits = list("lbPrintStopBits", {"1", "2"});
        QComboBox* lbPrintFlowControl = list("lbPrintFlowControl", {"None", "Hardware", "Software", "Xon/Xoff"});

        // Layout.
        auto* setup = new QGroupBox(QStringLiteral("Screen-Based Printing Setup"), &d);
        auto* sg = new QGridLayout(setup);
        sg->addWidget(ckPrintEnabled, 0, 0, 1, 2);
        sg->addWidget(ckPrintDisplayScreen, 0, 2, 1, 2);
        sg->addWidget(new QLabel(QStringLiteral("Start ID Row:"), &d), 1, 0);
        sg->addWidget(tPrintStartRow, 1, 1);
        sg->addWidget(new QLabel(QStringLiteral("Start ID Col:"), &d), 1, 2);
        sg->addWidget(tPrintStartCol, 1, 3);
        sg->addWidget(new QLabel(QStringLiteral("Printer Data Start ID:"), &d), 2, 0);
        sg->addWidget(tPrintStartId, 2, 1, 1, 3);
        sg->addWidget(new QLabel(QStringLiteral("Printer Data Continue ID:"), &d), 3, 0);
        sg->addWidget(tPrintContinueId, 3, 1, 1, 3);
        sg->addWidget(new QLabel(QStringLiteral("Printer Data End ID:"), &d), 4, 0);
        sg->addWidget(tPrintEndId, 4, 1, 1, 3);
        sg->addWidget(new QLabel(QStringLiteral("Printer CRLF ID:"), &d), 5, 0);
        sg->addWidget(tPrintCRLFId, 5, 1, 1, 3);
        sg->addWidget(ckPrintThrottle, 6, 0, 1, 4);
        auto* post = new QGroupBox(QStringLiteral("Post-Printing Actions"), &d);
        auto* pf = new QFormLayout(post);
        pf->addRow(QStringLiteral("Printing Completion Action:"), cmbPrintCompletionAction);
        pf->addRow(QStringLiteral("Printing Continue Action:"), cmbPrintContinueAction);
        pf->addRow(QStringLiteral("Printing Cancel Action:"), cmbPrintCancelAction);
        auto* deviceFrame = new QGroupBox(QStringLiteral("Printer Device Setup"), &d);
        auto* df = new QFormLayout(deviceFrame);
        df->addRow(QStringLiteral("Printer Device:"), lbPrintDevice);
        auto* com = new QGroupBox(QStringLiteral("COM Settings"), &d);
        auto* cf = new QFormLayout(com);
        cf->addRow(QStringLiteral("Baud Rate:"), lbPrintBaudRate);
        cf->addRow(QStringLiteral("Data Bits:"), lbPrintDataBits);
        cf->addRow(QStringLiteral("Parity:"), lbPrintParity);
        cf->addRow(QStringLiteral("Stop Bits:"), lbPrintStopBits);
        cf->addRow(QStringLiteral("Flow Control:"), lbPrintFlowControl);
        auto* timeoutRow = new QHBoxLayout;
        timeoutRow->addWidget(tPrintTimeout);
        timeoutRow->addWidget(new QLabel(QStringLiteral("(0-255 secs.)"), &d));
        cf->addRow(QStringLiteral("Print Timeout:"), timeoutRow);
        auto* left = new QVBoxLayout;
        left->addWidget(setup);
        left->addWidget(post);
        auto* right = new QVBoxLayout;
        right->addWidget(deviceFrame);
        right->addWidget(com);
        auto* content = new QHBoxLayout;
        content->addLayout(left);
        content->addLayout(right);
        d.finish(content);

        // Values.
        ckPrintEnabled->setChecked(dialog.printEnabled);
        ckPrintDisplayScreen->setChecked(dialog.printDisplayScreen);
        ckPrintThrottle->setChecked(dialog.printThrottle);
        tPrintStartId->setText(dialog.printStartId);
        tPrintContinueId->setText(dialog.printContinueId);
        tPrintEndId->setText(dialog.printEndId);
        tPrintCRLFId->setText(dialog.printCRLFId);
        tPrintStartRow->setText(QString::number(dialog.printStartRow));
        tPrintStartCol->setText(QString::number(dialog.printStartCol));
        tPrintTimeout->setText(QString::number(dialog.printTimeout));
        // Loaded before the captions are fetched. Caption i is taken to describe barMnemonics
        // entry i, so both must have the same order.
        barMnemonics_Load();
        const QStringList captions = barMnemonics_Descriptions();
        // Shows a stored action by its caption when it is a known mnemonic. Other text is put in
        // the edit field as it stands, so a free entry survives opening the dialog and pressing
        // OK.
        auto setAction = [&captions](QComboBox* c, const QString& stored) {
            c->addItems(captions);
            c->setCurrentIndex(-1);
            for (int i = 0; i < barMnemonics.size(); ++i) {
                if (barMnemonics.at(i).mnemonic == stored) {
                    c->setCurrentIndex(i);
                    return;
                }
            }
            c->setEditText(stored);
        };
        setAction(cmbPrintCompletionAction, dialog.printCompletionAction);
        setAction(cmbPrintContinueAction, dialog.printContinueAction);
        setAction(cmbPrintCancelAction, dialog.printCancelAction);
        // findText returns -1 for a device that is not in the list, which leaves the box without a
        // selection; the copy back then stores an empty string.
        lbPrintDevice->setCurrentIndex(lbPrintDevice->findText(dialog.printDevice));
        selectByNumber(lbPrintBaudRate, dialog.printBaudRate);
        selectByNumber(lbPrintDataBits, dialog.printDataBits);
        selectByNumber(lbPrintStopBits, dialog.printStopBits);
        selectByFirstLetter(lbPrintParity, dialog.printParity);
        selectByFirstLetter(lbPrintFlowControl, dialog.printFlowControl);

        const bool editable = dialog.editable();
        // Everything is disabled together, which lets the read-only test below look at a single
        // widget.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ckPrintEnabled, ckPrintDisplayScreen, ckPrintThrottle, tPrintStartRow, tPrintStartCol, tPrintStartId,
                 tPrintContinueId, tPrintEndId, tPrintCRLFId, tPrintTimeout, cmbPrintCompletionAction, cmbPrintContinueAction,
                 cmbPrintCancelAction, lbPrintDevice, lbPrintBaudRate, lbPrintDataBits, lbPrintParity, lbPrintStopBits,
                 lbPrintFlowControl})
            w->setEnabled(editable);
        // Typing comes out in upper case, but for the two actions that name key mnemonics.
        for (QLineEdit* e : {tPrintStartRow, tPrintStartCol, tPrintStartId, tPrintContinueId, tPrintEndId, tPrintCRLFId,
                             tPrintTimeout, cmbPrintContinueAction->lineEdit()})
            upperCaseTyping(e);
        for (QLineEdit* e : {tPrintStartRow, tPrintStartCol, tPrintStartId, tPrintContinueId, tPrintEndId, tPrintCRLFId,
                             tPrintTimeout})
            d.watch(e);
        // clicked comes from the user and not from setChecked, so only a real click marks a
        // change.
        for (QCheckBox* c : {ckPrintEnabled, ckPrintDisplayScreen, ckPrintThrottle})
            QObject::connect(c, &QCheckBox::clicked, &d, [&d] { d.ChangesMade = true; });
        // These boxes are editable, so the text signal is used: it covers typing as well as a
        // choice from the list.
        for (QComboBox* c : {cmbPrintCompletionAction, cmbPrintContinueAction, cmbPrintCancelAction})
            QObject::connect(c, &QComboBox::currentTextChanged, &d, [&d] { d.ChangesMade = true; });
        // activated is sent only for a choice by the user, not for setCurrentIndex.
        for (QComboBox* c : {lbPrintDevice, lbPrintBaudRate, lbPrintDataBits, lbPrintParity, lbPrintStopBits, lbPrintFlowControl})
            QObject::connect(c, &QComboBox::activated, &d, [&d] { d.ChangesMade = true; });

        // This asks whether the check box can be used, not whether it is ticked; printing that is
        // switched off does not make the dialog read-only.
        d.readOnly = [ckPrintEnabled] { return !ckPrintEnabled->isEnabled(); };
        // Captures the widget pointers by value; the widgets belong to the dialog and so exist
        // whenever its OK button can call this.
        d.validate = [=] {
            return PrintMaint_Validate(PrintBoxes{ckPrintEnabled, tPrintStartId, tPrintStartCol, tPrintStartRow, tPrintEndId,
                                                  tPrintTimeout});
        };
        d.ChangesMade = false;
        d.run();
        if (d.Cancel)
            return;
        // Reverses setAction. Typing over a chosen caption can leave the old row current, so the
        // row counts only while the text still equals its caption: choose row 2, type "ABC", and
        // "ABC" is stored rather than the mnemonic of row 2.
        auto actionOf = [](const QComboBox* c) {
            const int i = c->currentIndex();
            if (i >= 0 && i < barMnemonics.size() && c->currentText() == c->itemText(i))
                return barMnemonics.at(i).mnemonic;
            return c->currentText();
        };
        dialog.printEnabled = ckPrintEnabled->isChecked();
        dialog.printDisplayScreen = ckPrintDisplayScreen->isChecked();
        dialog.printThrottle = ckPrintThrottle->isChecked();
        dialog.printStartId = tPrintStartId->text();
        dialog.printContinueId = tPrintContinueId->text();
        dialog.printEndId = tPrintEndId->text();
        dialog.printCRLFId = tPrintCRLFId->text();
        // The range check is skipped while printing is off, so the value is limited before the
        // cast to 16 bits: a reading of 40000 would become 32767 instead of wrapping to -25536.
        dialog.printStartRow = qint16(std::clamp<qint64>(Devices_PrintNumber(tPrintStartRow->text()), -32768, 32767));
        dialog.printStartCol = qint16(std::clamp<qint64>(Devices_PrintNumber(tPrintStartCol->text()), -32768, 32767));
        dialog.printTimeout = qint16(std::clamp<qint64>(Devices_PrintNumber(tPrintTimeout->text()), -32768, 32767));
        dialog.printCompletionAction = actionOf(cmbPrintCompletionAction);
        dialog.printContinueAction = actionOf(cmbPrintContinueAction);
        dialog.printCancelAction = actionOf(cmbPrintCancelAction);
        dialog.printDevice = lbPrintDevice->currentIndex() < 0 ? QString() : lbPrintDevice->currentText();
        // The baud rate needs 32 bits, as 128000 does not fit in 16; the data and stop bits are
        // single digits.
        dialog.printBaudRate = qint32(chosenNumber(lbPrintBaudRate));
        dialog.printDataBits = qint16(chosenNumber(lbPrintDataBits));
        dialog.printStopBits = qint16(chosenNumber(lbPrintStopBits));
        dialog.printParity = chosenLetter(lbPrintParity);
        dialog.printFlowControl = chosenLetter(lbPrintFlowControl);
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("Devices_PrintMaint", e);
    }
}

namespace {

// Inserts the chosen mnemonic into the script box that last had the focus: a choice with the
// mouse or Space inserts, moving through the list with the arrow keys does not.
class MnemonicInserter : public QObject {
public:
    // The list becomes the parent, so the inserter is deleted with it. The boxes must not be
    // empty: the first is the target until another one gets the focus.
    MnemonicInserter(QComboBox* list, QList<QLineEdit*> boxes) : QObject(list), list_(list), target_(boxes.first())
    {
        for (QLineEdit* b : boxes)
            b->installEventFilter(this);
        list->installEventFilter(this);
        // The combo box sends activated for arrow keys as well as for the mouse. The event filter
        // sees the key press first and sets arrows_, which is used up here so that moving through
        // the list inserts nothing.
        connect(list, &QComboBox::activated, this, [this](int i) {
            if (arrows_) {
                arrows_ = false;
                return;
            }
            insert(i);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The filter is installed only on the script boxes and the list, so once the list is ruled
        // out the cast to QLineEdit is valid. The target is kept when the focus moves on to the
        // list.
        if (e->type() == QEvent::FocusIn && watched != list_)
            target_ = static_cast<QLineEdit*>(watched);
        if (watched == list_ && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Space) {
                insert(list_->currentIndex());
                // Consumes the key so that the combo box does not act on Space as well.
                return true;
            }
            // Assigned on every other key press, so a key that does not move the selection clears
            // the mark again.
            arrows_ = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
                      key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        }
        return false;
    }

private:
    void insert(int index)
    {
        // Row 0 is the blank entry and -1 means no selection; neither inserts anything. Row i
        // belongs to table row i-1, so choosing row 3 inserts scriptMnemonics[2][1].
        if (index <= 0 || index > kScriptMnemonicRows)
            return;
        const QString mnemonic = scriptMnemonics[index - 1][1];
        // Goes in at the cursor of the target box and replaces any selected text there.
        target_->insert(mnemonic);
        // Returns to the blank row, so pressing Space again does not insert the mnemonic twice.
        // setCurrentIndex does not send activated, so this does not lead back into insert().
        list_->setCurrentIndex(0);
    }

    QComboBox* list_;
    QLineEdit* target_;
    bool arrows_ = false;
};

} // namespace

// Edits the startup scripts for 5250, 3270 and VT sessions. The text is decoded for display and
// recoded on OK, each time with the slot number of its session type.
void Devices_ScriptMaint(FrmDeviceMaint& dialog)
{
    try {
        SubDialog d(QStringLiteral("frmScriptMaint"), QStringLiteral("Manage Startup Scripts for ") + dialog.tDescription->text(),
                    &dialog);
        QLineEdit* tScript5250 = edit(&d, QStringLiteral("tScript5250"), 1024,
                                      "Enter the script to be run when a new 5250 session is started");
        QLineEdit* tScript3270 = edit(&d, QStringLiteral("tScript3270"), 1024);
        QLineEdit* tScriptVT = edit(&d, QStringLiteral("tScriptVT"), 1024, "Enter the script to be run when a new VT session is started");
        auto* cmbMnemonic = new QComboBox(&d);
        cmbMnemonic->setObjectName(QStringLiteral("cmbMnemonic"));
        cmbMnemonic->setToolTip(QStringLiteral("Select the mnemonic to be inserted at the current cursor location."));
        Mnemonic_Load();
        // The blank first row is what shifts the list by one against the table; MnemonicInserter
        // relies on it.
        cmbMnemonic->addItem(QString());
        for (const auto& row : scriptMnemonics)
            cmbMnemonic->addItem(row[0]);
        auto* column = new QVBoxLayout;
        const std::pair<const char*, QLineEdit*> frames[3] = {
            {"5250 Startup Script", tScript5250}, {"3270 Startup Script", tScript3270}, {"VT Startup Script", tScriptVT}};
        for (const auto& [title, box] : frames) {
            auto* frame = new QGroupBox(QString::fromLatin1(title), &d);
            auto* l = new QVBoxLayout(frame);
            box->setMinimumWidth(520);
            l->addWidget(box);
            column->addWidget(frame);
        }
        auto* insertRow = new QHBoxLayout;
        insertRow->addWidget(new QLabel(QStringLiteral("Insert Mnemonic:"), &d));
        insertRow->addWidget(cmbMnemonic);
        insertRow->addStretch();
        column->addLayout(insertRow);
        d.finish(column);
        // Not kept in a variable because the combo box owns it. The 5250 box comes first and is
        // therefore the first target.
        new MnemonicInserter(cmbMnemonic, {tScript5250, tScript3270, tScriptVT});

        // Both arrays are in slot order, the order Devices_ScriptValidate expects.
        QString* members[3] = {&dialog.script5250, &dialog.script3270, &dialog.scriptVT};
        QLineEdit* boxes[3] = {tScript5250, tScript3270, tScriptVT};
        for (int slot = 1; slot <= 3; ++slot) {
            boxes[slot - 1]->setText(Script_Decode(slot, members[slot - 1]->trimmed()));
            boxes[slot - 1]->setEnabled(dialog.editable());
            d.watch(boxes[slot - 1]);
        }
        cmbMnemonic->setEnabled(dialog.editable());
        d.readOnly = [tScript5250] { return !tScript5250->isEnabled(); };
        // The check sees the same trimmed text that is recoded below. The array is captured by
        // reference and outlives run().
        d.validate = [&boxes] { return Devices_ScriptValidate(boxes); };
        d.ChangesMade = false;
        d.run();
        if (d.Cancel)
            return;
        for (int slot = 1; slot <= 3; ++slot)
            *members[slot - 1] = Script_Recode(slot, boxes[slot - 1]->text().trimmed());
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("Devices_ScriptMaint", e);
    }
}

// Hands the group's barcode settings to the barcode editor in a BarcodeOwner and takes them back
// from the same object, so the group dialog's members stay untouched until the editor has
// returned.
void Devices_BarcodeMaint(FrmDeviceMaint& dialog)
{
    try {
        BarcodeOwner owner;
        owner.kind = BarcodeOwnerKind::DeviceGroup;
        owner.Mode = dialog.Mode;
        owner.name = dialog.tDescription->text();
        // The editor gets a clone, so its edits can be dropped by simply not copying them back.
        owner.barCodes = dialog.barCodes.Clone();
        owner.scanUndefinedBarcodes = dialog.scanUndefinedBarcodes;
        owner.fillShortScan = dialog.fillShortScan;
        owner.lastFieldEnter = dialog.lastFieldEnter;
        owner.barcodePrefix = dialog.barcodePrefix;
        owner.barcodeSuffix = dialog.barcodeSuffix;
        Barcodes_Configure(owner, &dialog);
        // Both conditions are needed: an unchanged owner must not mark the group as changed, and a
        // group that is not editable must not take over edits.
        if (!owner.ChangesMade || !dialog.editable())
            return;
        dialog.barCodes = owner.barCodes.Clone();
        dialog.scanUndefinedBarcodes = owner.scanUndefinedBarcodes;
        dialog.fillShortScan = owner.fillShortScan;
        dialog.lastFieldEnter = owner.lastFieldEnter;
        dialog.barcodePrefix = owner.barcodePrefix;
        dialog.barcodeSuffix = owner.barcodeSuffix;
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        // Reported under the name cBarcodes_Click, not under this function's name; look for that
        // when tracing an error.
        reportUnexpected("cBarcodes_Click", e);
    }
}

// Unlike the other editors, this one passes the group's own altKeyboards to the editor, so nothing
// is copied back here; its return value only decides whether the group counts as changed.
void Devices_KeyboardMaint(FrmDeviceMaint& dialog)
{
    try {
        AltKeyboardEditorSetup setup;
        setup.modeWord = QStringLiteral("dev_keyboards");
        setup.caption = QStringLiteral("Manage Alternate Keyboards for Device Group: ") + dialog.tDescription->text();
        setup.editable = dialog.editable();
        if (AltKeyboards_Edit(dialog.altKeyboards, setup, &dialog))
            dialog.ChangesMade = true;
    } catch (...) {
        // Errors of the keyboard editor leave the group dialog as it was.
    }
}

} // namespace qv::admin
