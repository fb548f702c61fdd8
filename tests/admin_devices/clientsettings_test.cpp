// Client settings without a window: the definitions file and the delivered definitions, the
// reader and writer of settings.xml (the orders and forms the file takes, what is kept as read),
// the list's cells, and the dialog's checks (message, title, focus) per definition kind.

#include "admin/devices/clientsettings.h"
#include "admin/devices/settingcheck.h"
#include "admin/devices/settingdefs.h"
#include "platform/ui/prompt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::admin;
namespace ui = qv::ui;

namespace {

// The QFile closes as the function returns, so the bytes are on disk before the caller opens the
// path. WriteOnly truncates, so writing a name again replaces the earlier content; the tests that
// reuse "s.xml" depend on that.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// A file that cannot be opened gives an empty array, so the caller's own comparison or search is
// what fails. The open is binary, which keeps the comparison with the writer's output exact down
// to line endings.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each definition carries one oddity for the reader: a repeated scope, a repeated id 5, an element
// named item, captions that differ only in case, and an id that is no number. The list and dialog
// tests load the same text, and their expected captions, description and 4 to 50 limits come from
// here.
const QByteArray kDefs = R"(<settings date="2024-01-01">
  <setting id="5" name="Display - Rows" basic="1"><description>Rows.</description><key>screen_rows</key>
    <scopes><scope level="global"/><scope level="device">KVR</scope><scope level="device">KVR</scope></scopes>
    <values type="range"><value name="min">4</value><value name="max">50</value></values></setting>
  <setting id="5" name="Display - Repeated" basic="1"><key>other</key></setting>
  <item id="7" name="Display - Cursor" basic="2"><key>cursor_type</key>
    <values type="selection"><value name="Block">block</value><value name="BLOCK">second</value><value name="Line">line</value></values></item>
  <setting id="x" name="Loose"><values type="string" length="8"/></setting>
</settings>)";

} // namespace

TEST(SettingDefs, ReaderKeepsTheFirstOfRepeatedIdsCaptionsAndScopes)
{
    QTemporaryDir dir;
    colSettingDefs defs;
    const SettingDefsRead r = DeviceSettingDefs_Read(write(dir, "settingdefs.xml", kDefs), defs);
    ASSERT_FALSE(r.missing);
    ASSERT_FALSE(r.unparsed);
    // Four elements give three definitions, under the ids 5, 7 and 0. The second id 5 is dropped
    // whole, so its name and key must not replace the first.
    ASSERT_EQ(defs.Count(), 3);
    // Definitions are found by the text "ID:" and the number. The lookup ignores case, as the
    // "id:7" further down shows.
    const auto rows = defs.Item("ID:5");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->defName, "Display - Rows");
    EXPECT_EQ(rows->defKey, "screen_rows");
    EXPECT_EQ(rows->defBasic, 1);
    ASSERT_EQ(rows->defScopes.Count(), 2);   // the repeated "KVR" is dropped
    // Items count from 1. A scope holds its level as the description and the element's text as the
    // data, so the global scope comes first and "KVR" second.
    EXPECT_EQ(rows->defScopes.Item(1)->valueDescription, "global");
    EXPECT_EQ(rows->defScopes.Item(2)->valueData, "KVR");
    // Values stay in file order, which makes item 2 the "max" entry with 50.
    EXPECT_EQ(rows->defValues.Item(2)->valueData, "50");

    // Any element name is a definition; captions repeat without regard to case.
    const auto cursor = defs.Item("id:7");
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->defBasic, 2);
    // "BLOCK" counts as a repeat of "Block" and is dropped together with its value, so two of the
    // three choices remain.
    ASSERT_EQ(cursor->defValues.Count(), 2);
    // Dropping repeats ignores case, but both lookups are exact: "block" is no caption and gives
    // an empty value, and "LINE" is no value and gives "[unknown]". "second" is unknown too,
    // because it went with the dropped caption.
    EXPECT_EQ(DeviceSettingDefs_GetDescriptionValue(*cursor, "Block"), "block");
    EXPECT_EQ(DeviceSettingDefs_GetDescriptionValue(*cursor, "block"), "");
    EXPECT_EQ(DeviceSettingDefs_GetValueDescription(*cursor, "line"), "Line");
    EXPECT_EQ(DeviceSettingDefs_GetValueDescription(*cursor, "LINE"), "[unknown]");
    EXPECT_EQ(DeviceSettingDefs_GetValueDescription(*cursor, "second"), "[unknown]");

    // An id that is no number reads as 0; a missing type and length as empty and 0.
    const auto loose = defs.Item("ID:0");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->defValueType, "string");
    EXPECT_EQ(loose->defValueLength, 8);
    EXPECT_EQ(loose->defBasic, 0);
    EXPECT_EQ(loose->defScopes.Count(), 0);

    // The short name is cut by position, not by searching for its first letter, so names need the
    // spaced form "Group - Name". A name without a dash has no group.
    EXPECT_EQ(SettingDef_Group("Display - Rows"), "Display");
    EXPECT_EQ(SettingDef_ShortName("Display - Rows"), "Rows");
    EXPECT_EQ(SettingDef_ShortName("Connection-Port"), "ort");   // the two characters after the group go
    EXPECT_EQ(SettingDef_Group("Loose"), "");
}

