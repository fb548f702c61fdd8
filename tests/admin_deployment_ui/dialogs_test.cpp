// The provisioning dialogs as the user works them: the UID boxes, the partner options, the
// package editor's device types, and the transfer dialog's checks. With QV_SHOTS set to a folder
// each dialog is also saved there as a picture.

#include "admin/core/globals.h"
#include "admin/deployment/partners.h"
#include "admin/deployment/ui/deploymentview.h"
#include "admin/deployment/ui/partnersview.h"
#include "admin/deployment/ui/reliabledialogs.h"
#include "platform/ui/prompt.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Window placements go to an INI file of a folder of this run's own.
QApplication& app()
{
    // Created on the first call and kept until the process ends, so the path stays valid from one
    // test to the next. Each test calls app() before it builds a dialog, because Qt widgets need a
    // running QApplication.
    static QTemporaryDir folder;
    // Assigned on each call, not just the first, so a test gets this folder back even if other
    // code has pointed dataPath elsewhere in between.
    dataPath = folder.path();
    return qv::test::application<QApplication>("admin_deployment_ui_test");
}

void shot(QWidget& w, const char* name)
{
    const QByteArray folder = qgetenv("QV_SHOTS");
    if (folder.isEmpty())
        return;
    // The wait runs the event loop for 50 ms, so layout and painting are done before grab() takes
    // the picture. The window stays shown afterwards.
    w.show();
    QTest::qWait(50);
    w.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

TEST(PartnerDialog, UidBoxesAndOptions)
{
    app();
    FrmPartnerMaint d;
    d.tPartnerOneMAC->setFocus();
    // Typed key by key rather than with setText(), so the box treats it as user input. Of the 16
    // characters the dash, both z and the colon drop out and the rest turns to capitals, which
    // leaves the 12 hexadecimal digits.
    QTest::keyClicks(d.tPartnerOneMAC, QStringLiteral("00a0f8-zz:12ab99"));
    EXPECT_EQ(d.tPartnerOneMAC->text(), QStringLiteral("00A0F812AB99"));
    d.obPrinting1->setChecked(true);
    // Checking the second option must clear the first; the test never unchecks it itself.
    d.obPrinting2->setChecked(true);
    EXPECT_FALSE(d.obPrinting1->isChecked());
    d.obHostAPI1->setChecked(true);
    EXPECT_TRUE(d.obPrinting2->isChecked());   // the host API options are a group of their own
    d.tPartnerDescription->setText(QStringLiteral("Dock 4 printer pair"));
    d.tPartnerTwoMAC->setText(QStringLiteral("0017A4000012"));
    d.setWindowTitle(QStringLiteral("Add Session Partnership"));
    shot(d, "partner-dialog");
}

TEST(PartnerDialog, OkRefusesAPartnerAlreadyPaired)
{
    app();
    // Stands in for the message boxes while in scope and records each call, so the click below
    // returns without a user.
    qv::ui::ScopedScriptedPrompter prompts;
    // The partner list is global. It is emptied before and after the test, so no other partnership
    // can cause or hide the refusal.
    partnerList.Clear();
    clsPartner other;
    other.partnerDescription = QStringLiteral("Dock");
    other.partnerOneMAC = QStringLiteral("AAAAAAAAAAA1");
    other.partnerTwoMAC = QStringLiteral("AAAAAAAAAAA2");
    partnerList.Add(other, Partner_Key(other.partnerDescription));
    FrmPartnerMaint d;
    d.tPartnerDescription->setText(QStringLiteral("New"));
    d.tPartnerOneMAC->setText(QStringLiteral("CCCCCCCCCCC1"));
    // The clash crosses positions: the new second UID equals the stored first UID. The
    // descriptions differ, so only the UID check can refuse this entry.
    d.tPartnerTwoMAC->setText(QStringLiteral("AAAAAAAAAAA1"));
    d.show();
    d.OKButton->click();
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].text, QStringLiteral("Partner Two Device UID is already a member of another partnership."));
    // A refused OK leaves the dialog open with Cancel still set, so a caller cannot take the entry
    // as accepted.
    EXPECT_TRUE(d.Cancel);
    EXPECT_TRUE(d.isVisible());
    partnerList.Clear();
}

