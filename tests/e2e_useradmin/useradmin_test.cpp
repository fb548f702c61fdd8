// User administration against the stand-in server: the lists, create, edit (with addresses,
// filters and group), status, delete, groups, refusals and faults.

#include "fixture.h"

#include "admin/admins/logon.h"
#include "admin/admins/ui/frmuseradmin.h"
#include "admin/admins/ui/useradminviews.h"
#include "admin/admins/useradminops.h"
#include "admin/admins/useredit.h"
#include "admin/core/globals.h"
#include "admin/logon/authenticate.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Runs the administration commands against a simulated server and checks both sides of the
// conversation: the requests it received and the user data it stored, and the messages, rows and
// view shown to the administrator. Answers and inputs are queued in prompts() before a command
// runs, and a driver callback set beforehand works the editor while the edit command is still
// running. The tests then compare sent(), shown(), rows() and usersXml(). Most log on with
// start(), while those that need a special server behaviour or must skip the usual log-on steps
// call logOnDirect(). A command that acts on a user or group needs its row selected in the main
// list first.
class UserAdmin : public qv::admin::test::UserAdminFixture {};

// A rights string is 200 characters long, one letter for each right. All G is what a user sends
// when every right is taken from its group.
const QString kAll200G = QString(200, u'G');

// Cuts one user's part out of the server's XML, from its opening tag up to the next user's tag.
// The quote after the id keeps "clerk" from matching a longer id that starts the same way. An
// unknown id gives an empty string, so a check that something is absent also passes when the user
// itself is missing.
QString userEntry(const QString& xml, const QString& id)
{
    const qsizetype at = xml.indexOf(QStringLiteral("<user id=\"") + id + u'"');
    if (at < 0)
        return {};
    // Searching from at + 1 skips this user's own tag. The last user has no following tag, so end
    // is negative and mid() with -1 takes the rest. With at 100 and end 180 the entry is 80
    // characters.
    const qsizetype end = xml.indexOf(QStringLiteral("<user "), at + 1);
    return xml.mid(at, end < 0 ? -1 : end - at);
}

TEST_F(UserAdmin, CreateListsTheUserWhoseFirstLogOnMustChangeThePassword)
{
    ASSERT_TRUE(start());
    // One input is used by each create below. The second is the first id as stored but in lower
    // case, to show that ids are compared without regard to case.
    prompts().inputs = {QStringLiteral("  Pick'er~1 "), QStringLiteral("pick'er-1")};
    UserAdmin_User_Create();
    ASSERT_EQ(sent(u'C').size(), 1);
    // Escaped before scrambling: the apostrophe doubled, the tilde a hyphen, the blanks trimmed.
    EXPECT_EQ(fields(sent(u'C')[0]), QStringList{QStringLiteral("Pick''er-1")});
    // The message quotes the input exactly as typed, with its blanks and tilde, while the request
    // and the listed row carry the cleaned id.
    EXPECT_EQ(shown(QStringLiteral("Create User")),
              QStringList{QStringLiteral("The user '  Pick'er~1 ' has been created with a temporary password of '  "
                                         "Pick'er~1 '.\r\n\r\nThe user currently has no authority. Edit the user to grant "
                                         "authority.")});
    EXPECT_EQ(currentView, QStringLiteral("administrator_users"));
    EXPECT_TRUE(rows().contains(QStringLiteral("Pick'er-1|User||*NONE|Expired|01-01-2001"))) << rows().join(u'\n').toStdString();

    // The recorded messages are dropped so that the exact comparison below sees only the second
    // create's message and not the success text of the first.
    prompts().calls.clear();
    UserAdmin_User_Create();
    EXPECT_EQ(shown(QStringLiteral("Create User")), QStringList{QStringLiteral("The user ID 'pick'er-1' already exists.")});

    // The stored id serves as its own temporary password here. The reply ~X~ stands for the
    // expired state that the row above shows, not for a normal log-on.
    EXPECT_EQ(UserAdmin_Authenticate(serverLink(), *currentServer, QStringLiteral("Pick'er-1"), QStringLiteral("Pick'er-1")),
              QStringLiteral("~X~"));
}

