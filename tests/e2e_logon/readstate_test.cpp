// A server file that was not read completely is never written back whole: for every file the
// administrator writes, after a cut transfer, a faulty element that stopped the load and another
// root element, every command that would save the file leaves the server's file as it was and says
// which file and why.

#include "support.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/devices/devicegroups.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/hostmodel/hostmodel.h"
#include "admin/keyboards/keymaps.h"
#include "admin/recognition/recoexport.h"
#include "admin/recognition/screenlist.h"
#include "admin/recognition/screenmaps.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/ui/serverviews.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace qv::admin;

namespace {

// A sample that cannot be opened comes back as an empty array, with no failure reported here.
// Where the text goes on to replaced(), the search text is then missing and the expectation there
// fails.
QByteArray sampleFile(const QString& name)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces each occurrence of the search text, in a copy since the array is passed by value. The
// expectation guards the faulty variants: if a sample no longer held the text, the file would come
// back unchanged and the case would test a sound file. It is EXPECT because ASSERT needs a
// function that returns void.
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

enum class Fault { Cut, FaultyElement, OtherRoot };

// One command that would write the file. The name only marks the failing command in the trace.
struct Save {
    const char* name;
    std::function<void()> run;
};

// One server file with its load, the commands that save it and two bad contents. The first entry
// in saves has to be a command that succeeds after a complete read, because the second test runs
// just that one.
struct FileCase {
    QString file;
    std::function<void()> load;
    QList<Save> saves;
    QByteArray faulty;      // a server file whose faulty element stops the load; empty: none does
    // Well-formed XML whose root element has another name, so that the root is the reason for the
    // refusal and not a parse error.
    QByteArray otherRoot;
};

class ReadStateE2E : public qv::admin::test::LogOnFixture {
protected:
    // A screen that brings a map the server does not have, as an export file holds it.
    QString importFile()
    {
        const QString path = tmp_.filePath(QStringLiteral("import.xml"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The map is 1 row by 2 columns, so each layer holds 1 * 2 = 2 characters: AB, pp and 00.
        // The file is flushed when f is destroyed on return, before the caller reads the path.
        f.write("<recognition><screen id=\"NEWSCREEN\" enabled=\"true\" show=\"true\" show_instance=\"*ALL\" "
                "allow_dups=\"false\" cursor_row=\"0\" cursor_col=\"0\" event_start_pos=\"0\">new_map"
                "<screenmap host_emulation=\"5250\" host_rows=\"1\" host_cols=\"2\">new_map<text_layer>\"AB\"</text_layer>"
                "<color_layer>pp</color_layer><attribute_layer>00</attribute_layer></screenmap></screen></recognition>");
        return path;
    }
    // Reads the import file against a freshly loaded list and expects the import to return false.
    // An ASSERT that fails here leaves only this helper; the calling loop goes on and still checks
    // the prompts.
    void recognitionImport()
    {
        ScreenRecoList list;
        list.ListLoad();
        RecoImportPreview preview;
        ASSERT_TRUE(ScreenReco_ImportPreviewRead(importFile(), list.theseScreens, preview));
        EXPECT_FALSE(ScreenReco_Import(preview, list, serverLink()));
        // Refused before anything changed.
        EXPECT_EQ(list.theseScreens.Count(), 0);
        EXPECT_TRUE(list.enabled);
    }

    QList<FileCase> files()
    {
        // The lambdas run after this function has returned. They may hold the link by reference,
        // as it refers to the fixture's object, but the local keys have to be captured by value.
        ServerLink& link = serverLink();
        colKeymaps keys;
        keys.Add(QString(), QStringLiteral("F1"), QStringLiteral("112"), QStringLiteral("[pf1]"), QStringLiteral("112"));
        return {
            {QStringLiteral("hosts.xml"), [&link] { HostGroups_LoadDefault(link); },
             {{"save Default", [&link] { HostGroups_SaveDefault(link); }},
              {"save a group", [&link] {
                   editGroupName = QStringLiteral("Warehouse");
                   HostGroups_SaveGroup(link, QStringLiteral("Warehouse"), true, true);
               }}},
             // A host that cannot be read is kept and written back as it was: it stops nothing.
             QByteArray(), "<hostlist><host>A</host></hostlist>"},
            {QStringLiteral("keyboards.xml"), [&link] { KeyboardList_Load(link, true); },
             {{"save a map and upload", [&link, keys] {
                   // The upload follows only if the map was saved, so the refusal may come from
                   // either step. The test accepts both, since it looks at the prompts and at the
                   // server's file.
                   if (Keyboard_SaveMap(QStringLiteral("New"), QStringLiteral("NEW1"), QStringLiteral("5250"), QString(), keys))
                       ConfigFilePut(link, QStringLiteral("keyboards.xml"));
               }}},
             replaced(sampleFile(QStringLiteral("keyboards.xml")), "<keyboard name=\"Gate Console\"",
                      "<keyboard rawdevice=\"BROKEN\"/><keyboard name=\"Gate Console\""),
             "<keyboard_backup><keyboard name=\"A\" rawdevice=\"A1\" host=\"5250\"/></keyboard_backup>"},
            {QStringLiteral("screenmaps.xml"), [&link] { ScreenReco_ScreenMaps_Load(link); },
             {{"save the maps", [&link] { ScreenReco_ScreenMaps_Save(link); }},
              {"recognition import with a new map", [this] { recognitionImport(); }}},
             "<screen_maps><screen_map host_rows=\"1\" host_cols=\"1\">A<text_layer>\"A\"</text_layer>"
             "<attribute_layer>0</attribute_layer></screen_map><screen_map>B</screen_map></screen_maps>",
             "<maps><screen_map host_rows=\"1\" host_cols=\"1\">A</screen_map></maps>"},
            {QStringLiteral("kvradmin.xml"), [&link] { Settings_Load(link); },
             {{"server settings", [&link] { Settings_SaveAndUpload(link, true); }},
              {"administration", [&link] { Administration_SaveAndUpload(link); }},
              {"usage tracking", [&link] { UsageTracking_SaveAndUpload(link); }},
              {"analytics server", [&link] { TamselServer_SaveAndUpload(link); }},
              {"authentication", [&link] { Authentication_SaveAndUpload(link); }}},
             replaced(sampleFile(QStringLiteral("kvradmin.xml")), "lowport=\"0\"", "lowport=\"99999999999\""),
             "<settings><firewall useportrange=\"N\"/></settings>"},
            {QStringLiteral("devices.xml"), [&link] { Devices_Load(link); },
             {{"save the groups", [&link] { Devices_Save(link); }}},
             replaced(sampleFile(QStringLiteral("devices.xml")), "</devices>", "<device/></devices>"),
             "<groups><device lowrange=\"\" highrange=\"\"><description>Default Device Group</description></device></groups>"},
        };
    }
};

} // namespace

TEST_F(ReadStateE2E, AFileNotReadCompletelyIsNeverWrittenBack)
{
    // The words each refusal must contain. The last text stops at the opening quote because the
    // root name differs by file, for example 'hostlist' or 'maps'.
    const QList<std::pair<Fault, const char*>> faults = {
        {Fault::Cut, "the transfer from the server failed"},
        {Fault::FaultyElement, "a faulty element stopped the load"},
        {Fault::OtherRoot, "its root element is '"},
    };
    // Five files with three faults each, less the faulty element for hosts.xml, give 14
    // combinations. Each starts its own simulator, so no result depends on what an earlier one
    // left on the server.
    for (const FileCase& f : files()) {
        for (const auto& [fault, words] : faults) {
            SCOPED_TRACE(f.file.toStdString() + " / " + words);
            if (fault == Fault::FaultyElement && f.faulty.isEmpty())
                continue;
            // Stays empty for a cut transfer: there the file itself is not altered, only its
            // delivery is broken by the argument below.
            QList<std::pair<QString, QByteArray>> content;
            if (fault == Fault::FaultyElement)
                content = {{f.file, f.faulty}};
            else if (fault == Fault::OtherRoot)
                content = {{f.file, f.otherRoot}};
            const QStringList args = fault == Fault::Cut ? QStringList{QStringLiteral("--cut-get"), f.file} : QStringList{};
            Sim sim(args, content);
            ASSERT_TRUE(sim.ok());
            addServer(sim.port(), 210);
            // What is known about earlier reads outlives a simulator. Without forgetting it, a
            // refusal could stem from the previous fault and not from this one.
            ServerFile_ForgetReads();
            ConfigFileLastCRCClear();
            // Taken before the first load, so it is the state that all the saves together must
            // leave untouched.
            const QByteArray before = sim.readFile(f.file);
            // An older local copy stays when the transfer is cut: written back, it would undo what
            // the server has now.
            QDir().mkpath(QFileInfo(localCopy(f.file)).path());
            // The directory is made first because opening a QFile does not create it. The trailing
            // XML comment keeps the copy well-formed yet different from the sample, so writing it
            // back would show in the comparison below.
            QFile stale(localCopy(f.file));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write(sampleFile(f.file) + "<!-- an older copy -->");
            stale.close();

            for (const Save& save : f.saves) {
                SCOPED_TRACE(save.name);
                // Loaded again before each command, so that each one meets the fault itself and
                // not what the previous command left in memory.
                f.load();
                // Cleared after the load: a message shown while loading does not count, the save
                // has to tell the reason itself.
                prompts().calls.clear();
                save.run();
                // One matching prompt is enough, others may appear beside it. For hosts.xml and a
                // cut transfer it contains: 'hosts.xml' was not read completely: the transfer from
                // the server failed.
                bool told = false;
                for (const auto& call : prompts().calls) {
                    told = told
                           || (call.text.contains(QStringLiteral("'") + f.file
                                                  + QStringLiteral("' was not read completely: ") + QLatin1String(words)));
                }
                EXPECT_TRUE(told);
            }
            EXPECT_EQ(sim.readFile(f.file), before);
            // Equal content would not reveal a save that stored the same bytes again, so the
            // journal must show no store of this file either. value() gives an empty string for a
            // missing field, which lets shorter journal lines pass.
            for (const QStringList& line : sim.journal(QStringLiteral("TCP")))
                EXPECT_FALSE(line.value(1) == QLatin1String("stored") && line.value(2).contains(f.file))
                    << line.join(QLatin1Char(' ')).toStdString();
        }
    }
}

// The same files read completely are written: the refusals above come from the read, not the saves.
TEST_F(ReadStateE2E, AFileReadCompletelyIsWritten)
{
    // One simulator serves all the files here, so the journal grows from file to file and entries
    // are told apart by file name.
    Sim sim;
    ASSERT_TRUE(sim.ok());
    addServer(sim.port(), 210);
    for (const FileCase& f : files()) {
        SCOPED_TRACE(f.file.toStdString());
        ServerFile_ForgetReads();
        f.load();
        prompts().calls.clear();
        // Only the first command runs. The recognition import could not stand here, as its helper
        // expects to be refused.
        f.saves.first().run();
        for (const auto& call : prompts().calls)
            EXPECT_FALSE(call.text.contains(QStringLiteral("was not read completely"))) << call.text.toStdString();
        // A save that silently did nothing would show no refusal either, so the store has to
        // appear in the journal.
        bool stored = false;
        for (const QStringList& line : sim.journal(QStringLiteral("TCP")))
            stored = stored || (line.value(1) == QLatin1String("stored") && line.value(2).contains(f.file));
        EXPECT_TRUE(stored);
    }
}