TEST(PackageEditor, CustomDeviceTypes)
{
    app();
    qv::ui::ScopedScriptedPrompter prompts;
    FrmDeployMaint d;
    d.editRight = true;
    d.lbDeviceTypes->addItem(QStringLiteral("CK3X"));
    d.lbDeviceTypes->setCurrentRow(0);
    EXPECT_FALSE(d.deleteOffered());   // the last type stays
    prompts.p.inputs = {QStringLiteral(" abc ")};
    d.popAddDevice_Click();
    // The first input was stored trimmed and in capitals, so "abc" counts as a duplicate of "ABC"
    // although the spelling differs.
    prompts.p.inputs = {QStringLiteral("abc")};
    d.popAddDevice_Click();
    QStringList types;
    for (int i = 0; i < d.lbDeviceTypes->count(); ++i)
        types << d.lbDeviceTypes->item(i)->text();
    // One ABC, not two, and it stands ahead of CK3X although it was added later.
    EXPECT_EQ(types, (QStringList{"ABC", "CK3X"}));
    // The input prompts are recorded as calls too, so only those of the kind "message" are
    // counted.
    ASSERT_EQ(prompts.p.callsOf(QStringLiteral("message")).size(), 1);
    EXPECT_EQ(prompts.p.callsOf(QStringLiteral("message"))[0].text,
              QStringLiteral("Custom Device Type cannot already exist in the list."));
    EXPECT_TRUE(d.ChangesMade);
    d.lbDeviceTypes->setCurrentRow(0);
    EXPECT_TRUE(d.deleteOffered());
    // Answers the question that the delete asks. The list then goes from two types to one.
    prompts.p.answers = {qv::ui::Answer::Yes};
    d.popDeleteDevice_Click();
    EXPECT_EQ(d.lbDeviceTypes->count(), 1);
    d.lPackageName->setText(QStringLiteral("Quorvantis Client"));
    d.lPackageBuild->setText(QStringLiteral("5.1(290)"));
    d.tLowRange->setText(QStringLiteral("10.1.1.1"));
    d.tHighRange->setText(QStringLiteral("10.1.1.254"));
    shot(d, "package-editor");
}

TEST(PackageEditor, SaveRewritesTheRangeOrKeepsTheDialogOpen)
{
    app();
    qv::ui::ScopedScriptedPrompter prompts;
    FrmDeployMaint d;
    d.editRight = true;
    d.show();
    d.tLowRange->setText(QStringLiteral("010.001.000.005"));
    d.tHighRange->setText(QStringLiteral("10.1.0.4"));
    d.popSave->click();
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Invalid IP Range"));
    EXPECT_TRUE(d.isVisible());
    d.tHighRange->setText(QStringLiteral("10.1.0.9"));
    d.popSave->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.tLowRange->text(), QStringLiteral("10.1.0.5"));
    EXPECT_TRUE(d.ChangesMade);
}

TEST(TransferDialog, ChecksBeforeItCloses)
{
    app();
    qv::ui::ScopedScriptedPrompter prompts;
    FrmReliableTransfer d;
    d.setWindowTitle(QStringLiteral("Transfer File to Device"));
    d.lblSessionID->setText(QStringLiteral("00007"));
    d.lblDeviceType->setText(QStringLiteral("CK3X"));
    d.lblDeviceIP->setText(QStringLiteral("10.1.1.7"));
    d.lblDeviceMAC->setText(QStringLiteral("0017A4000007"));
    // No such file exists, so Send stops at the file check with one message and the dialog stays
    // open for another try.
    d.txtLocalFileName->setText(QStringLiteral("/nonexistent/quorvant.ini"));
    d.txtRemoteFileName->setText(QStringLiteral("quorvant.ini"));
    d.show();
    d.cSend->click();
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("File Not Found"));
    EXPECT_TRUE(d.Cancel);
    shot(d, "send-dialog");
    // Leaving after a failed send still reports a cancel, so Cancel never turned false along the
    // way.
    d.cExit->click();
    EXPECT_TRUE(d.Cancel);
    EXPECT_FALSE(d.isVisible());
}

TEST(ImportDialog, EditingThePathGoesBackToVerify)
{
    app();
    FrmDeployImport d;
    // Sets up the state after a successful verify by hand: the button offers the import and a
    // package name is shown.
    d.cImport->setText(QStringLiteral("&Import"));
    d.lblPackageName->setText(QStringLiteral("Quorvantis Client"));
    // setText() emits textChanged but not textEdited, so the reset has to work for changes made by
    // code as well. A package name from the earlier file must not stay beside the new path.
    d.txtLocalFileName->setText(QStringLiteral("/tmp/other.sdp"));
    EXPECT_EQ(d.cImport->text(), QStringLiteral("&Verify"));
    EXPECT_TRUE(d.lblPackageName->text().isEmpty());
    shot(d, "import-dialog");
}

} // namespace