TEST(SettingDefs, MissingUnparsableAndForeignFilesGiveNoDefinitions)
{
    QTemporaryDir dir;
    colSettingDefs defs;
    EXPECT_TRUE(DeviceSettingDefs_Read(dir.filePath("none.xml"), defs).missing);
    // Neither element is closed, so the parser fails and reports a line. The collection must stay
    // empty even though a setting element had already begun.
    const SettingDefsRead bad = DeviceSettingDefs_Read(write(dir, "bad.xml", "<settings><setting id='1'>"), defs);
    EXPECT_TRUE(bad.unparsed);
    EXPECT_GT(bad.error.line, 0);
    EXPECT_EQ(defs.Count(), 0);
    // This file is well formed, so it is not reported as unparsed, but its root is not "settings"
    // and the definition under it is ignored.
    const SettingDefsRead other = DeviceSettingDefs_Read(write(dir, "other.xml", "<defs><setting id='1'/></defs>"), defs);
    EXPECT_FALSE(other.unparsed);
    EXPECT_EQ(defs.Count(), 0);

    // With no definitions a name stays the stored one.
    settingDefs = colSettingDefs();
    // GetName takes no collection and relies on the global settingDefs. It is emptied first so
    // that id 5 cannot be resolved from definitions loaded earlier in the same process.
    EXPECT_EQ(DeviceSettingDefs_GetName("5", "screen_rows"), "screen_rows");
}

// The delivered file defines exactly the options of the console client's key table that a push
// can carry: id = option number, key = INI key; numbers are ranges or choices, texts strings or
// choices; and the file setting 999.
TEST(SettingDefs, DeliveredDefinitionsCoverEveryPushableClientOption)
{
    colSettingDefs defs;
    // QV_SOURCE_DIR is joined to the path at compile time, so this test needs the source tree to
    // be present where it runs.
    ASSERT_FALSE(DeviceSettingDefs_Read(QStringLiteral(QV_SOURCE_DIR "/data/settingdefs.xml"), defs).missing);
    // The client's table is read as source text, not linked in. A change to how its rows are
    // written can therefore break this test even when the options stay the same.
    const QByteArray table = readAll(QStringLiteral(QV_SOURCE_DIR "/client/src/base/config.cpp"));
    const qsizetype start = table.indexOf("kKeys[");
    // The table ends at the first "};" after its start, which keeps similar text elsewhere in the
    // file out of the match.
    const qsizetype end = table.indexOf("};", start);
    // If the source could not be read, the text is empty and indexOf gives -1, so the test stops
    // here and does not pass with no rows checked.
    ASSERT_GT(start, 0);
    // The raw string needs its own delimiter because the pattern contains a parenthesis followed
    // by a quote, which would end a plain one. The groups are the kind letter, a number, the key
    // and the option number; a row starting N(3, "rows", 5, 0, would give kind N, key "rows" and
    // option 5.
    const char* pattern = R"re(([NHTS])\((\d+), "(\w+)", (\d+), \d+,)re";
    const QRegularExpression row(QString::fromLatin1(pattern));
    QSet<int> options;
    for (const auto& m : row.globalMatch(QString::fromLatin1(table.mid(start, end - start)))) {
        const int option = m.captured(4).toInt();
        // A row with option number 0 has no number to be pushed under, so no definition is
        // expected for it.
        if (option == 0)
            continue;
        // The set serves the reverse check after the loop and counts an option once even if
        // several rows name it.
        options.insert(option);
        const auto def = defs.Item(colSettingDefs::keyOf(qint16(option)));
        // This has to be an ASSERT, since def is dereferenced in the lines that follow. The
        // message names the option and key that still need a definition.
        ASSERT_TRUE(def) << "option " << option << " " << m.captured(3).toStdString();
        EXPECT_EQ(def->defKey, m.captured(3));
        // Kinds N and H hold numbers, and the other two matched letters, T and S, hold text. A
        // selection is allowed for either, so only range and string tell them apart.
        const bool number = m.captured(1) == "N" || m.captured(1) == "H";
        if (number)
            EXPECT_TRUE(def->defValueType == "range" || def->defValueType == "selection") << option;
        else
            EXPECT_TRUE(def->defValueType == "string" || def->defValueType == "selection") << option;
        // A range consists of exactly two values, its minimum and its maximum.
        if (def->defValueType == "range")
            EXPECT_EQ(def->defValues.Count(), 2) << option;
        EXPECT_FALSE(SettingDef_Group(def->defName).isEmpty()) << option;
        ASSERT_GT(def->defScopes.Count(), 0) << option;
    }
    // The fixed count catches rows the pattern no longer matches, which the loop would pass over
    // silently. It has to change together with the client's table.
    EXPECT_EQ(options.size(), 60);
    // This is the other direction: a definition whose id is neither an option in the table nor the
    // file setting fails, so entries left behind by a removed option are noticed.
    for (const auto& def : defs)
        EXPECT_TRUE(options.contains(def->defID) || def->defID == kFileSettingId) << def->defID;
    ASSERT_TRUE(defs.Item("ID:999"));
    EXPECT_EQ(defs.Item("ID:999")->defBasic, 1);
}