// An id or group name the code page cannot carry never goes out as '?' (another id would be made).
TEST_F(UserAdmin, NamesTheCodePageCannotCarryAreRefusedBeforeTheyAreSent)
{
    ASSERT_TRUE(start());
    // The first letter and the last are the ones outside the code page; the accented o alone would
    // pass, as the u with dots does further down. One bad letter is enough to refuse the whole
    // name.
    prompts().inputs = {QStringLiteral("\u0141\u00f3d\u017a")};
    UserAdmin_User_Create();
    // The emoji lies above U+FFFF, so fromUcs4 turns it into two UTF-16 units. This covers names
    // where a character is not a single QChar.
    prompts().inputs = {QString::fromUcs4(U"Team\U0001F600")};
    UserAdmin_Group_Create();
    EXPECT_TRUE(sent(u'C').isEmpty());
    EXPECT_TRUE(sent(u'N').isEmpty());
    EXPECT_EQ(shown(QStringLiteral("Invalid Character")).size(), 2);
    // The same name in the code page's own letters goes through.
    prompts().inputs = {QStringLiteral("J\u00fcrgen")};
    UserAdmin_User_Create();
    // The count covers the whole test, so exactly one also confirms that the refused name was not
    // sent later.
    EXPECT_EQ(sent(u'C').size(), 1);
}

TEST_F(UserAdmin, CreateOverADelayedServerIsAppliedOnce)
{
    // The client waits 2000 ms but the server answers after 2500 ms, so the first wait always ends
    // without a reply and the request has to be repeated.
    serverLink().timings.ordinaryWaitMs = 2000;
    transTimeout = QStringLiteral("5");
    ASSERT_TRUE(logOnDirect({QStringLiteral("--delay-ms"), QStringLiteral("2500")}));
    ASSERT_TRUE(UserAdmin_User_CreateProcess(serverLink(), *currentServer, QStringLiteral("late")));
    EXPECT_GE(sim->requests().count(sent(u'C').value(0)), 2);   // sent again while the reply was late
    int created = 0;
    // The journal tells how often the server carried the create out, which the request count
    // cannot: the same text arrives at least twice but may be marked done only once.
    for (const QStringList& line : sim->journal(QStringLiteral("ADMIN")))
        created += line.value(1) == QLatin1String("C") && line.value(2) == QLatin1String("done") ? 1 : 0;
    EXPECT_EQ(created, 1);
    EXPECT_EQ(usersXml().count(QStringLiteral("id=\"late\"")), 1);
}

