// The device-group dialog's program-call, printing and start-up script dialogs: what they show of
// the group, what an accepted dialog writes back, the printing check's messages with their focus,
// and a read-only group that nothing reaches.

#include "../e2e_logon/support.h"

#include "admin/core/ui/modal.h"
#include "admin/devices/ui/devicesubdialogs.h"
#include "admin/devices/ui/frmdevicemaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace qv::admin;

namespace {

// Checks three dialogs through the same calls the device-group window would make. Each test fills
// the fields of group, registers with drive() what to do in the dialog of a given name, then calls
// the matching Devices_ function; the registered action runs inside that call, and the fields of
// group are compared once it returns. An action has to be registered before its dialog is opened.
// group and seen last for one test, so values set or written by one dialog are still there for the
// next one in the same test.
class DeviceSubDialogs : public qv::admin::test::LogOnFixture {
protected:
    void TearDown() override
    {
        // The registered drivers hold a pointer to this fixture, so they are replaced with empty
        // ones while it still exists; a dialog opened by a later test must not call into a
        // destroyed object.
        for (const char* name : {"frmPgmCallMaint", "frmPrintMaint", "frmScriptMaint"})
            setModalDriver(QString::fromLatin1(name), {});
        LogOnFixture::TearDown();
    }
    // The dialog of that name answered by act; seen tells whether it opened.
    void drive(const char* name, std::function<void(QDialog&)> act)
    {
        // The name is kept as a pointer, so it has to outlive the driver, as a string literal
        // does. The action often refers to locals of the test, so the dialog must be opened while
        // those are in scope.
        setModalDriver(QString::fromLatin1(name), [this, act, name](QDialog& d) {
            // Set on each opening and not cleared here; a test that opens several dialogs resets
            // it itself.
            seen = true;
            shot(d, name);
            act(d);
        });
    }
    // Saves a picture of the window when QV_SHOT_DIR names a folder (for looking at it).
    void shot(QWidget& w, const char* name)
    {
        const QString dir = qEnvironmentVariable("QV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        // The window is shown and pending events are handled so that layout and painting are done
        // before the grab. It is hidden again afterwards, before the action runs.
        w.show();
        QApplication::processEvents();
        // The suffix keeps pictures of a read-only group apart from the others, as in
        // frmPrintMaint.png and frmPrintMaint-ro.png. A dialog opened again under the same name
        // overwrites its earlier picture.
        w.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + (group.editable() ? "" : "-ro") + QStringLiteral(".png"));
        w.hide();
    }
    template <class W>
    static W* child(QDialog& d, const char* name)
    {
        // The search goes through nested widgets too, and a widget of the right name but another
        // type is not found.
        W* w = d.findChild<W*>(QString::fromLatin1(name));
        // ASSERT_NE would not compile in a function that returns a value, so a failure here is
        // recorded with the widget's name and the function goes on.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // click() runs the connected handlers before it returns, so the outcome of the dialog's check
    // can be read on the next line. On a disabled button it does nothing.
    static void ok(QDialog& d) { child<QPushButton>(d, "OKButton")->click(); }

    FrmDeviceMaint group;
    bool seen = false;
};

} // namespace

// Each refused row breaks a single rule, which ties the message, its title and the focused box to
// that rule. The first row breaks all of them with printing switched off and must still be
// accepted.
TEST_F(DeviceSubDialogs, PrintingCheckTellsTheFirstFaultAndFocusesItsBox)
{
    const struct {
        const char* what;
        bool enabled;
        const char *startId, *col, *row, *endId, *timeout;
        const char* text;    // nullptr: accepted
        const char* title;
        const char* focus;
    } rows[] = {
        {"printing off takes anything", false, "", "999", "0", "", "-5", nullptr, nullptr, nullptr},
        {"the corners pass", true, "PRT", "132", "27", "END", "255", nullptr, nullptr, nullptr},
        {"start id blank", true, "  ", "1", "1", "END", "0", "Print Start Indicator is required.", "Invalid Start ID", "tPrintStartId"},
        {"column 133", true, "PRT", "133", "1", "END", "0", "Print Start Indicator Column must be between 1 and 132.",
         "Invalid Start Column", "tPrintStartCol"},
        {"column none", true, "PRT", "X1", "1", "END", "0", "Print Start Indicator Column must be between 1 and 132.",
         "Invalid Start Column", "tPrintStartCol"},
        {"row 28", true, "PRT", "1", "28", "END", "0", "Print Start Indicator Row must be between 1 and 27.", "Invalid Start Row",
         "tPrintStartRow"},
        {"row 0", true, "PRT", "1", "0", "END", "0", "Print Start Indicator Row must be between 1 and 27.", "Invalid Start Row",
         "tPrintStartRow"},
        {"end id blank", true, "PRT", "1", "1", "", "0", "Print End Indicator is required.", "Invalid End ID", "tPrintEndId"},
        {"timeout 256", true, "PRT", "1", "1", "END", "256", "Print Timeout must be between 0 and 255.", "Invalid Printer Timeout",
         "tPrintTimeout"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // OLD and 5 appear in no row of the table, so finding them afterwards proves that nothing
        // was written. They are set again for each row because an accepted row overwrites them.
        group.printStartId = QStringLiteral("OLD");
        group.printStartRow = 5;
        group.ChangesMade = false;
        // Emptied for each row, so the count below covers this row's messages alone.
        prompts().calls.clear();
        QString focused;
        drive("frmPrintMaint", [&](QDialog& d) {
            child<QCheckBox>(d, "ckPrintEnabled")->setChecked(r.enabled);
            child<QLineEdit>(d, "tPrintStartId")->setText(QString::fromLatin1(r.startId));
            child<QLineEdit>(d, "tPrintStartCol")->setText(QString::fromLatin1(r.col));
            child<QLineEdit>(d, "tPrintStartRow")->setText(QString::fromLatin1(r.row));
            child<QLineEdit>(d, "tPrintEndId")->setText(QString::fromLatin1(r.endId));
            child<QLineEdit>(d, "tPrintTimeout")->setText(QString::fromLatin1(r.timeout));
            ok(d);
            // focusWidget() gives the child that last took the focus within this window, even if
            // the window is not active. It is read here because the dialog may be gone once the
            // call below returns.
            focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
        });
        Devices_PrintMaint(group);
        if (!r.text) {
            EXPECT_TRUE(prompts().calls.isEmpty());
            EXPECT_TRUE(group.ChangesMade);
            EXPECT_EQ(group.printStartId, QString::fromLatin1(r.startId));
            // With printing off the row number 0 is stored as it is, although 0 is refused when
            // printing is on.
            EXPECT_EQ(group.printStartRow, QString::fromLatin1(r.row).toShort());
            continue;
        }
        // Exactly one message: the check stops at the fault it finds. X1 gets the same message as
        // 133, since it does not start with a number in the range 1 to 132.
        ASSERT_EQ(prompts().calls.size(), 1);
        EXPECT_EQ(prompts().calls[0].text, QString::fromLatin1(r.text));
        EXPECT_EQ(prompts().calls[0].title, QString::fromLatin1(r.title));
        EXPECT_EQ(focused, QString::fromLatin1(r.focus));
        // The dialog stayed open; nothing reached the group.
        EXPECT_FALSE(group.ChangesMade);
        EXPECT_EQ(group.printStartId, QStringLiteral("OLD"));
        EXPECT_EQ(group.printStartRow, 5);
    }
}

TEST_F(DeviceSubDialogs, PrintingShowsAndStoresTheGroupsValues)
{
    group.printParity = QStringLiteral("Q");             // none of the five letters
    group.printFlowControl = QStringLiteral("X");
    // No entry of the baud rate list stands for 0, so the list shows no selection, and accepting
    // it that way must give 0 again.
    group.printBaudRate = 0;
    group.printDataBits = 7;
    group.printDevice = QStringLiteral("COM3");
    group.printCompletionAction = QStringLiteral("BEEPTWICE");   // no mnemonic of the key table
    group.printStartRow = 3;
    drive("frmPrintMaint", [&](QDialog& d) {
        EXPECT_EQ(child<QComboBox>(d, "lbPrintParity")->currentIndex(), -1);
        EXPECT_EQ(child<QComboBox>(d, "lbPrintFlowControl")->currentText(), QStringLiteral("Xon/Xoff"));
        EXPECT_EQ(child<QComboBox>(d, "lbPrintBaudRate")->currentIndex(), -1);
        EXPECT_EQ(child<QComboBox>(d, "lbPrintDataBits")->currentText(), QStringLiteral("7"));
        EXPECT_EQ(child<QComboBox>(d, "lbPrintDevice")->currentText(), QStringLiteral("COM3"));
        // A text the key table does not know is still shown, and comes back unchanged when the
        // dialog is accepted.
        EXPECT_EQ(child<QComboBox>(d, "cmbPrintCompletionAction")->currentText(), QStringLiteral("BEEPTWICE"));
        EXPECT_EQ(child<QLineEdit>(d, "tPrintStartRow")->text(), QStringLiteral("3"));
        // Typing turns to upper case, but not in the completion and cancel actions.
        QLineEdit* startId = child<QLineEdit>(d, "tPrintStartId");
        // Sent as single key presses, because the change to upper case concerns typed text: prt
        // must arrive as PRT.
        QTest::keyClicks(startId, QStringLiteral("prt"));
        EXPECT_EQ(startId->text(), QStringLiteral("PRT"));
        QComboBox* cancelAction = child<QComboBox>(d, "cmbPrintCancelAction");
        // Keys are inserted into what the box already holds, so it is emptied first.
        cancelAction->lineEdit()->clear();
        QTest::keyClicks(cancelAction->lineEdit(), QStringLiteral("[enter]"));
        // The list text is a word with a trailing blank, while the group stores the letter M.
        child<QComboBox>(d, "lbPrintParity")->setCurrentText(QStringLiteral("Mark "));
        // The leading digits count: 12abc is read as 12, which lies within 0 to 255 and is stored.
        child<QLineEdit>(d, "tPrintTimeout")->setText(QStringLiteral("12abc"));
        ok(d);
    });
    Devices_PrintMaint(group);
    // The expectations inside the action prove nothing if the dialog did not open, so the test
    // stops here in that case.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(group.ChangesMade);
    EXPECT_EQ(group.printStartId, QStringLiteral("PRT"));
    EXPECT_EQ(group.printCancelAction, QStringLiteral("[enter]"));
    EXPECT_EQ(group.printCompletionAction, QStringLiteral("BEEPTWICE"));
    EXPECT_EQ(group.printParity, QStringLiteral("M"));
    EXPECT_EQ(group.printFlowControl, QStringLiteral("X"));
    EXPECT_EQ(group.printBaudRate, 0);
    EXPECT_EQ(group.printDataBits, 7);
    EXPECT_EQ(group.printTimeout, 12);
    EXPECT_EQ(group.printDevice, QStringLiteral("COM3"));

    // An unknown parity left alone is stored empty.
    group.printParity = QStringLiteral("Q");
    drive("frmPrintMaint", [&](QDialog& d) { ok(d); });
    Devices_PrintMaint(group);
    EXPECT_EQ(group.printParity, QString());
}

TEST_F(DeviceSubDialogs, ProgramCallsAndScriptsWriteBackWhatWasTyped)
{
    // The blanks around the text must survive showing and storing; neither this box nor the
    // program box is trimmed.
    group.callDescription2 = QStringLiteral(" Printing ");
    drive("frmPgmCallMaint", [&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "tCallDescription1")->text(), QStringLiteral(" Printing "));
        // The boxes are numbered from 0: the second call is 1.
        child<QLineEdit>(d, "tCallProgram1")->setText(QStringLiteral("  run.exe /q  "));
        ok(d);
    });
    Devices_PgmCallMaint(group);
    EXPECT_EQ(group.callDescription2, QStringLiteral(" Printing "));
    EXPECT_EQ(group.callProgram2, QStringLiteral("  run.exe /q  "));

