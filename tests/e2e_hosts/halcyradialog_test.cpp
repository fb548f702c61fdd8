// The web-service Host API dialog on the screen editor's working host APIs: adding one, the checks
// before it is stored, switching an optional value on when updating, and the category kept
// between uses.

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/hosts/halcyraapi.h"
#include "admin/hosts/halcyradefs.h"
#include "admin/hosts/ui/frmhalcyraapimaint.h"
#include "admin/recognition/editstate.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

class HalcyraDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        dataPath = tmp_.path();
        setProgramFolder(QStringLiteral(QV_SOURCE_DIR "/data"));
        ASSERT_TRUE(HalcyraApiDefs_Load());
        screen.cursorRow = QStringLiteral("0");
        screen.cursorCol = QStringLiteral("0");
    }
    void TearDown() override
    {
        setHalcyraApiDriver({});
        setProgramFolder(QString());
        halcyraApiDefs = colHalcyraApis{};
        thisHalcyraApi.reset();
        apiValues = colValues{};
        inactiveApiValues = colValues{};
        dataPath.clear();
    }
    static void choose(QListWidget* list, const QString& text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        list->setCurrentItem(items.first());
    }
    static QStringList rows(ui::ListView* list)
    {
        QStringList out;
        for (ui::ListRow* r : list->rows())
            out << r->text(0) + QLatin1Char('=') + r->text(1) + (list->checkBoxes() && r->isChecked() ? "[x]" : "");
        return out;
    }

    QTemporaryDir tmp_;
    ui::ScopedScriptedPrompter prompts_;
    ScreenEditState screen;
};

} // namespace

TEST_F(HalcyraDialog, AddedApiIsCheckedThenAppendedWithItsActionString)
{
    int reloads = 0;
    screen.reloadList = [&] { ++reloads; };
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Add Halcyra Host API"));
        EXPECT_TRUE(d.ChangesMade);
        EXPECT_EQ(d.cmbHostAPIInstance->currentText(), QStringLiteral("*ALL"));
        EXPECT_EQ(d.lbTransitionScreenID->currentText(), QStringLiteral("*ANY"));
        ASSERT_EQ(d.lbAPICategory->count(), 2);
        d.OKButton_Click();   // no API chosen
        EXPECT_TRUE(d.isVisible());
        choose(d.lbAPICategory, QStringLiteral("Inventory"));
        choose(d.lbHalcyraAPI, QStringLiteral("Stock Lookup"));
        EXPECT_FALSE(d.fraUser->isVisibleTo(&d));
        EXPECT_EQ(rows(d.lvRequiredExtras), (QStringList{"Item Number=", "Site="}));
        EXPECT_EQ(rows(d.lvOptionalExtras), (QStringList{"   Reorder=", "   Bins=", "   Note="}));
        d.OKButton_Click();   // required values missing
        EXPECT_TRUE(d.isVisible());
        apiValues.Add(QStringLiteral("item"), QStringLiteral("%scan%"), QStringLiteral("item"));
        apiValues.Add(QStringLiteral("site"), QStringLiteral("MAIN"), QStringLiteral("site"));
        d.loadExtras();
        EXPECT_EQ(rows(d.lvRequiredExtras), (QStringList{"Item Number=Scanned Item", "Site=MAIN"}));
        d.cmbHostAPIInstance->setEditText(QStringLiteral("3abc"));
        d.OKButton_Click();
        EXPECT_FALSE(d.isVisible());
    });
    mHalcyraApi_Add(screen);
    QStringList titles;
    for (const auto& c : prompts_.p.calls)
        titles << c.title;
    EXPECT_EQ(titles, (QStringList{"Invalid API", "Missing Required Extras"}));
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    const auto added = screen.theseHostAPIs.Item(1);
    EXPECT_EQ(added->hostAPIKey, QStringLiteral("KEY1"));
    EXPECT_EQ(added->apiNumber, 12);
    EXPECT_EQ(added->screenIndex, 1);
    EXPECT_EQ(added->screenInstance, QStringLiteral("3"));
    EXPECT_EQ(added->apiData, QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN"));
    EXPECT_TRUE(screen.ChangesMade);
    EXPECT_EQ(reloads, 1);

    // The category chosen last is offered first next time.
    QString offered;
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        offered = d.lbAPICategory->currentItem() ? d.lbAPICategory->currentItem()->text() : QString();
        d.CancelButton_Click();
    });
    prompts_.p.answers = {ui::Answer::No};
    mHalcyraApi_Add(screen);
    EXPECT_EQ(offered, QStringLiteral("Inventory"));
    EXPECT_EQ(screen.theseHostAPIs.Count(), 1);
}