// --- settings.xml ----------------------------------------------------------------------------

namespace {

// The cases fill this struct by position, so a new field must go in at the same place in each of
// them. The key is the expected collection key in the case in which it is built.
struct ReadCase {
    const char* name;
    int build;
    QByteArray scope;   // one scope element
    QString level, levelValue;
    int id;
    QString settingName;
    bool enabled;
    QString updated;    // "*" : the current time
    QString value, notes, key;
};

} // namespace

TEST(ClientSettingsFile, ReaderTakesEveryFormOfScopeAndSetting)
{
    // A key is level, value and id joined by dashes; global has an empty value, hence
    // "global--12". For id 999 the setting's value is appended, so one level can hold several
    // files. The id takes leading digits ("12x" is 12), and only a form of "true" enables: "yes"
    // and a missing attribute both read as false. Equal or missing high addresses collapse to the
    // single low one.
    const QList<ReadCase> cases = {
        {"global", 145, R"(<scope level="global" value=""><setting id="12x" name=" n " enabled="TRUE" updated="20260101010101"> 3 <notes> a note </notes></setting></scope>)",
         "global", "", 12, "n", true, "20260101010101", "3", "a note", "global--12"},
        {"range of one address", 145, R"(<scope level="iprange" lowrange="10.0.0.1" highrange="10.0.0.1"><setting id="1" enabled="yes">v</setting></scope>)",
         "iprange", "10.0.0.1", 1, "", false, "*", "v", "", "iprange-10.0.0.1-1"},
        {"range with type", 145, R"(<scope level="iprange" devicetype="MC-90" lowrange="10.0.0.1" highrange="10.0.0.9"><setting id="2" updated="x">v</setting></scope>)",
         "iprange", "10.0.0.1-10.0.0.9~MC-90", 2, "", false, "x", "v", "", "iprange-10.0.0.1-10.0.0.9~MC-90-2"},
        {"type ignored below 145", 144, R"(<scope level="iprange" devicetype="MC" lowrange="10.0.0.1"><setting id="2">v</setting></scope>)",
         "iprange", "10.0.0.1", 2, "", false, "*", "v", "", "iprange-10.0.0.1-2"},
        {"file setting", 145, R"(<scope level="mac" value="00A0C9112233"><setting id="999">a.cfg|b.cfg</setting></scope>)",
         "mac", "00A0C9112233", 999, "", false, "*", "a.cfg|b.cfg", "", "mac-00A0C9112233-999-a.cfg|b.cfg"},
        {"unknown level", 145, R"(<scope level="site" value="North"><setting id="4">v</setting></scope>)",
         "site", "North", 4, "", false, "*", "v", "", "site-North-4"},
    };
    QTemporaryDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both objects are new for each case, because a setting left from the case before would
        // upset the count of one below.
        colSettings settings;
        ClientSettingsFile file;
        const ClientSettingsRead r =
            DeviceSettings_Read(write(dir, "s.xml", "<settings>" + c.scope + "</settings>"), c.build, settings, file);
        ASSERT_TRUE(r.rootFound);
        ASSERT_EQ(settings.Count(), 1);
        const auto s = settings.Item(1);
        EXPECT_EQ(s->settingLevel, c.level);
        EXPECT_EQ(s->settingLevelValue, c.levelValue);
        EXPECT_EQ(s->settingID, c.id);
        EXPECT_EQ(s->settingName, c.settingName);
        EXPECT_EQ(s->settingEnabled, c.enabled);
        // A missing stamp is filled from the clock, so only its shape can be tested: "20" and
        // twelve more digits. A stamp that is present is kept even when it is no date, as the "x"
        // case shows.
        if (c.updated == "*")
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^20\\d{12}$")).match(s->settingUpdated).hasMatch()) << s->settingUpdated.toStdString();
        else
            EXPECT_EQ(s->settingUpdated, c.updated);
        EXPECT_EQ(s->settingValue, c.value);
        EXPECT_EQ(s->settingNotes, c.notes);
        EXPECT_EQ(settings.keyOf(*s), c.key);
        // The key is looked up in upper case to hold the collection to ignoring case, while keyOf
        // itself must keep the case as read.
        EXPECT_TRUE(settings.Exists(QString(c.key).toUpper()));
    }
}