// Edits clerk (group Operators, two filters, no address): fields by build, addresses, group.
TEST_F(UserAdmin, EditSendsTheUserItsAddressesAndFiltersByBuild)
{
    // Build 140 is the first of the two to take a description and origin addresses. 139 checks
    // that an older server gets the shorter request, and that neither is offered or sent there.
    for (int build : {139, 140}) {
        SCOPED_TRACE(build);
        ASSERT_TRUE(start({}, build));
        UserAdmin_Users_ListProcess();
        ASSERT_TRUE(select(QStringLiteral("clerk")));
        int shows = 0;
        // The callback runs inside UserAdmin_User_Edit, so it has to be set before that call.
        // Counting its runs matters: if the editor never opened, none of the expectations in here
        // would be checked.
        setUserAdminDriver([&](FrmUserAdmin& w) {
            ++shows;
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit User ID 'clerk' on Sim"));
            EXPECT_EQ(w.cmbUserGroup->currentText(), QStringLiteral("Operators"));
            EXPECT_EQ(w.txtUserDescription->text(),
                      build < 140 ? QStringLiteral("n/a") : QStringLiteral("Connection list of dock 1"));
            if (build == 140) {
                w.viewOriginIPs();
                prompts().inputs = {QStringLiteral("010.0.0.7")};
                w.originAdd();
                w.viewUserInformation();
                prompts().answers = {Answer::Yes};
                w.chooseGroup(0);   // *NONE: the user's "G" rights become "N"
            }
            w.save();
        });
        UserAdmin_User_Edit();
        EXPECT_EQ(shows, 1);
        ASSERT_EQ(sent(u'E').size(), 1);
        const QStringList e = fields(sent(u'E')[0]);
        ASSERT_EQ(e.size(), build < 140 ? 3 : 4);
        EXPECT_EQ(e[0], QStringLiteral("clerk"));
        // Counting from the end finds the group in both layouts: index 1 of three fields for build
        // 139 and index 2 of four for build 140. The rights are last in both.
        EXPECT_EQ(e[e.size() - 2], build < 140 ? QStringLiteral("Operators") : QStringLiteral("*NONE"));
        // Right 73 of clerk comes from its group until *NONE turns it into "N".
        EXPECT_EQ(e.last().at(73), build < 140 ? u'G' : u'N');
        // P only after an address was added or deleted; one J per filter in order.
        EXPECT_EQ(sent(u'P').size(), build < 140 ? 0 : 1);
        const QStringList j = sent(u'J');
        ASSERT_EQ(j.size(), 2);
        EXPECT_EQ(fields(j[0]).value(1), QStringLiteral("I"));
        EXPECT_EQ(fields(j[1]).value(2), QStringLiteral("Dock Doors"));
        EXPECT_EQ(shown(QStringLiteral("Update User Info")), QStringList{QStringLiteral("The user 'clerk' has been updated.")});
        const QString clerk = userEntry(usersXml(), QStringLiteral("clerk"));
        // The address range must still stand before the device group, since filters are stored in
        // the order in which their requests arrive.
        EXPECT_LT(clerk.indexOf(QStringLiteral("10.0.0.1-10.0.0.20")), clerk.indexOf(QStringLiteral("Dock Doors")));
        EXPECT_EQ(clerk.contains(QStringLiteral("<origin address=\"10.0.0.7\"/>")), build == 140);
        // Each build needs a fresh server and window, so the fixture is torn down and set up by
        // hand. Ending the round with SetUp leaves a live fixture for the TearDown that the test
        // framework runs itself.
        TearDown();
        SetUp();
    }
}

// Finds a row of the editor's list by its key; the caller compares the result with nullptr before
// making it the current row.
qv::ui::ListRow* rowOf(FrmUserAdmin& w, const QString& key)
{
    return w.lvSecData->row(key);
}

TEST_F(UserAdmin, GroupChoiceSendsGroupRightsAndTheLastAddressGoesAsAnEmptyField)
{
    ASSERT_TRUE(start());
    UserAdmin_Users_ListProcess();
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    // The first edit prepares the second: it leaves clerk with one address and without a group, so
    // that the second can remove the last address and go back to Operators.
    setUserAdminDriver([&](FrmUserAdmin& w) {
        w.viewOriginIPs();
        prompts().inputs = {QStringLiteral("10.0.0.7")};
        w.originAdd();
        w.viewUserInformation();
        prompts().answers = {Answer::Yes};
        w.chooseGroup(0);
        w.save();
    });
    UserAdmin_User_Edit();
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    setUserAdminDriver([&](FrmUserAdmin& w) {
        EXPECT_EQ(w.cmbUserGroup->currentText(), QStringLiteral("*NONE"));
        prompts().answers = {Answer::Yes, Answer::Yes};
        w.chooseGroup(w.cmbUserGroup->findText(QStringLiteral("Operators")));
        w.viewOriginIPs();
        // A failed ASSERT in a callback leaves only the callback, not the test. It stops a null
        // row from being selected, and the code after UserAdmin_User_Edit still runs.
        ASSERT_NE(rowOf(w, QStringLiteral("IP-10.0.0.7")), nullptr);
        w.lvSecData->setCurrentRow(rowOf(w, QStringLiteral("IP-10.0.0.7")));
        w.originDelete();
        EXPECT_EQ(w.lvSecData->rowCount(), 0);
        w.save();
    });
    UserAdmin_User_Edit();
    const QStringList e = sent(u'E');
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(fields(e[0]).value(2), QStringLiteral("*NONE"));
    EXPECT_EQ(fields(e[0]).value(3).at(73), u'N');
    EXPECT_EQ(fields(e[1]).value(2), QStringLiteral("Operators"));
    // Choosing a group replaces each of the 200 rights, including position 73, which the first
    // edit had turned into N.
    EXPECT_EQ(fields(e[1]).value(3), kAll200G);
    const QStringList p = sent(u'P');
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(fields(p[0]).value(1), QStringLiteral("10.0.0.7"));
    EXPECT_TRUE(p[1].endsWith(QStringLiteral("~~")));
    EXPECT_FALSE(userEntry(usersXml(), QStringLiteral("clerk")).contains(QStringLiteral("<origin")));
}

