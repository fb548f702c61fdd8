// The device actions of the usage-tracking lists against the stand-in server: properties edited
// (escapes, refusals, an unchanged dialog sends nothing), devices deleted with and without child
// records, a multiple delete cancelled half-way, and a device's server log.

#include "fixture.h"

#include "admin/core/startup.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/clientui/frmsettingmaint.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/usage/ui/frmusageproperties.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace qv::admin;
using namespace qv::admin::test;

namespace {

class UsageActions : public UsageFixture {
protected:
    void TearDown() override
    {
        setModalDriver(QStringLiteral("frmUsageProperties"), {});
        setModalDriver(QStringLiteral("frmSettingMaint"), {});
        serverLink().setTransferWindowOpener({});
        setUsageLogLinks({});
        UsageFixture::TearDown();
    }
    void devices(const Sim& sim)
    {
        open(sim.port());
        UsageTracking_ListProcess(QStringLiteral("tracked_devices"), {}, {});
    }
    QStringList propertyRequests(const Sim& sim) const { return usageRequests(sim).filter(QStringLiteral("A8~1C~P~")); }
    QStringList deleteRequests(const Sim& sim) const { return usageRequests(sim).filter(QStringLiteral("A8~1C~D~")); }
};

// Cancel is pressed once the label names the given id.
struct CancellingWindow : TransferWindow {
    explicit CancellingWindow(QString at) : at(std::move(at)) {}
    QString caption() const override { return QStringLiteral("Deleting Usage Tracking"); }
    QString label() const override { return text; }
    void setLabel(const QString& t) override
    {
        text = t;
        labels << t;
        cancelled = cancelled || t.contains(at);
    }
    void setProgress(qint64 value, qint64 maximum) override { progress << QStringLiteral("%1/%2").arg(value).arg(maximum); }
    bool cancelTransfer() const override { return cancelled; }
    QString at;
    QString text;
    bool cancelled = false;
    static inline QStringList labels;
    static inline QStringList progress;
};

} // namespace

TEST_F(UsageActions, PropertiesAreSentEscapedAndShownAsSent)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    select(QStringLiteral("DEVICE-UID000000002"));
    QStringList offered;
    QString shownCountry;
    setModalDriver(QStringLiteral("frmUsageProperties"), [&](QDialog& d) {
        auto& f = static_cast<FrmUsageProperties&>(d);
        for (int i = 0; i < f.cbCountry->count(); ++i)
            offered << f.cbCountry->itemText(i);
        shownCountry = f.country();
        f.cbCountry->setEditText(QStringLiteral(" O'Hara~Dock "));
        f.cbLocation->setEditText(QString());
        f.ok();
    });
    EXPECT_TRUE(UsageTracking_EditProperties());
    // The server's names fill the list, the blank ones left out; the device's own value is shown.
    EXPECT_EQ(offered, (QStringList{"United States", "Canada", "Germany"}));
    EXPECT_EQ(shownCountry, QStringLiteral("Canada"));
    ASSERT_EQ(propertyRequests(sim).size(), 1);
    EXPECT_EQ(propertyRequests(sim).first(), QStringLiteral("A8~1C~P~UID000000002~O''Hara-Dock~South~ ~AT-00002~Y~N~T1~"));
    const ui::ListRow* r = row(QStringLiteral("DEVICE-UID000000002"));
    EXPECT_EQ(r->text(11), QStringLiteral("O''Hara-Dock"));
    EXPECT_EQ(r->text(13), QStringLiteral(" "));
    EXPECT_FALSE(commsBusy);

    // Listed again, the server's stored form shows.
    UsageTracking_ListProcess(QString(), {}, {});
    EXPECT_EQ(row(QStringLiteral("DEVICE-UID000000002"))->text(11), QStringLiteral("O'Hara-Dock"));
}