TEST(ClientSettingsFile, WriterPutsLevelsInOrderAndValuesByFirstOccurrence)
{
    colSettings settings;
    ClientSettingsFile file;
    // Odd ids are enabled and even ones disabled, so both states show in the output. The notes are
    // set through the pointer Add returns, which changes the entry already in the collection.
    const auto add = [&](const char* level, const QString& value, int id, const QString& v, const QString& notes = {}) {
        auto s = settings.Add(level, value, qint16(id), "k" + QString::number(id), id % 2 == 1, "20260101000000", v,
                              colSettings::keyOf(level, value, qint16(id), v));
        s->settingNotes = notes;
    };
    // The settings go in out of level order, with device "B" before "A" and "B" again later, so
    // that sorting by name or plain insertion order would give a different file.
    add("mac", "00A0C9112233", 1, "m");
    add("iprange", "10.0.0.9", 2, "single");
    add("device", "B", 3, "b");
    add("iprange", "10.0.0.1-10.0.0.5~MC-90", 4, "typed", "  note  ");
    add("device", "A", 5, "a");
    add("device", "B", 6, "b2");
    add("site", "North", 7, "kept");
    const QByteArray out = DeviceSettings_Write(settings, 145, file);
    // Levels come out as global, device, iprange, mac and then unknown ones, with the global scope
    // present even when empty. Ids 3 and 6 share the one scope for "B". A single address is
    // written as both ends of its range, the text after "~" becomes the devicetype attribute, and
    // notes are trimmed.
    EXPECT_EQ(out,
              R"(<settings><scope level="global" value=""/>)"
              R"(<scope level="device" value="B"><setting id="3" name="k3" enabled="true" updated="20260101000000">b</setting>)"
              R"(<setting id="6" name="k6" enabled="false" updated="20260101000000">b2</setting></scope>)"
              R"(<scope level="device" value="A"><setting id="5" name="k5" enabled="true" updated="20260101000000">a</setting></scope>)"
              R"(<scope level="iprange" lowrange="10.0.0.9" highrange="10.0.0.9"><setting id="2" name="k2" enabled="false" updated="20260101000000">single</setting></scope>)"
              R"(<scope level="iprange" devicetype="MC-90" lowrange="10.0.0.1" highrange="10.0.0.5"><setting id="4" name="k4" enabled="false" updated="20260101000000">typed<notes>note</notes></setting></scope>)"
              R"(<scope level="mac" value="00A0C9112233"><setting id="1" name="k1" enabled="true" updated="20260101000000">m</setting></scope>)"
              R"(<scope level="site" value="North"><setting id="7" name="k7" enabled="true" updated="20260101000000">kept</setting></scope></settings>)");
    // A server of build 144 gets no notes.
    ClientSettingsFile fresh;
    EXPECT_FALSE(DeviceSettings_Write(settings, 144, fresh).contains("<notes>"));
    EXPECT_EQ(DeviceSettings_CollectLevelValues("device", settings), (QStringList{"B", "A"}));
    EXPECT_TRUE(DeviceSettings_CollectLevelValues("global", settings).isEmpty());
}

