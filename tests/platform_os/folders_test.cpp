/*
 * Checks the folders given for user data, user settings, shared data and the program itself.
 * Except for the program folder they follow environment variables, which EnvGuard sets for a scope
 * and then puts back. The variables change between calls within one process, so the functions must
 * look at them on each call and not remember an earlier answer.
 */
#include "platform/os/folders.h"
#include "envguard.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv::os;

TEST(Folders, XdgFoldersFollowTheEnvironment)
{
    // A fixed home makes the fallback paths the same on every machine.
    EnvGuard home("HOME", QByteArray("/home/tester"));
    const struct {
        const char* var;
        // Holding the function itself lets one loop put both folders through the same cases.
        QString (*folder)();
        const char* fallback;
    } folders[] = {
        {"XDG_DATA_HOME", userDataFolder, "/home/tester/.local/share"},
        {"XDG_CONFIG_HOME", userConfigFolder, "/home/tester/.config"},
    };
    // A null expected value stands for the fallback of the folder under test. The first case also
    // shows that a trailing slash is dropped.
    const struct { std::optional<QByteArray> value; const char* expected; } cases[] = {
        {QByteArray("/srv/data/"), "/srv/data"},
        {std::nullopt, nullptr},          // unset: the fallback
        {QByteArray(""), nullptr},        // empty: the fallback
        {QByteArray("relative/dir"), nullptr},   // relative paths are not honoured
    };
    for (const auto& f : folders) {
        for (const auto& c : cases) {
            EnvGuard g(f.var, c.value);
            EXPECT_EQ(f.folder(), QString::fromLatin1(c.expected ? c.expected : f.fallback))
                << f.var << "=" << (c.value ? c.value->constData() : "(unset)");
        }
    }
}

TEST(Folders, CommonDataFolderCanBeRedirected)
{
    {
        EnvGuard g("QV_COMMON_DATA_DIR", QByteArray("/tmp/qv-common"));
        EXPECT_EQ(commonDataFolder(), QStringLiteral("/tmp/qv-common"));
    }
    // Unset on purpose, as the tests may be run with the variable already set.
    EnvGuard g("QV_COMMON_DATA_DIR", std::nullopt);
    EXPECT_EQ(commonDataFolder(), QStringLiteral("/var/lib"));
}

TEST(Folders, ProgramFolderIsWhereTheExecutableLies)
{
    // Test programs are built into the "tests" folder beside "bin".
    const QString expected = QDir::cleanPath(QFileInfo(QStringLiteral(QV_BIN_DIR)).absolutePath() + QStringLiteral("/tests"));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(QStringLiteral("/"));   // not where we were started from
    EXPECT_EQ(QFileInfo(programFolder()).canonicalFilePath(), QFileInfo(expected).canonicalFilePath());
    // The current folder belongs to the whole process, so later tests would otherwise run from the
    // root.
    QDir::setCurrent(cwd);
}