    // A hidden value shows masked and is kept as stored when its box is not touched.
    const QString stored = QStringLiteral("[tab]user[encrypt 3,42076B13071200][enter]");
    group.script5250 = stored;
    group.scriptVT = QStringLiteral("[enter]");
    group.ChangesMade = false;
    drive("frmScriptMaint", [&](QDialog& d) {
        // Fourteen digits appear as six stars, so the text of the box cannot serve as the value to
        // store. The number before the comma stays readable.
        EXPECT_EQ(child<QLineEdit>(d, "tScript5250")->text(), QStringLiteral("[tab]user[encrypt 3,******][enter]"));
        // Changing the VT box in the same run shows that an edit elsewhere does not cause the
        // masked text to be written over the 5250 script.
        child<QLineEdit>(d, "tScriptVT")->setText(QStringLiteral("[tab]x"));
        ok(d);
    });
    Devices_ScriptMaint(group);
    EXPECT_TRUE(group.ChangesMade);
    EXPECT_EQ(group.script5250, stored);
    EXPECT_EQ(group.scriptVT, QStringLiteral("[tab]x"));

    // A fault in the 3270 box only: it takes the focus, the dialog stays, nothing is written.
    group.ChangesMade = false;
    QString focused;
    drive("frmScriptMaint", [&](QDialog& d) {
        child<QLineEdit>(d, "tScript3270")->setText(QStringLiteral("[encrypt 101,AB]"));
        // This text is acceptable and differs from the stored [tab]x. If boxes were written one by
        // one before all were checked, the change would show in the group.
        child<QLineEdit>(d, "tScriptVT")->setText(QStringLiteral("[enter]"));
        ok(d);
        focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
    });
    Devices_ScriptMaint(group);
    EXPECT_EQ(focused, QStringLiteral("tScript3270"));
    EXPECT_FALSE(group.ChangesMade);
    EXPECT_EQ(group.script3270, QString());
    EXPECT_EQ(group.scriptVT, QStringLiteral("[tab]x"));
}