TEST_F(UserAdmin, FiltersAddedAndEditedInTheEditorGoInTheirNewOrder)
{
    ASSERT_TRUE(start());
    UserAdmin_Users_ListProcess();
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    int filterShows = 0;
    setUserFilterDriver([&](FrmUserFilter& f) {
        // The same callback serves both openings of the filter form. connectionsNew causes the
        // first and connectionsEdit the second, so the counter tells them apart.
        if (++filterShows == 1) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Connection Filter for 'clerk'"));
            EXPECT_EQ(f.lbDeviceGroup->count(), 5);   // the server's device groups
            f.chooseType(1);
            f.tLowRange->setText(QStringLiteral("010.0.0.30"));
            f.tHighRange->setText(QStringLiteral("10.0.0.40"));
            f.lvSecData->setCurrentRow(f.lvSecData->row(QStringLiteral("ITEM3")));
        } else {
            EXPECT_EQ(f.lbDeviceGroup->currentText(), QStringLiteral("Dock Doors"));
            // The kind of an existing filter is fixed; only its other settings can be changed
            // while editing.
            EXPECT_FALSE(f.obFilterType[0]->isEnabled());
            f.lvSecData->setCurrentRow(f.lvSecData->row(QStringLiteral("ITEM4")));
        }
        f.UserAdmin_SecFlags_SetSelected(u'Y');
        f.ChangesMade = true;
        f.ok();
    });
    setUserAdminDriver([&](FrmUserAdmin& w) {
        w.viewConnectionFilters();
        w.connectionsNew();
        // The row key is made of CONNECTION-, the letter of the filter's kind and its value, here
        // G and "Dock Doors".
        w.lvSecData->setCurrentRow(w.lvSecData->row(QStringLiteral("CONNECTION-GDock Doors")));
        w.connectionsEdit();
        QStringList shownRows;
        for (qv::ui::ListRow* r : w.lvSecData->rows())
            shownRows << r->text(0) + u'|' + r->text(1);
        // The new range lands after the existing range but before the device group, not at the end
        // of the list. The requests sent by save must follow this order.
        EXPECT_EQ(shownRows, (QStringList{QStringLiteral("IP Range|10.0.0.1-10.0.0.20"), QStringLiteral("IP Range|10.0.0.30-10.0.0.40"),
                                          QStringLiteral("Device Group|Dock Doors")}));
        w.save();
    });
    UserAdmin_User_Edit();
    EXPECT_EQ(filterShows, 2);
    const QStringList j = sent(u'J');
    ASSERT_EQ(j.size(), 3);
    EXPECT_EQ(fields(j[1]).mid(1, 2), (QStringList{QStringLiteral("I"), QStringLiteral("10.0.0.30-10.0.0.40")}));
    // ITEM3 in the list is the right at index 3 of the string, counted from zero.
    EXPECT_EQ(fields(j[1]).value(3).at(3), u'Y');
    EXPECT_EQ(fields(j[2]).value(2), QStringLiteral("Dock Doors"));
    // This edit set only ITEM4, so the Y at index 3 was already there. Both together show that
    // changing one right keeps its neighbour.
    EXPECT_EQ(fields(j[2]).value(3).mid(3, 2), QStringLiteral("YY"));
}