TEST(ClientSettingsFile, WhatTheReaderDoesNotTakeIsWrittenBackAsRead)
{
    QTemporaryDir dir;
    // The text holds what the settings collection has no place for: a comment, the attributes
    // owner and extra, a history element, a second setting with id 3, and a second scope for the
    // same device type.
    const QByteArray text =
        "<settings>\n  <!-- hand-made -->\n"
        R"(  <scope level="device" value="A" owner="ops"><setting id="3" name="k3" enabled="true" updated="1" extra="x">a<notes>n</notes><history>h</history></setting>)"
        R"(<setting id="3" name="again" enabled="false" updated="2">second</setting></scope>)"
        "\n  " R"(<scope level="device" value="A"><setting id="4" name="k4" enabled="true" updated="1">b</setting></scope>)"
        "\n</settings>\n";
    const QString path = write(dir, "s.xml", text);
    colSettings settings;
    ClientSettingsFile file;
    ASSERT_TRUE(DeviceSettings_Read(path, 145, settings, file).rootFound);
    // Three setting elements give two entries, because both with id 3 have the key "device-A-3".
    // The later one is carried by the file object.
    ASSERT_EQ(settings.Count(), 2);
    EXPECT_EQ(settings.Item("device-A-3")->settingValue, "a");   // the first of a repeated key is in force
    // A change to the first setting keeps what it carried; the repeated one and the scope's
    // attribute go back; the two scopes of one value become one.
    settings.Item("device-A-3")->settingValue = "changed";
    // The writer must get the same file object the reader filled, since the parts not taken as
    // settings travel in it.
    const QByteArray out = DeviceSettings_Write(settings, 145, file);
    // White space between elements is not kept, and the comment moves ahead of the added global
    // scope. The repeated id 3 goes after id 4, at the end of the merged scope; written before the
    // first id 3, it would be the one in force at the next read.
    EXPECT_EQ(out.toStdString(), "<settings><!-- hand-made --><scope level=\"global\" value=\"\"/>"
                   R"(<scope level="device" value="A" owner="ops"><setting id="3" name="k3" enabled="true" updated="1" extra="x">changed<notes>n</notes><history>h</history></setting>)"
                   R"(<setting id="4" name="k4" enabled="true" updated="1">b</setting>)"
                   R"(<setting id="3" name="again" enabled="false" updated="2">second</setting></scope></settings>)");
    // Read again: the same settings, the repeated one still second.
    write(dir, "s.xml", out);
    colSettings again;
    ClientSettingsFile file2;
    DeviceSettings_Read(path, 145, again, file2);
    EXPECT_EQ(again.Item("device-A-3")->settingValue, "changed");
    // One pass brings the file into its final form: reading the output and writing it again
    // changes no byte.
    EXPECT_EQ(DeviceSettings_Write(again, 145, file2), out);
}

TEST(ClientSettingsFile, TheSampleGoesBackByteForByte)
{
    const QString sample = QStringLiteral(QV_SOURCE_DIR "/simserver/sample/settings.xml");
    colSettings settings;
    ClientSettingsFile file;
    ASSERT_TRUE(DeviceSettings_Read(sample, 210, settings, file).rootFound);
    EXPECT_EQ(settings.Count(), 10);
    // This holds only while the sample is kept in the exact form the writer produces, so an edit
    // that adds indentation or reorders scopes will fail here.
    EXPECT_EQ(DeviceSettings_Write(settings, 210, file), readAll(sample));
    // The device type may contain dashes itself: in this key the type is "MC-9090" and only the
    // last part, 93, is the id.
    EXPECT_TRUE(settings.Exists("iprange-10.2.0.1-10.2.0.99~MC-9090-93"));
}

