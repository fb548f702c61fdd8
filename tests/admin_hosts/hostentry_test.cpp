// The host entry rules without a window: the checks of OK in their order (message, title, focus),
// the default port on an emulation change, the emulations and sizes a server offers, and the
// tap-spot collection an entry stores.

#include "admin/core/scripttext.h"
#include "admin/hosts/hostentry.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::admin;
using qv::ui::Answer;

namespace {

// Checks the host entry rules through plain values. This function supplies a form that passes, and
// each rule case changes only what its rule looks at before HostMaint_Check runs on it. The check
// returns a single fault, so the rest of the form has to be valid for a case to reach the rule it
// is meant for. A scripted prompter answers questions and records the messages. The port,
// emulation, size and tap-spot helpers are called directly with their inputs.
HostEntryForm validForm()
{
    HostEntryForm f;
    f.mode = QStringLiteral("Add");
    f.name = QStringLiteral("New");
    f.address = QStringLiteral("10.1.1.5");
    f.port = QStringLiteral("23");
    f.emulation = QStringLiteral("5250");
    f.viewPortCol = f.viewPortRow = QStringLiteral("0");
    f.separator = QStringLiteral("0x7E");
    f.apiCol = QStringLiteral("2");
    f.apiRow = QStringLiteral("1");
    f.tapSpotSelected = true;
    return f;
}

// One row of the rule table: what to change in a valid form and what the check must then show and
// return.
struct RuleCase {
    const char* what;
    // A std::function and not a plain function pointer, because some of the lambdas capture the
    // locked helper.
    std::function<void(HostEntryForm&)> change;
    const char* message;   // the last message shown; nullptr: passes without one
    // When this is null the title is not compared separately; the start-up script row uses that,
    // as its expected words are themselves a title.
    const char* title;
    HostField focus;
    // Replies for rows that raise a question, in the order they are asked; a row without one can
    // leave this out.
    QList<Answer> answers = {};
};

} // namespace