TEST_F(HalcyraDialog, UpdateSwitchesAnOptionalValueOnAndKeepsTheApi)
{
    clsRecoHostAPI stored;
    stored.screenIndex = 1;
    stored.apiNumber = 12;
    stored.screenInstance = QStringLiteral("*ALL");
    stored.transitionScreenID = QStringLiteral("*UNRECOGNIZED");
    stored.apiData = QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN");
    stored.inactiveExtras = QStringLiteral("note=checked[hex 2C] ok");
    stored.hostAPIKey = QStringLiteral("KEY4");
    screen.theseHostAPIs.Add(stored, stored.hostAPIKey);
    screen.selectedKey = QStringLiteral("KEY4");
    setHalcyraApiDriver([&](FrmHalcyraApiMaint& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Update Halcyra Host API"));
        EXPECT_FALSE(d.ChangesMade);
        EXPECT_FALSE(d.lbHalcyraAPI->isEnabled());
        EXPECT_EQ(d.lbTransitionScreenID->currentText(), QStringLiteral("*UNRECOGNIZED"));
        EXPECT_EQ(rows(d.lvOptionalExtras), (QStringList{"   Reorder=", "   Bins=", "   Note=checked, ok"}));
        // Clicked as the user clicks a check box; a blank value cannot be switched on.
        d.lvOptionalExtras->rowAt(0)->setData(0, Qt::CheckStateRole, Qt::Checked);
        EXPECT_FALSE(d.lvOptionalExtras->rowAt(0)->isChecked());
        EXPECT_FALSE(d.ChangesMade);
        d.lvOptionalExtras->rowAt(2)->setData(0, Qt::CheckStateRole, Qt::Checked);
        EXPECT_TRUE(d.ChangesMade);
        d.cmbHostAPIInstance->setCurrentText(QStringLiteral("*API3"));
        d.chooseInstance();
        EXPECT_FALSE(d.lbTransitionScreenID->isVisibleTo(&d));
        EXPECT_FALSE(d.ckAPIOnlyFullScreen->isEnabled());
        d.OKButton_Click();
    });
    mHalcyraApi_Update(screen);
    ASSERT_EQ(screen.theseHostAPIs.Count(), 1);
    const auto updated = screen.theseHostAPIs.Item(QStringLiteral("KEY4"));
    EXPECT_EQ(updated->apiData,
              QStringLiteral("[broadcast],inventory,lookup,service=stock;format=short;item=%scan%;site=MAIN;note=checked[hex 2C] ok"));
    EXPECT_EQ(updated->inactiveExtras, QString());
    EXPECT_EQ(updated->screenInstance, QStringLiteral("*API3"));
    EXPECT_EQ(updated->screenIndex, 1);

    screen.selectedKey = QStringLiteral("KEY9");
    mHalcyraApi_Update(screen);
    ASSERT_FALSE(prompts_.p.calls.isEmpty());
    EXPECT_EQ(prompts_.p.calls.last().text, QStringLiteral("Could not access Host API."));
    EXPECT_EQ(prompts_.p.calls.last().title, QStringLiteral("Selection Error"));
}