TEST(ClientSettingsList, RowsShowNamesValuesLevelsAndStamps)
{
    QTemporaryDir dir;
    colSettingDefs defs;
    DeviceSettingDefs_Read(write(dir, "d.xml", kDefs), defs);
    // The time is passed in, so rows that fall back to the current time have a predictable stamp,
    // here 2026/12/17 09:08:07.
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 8, 7));
    // The cells are, in order, name, value, level, level value, enabled, stamp and notes. notesOwn
    // tells notes stored with the setting from the definition's description shown in their place.
    struct Case {
        const char* name;
        clsSetting s;
        QStringList cells;
        bool disabled, notesOwn;
    };
    const auto setting = [](const char* level, const char* value, int id, const char* key, const char* v,
                            const char* updated, bool enabled, const char* notes = "") {
        clsSetting s;
        s.settingLevel = level;
        s.settingLevelValue = value;
        s.settingID = qint16(id);
        s.settingName = key;
        s.settingValue = v;
        s.settingUpdated = updated;
        s.settingEnabled = enabled;
        s.settingNotes = notes;
        return s;
    };
    // An empty or all-zero stamp shows the current time, while "garbage" is shown as stored. Ids
    // 42 and 999 have no definition here and fall back to the stored name, yet 999 still has its
    // value split at the "|". The last case has no notes and therefore shows "Rows." from the
    // definition.
    const QList<Case> cases = {
        {"choice", setting("global", "", 7, "cursor_type", "line", "20260102030405", true),
         {"Display - Cursor", "Line", "Global", "n/a", "True", "2026/01/02 03:04:05", ""}, false, false},
        {"no such choice", setting("device", "KVR", 7, "cursor_type", "LINE", "00000000000000", false),
         {"Display - Cursor", "[unknown]", "Device Type", "KVR", "False", "2026/12/17 09:08:07", ""}, true, false},
        {"range, typed", setting("iprange", "10.0.0.1-10.0.0.9~MC", 5, "screen_rows", "24", "", true, " mine "),
         {"Display - Rows", "24", "IP Range", "10.0.0.1-10.0.0.9 (MC)", "True", "2026/12/17 09:08:07", "mine"}, false, true},
        {"unknown definition", setting("mac", "00A0C9112233", 42, "future", "v", "garbage", true),
         {"future", "v", "MAC Address", "00A0C9112233", "True", "garbage", ""}, false, false},
        {"file", setting("global", "", 999, "config_file", "a.cfg|b.cfg", "20260102030405", true),
         {"config_file", "From 'a.cfg' to 'b.cfg'", "Global", "n/a", "True", "2026/01/02 03:04:05", ""}, false, false},
        {"unknown level", setting("site", "North", 5, "screen_rows", "9", "20260102030405", true),
         {"Display - Rows", "9", "site", "North", "True", "2026/01/02 03:04:05", "Rows."}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingRow row = DeviceSettings_Row(c.s, defs, now);
        EXPECT_EQ(row.cells, c.cells);
        EXPECT_EQ(row.disabled, c.disabled);
        EXPECT_EQ(row.notesOwn, c.notesOwn);
        // The row key is the collection key behind a fixed prefix, for example "SETTINGglobal--7",
        // so a row leads back to its setting.
        EXPECT_EQ(row.key, "SETTING" + colSettings::keyOf(c.s));
    }
}

// --- the dialog's checks -------------------------------------------------------------------------

namespace {

// An expected text starting with "*" needs only to be contained in the message; otherwise the
// message must match in full.
struct CheckCase {
    const char* name;
    std::function<void(SettingDialogValues&)> set;
    QString text;    // "" : accepted
    QString title;
    SettingField focus;
};

} // namespace