TEST(HostEntryCheck, RulesInOrderWithMessageTitleAndFocus)
{
    colHosts hosts;
    // One stored host serves two rows: " MAIN " clashes with it when adding, while an update that
    // started from "Main" may become "MAIN".
    clsHosts main;
    main.hostname = QStringLiteral("Main");
    hosts.Add(main, Hosts_Key(main.hostname));
    // The viewport limits apply only while the viewport is locked; the valid form has 0 in both
    // fields and passes because it is not. This sets the lock with two legal values, so that a row
    // can then spoil just one of them.
    const auto locked = [](HostEntryForm& f) {
        f.viewPortLocked = true;
        f.viewPortCol = f.viewPortRow = QStringLiteral("1");
    };
    // The numeric rows sit just outside their limits: 0 and 65536 for the port, 81 for columns, 25
    // for the viewport row, 0x7F for the separator. "0X20" passes as the lowest separator and with
    // a capital X, while the small e in "0x7e" is refused as a format error. Of the script rows,
    // one has 0 as its index and the other lacks the comma after the 5.
    const RuleCase cases[] = {
        {"blank name", [](HostEntryForm& f) { f.name = QStringLiteral("   "); },
         "You must enter a name for this Host Entry.", "Invalid Host Entry Name", HostField::Name},
        {"reserved", [](HostEntryForm& f) { f.name = QStringLiteral(" Device Management Only "); },
         "You cannot use a reserved description.", "Reserved Description", HostField::Name},
        {"duplicate in other case", [](HostEntryForm& f) { f.name = QStringLiteral(" MAIN "); },
         "Duplicate Host Entry. Use a different Host Name.", "Duplicate Host Entry", HostField::Name},
        {"renamed in case only", [](HostEntryForm& f) {
             // The name found in the collection is the entry's own, so a change of case alone is
             // no duplicate.
             f.mode = QStringLiteral("Update");
             f.originalName = QStringLiteral("Main");
             f.name = QStringLiteral("MAIN");
         }, nullptr, nullptr, HostField::None},
        {"blank address", [](HostEntryForm& f) { f.address = QStringLiteral(" "); },
         "You must enter a Host Address.", "Invalid Host Address", HostField::Address},
        {"three octets", [](HostEntryForm& f) { f.address = QStringLiteral("10.1.1"); },
         "You must enter a valid Host Address.", "Invalid Host Address", HostField::Address},
        {"port 0", [](HostEntryForm& f) { f.port = QStringLiteral("0"); },
         "You must enter a valid Telnet Port in the range of 1 to 65535.", "Invalid Telnet Port", HostField::Port},
        {"port 65536", [](HostEntryForm& f) { f.port = QStringLiteral("65536"); },
         "You must enter a valid Telnet Port in the range of 1 to 65535.", "Invalid Telnet Port", HostField::Port},
        {"PGMCALL skips the rest", [](HostEntryForm& f) {
             // The small-letter separator and the missing collection each fail in a row of their
             // own; together with an empty port they pass here, so these checks do not apply to
             // PGMCALL.
             f.emulation = QStringLiteral("PGMCALL");
             f.port = QString();
             f.separator = QStringLiteral("0x7e");
             f.tapSpotSelected = false;
         }, nullptr, nullptr, HostField::None},
        {"viewport column 81", [&](HostEntryForm& f) { locked(f); f.viewPortCol = QStringLiteral("81"); },
         "You must enter a valid Viewport Column in the range of 1 to 80.", "Invalid Viewport Column", HostField::ViewPortCol},
        {"unlocked viewport unchecked", [](HostEntryForm& f) { f.viewPortCol = QStringLiteral("81"); }, nullptr, nullptr,
         HostField::None},
        {"viewport row 25", [&](HostEntryForm& f) { locked(f); f.viewPortRow = QStringLiteral("25"); },
         "You must enter a valid Viewport Row in the range of 1 to 24.", "Invalid Viewport Row", HostField::ViewPortRow},
        {"separator lower-case digit", [](HostEntryForm& f) { f.separator = QStringLiteral("0x7e"); },
         "The format of the Host API Separator Character Value must be hexadecimal (0x00).",
         "Invalid Separator Character Format", HostField::Separator},
        {"separator 0x7F", [](HostEntryForm& f) { f.separator = QStringLiteral("0x7F"); },
         "The Host API Separator Character VALUE must be between 0x20 and 0x7E.", "Invalid Separator Character Value",
         HostField::Separator},
        {"separator 0X20", [](HostEntryForm& f) { f.separator = QStringLiteral("0X20"); }, nullptr, nullptr, HostField::None},
        {"host API column 81", [](HostEntryForm& f) { f.apiCol = QStringLiteral("81"); },
         "You must enter a valid Host API Column in the range of 1 to 80.", "Invalid Host API Column", HostField::ApiCol},
        {"host API row empty", [](HostEntryForm& f) { f.apiRow = QString(); },
         "You must enter a valid Host API Row in the range of 1 to 24.", "Invalid Host API Row", HostField::ApiRow},
        {"same attribute twice", [](HostEntryForm& f) { f.scanOnly = f.keyboardOnly = 3; },
         "Keyboard Only Attribute cannot be the same as the Scan Only Attribute.", "Duplicate Attribute",
         HostField::KeyboardOnly},
        {"start-up script", [](HostEntryForm& f) { f.startScript = QStringLiteral("[encrypt 0,abc]"); },
         kEncryptIndexTitle, nullptr, HostField::StartScript},
        {"reconnect script", [](HostEntryForm& f) { f.reconnectScript = QStringLiteral("[encrypt 5abc]"); },
         kEncryptCommaMessage, kEncryptSyntaxTitle, HostField::ReconnectScript},
        {"no collection", [](HostEntryForm& f) { f.tapSpotSelected = false; },
         "You must select a Tap Spot Collection.", "Tap Spot Collection Required", HostField::TapSpots},
        {"SHARE-MAC needs no collection", [](HostEntryForm& f) {
             // The same missing collection fails with the form's usual 5250 emulation in the row
             // above.
             f.emulation = QStringLiteral("SHARE-MAC");
             f.tapSpotSelected = false;
         }, nullptr, nullptr, HostField::None},
        {"graphical spots on a classic collection, No", [](HostEntryForm& f) { f.guiTapSpots = true; },
         "Do you want to continue saving?", "Warning!", HostField::None, {Answer::No}},
        {"Velmora collection without graphical spots, Yes",
         [](HostEntryForm& f) { f.tapSpotGraphical = true; }, nullptr, nullptr, HostField::None, {Answer::Yes}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        qv::ui::ScopedScriptedPrompter prompts;
        // Has to be set before the check runs, since the check asks its questions while it works.
        prompts.p.answers = c.answers;
        // Built anew for each row, because both the change and the check can alter the form.
        HostEntryForm f = validForm();
        c.change(f);
        const auto fault = HostMaint_Check(f, hosts);
        const auto messages = prompts.p.callsOf(QStringLiteral("message"));
        if (!c.message) {
            EXPECT_FALSE(fault.has_value());
            // A row with a scripted answer may pass after a question was shown, so silence is
            // required only where no answer was supplied.
            if (c.answers.isEmpty()) {
                EXPECT_TRUE(messages.isEmpty());
            }
            continue;
        }
        // Stops before an empty result is dereferenced. A failure here ends the whole test, so the
        // rows after it do not run.
        ASSERT_TRUE(fault.has_value());
        // A fault may carry HostField::None: answering No to the warning stops the save without
        // naming a field to go to.
        EXPECT_EQ(*fault, c.focus);
        ASSERT_FALSE(messages.isEmpty());
        // Text and title are joined because the expected words of a row may stand in either.
        const QString shown = messages.last().text + QLatin1Char('|') + messages.last().title;
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.message))) << shown.toStdString();
        if (c.title) {
            EXPECT_EQ(messages.last().title, QString::fromLatin1(c.title));
        }
        EXPECT_EQ(messages.last().icon, qv::ui::Icon::Exclamation);
    }
}