TEST_F(UsageActions, AnUnchangedDialogSendsNothingAndBarsAreRefused)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    select(QStringLiteral("DEVICE-UID000000002"));
    setModalDriver(QStringLiteral("frmUsageProperties"), [](QDialog& d) { static_cast<FrmUsageProperties&>(d).ok(); });
    EXPECT_FALSE(UsageTracking_EditProperties());
    EXPECT_TRUE(propertyRequests(sim).isEmpty());
    EXPECT_TRUE(prompts().calls.isEmpty());

    bool stayedOpen = false;
    QString typed;
    setModalDriver(QStringLiteral("frmUsageProperties"), [&](QDialog& d) {
        auto& f = static_cast<FrmUsageProperties&>(d);
        // Typed: the bar never gets in; pasted: OK refuses it and the dialog stays.
        f.cbDivision->lineEdit()->clear();
        QTest::keyClicks(f.cbDivision->lineEdit(), QStringLiteral("Ea|st"));
        typed = f.division();
        f.txtAssetTag->setText(QStringLiteral("A|1"));
        f.ChangesMade = true;
        f.ok();
        stayedOpen = f.Cancel;
        f.txtAssetTag->setText(QStringLiteral("A1"));
        f.ok();
    });
    EXPECT_TRUE(UsageTracking_EditProperties());
    EXPECT_EQ(typed, QStringLiteral("East"));
    EXPECT_TRUE(stayedOpen);
    const auto refused = messagesTitled(QStringLiteral("Edit Usage Tracking Properties"));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().text, QStringLiteral("Asset Tag: The character '|' cannot be used here."));
    ASSERT_EQ(propertyRequests(sim).size(), 1);
    EXPECT_EQ(propertyRequests(sim).first(), QStringLiteral("A8~1C~P~UID000000002~Canada~East~Dock 1~A1~Y~N~T1~"));
}

