// The deployment list's cells and the package editor's checks.

#include "admin/deployment/deploylist.h"
#include "platform/ui/prompt.h"

#include <QList>

#include <gtest/gtest.h>

using namespace qv::admin;

namespace {

// Checks the rules behind the deployment list and its package editor: the address range, a custom
// device type, and the cells shown for a package. The range and type checks return a fault or
// problem text and also write through their arguments, so each case compares both the answer and
// the strings left behind. Message boxes are caught by a scripted prompter, which lets the range
// check run without a window.
TEST(DeployList, RangeCheck)
{
    struct Case {
        const char* low;
        const char* high;
        bool passes;
        // Which of the two boxes the fault belongs to. It is compared only when there is a fault,
        // so its value in passing rows has no effect.
        bool onLow;
        const char* message;   // the one box shown; "" for none
        const char* lowAfter;
        const char* highAfter;
    };
    const QList<Case> cases = {
        {"", "  ", true, true, "", "", "  "},
        {"010.001.000.005", "10.1.0.9", true, true, "", "10.1.0.5", "10.1.0.9"},
        {"10.1.0.5", "10.1.0.5", true, true, "", "10.1.0.5", "10.1.0.5"},
        // One address alone: the blank one fails the address check.
        {"10.1.0.5", "", false, false, "Invalid number of IP octets", "10.1.0.5", ""},
        {"", "10.1.0.5", false, true, "Invalid number of IP octets", "", "10.1.0.5"},
        {"10.1.0.300", "10.1.0.9", false, true, "Invalid octet value (should be 0 to 255)", "10.1.0.300", "10.1.0.9"},
        {"10.1.0.0", "10.1.0.9", false, true, "Broadcast IPs are not allowed", "10.1.0.0", "10.1.0.9"},
        // Compared as numbers, not as text.
        {"10.1.0.10", "10.1.0.9", false, true, "Low IP address must be less than or equal to High IP Address.",
         "10.1.0.10", "10.1.0.9"},
        {"9.255.255.255", "10.0.0.1", true, true, "", "9.255.255.255", "10.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " - " + c.high);
        // Created anew for each case, so that the first recorded call belongs to this case alone.
        qv::ui::ScopedScriptedPrompter prompts;
        QString low = QString::fromLatin1(c.low);
        QString high = QString::fromLatin1(c.high);
        const auto fault = Deployment_CheckRange(low, high);
        EXPECT_EQ(!fault.has_value(), c.passes);
        // A message can arrive in two ways, as text in the fault or as a box already shown by the
        // address check. A recorded box takes precedence here.
        QString shown = fault && !fault->text.isEmpty() ? fault->text : QString();
        if (!prompts.p.calls.isEmpty())
            shown = prompts.p.calls.first().text;
        EXPECT_EQ(shown, QString::fromLatin1(c.message));
        if (fault)
            EXPECT_EQ(fault->low, c.onLow);
        EXPECT_EQ(low, QString::fromLatin1(c.lowAfter));
        EXPECT_EQ(high, QString::fromLatin1(c.highAfter));
    }
}

// The typed text is trimmed and put in upper case before it is compared, so "abc" collides with
// the listed "ABC". Ten characters pass and eleven do not.
TEST(DeployList, CustomDeviceType)
{
    const QStringList existing = {QStringLiteral("ABC"), QStringLiteral("CK3X")};
    struct Case {
        const char* typed;
        const char* problem;
        const char* type;
    };
    const QList<Case> cases = {
        {"  mc9 ", "", "MC9"},
        {"abc", "Custom Device Type cannot already exist in the list.", ""},
        {"   ", "", ""},
        {"abcdefghijk", "Custom Device Type cannot be longer than 10 characters", ""},
        {"abcdefghij", "", "ABCDEFGHIJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Blank input reports no problem yet leaves the type empty, so an empty problem text alone
        // does not mean there is a type to add.
        QString type;
        EXPECT_EQ(Deployment_CustomTypeProblem(QString::fromLatin1(c.typed), existing, type), QString::fromLatin1(c.problem));
        EXPECT_EQ(type, QString::fromLatin1(c.type));
    }
}

TEST(DeployList, SecondComponentColumnAndSwitch)
{
    clsDescriptor d;
    d.packageBuild = QStringLiteral("5.2");
    d.packageDate = QStringLiteral("2026-11");   // no date: shown as stored
    d.packageEnabled = true;
    d.packageDMEnabled = true;
    d.packageDMDeployFile = QStringLiteral("dm.dep");
    // The second component's cell needs three things at once: a version number of at least 141 in
    // these cases, where 140 still gives "n/a", a deploy file, and the switch that decides the
    // word shown.
    EXPECT_EQ(Deployment_RowCells(d, 141).at(4), QStringLiteral("True"));
    EXPECT_EQ(Deployment_RowCells(d, 140).at(4), QStringLiteral("n/a"));
    EXPECT_EQ(Deployment_RowCells(d, 141).at(1), QStringLiteral("2026-11"));
    EXPECT_EQ(Deployment_RowCells(d, 141).mid(2, 2), (QStringList{"True", "False"}));
    // Spaces alone count as no deploy file, so the cell returns to "n/a" even though
    // packageDMEnabled is still true.
    d.packageDMDeployFile = QStringLiteral("  ");
    EXPECT_EQ(Deployment_RowCells(d, 141).at(4), QStringLiteral("n/a"));
    // The hidden box of a package without the speech DLL leaves the stored switch alone.
    EXPECT_TRUE(Deployment_DMEnabledAfterEdit(d, false));
    d.packageVoiceDLL = true;
    // With the speech DLL present the box's state is taken as it is, so clearing it turns off the
    // stored true.
    EXPECT_FALSE(Deployment_DMEnabledAfterEdit(d, false));
    EXPECT_TRUE(Deployment_DMEnabledAfterEdit(d, true));
}

} // namespace