TEST_F(UserAdmin, EditingOneselfSaysWhenItTakesEffect)
{
    ASSERT_TRUE(start());
    UserAdmin_Users_ListProcess();
    ASSERT_TRUE(select(QStringLiteral("admin")));
    // Saving without any change still updates the user, and both messages appear in this order.
    setUserAdminDriver([](FrmUserAdmin& w) { w.save(); });
    UserAdmin_User_Edit();
    EXPECT_EQ(shown(QStringLiteral("Update User Info")),
              (QStringList{QStringLiteral("The user 'admin' has been updated."),
                           QStringLiteral("You have just updated the user that is currently logged on.\r\nThe changes "
                                          "that you have made will take affect the next time you log on to this server.")}));
}

TEST_F(UserAdmin, StatusDeleteAndGroups)
{
    ASSERT_TRUE(start());
    // Expire comes last because it changes the date to 01-01-2001, while the rows expected after
    // disable and enable still carry 12-31-2026.
    const struct {
        const char* word;
        const char* title;
        const char* row;
    } statuses[] = {{"disable", "Disable User", "clerk|User|Connection list of dock 1|Operators|Disabled|12-31-2026"},
                    {"enable", "Enable User", "clerk|User|Connection list of dock 1|Operators|Enabled|12-31-2026"},
                    {"expire", "Set to Expire", "clerk|User|Connection list of dock 1|Operators|Expired|01-01-2001"}};
    for (const auto& st : statuses) {
        EXPECT_TRUE(UserAdmin_ChangeUserStatus(QStringLiteral("clerk"), QString::fromLatin1(st.word))) << st.word;
        // The list is read again so that the row compared below shows the server's state after the
        // change.
        UserAdmin_Users_ListProcess();
        // Each status has its own title, so one message per title can be expected without clearing
        // the recorded calls between rounds.
        EXPECT_EQ(shown(QString::fromLatin1(st.title)).size(), 1) << st.word;
        EXPECT_TRUE(rows().contains(QString::fromLatin1(st.row))) << rows().join(u'\n').toStdString();
    }
    // No to the question sends nothing.
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    prompts().answers = {Answer::No};
    UserAdmin_User_Delete();
    EXPECT_TRUE(sent(u'D').isEmpty());

    prompts().inputs = {QStringLiteral("Night")};
    UserAdmin_Group_Create();
    EXPECT_EQ(currentView, QStringLiteral("administrator_groups"));
    // The new group is listed before Operators although it was created later, so the rows are in
    // name order.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Night"), QStringLiteral("Operators")}));
    ASSERT_TRUE(select(QStringLiteral("Night")));
    setUserAdminDriver([](FrmUserAdmin& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Group 'Night' on Sim"));
        // Groups share the user editor, with the user's own fields hidden. isVisibleTo asks
        // whether the frame would show along with the window, so the answer does not depend on the
        // window being on screen.
        EXPECT_FALSE(w.frUserInfo->isVisibleTo(&w));
        w.lvSecData->setCurrentRow(w.lvSecData->row(QStringLiteral("ITEM73")));
        w.UserAdmin_SecFlags_SetSelected(u'Y');
        w.save();
    });
    UserAdmin_Group_Edit();
    ASSERT_EQ(sent(u'U').size(), 1);
    const QString rights = fields(sent(u'U')[0]).value(1);
    ASSERT_EQ(rights.size(), 200);
    // A new group starts without any Y, so the single one must be the right set above. The next
    // check ties ITEM73 to index 73.
    EXPECT_EQ(rights.count(u'Y'), 1);
    EXPECT_EQ(rights.at(73), u'Y');
    EXPECT_EQ(shown(QStringLiteral("Update Group")), QStringList{QStringLiteral("The 'Night' group has been updated.")});

    // A group the server does not list opens no editor.
    window->mainList()->addRow(QStringLiteral("GROUP-Ghost"), QStringLiteral("Ghost"));
    // This row exists only in the local list. The edit command has to ask the server about the
    // group rather than rely on the row.
    ASSERT_TRUE(select(QStringLiteral("Ghost")));
    bool opened = false;
    setUserAdminDriver([&](FrmUserAdmin& w) {
        opened = true;
        w.exit();
    });
    UserAdmin_Group_Edit();
    EXPECT_FALSE(opened);

    ASSERT_TRUE(select(QStringLiteral("Night")));
    prompts().answers = {Answer::Yes};
    UserAdmin_Group_Delete();
    EXPECT_EQ(sent(u'H').size(), 1);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("Operators")});
}