TEST_F(DeviceSubDialogs, AReadOnlyGroupOnlyShows)
{
    // This alone makes the group read-only here, and it has to happen before the dialogs are
    // opened.
    group.lbHostGroup->setEnabled(false);
    group.callProgram1 = QStringLiteral("a.exe");
    group.printStartId = QStringLiteral("PRT");
    group.script5250 = QStringLiteral("[enter]");
    group.ChangesMade = false;
    const struct {
        const char* dialog;
        const char* box;
        std::function<void(FrmDeviceMaint&)> open;
    } rows[] = {
        {"frmPgmCallMaint", "tCallProgram0", Devices_PgmCallMaint},
        {"frmPrintMaint", "tPrintStartId", Devices_PrintMaint},
        {"frmScriptMaint", "tScript5250", Devices_ScriptMaint},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dialog);
        // Still true from the row before, which would hide a dialog that failed to open.
        seen = false;
        drive(r.dialog, [&](QDialog& d) {
            for (QWidget* w : d.findChildren<QWidget*>()) {
                // The parent test picks the boxes placed directly on the dialog and passes over
                // those nested deeper, such as the line edit inside a combo box.
                if (qobject_cast<QLineEdit*>(w) && w->parent() == &d)
                    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            }
            // setText also works on a disabled box, so a change is forced that a user could not
            // type. Even then OK must leave the group as it was.
            child<QLineEdit>(d, r.box)->setText(QStringLiteral("CHANGED"));
            ok(d);
        });
        r.open(group);
        EXPECT_TRUE(seen);
    }
    // Checked once after the three dialogs: the flag was cleared before the first, so a change
    // made by one of them would still show.
    EXPECT_FALSE(group.ChangesMade);
    EXPECT_EQ(group.callProgram1, QStringLiteral("a.exe"));
    EXPECT_EQ(group.printStartId, QStringLiteral("PRT"));
    EXPECT_EQ(group.script5250, QStringLiteral("[enter]"));
}