TEST(ClientSettingCheck, EachKindRefusesWithItsMessageTitleAndFocus)
{
    QTemporaryDir dir;
    colSettingDefs defs;
    DeviceSettingDefs_Read(write(dir, "d.xml", kDefs + QByteArray()), defs);
    // These two definitions are built by hand because kDefs has no plain string setting with a
    // numeric id and no file setting. The cases hold their addresses, so they must outlive the
    // loop.
    clsSettingDef text;
    text.defID = 20;
    text.defValueType = "string";
    clsSettingDef file;
    file.defID = kFileSettingId;
    // These plain pointers are owned by defs, which must not be reloaded while the cases are in
    // use.
    const clsSettingDef* range = defs.Item("ID:5").get();
    const clsSettingDef* choice = defs.Item("ID:7").get();
    const QString existing = write(dir, "scanner.cfg", "data");

    // The first entry is what the duplicate cases collide with, and the second holds the server
    // name "Used.cfg" that a new file setting must not take.
    colSettings settings;
    settings.Add("global", "", 5, "screen_rows", true, "1", "24", "global--5");
    settings.Add("mac", "00A0C9112233", 999, "f", true, "1", "Used.cfg|dev.cfg", "mac-00A0C9112233-999-Used.cfg|dev.cfg");

    // This fills in a valid device type level, and each case then changes what it tests. Calling
    // it after those changes would overwrite the level and device type again.
    const auto base = [&](SettingDialogValues& v, const clsSettingDef* def) {
        v.settingChosen = true;
        v.def = def;
        v.level = kLevelDevice;
        v.deviceType = "KVR";
        v.build = 210;
    };
    // "~" and "|" are refused in names because the stored text uses them as separators, for the
    // device type and for the server and device file names. A blank range counts as 0, which is
    // below 4, and "5abc" is refused despite its leading digit. " used.CFG " collides with
    // "Used.cfg" after trimming and ignoring case. A duplicate is refused without a field to
    // focus, whereas an edit may keep its own key in any case.
    const QList<CheckCase> cases = {
        {"nothing chosen", [](SettingDialogValues& v) { v.settingChosen = false; }, "You must select a client setting",
         "Invalid Client Setting", SettingField::SettingList},
        {"device type separator", [&](SettingDialogValues& v) { base(v, range); v.deviceType = "----------"; v.value = "5"; },
         "You must provide a device type value", "Invalid Device Type", SettingField::DeviceType},
        {"device type with ~", [&](SettingDialogValues& v) { base(v, range); v.deviceType = "A~B"; v.value = "5"; },
         "*~", "Invalid Device Type", SettingField::DeviceType},
        {"low above high", [&](SettingDialogValues& v) { base(v, range); v.level = kLevelIpRange; v.lowRange = "10.0.0.9"; v.highRange = "10.0.0.1"; v.value = "5"; },
         "Low IP address must be less than High IP Address.", "Invalid IP Range", SettingField::LowRange},
        {"bad MAC", [&](SettingDialogValues& v) { base(v, range); v.level = kLevelMac; v.mac = "00:A0:C9:11:22"; v.value = "5"; },
         "You must provide a valid MAC Address", "Invalid MAC Address", SettingField::Mac},
        {"blank string", [&](SettingDialogValues& v) { base(v, &text); v.value = "  "; },
         "You must provide a setting value", "Invalid Setting Value", SettingField::Value},
        {"string with ~", [&](SettingDialogValues& v) { base(v, &text); v.value = "x~029abc"; },
         "*~", "Invalid Setting Value", SettingField::Value},
        {"string with line break", [&](SettingDialogValues& v) { base(v, &text); v.value = "a\nb"; },
         "*line break", "Invalid Setting Value", SettingField::Value},
        {"string outside the code page", [&](SettingDialogValues& v) { base(v, &text); v.value = QString::fromUtf8("\u0416"); },
         "*Setting Value", "Invalid Character", SettingField::Value},
        {"range blank becomes 0", [&](SettingDialogValues& v) { base(v, range); v.value = ""; },
         "You must provide a valid setting value between 4 and 50.", "Invalid Setting Value", SettingField::Value},
        {"range with letters", [&](SettingDialogValues& v) { base(v, range); v.value = "5abc"; },
         "You must provide a valid setting value between 4 and 50.", "Invalid Setting Value", SettingField::Value},
        {"range too high", [&](SettingDialogValues& v) { base(v, range); v.value = "51"; },
         "You must provide a valid setting value between 4 and 50.", "Invalid Setting Value", SettingField::Value},
        {"no choice", [&](SettingDialogValues& v) { base(v, choice); },
         "You must select a setting value", "Invalid Setting Value", SettingField::ValueChoice},
        {"duplicate", [&](SettingDialogValues& v) { base(v, range); v.level = kLevelGlobal; v.value = "10"; },
         "This client setting, setting level and level value already exist.", "Duplicate Client Setting", SettingField::None},
        {"edit keeps its own key", [&](SettingDialogValues& v) { base(v, range); v.adding = false; v.originalKey = "GLOBAL--5"; v.level = kLevelGlobal; v.value = "10"; },
         "", "", SettingField::None},
        {"no import file", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; },
         "You must provide an Import File Name", "Invalid Import File Name", SettingField::ImportFile},
        {"import file missing", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = dir.filePath("none"); },
         "Import File Name was not found", "Invalid Import File Name", SettingField::ImportFile},
        {"server name of 51", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = QString(51, 'a'); v.deviceFile = "d"; },
         "Server File Name cannot be longer than 50 characters", "Invalid Server File Name", SettingField::ServerFile},
        {"server name of 50", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = QString(50, 'a'); v.deviceFile = "d"; },
         "", "", SettingField::None},
        {"server name with folder", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = "cfg\\a.cfg"; v.deviceFile = "d"; },
         "The Server File Name may not contain any path information", "Invalid Server File Name", SettingField::ServerFile},
        {"server name with |", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = "a|b"; v.deviceFile = "d"; },
         "*'|'", "Invalid Server File Name", SettingField::ServerFile},
        {"server name in use, other case", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = " used.CFG "; v.deviceFile = "d"; },
         "The Server File Name is already in use. Please use a unique file name for storage on the server.", "Invalid Server File Name", SettingField::ServerFile},
        {"no device name", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = "new.cfg"; },
         "You must provide a Device File Name", "Invalid Device File Name", SettingField::DeviceFile},
        {"device name with ..", [&](SettingDialogValues& v) { base(v, &file); v.level = kLevelGlobal; v.importFile = existing; v.serverFile = "new.cfg"; v.deviceFile = ".."; },
         "*Device File Name", "Invalid Device File Name", SettingField::DeviceFile},
        {"notes outside the code page", [&](SettingDialogValues& v) { base(v, &text); v.value = "ok"; v.notes = QString::fromUtf8("line\r\n\u20AC \u0416"); },
         "*Notes", "Invalid Character", SettingField::Notes},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new prompter for each case records the messages in place of showing them, so the
        // counts below belong to this case alone.
        ui::ScopedScriptedPrompter prompts;
        SettingDialogValues v;
        c.set(v);
        SettingField focus = SettingField::None;
        const bool ok = DeviceSettings_Check(v, settings, focus);
        EXPECT_EQ(ok, c.text.isEmpty());
        EXPECT_EQ(focus, c.focus);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(prompts.p.calls.isEmpty());
            continue;
        }
        // Exactly one message is expected: the check stops at the first fault and does not list
        // them all. The ASSERT also protects the calls[0] accesses below.
        ASSERT_EQ(prompts.p.calls.size(), 1);
        if (c.text.startsWith('*'))
            EXPECT_TRUE(prompts.p.calls[0].text.contains(c.text.mid(1))) << prompts.p.calls[0].text.toStdString();
        else
            EXPECT_EQ(prompts.p.calls[0].text, c.text);
        EXPECT_EQ(prompts.p.calls[0].title, c.title);
    }
}