TEST_F(UsageActions, DeleteTakesOnlyDevicesWithoutChildRecords)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    select(QStringLiteral("DEVICE-UID000000001"));
    prompts().answers = {ui::Answer::Yes};
    UsageTracking_Delete();
    EXPECT_EQ(deleteRequests(sim), QStringList{"A8~1C~D~UID000000001~"});
    auto boxes = messagesTitled(QStringLiteral("Delete Usage Tracking Record"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().text.startsWith(QStringLiteral("The device with ID UID000000001 has existing usage tracking child records.")));
    EXPECT_EQ(list()->rowCount(), 40);

    prompts().calls.clear();
    select(QStringLiteral("DEVICE-UID000000006"));
    prompts().answers = {ui::Answer::Yes};
    UsageTracking_Delete();
    const auto asked = messagesTitled(QStringLiteral("Delete Record from Usage Tracking"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("You have selected to delete the following record:\r\n\r\nUnique ID: UID000000006\r\n"
                                                 "Device Type: RF-7000\r\nDevice ID: RF0006\r\nAsset Tag: AT-00006\r\n\r\n"
                                                 "Do you wish to delete this record from Usage Tracking?"));
    boxes = messagesTitled(QStringLiteral("Delete Usage Tracking Record"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().text, QStringLiteral("The Usage Tracking Record for  'UID000000006' has been deleted."));
    EXPECT_EQ(row(QStringLiteral("DEVICE-UID000000006")), nullptr);
    EXPECT_EQ(window->count, QStringLiteral("39 "));

    // An id longer than 12 characters is not cut to another device's.
    EXPECT_FALSE(UsageTracking_DeleteProcess(QStringLiteral("UID0000000061")));
    EXPECT_EQ(deleteRequests(sim).size(), 2);
}

TEST_F(UsageActions, MultipleDeleteCancelledHalfWayReportsWhatWasDeleted)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    CancellingWindow::labels.clear();
    CancellingWindow::progress.clear();
    serverLink().setTransferWindowOpener([](const QString&) -> std::unique_ptr<TransferWindow> {
        return std::make_unique<CancellingWindow>(QStringLiteral("UID000000012"));
    });
    for (const char* key : {"DEVICE-UID000000001", "DEVICE-UID000000006", "DEVICE-UID000000012", "DEVICE-UID000000018"})
        list()->setRowSelected(row(QString::fromLatin1(key)), true);
    prompts().answers = {ui::Answer::Yes};
    UsageTracking_Delete();
    EXPECT_EQ(deleteRequests(sim), (QStringList{"A8~1C~D~UID000000001~", "A8~1C~D~UID000000006~"}));
    EXPECT_EQ(CancellingWindow::labels.first(), QStringLiteral("Deleting Unique ID UID000000001..."));
    // The bar moves by what was deleted, not by what was tried.
    EXPECT_EQ(CancellingWindow::progress, (QStringList{"1/4", "1/4", "2/4"}));
    EXPECT_EQ(messagesTitled(QStringLiteral("Delete Records from Usage Tracking")).size(), 3);   // ask, cancelled, count
    const auto last = messagesTitled(QStringLiteral("Delete Records from Usage Tracking")).last();
    EXPECT_EQ(last.text, QStringLiteral("There were 1 devices successfully deleted from the Usage Tracking database."));
    EXPECT_EQ(row(QStringLiteral("DEVICE-UID000000006")), nullptr);
    EXPECT_NE(row(QStringLiteral("DEVICE-UID000000012")), nullptr);
    EXPECT_NE(row(QStringLiteral("DEVICE-UID000000018")), nullptr);
    EXPECT_FALSE(commsBusy);
}

TEST_F(UsageActions, ServerLogOfTheSelectedDevice)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    QStringList fetched, shown;
    setUsageLogLinks({[&](QString& name) {
                          fetched << name;
                          return true;
                      },
                      [&](const QString& name, const QString& title) { shown << name + QLatin1Char('|') + title; }});
    list()->setRowSelected(row(QStringLiteral("DEVICE-UID000000002")), true);
    list()->setRowSelected(row(QStringLiteral("DEVICE-UID000000003")), true);
    UsageTracking_ViewLog(QStringLiteral("QuorvantisSession"), QStringLiteral("Session Log"));
    EXPECT_EQ(messagesTitled(QStringLiteral("Session Log")).size(), 1);
    EXPECT_TRUE(fetched.isEmpty());

    select(QStringLiteral("DEVICE-UID000000004"));   // an address range: its first address
    UsageTracking_ViewLog(QStringLiteral("QuorvantisHandler"), QStringLiteral("Handler Log"));
    EXPECT_EQ(fetched, QStringList{"QuorvantisHandler.10.1.0.4.log"});
    EXPECT_EQ(shown, QStringList{"QuorvantisHandler.10.1.0.4.log|Handler Log (10.1.0.4)"});
}

TEST_F(UsageActions, ClientSettingOpensTheAddDialogForTheDevicesMacAddress)
{
    QFile::copy(QStringLiteral(QV_BIN_DIR "/settingdefs.xml"), programFolder() + QStringLiteral("/settingdefs.xml"));
    Sim sim;
    ASSERT_TRUE(sim.ok());
    devices(sim);
    currentServer->serverUserFlags = QString(200, QLatin1Char('Y'));
    QString title, mac;
    bool editable = true;
    setModalDriver(QStringLiteral("frmSettingMaint"), [&](QDialog& d) {
        auto& f = static_cast<FrmSettingMaint&>(d);
        title = f.windowTitle();
        mac = f.tMACAddress->text();
        editable = f.tMACAddress->isEnabled();
        f.cancelClick();
    });
    UsageTracking_ClientSetting(row(QStringLiteral("DEVICE-UID000000002"))->text(3));
    EXPECT_EQ(currentView, QStringLiteral("device_settings"));
    EXPECT_EQ(title, QStringLiteral("Add Client Setting for MAC Address"));
    EXPECT_EQ(mac, QStringLiteral("0017A4000002"));
    EXPECT_FALSE(editable);
}