TEST_F(UserAdmin, AMissingRightShowsTheServersText)
{
    // Logs on as clerk, who lacks the right to create users. The client still sends the request,
    // and the refusal appears under the title of the action.
    ASSERT_TRUE(start({}, 210, QStringLiteral("clerk"), QStringLiteral("clerk1")));
    prompts().inputs = {QStringLiteral("x")};
    UserAdmin_User_Create();
    EXPECT_EQ(shown(QStringLiteral("Create User")), QStringList{QStringLiteral("Not authorized.")});
}

// The update counts only when the user, its addresses and every filter went through; until then
// the editor comes back with what was chosen and Save sends all of it again.
TEST_F(UserAdmin, AnUpdateTheServerKeptInPartOpensTheEditorAgain)
{
    // J:1 makes the server refuse one filter request. The user record itself has already been
    // accepted by then, which leaves the update half done.
    ASSERT_TRUE(start({QStringLiteral("--refuse"), QStringLiteral("J:1")}));
    UserAdmin_Users_ListProcess();
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    int shows = 0;
    setUserAdminDriver([&](FrmUserAdmin& w) {
        if (++shows == 1) {
            prompts().answers = {Answer::Yes};
            w.chooseGroup(0);
        } else {
            // The group chosen on the first showing must still be selected, and no success message
            // may have appeared before the second save.
            EXPECT_EQ(w.cmbUserGroup->currentText(), QStringLiteral("*NONE"));
            EXPECT_TRUE(shown(QStringLiteral("Update User Info")).isEmpty());
        }
        w.save();
    });
    UserAdmin_User_Edit();
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(shown(QStringLiteral("UserAdmin_UpdateUserConnectionFilters")),
              QStringList{QStringLiteral("The server refused this request.")});
    EXPECT_EQ(shown(QStringLiteral("Update User Info")), QStringList{QStringLiteral("The user 'clerk' has been updated.")});
    EXPECT_EQ(sent(u'E').size(), 2);
    const QString clerk = userEntry(usersXml(), QStringLiteral("clerk"));
    EXPECT_TRUE(clerk.contains(QStringLiteral("group=\"*NONE\"")));
    // The filters were sent again on the second save, so two entries show that they replaced the
    // stored ones instead of being added to them.
    EXPECT_EQ(clerk.count(QStringLiteral("<filter ")), 2) << clerk.toStdString();
}

// An update the server never answered changes nothing and says nothing of success; the server was
// reset, and the edit done again after the next log-on stores the whole user.
TEST_F(UserAdmin, AnUnansweredUpdateIsDoneAgainAfterTheNextLogOn)
{
    ASSERT_TRUE(start({QStringLiteral("--mute"), QStringLiteral("E:4")}));
    // Used once while the server stays silent and once after the new log-on. An ASSERT in here
    // leaves only this lambda, so the test carries on with the checks after the call.
    const auto edit = [&] {
        UserAdmin_Users_ListProcess();
        ASSERT_TRUE(select(QStringLiteral("clerk")));
        setUserAdminDriver([&](FrmUserAdmin& w) {
            prompts().answers = {Answer::Yes};
            w.chooseGroup(0);
            w.save();
        });
        UserAdmin_User_Edit();
    };
    edit();
    // However often the request was repeated, the administrator is told of the failure once.
    EXPECT_EQ(shown(QStringLiteral("Failure to communicate with Server")).size(), 1);
    EXPECT_TRUE(shown(QStringLiteral("Update User Info")).isEmpty());
    // The filters follow the user record, so none may go out when that record was never answered.
    EXPECT_TRUE(sent(u'J').isEmpty());
    EXPECT_TRUE(userEntry(usersXml(), QStringLiteral("clerk")).contains(QStringLiteral("group=\"Operators\"")));

    ASSERT_TRUE(Authenticate(false));
    edit();
    // The comparison covers both edits, so exactly one message also confirms that the failed one
    // reported no success.
    EXPECT_EQ(shown(QStringLiteral("Update User Info")), QStringList{QStringLiteral("The user 'clerk' has been updated.")});
    const QString clerk = userEntry(usersXml(), QStringLiteral("clerk"));
    EXPECT_TRUE(clerk.contains(QStringLiteral("group=\"*NONE\"")));
    EXPECT_EQ(clerk.count(QStringLiteral("<filter ")), 2) << clerk.toStdString();
}