TEST(ClientSettingCheck, BoxesComeBackNormalisedAndBuildTheStoredSetting)
{
    clsSettingDef range;
    range.defID = 5;
    // The arguments are data, description and key, so this makes a range from 1 to 10.
    range.defValueType = "range";
    range.defValues.Add("1", "min", "min");
    range.defValues.Add("10", "max", "max");
    clsSettingDef text;
    text.defID = 20;
    text.defValueType = "string";
    colSettings none;
    ui::ScopedScriptedPrompter prompts;
    SettingField focus;

    SettingDialogValues mac;
    mac.settingChosen = true;
    mac.def = &range;
    mac.level = kLevelMac;
    // Mixed separators are dropped and letters raised, which leaves the twelve digits
    // "00A0C9112233". The check writes this back into the values, and LevelOf then builds the
    // level from it.
    mac.mac = "00-a0-c9:11-22-33";
    // After trimming, "007" is read as the number 7, inside 1 to 10, and comes back without its
    // leading zeros.
    mac.value = " 007 ";
    ASSERT_TRUE(DeviceSettings_Check(mac, none, focus));
    EXPECT_EQ(mac.mac, "00A0C9112233");
    EXPECT_EQ(mac.value, "7");
    EXPECT_EQ(DeviceSettings_LevelOf(mac, false), std::make_pair(QString("mac"), QString("00A0C9112233")));

    SettingDialogValues ip;
    ip.settingChosen = true;
    ip.def = &text;
    ip.level = kLevelIpRange;
    ip.lowRange = "10.0.0.01";
    ip.highRange = "10.0.0.1";
    ip.deviceType = " MC ";
    // A blank string is refused, so "[null]" is how an empty value is entered: it passes the
    // check, and ValueOf turns it into empty text.
    ip.value = "[null]";
    ip.build = 144;
    ASSERT_TRUE(DeviceSettings_Check(ip, none, focus)) << (prompts.p.calls.isEmpty() ? "" : prompts.p.calls.last().text.toStdString());
    EXPECT_EQ(ip.lowRange, "10.0.0.1");
    EXPECT_EQ(DeviceSettings_LevelOf(ip, false).second, "10.0.0.1");   // no device type at build 144
    // With true as the second argument the device type is included even at build 144; with false
    // it appears from build 145 on.
    EXPECT_EQ(DeviceSettings_LevelOf(ip, true).second, "10.0.0.1~MC");
    ip.build = 145;
    EXPECT_EQ(DeviceSettings_LevelOf(ip, false).second, "10.0.0.1~MC");
    EXPECT_EQ(DeviceSettings_ValueOf(ip), "");
    EXPECT_TRUE(prompts.p.calls.isEmpty());
}
