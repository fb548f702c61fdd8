/*
 * Checks how a server address becomes a folder below the data path, and which addresses are
 * refused. The mapping alone is tested from a table, and the form without arguments through the
 * globals dataPath and currentServer. Folder creation runs in temporary folders, with a scripted
 * prompter that records the error messages so that the tests can read them.
 */
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configpaths.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace qv::admin;

TEST(ConfigPaths, AddressBecomesTheFolderOrIsRefused)
{
    struct Case { QString address; QString path; };   // path "" = refused
    // Outer spaces are trimmed and colons kept, so an IPv6 address works. Slashes, backslashes, a
    // lone dot and two dots in a row are refused, even inside a name such as "x..y".
    const Case cases[] = {
        {"10.0.0.1", "/d/config/10.0.0.1/"},
        {"  wh1.example.com ", "/d/config/wh1.example.com/"},
        {"fe80::1", "/d/config/fe80::1/"},
        {"", ""},
        {"   ", ""},
        {"a/b", ""},
        {"/etc", ""},
        {"a\\b", ""},
        {"..", ""},
        {"../x", ""},
        {"x..y", ""},
        {".", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        EXPECT_EQ(Server_ConfigPathFor(QStringLiteral("/d"), c.address), c.path);
        // The two functions must agree: a problem is reported exactly when there is no path.
        EXPECT_EQ(Server_ConfigFolderNameProblem(c.address).isEmpty(), !c.path.isEmpty());
    }
}

TEST(ConfigPaths, CurrentServerGivesItsFolder)
{
    resetGlobals();
    dataPath = QStringLiteral("/data/");
    EXPECT_EQ(Server_GetConfigPath(), QString());   // nothing current
    currentServer = std::make_shared<clsServer>();
    currentServer->serverIP = QStringLiteral(" host1 ");
    // The data path already ends in a slash here, and the result must not double it.
    EXPECT_EQ(Server_GetConfigPath(), QStringLiteral("/data/config/host1/"));
    currentServer->serverIP.clear();
    EXPECT_EQ(Server_GetConfigPath(), QString());
    // This test has no fixture to clean up, so it resets the globals itself.
    resetGlobals();
}

TEST(ConfigPaths, MakeCreatesTheFoldersOnceAndRefusesBadNames)
{
    QTemporaryDir data, program;
    qv::ui::ScopedScriptedPrompter prompts;

    ASSERT_TRUE(Server_MakeConfigPathFor(data.path(), QStringLiteral("10.0.0.7"), program.path()));
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("config/10.0.0.7/files"))).isDir());
    EXPECT_TRUE(QFileInfo(program.filePath(QStringLiteral("images"))).isDir());
    // A second call finds everything in place.
    ASSERT_TRUE(Server_MakeConfigPathFor(data.path(), QStringLiteral("10.0.0.7"), program.path()));
    // Folders that already exist are no error, so neither call raises a message.
    EXPECT_TRUE(prompts.p.calls.isEmpty());

    EXPECT_FALSE(Server_MakeConfigPathFor(data.path(), QStringLiteral("../../escape"), program.path()));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Server_MakeConfigPath"));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
    EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("../../escape")));
    EXPECT_FALSE(QFileInfo(data.filePath(QStringLiteral("escape"))).exists());
    // The refused name must leave nothing behind in the config folder, where just the first
    // server's folder stands.
    EXPECT_EQ(QDir(data.filePath(QStringLiteral("config"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("10.0.0.7")});
}

TEST(ConfigPaths, FolderThatCannotBeMadeIsReported)
{
    QTemporaryDir data, program;
    qv::ui::ScopedScriptedPrompter prompts;
    // A file where the config folder should be.
    QFile blocker(data.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With a file holding the name "config", no server folder can be made, so the call fails as a
    // whole.
    EXPECT_FALSE(Server_MakeConfigPathFor(data.path(), QStringLiteral("h"), program.path()));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Server_MakeConfigPath"));
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("Error No. ")));
}

TEST(ConfigPaths, ImagesFolderThatCannotBeMadeIsReportedButTheServerFoldersServe)
{
    QTemporaryDir data, program;
    qv::ui::ScopedScriptedPrompter prompts;
    // A file where the images folder should be, as in a program folder without write access.
    QFile blocker(program.filePath(QStringLiteral("images")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The images folder does not decide the result. The call succeeds once the server's own
    // folders exist, and the message alone tells of the failure.
    EXPECT_TRUE(Server_MakeConfigPathFor(data.path(), QStringLiteral("h"), program.path()));
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("config/h/files"))).isDir());
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Server_MakeConfigPath"));
    EXPECT_EQ(prompts.p.calls[0].icon, qv::ui::Icon::Critical);
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("Error No. 75 Occurred - ")));
}