TEST_F(UserAdmin, AFilterFetchThatFailsOpensNoEditor)
{
    // Logged on without the road, which would ask for the administrator's own filters.
    ASSERT_TRUE(logOnDirect({QStringLiteral("--mute"), QStringLiteral("I")}));
    // The list is filled by hand instead of being fetched. The key is USER- and the id, in the way
    // that group rows use GROUP-.
    window->mainList()->addColumn(QStringLiteral("User ID"));
    window->mainList()->addRow(QStringLiteral("USER-clerk"), QStringLiteral("clerk"));
    ASSERT_TRUE(select(QStringLiteral("clerk")));
    bool opened = false;
    setUserAdminDriver([&](FrmUserAdmin& w) {
        opened = true;
        // If the editor did open, this save would send the user and its filters, and the checks
        // below would fail as well as the flag.
        w.save();
    });
    UserAdmin_User_Edit();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(sent(u'E').isEmpty());
    EXPECT_TRUE(sent(u'J').isEmpty());
}

// The lists a save sends whole go back only when they were read: with the user's origin IPs or
// filters left unanswered, an update sends nothing at all and says which list and why.
TEST_F(UserAdmin, AUserListNotReadIsNeverSentBack)
{
    // Pairs the request letter that the server leaves unanswered with the wording that the message
    // must use for the list.
    struct Case {
        const char* mute;
        const char* list;
    } cases[] = {
        {"O", "origin IP list of user 'clerk'"},
        {"I", "connection filter list of user 'clerk'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mute);
        ASSERT_TRUE(logOnDirect({QStringLiteral("--mute"), QString::fromLatin1(c.mute)}));
        const QString before = usersXml();
        // The state is built without the editor, which does not open when a fetch fails. This
        // tests that the update itself also refuses an incomplete list.
        UserEditState s;
        s.editUserName = QStringLiteral("clerk");
        s.editUserGroup = QStringLiteral("Operators");
        s.editUserFlags = QString(200, QLatin1Char('N'));
        UserAdmin_OriginIPs_LoadProcess(serverLink(), *currentServer, s.editUserName, s.editOriginIPs);
        UserAdmin_Connections_LoadInto(serverLink(), *currentServer, s.editUserName, s.editFilters);
        // An added address marked as changed is what normally causes a P request. Without the
        // mark, the absence of P below would prove nothing.
        s.editOriginIPs << QStringLiteral("10.0.0.9");
        s.originIPsChanged = true;
        // The failed fetch may have shown messages of its own; only those of the update are
        // counted below.
        prompts().calls.clear();
        EXPECT_FALSE(UserAdmin_UpdateUserInfo(serverLink(), *currentServer, s));
        EXPECT_TRUE(sent(u'E').isEmpty());
        EXPECT_TRUE(sent(u'P').isEmpty());
        EXPECT_TRUE(sent(u'J').isEmpty());
        EXPECT_EQ(usersXml(), before);
        const QStringList told = shown(QStringLiteral("Update User Info"));
        ASSERT_EQ(told.size(), 1);
        // Only the start is compared, because the text goes on with the reason for the failed
        // transfer.
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("The ") + QString::fromLatin1(c.list)
                                            + QStringLiteral(" was not read completely: the transfer from the server failed")))
            << told.first().toStdString();
        // The next case needs a server that mutes a different request. As SetUp comes last, the
        // fixture's final TearDown still has something to close.
        TearDown();
        SetUp();
    }
}

} // namespace
