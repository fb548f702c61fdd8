// Keyboard maps between the stand-in server and a file: the import's question and upload, the
// refusal of a map already on the server, and a map exported from one server imported into
// another with the same keys.

#include "../e2e_logon/support.h"

#include "admin/core/startup.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/keymaps.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/serverlink/ui/serverviews.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace qv::admin;
using qv::ui::Answer;
using qv::ui::Icon;

namespace {

const QString kKeyboards = QStringLiteral("keyboards.xml");
// The question before an import and the refusal of a known map share this title; the tests tell
// them apart by icon.
const QString kImportTitle = QStringLiteral("Import Keyboard Map");

// "device|host|text" of every key of the map element with rawdevice and host, sorted.
QStringList storedKeys(const QByteArray& file, const QString& rawDevice, const QString& host)
{
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return {QStringLiteral("unreadable")};
    // Both forms of file are accepted. In a whole keyboards.xml the wanted map is looked up by
    // device type and emulation; a file whose root is itself a map is used as it stands, without
    // comparing the two names.
    qv::xml::Element map = doc.documentElement();
    if (map.tagName() == QLatin1String("keyboards")) {
        for (const qv::xml::Element& m : map.childElements()) {
            // The loop has no break, so of several matching maps the last one counts. Without a
            // match `map` stays the root, which is then searched for direct `key` children.
            if (m.attribute(QStringLiteral("rawdevice")) == rawDevice && m.attribute(QStringLiteral("host")) == host)
                map = m;
        }
    }
    QStringList keys;
    for (const qv::xml::Element& k : map.childElements(QStringLiteral("key")))
        keys << k.attribute(QStringLiteral("device")) + QLatin1Char('|') + k.attribute(QStringLiteral("host"))
                    + QLatin1Char('|') + k.attribute(QStringLiteral("text"));
    // Sorted so that two servers storing the same keys in a different order still compare equal.
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString lastMapOf(const QByteArray& file)
{
    qv::xml::Document doc;
    if (!doc.loadXml(file))
        return {};
    const auto maps = doc.documentElement().childElements();
    // An empty result stands for an unreadable file as well as for one without maps; either way a
    // comparison with a device type fails.
    return maps.isEmpty() ? QString() : maps.last().attribute(QStringLiteral("rawdevice"));
}

class KeyboardFiles : public qv::admin::test::LogOnFixture {
protected:
    // The base fixture is set up first, because programFolder() is used right after it. The
    // definition files are in place before the code tables are loaded.
    void SetUp() override
    {
        LogOnFixture::SetUp();
        for (const char* name : {"kbdefsv2_admin.xml", "kbdefs_ostrel.xml", "kbdefs_veldra.xml"})
            QFile::copy(QStringLiteral(QV_SOURCE_DIR "/data/") + QString::fromLatin1(name),
                        QDir(programFolder()).filePath(QString::fromLatin1(name)));
        code5250_Load();
        code3270_Load();
        codeVT_Load();
        codeZarn_Load();
        // The list model is a global and would otherwise carry rows and selection over from the
        // test before, and the row counts below depend on a clean start.
        keyboardList = KeyboardListModel{};
    }
    QString writeMapFile(const QByteArray& xml)
    {
        // The same path is used for each call and the old content cut off. The file object goes
        // out of scope on return, which closes it, so the import finds the whole text on disk.
        const QString path = QDir(tmp_.path()).filePath(QStringLiteral("map.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(xml);
        return path;
    }
};

} // namespace

TEST_F(KeyboardFiles, ImportAsksAndPutsTheMapLastOnTheServer)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    ASSERT_TRUE(KeyboardList_Load(serverLink(), true));
    // The sample holds four maps; the import below must make it five.
    ASSERT_EQ(keyboardList.rows.size(), 4);

    prompts().paths << writeMapFile("<keyboard name=\"Dock Keypad\" rawdevice=\"DOCK7\" host=\"VT100\">"
                                    "<key device=\"00000D\" host=\"[enter]\" text=\"None-Enter\"/>"
                                    "<key device=\"0000F5\" host=\"[hex 1B]OP\" text=\"None-F5\"/></keyboard>");
    // The answer is queued before the import starts, since the import asks within the call and
    // takes its file path and its answer from these queues.
    prompts().answers << Answer::Yes;
    currentMnemonicTable = MnemonicTable{};   // nothing selected yet in this run
    Keyboard_Import(serverLink());

    const auto asked = messagesTitled(kImportTitle);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().icon, Icon::Question);
    EXPECT_EQ(asked.first().text, QStringLiteral("You have selected to import this keyboard map:\r\n\r\nDOCK7 (VT100) "
                                                 "Dock Keypad\r\n\r\nDo you wish to proceed?"));
    const QByteArray stored = sim.readStored(kKeyboards);
    EXPECT_EQ(lastMapOf(stored), QStringLiteral("DOCK7"));
    // "VT100" selects no mnemonic table: every mapped key is still stored.
    EXPECT_EQ(storedKeys(stored, QStringLiteral("DOCK7"), QStringLiteral("VT100")),
              (QStringList{QStringLiteral("00000D|[enter]|None-Enter"), QStringLiteral("0000F5|[hex 1B]OP|None-F5")}));
    ASSERT_EQ(keyboardList.rows.size(), 5);
    // The selection counts from 0, so 4 is the fifth row, the map just added.
    EXPECT_EQ(keyboardList.selected, 4);
    EXPECT_TRUE(keyboardList.ensureVisible);
    const auto tcp = sim.waitJournal(QStringLiteral("TCP"), 2);
    ASSERT_FALSE(tcp.isEmpty());
    EXPECT_EQ(tcp.last().value(6), QStringLiteral("xml=ok"));
}

TEST_F(KeyboardFiles, ImportOfAListedDeviceTypeAndEmulationIsRefused)
{
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    ASSERT_TRUE(KeyboardList_Load(serverLink(), true));
    // Compared after the refusal to show that the server's file was not touched.
    const QByteArray before = sim.readFile(kKeyboards);

    // Another name does not make it another map.
    prompts().paths << writeMapFile("<keyboard name=\"Renamed\" rawdevice=\"OST40\" host=\"5250\">"
                                    "<key device=\"00000D\" host=\"[enter]\" text=\"None-Enter\"/></keyboard>");
    // No answer is queued: the refusal is a message, not a question, and the import ends with it.
    Keyboard_Import(serverLink());

    const auto shown = messagesTitled(kImportTitle);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().icon, Icon::Exclamation);
    EXPECT_EQ(shown.first().text, QStringLiteral("The keyboard map selected for import already exists:\r\n\r\nOST40 "
                                                 "(5250) Renamed\r\n\r\nYou must delete the existing map before "
                                                 "importing this map."));
    EXPECT_EQ(sim.readFile(kKeyboards), before);
    EXPECT_EQ(keyboardList.rows.size(), 4);
}