TEST(HostEntryCheck, PassingAddressIsCleaned)
{
    qv::ui::ScopedScriptedPrompter prompts;
    HostEntryForm f = validForm();
    f.address = QStringLiteral("010.001.1.05");
    // The check takes the form by reference and writes the tidied address back into it. Leading
    // zeros go octet by octet: 010 becomes 10, 001 becomes 1 and 05 becomes 5.
    EXPECT_FALSE(HostMaint_Check(f, colHosts{}).has_value());
    EXPECT_EQ(f.address, QStringLiteral("10.1.1.5"));
}

TEST(HostEntryPort, DefaultPortFollowsTheEmulationOnlyFromADefaultPort)
{
    struct Case {
        const char* emulation;
        const char* oldPort;
        bool ssh;
        const char* port;   // nullptr: kept
    };
    // A port is replaced only if it is blank or one of the default ports 22, 23 and 9999; 2323
    // counts as the user's own and is kept. For VT-VELMORA the ssh flag decides between 22 and 23.
    // ZARN with 9999 already has its default, so no new port is returned.
    const Case cases[] = {
        {"VT-SSHv2", "23", false, "22"}, {"VT-SSHv2", "2323", false, nullptr}, {"VT-SSHv2", "9999", false, "22"},
        {"5250", "22", false, "23"},      {"5250", "", false, "23"},          {"5250", "2323", false, nullptr},
        {"ZARN", "23", false, "9999"},    {"ZARN", "9999", false, nullptr},   {"VT-VELMORA", "23", true, "22"},
        {"VT-VELMORA", "22", false, "23"}, {"VT-VELMORA", "9999", false, "23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emulation << " from " << c.oldPort);
        const auto port = HostMaint_DefaultPort(QString::fromLatin1(c.emulation), QString::fromLatin1(c.oldPort), c.ssh);
        // An absent result means that the port stays. Turning it into the word "kept" lets one
        // comparison cover both outcomes and makes a failure readable.
        EXPECT_EQ(port.value_or(QStringLiteral("kept")), c.port ? QString::fromLatin1(c.port) : QStringLiteral("kept"));
    }
    // Switching SSH on moves 23 to 22 and switching it off moves 22 back to 23. A missing result
    // would become an empty string and fail the comparison.
    EXPECT_EQ(HostMaint_SshPort(QStringLiteral("true"), false, QStringLiteral("23")).value_or(QString()), QStringLiteral("22"));
    EXPECT_EQ(HostMaint_SshPort(QStringLiteral("false"), false, QStringLiteral("22")).value_or(QString()), QStringLiteral("23"));
    // A port that is not a default, such as 2222, gives no replacement.
    EXPECT_FALSE(HostMaint_SshPort(QString(), true, QStringLiteral("2222")).has_value());
}

TEST(HostEntryLists, EmulationsBySizesAndBuild)
{
    // Builds the list anew for each question, so every line below depends only on its own build
    // number.
    const auto has = [](int build, const char* e) { return HostMaint_Emulations(build).contains(QString::fromLatin1(e)); };
    // The builds come in pairs on either side of a step: the SHARE emulations are tried at 132 and
    // 133, ZARN at 204 and 205, VT-VELMORA at 208 and 209.
    EXPECT_FALSE(has(132, "SHARE-IP"));
    EXPECT_TRUE(has(133, "SHARE-MAC"));
    EXPECT_FALSE(has(204, "ZARN"));
    EXPECT_TRUE(has(205, "ZARN"));
    EXPECT_FALSE(has(208, "VT-VELMORA"));
    EXPECT_TRUE(has(209, "VT-VELMORA"));
    // These two stay out of the list even at 210, the highest build tried here.
    EXPECT_FALSE(has(210, "BROWSER"));
    EXPECT_FALSE(has(210, "DMONLY"));
    EXPECT_EQ(HostMaint_Emulations(210).first(), QStringLiteral("5250"));
    EXPECT_EQ(HostMaint_Emulations(210).last(), QStringLiteral("ZARN"));
    EXPECT_EQ(HostMaint_Sizes(QStringLiteral("3270")).size(), 4);
    // The order matters as well as the content: the wide size comes last for VT220_8, while
    // VT420_7 has a single size.
    EXPECT_EQ(HostMaint_Sizes(QStringLiteral("VT220_8")).last(), QStringLiteral("24x132"));
    EXPECT_EQ(HostMaint_Sizes(QStringLiteral("VT420_7")), QStringList{QStringLiteral("24x80")});
    EXPECT_FALSE(HostMaint_HasSizeList(QStringLiteral("ZARN")));
}

TEST(HostEntryTapSpots, StoredNameOfTheSelectedCollection)
{
    // The display prefix is taken off, so that only the short name "VT" is stored.
    EXPECT_EQ(HostMaint_StoredCollection(QStringLiteral("Default Tap Spots for VT"), 149), QStringLiteral("VT"));
    // The " (Velmora)" ending belongs to the display as well and is not stored.
    EXPECT_EQ(HostMaint_StoredCollection(QStringLiteral("Picking (Velmora)"), 149), QStringLiteral("Picking"));
    // The prefix alone is not enough: "Dock" is not taken as the name of a default, so the text is
    // kept whole like any other collection name.
    EXPECT_EQ(HostMaint_StoredCollection(QStringLiteral("Default Tap Spots for Dock"), 149),
              QStringLiteral("Default Tap Spots for Dock"));
    // One build below the 149 used above nothing is stored, whatever is selected.
    EXPECT_EQ(HostMaint_StoredCollection(QStringLiteral("Picking"), 148), QString());
    // The opposite direction: from an emulation to the text to be selected in the list.
    EXPECT_EQ(HostMaint_WantedCollection(QStringLiteral("3270")), QStringLiteral("Default Tap Spots for 3270"));
    // VT-VELMORA shares the VT default, while ZARN has one under its own name.
    EXPECT_EQ(HostMaint_DefaultCollection(QStringLiteral("VT-VELMORA")), QStringLiteral("VT"));
    EXPECT_EQ(HostMaint_DefaultCollection(QStringLiteral("ZARN")), QStringLiteral("ZARN"));
}