TEST_F(KeyboardFiles, ExportedMapImportsIntoAnotherServerWithItsKeys)
{
    QByteArray original;
    // The export lies in the fixture's temporary folder, so it is still there when the first
    // server has gone at the end of the block.
    const QString exported = QDir(tmp_.path()).filePath(QStringLiteral("OST40(5250).xml"));
    {
        Sim sim;
        ASSERT_TRUE(sim.ok());
        addServer(sim.port(), 210);
        ASSERT_TRUE(KeyboardList_Load(serverLink(), true));
        original = sim.readFile(kKeyboards);
        ASSERT_TRUE(Keyboard_LoadMfgs(false));
        // The map is built up as the export needs it. The manufacturer list comes first, as the
        // definition file is looked up by device type, and the definition is loaded before the
        // keys of the map are.
        leftMap = KeyboardMapInfo{};
        leftMap.rawDevice = QStringLiteral("OST40");
        leftMap.host = QStringLiteral("5250");
        leftMap.definitionFile = Keyboard_GetMfgFile(leftMap.rawDevice);
        Keyboard_LoadDef(leftMap, false);
        ASSERT_TRUE(Keyboard_LoadMap(false));
        Keyboard_SelectMnemonicTable(leftMap.host);
        prompts().paths << exported;
        Keyboard_Export(QStringLiteral("OST40"), QStringLiteral("5250"));
        const auto saveAsked = prompts().callsOf(QStringLiteral("saveFile"));
        ASSERT_EQ(saveAsked.size(), 1);
        // The suggested name is made of device type and emulation. The queued path answers the
        // prompt whatever was suggested, so the suggestion is checked separately.
        EXPECT_TRUE(saveAsked.first().extra.endsWith(QStringLiteral("OST40(5250)")));
        ASSERT_EQ(messagesTitled(QStringLiteral("Export Completed")).size(), 1);
    }
    // The second server starts with an empty list, so a map found there afterwards can only have
    // come from the import.
    Sim other({}, {{kKeyboards, QByteArray("<?xml version=\"1.0\"?>\n<keyboards/>\n")}});
    ASSERT_TRUE(other.ok());
    addServer(other.port(), 210);
    ASSERT_TRUE(KeyboardList_Load(serverLink(), true));
    ASSERT_TRUE(keyboardList.rows.isEmpty());
    prompts().paths << exported;
    prompts().answers << Answer::Yes;
    Keyboard_Import(serverLink());

    const QStringList keys = storedKeys(other.readFile(kKeyboards), QStringLiteral("OST40"), QStringLiteral("5250"));
    // The fixed count keeps the next comparison from passing on two empty lists.
    EXPECT_EQ(keys.size(), 4);
    EXPECT_EQ(keys, storedKeys(original, QStringLiteral("OST40"), QStringLiteral("5250")));
}
