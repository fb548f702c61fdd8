/*
 * Checks that protectText seals a text into hex digits that unprotectText opens again with a key
 * kept in a file, and that damaged values or keys are refused. Sealing creates the key file on
 * first use and gives an empty string on failure; opening never creates one and gives nullopt.
 * QV_KEY_FILE points into a temporary folder, so the user's own key is left alone; the test of the
 * default place redirects the config folder instead. The last test runs the qvprotect program and
 * opens its output here.
 */
#include "platform/os/protect.h"
#include "envguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv::os;

namespace {

class Protect : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The keys folder in the default name does not exist yet, so sealing has to create it along
    // with the file.
    QString keyPath(const char* name = "keys/autologon.key") const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(Protect, RoundTripCreatesAPrivateKeyFile)
{
    EnvGuard key("QV_KEY_FILE", keyPath().toUtf8());
    const QString texts[] = {QString(), QStringLiteral("secret"), QStringLiteral("pässwörd ✓ with blanks "),
                             QString(500, u'x')};
    for (const QString& t : texts) {
        const QString hex = protectText(t);
        ASSERT_FALSE(hex.isEmpty());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(hex).hasMatch()) << qPrintable(hex);
        // A 24-byte nonce, a 16-byte tag and the text in UTF-8, at two digits a byte: secret gives
        // 2 * (24 + 16 + 6) = 92. An empty text still gives 80 digits, which keeps it apart from
        // the empty string that means failure.
        EXPECT_EQ(hex.size(), 2 * (24 + 16 + t.toUtf8().size()));
        // Empty text is left out because an empty string is contained in any string.
        EXPECT_FALSE(hex.contains(QString::fromLatin1(t.toUtf8().toHex().toUpper())) && !t.isEmpty());
        EXPECT_EQ(unprotectText(hex), t);
    }
    // A fresh nonce each time: the same text never gives the same value.
    EXPECT_NE(protectText(QStringLiteral("same")), protectText(QStringLiteral("same")));
    // Lower case and surrounding blanks (a hand-edited INI line) still read.
    EXPECT_EQ(unprotectText(QStringLiteral(" ") + protectText(QStringLiteral("pw")).toLower() + QStringLiteral(" ")),
              QStringLiteral("pw"));

    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(keyPath()).constData(), &st), 0);
    // The mask drops the file type and keeps the permission bits: the owner may read and write,
    // nobody else has access.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(Protect, DamagedOrForeignValuesCannotBeUnprotected)
{
    EnvGuard key("QV_KEY_FILE", keyPath().toUtf8());
    const QString good = protectText(QStringLiteral("secret"));
    ASSERT_FALSE(good.isEmpty());
    // Swaps one digit for another valid one, 0 for 1 and anything else for 0, so the value keeps
    // its length and stays proper hex. Only the check of the tag can then refuse it.
    auto flipped = [&](int pos) {
        QString s = good;
        s[pos] = s[pos] == u'0' ? u'1' : u'0';
        return s;
    };
    // Digits 0 to 47 hold the nonce, 48 to 79 the tag and the rest the sealed text, so positions
    // 3, 53 and the last one hit each part once. Cutting to 39 bytes leaves one fewer than nonce
    // and tag need.
    const struct { const char* what; QString value; } cases[] = {
        {"empty", QString()},
        {"not hex", QStringLiteral("XYZ")},
        {"odd length", good.left(good.size() - 1)},
        {"clear text", QStringLiteral("secret")},
        {"shorter than nonce and tag", good.left(2 * 39)},
        {"nonce changed", flipped(3)},
        {"tag changed", flipped(2 * 24 + 5)},
        {"sealed text changed", flipped(good.size() - 1)},
        {"cut short", good.left(good.size() - 2)},
        {"extended", good + QStringLiteral("00")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unprotectText(c.value), std::nullopt) << c.what;
    // The untouched value still opens, so the refusals above come from the damage and not from a
    // lost key.
    EXPECT_EQ(unprotectText(good), QStringLiteral("secret"));

    // Another user's (or a replaced) key.
    EnvGuard other("QV_KEY_FILE", keyPath("other.key").toUtf8());
    // With a valid second key in place, the refusal below is due to the wrong key and not to a
    // missing one.
    ASSERT_FALSE(protectText(QStringLiteral("x")).isEmpty());   // makes other.key
    EXPECT_EQ(unprotectText(good), std::nullopt);
}

TEST_F(Protect, MissingOrDamagedKeyFile)
{
    EnvGuard key("QV_KEY_FILE", keyPath().toUtf8());
    // Reading never creates a key.
    EXPECT_EQ(unprotectText(QString(80, u'A')), std::nullopt);
    // The value above has 80 digits, just enough for nonce and tag, so its length is no reason to
    // refuse it.
    EXPECT_FALSE(QFileInfo::exists(keyPath()));

    const QString good = protectText(QStringLiteral("secret"));
    ASSERT_FALSE(good.isEmpty());
    // A key file of the wrong size is neither used nor replaced.
    const QByteArray original = readFile(keyPath());
    {
        // The block closes the file, so the extra byte is on disk before the key is read again.
        QFile f(keyPath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("x");
    }
    EXPECT_EQ(unprotectText(good), std::nullopt);
    EXPECT_TRUE(protectText(QStringLiteral("again")).isEmpty());
    // A new key in its place would make everything sealed with the old one unreadable for good.
    EXPECT_EQ(readFile(keyPath()), original + "x");

    // A key file that cannot be created (its folder is a file).
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file cannot serve as a folder whatever rights the user has, so this fails even
    // when the tests run as root.
    EnvGuard bad("QV_KEY_FILE", dir.filePath(QStringLiteral("blocker/autologon.key")).toUtf8());
    EXPECT_TRUE(protectText(QStringLiteral("x")).isEmpty());
}

TEST_F(Protect, DefaultKeyFileIsInTheUsersConfigFolder)
{
    // Must be unset, since a value from outside would take the place of the default path.
    EnvGuard key("QV_KEY_FILE", std::nullopt);
    EnvGuard cfg("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_EQ(protectKeyFile(), dir.path() + QStringLiteral("/Quorvantis/autologon.key"));
    ASSERT_FALSE(protectText(QStringLiteral("pw")).isEmpty());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(protectKeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Protect, CommandLineToolPrintsAValueTheAdministratorCanRead)
{
    EnvGuard key("QV_KEY_FILE", keyPath().toUtf8());
    // Only the line end is taken off, whether LF, CRLF or none; blanks inside the text belong to
    // it.
    const struct { QByteArray input; QString expected; } cases[] = {
        {"my pass word\n", QStringLiteral("my pass word")},
        {"crlf\r\n", QStringLiteral("crlf")},
        {"no newline", QStringLiteral("no newline")},
    };
    for (const auto& c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(QV_BIN_DIR "/qvprotect"), {});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(c.input);
        // Closing the channel gives the tool the end of its input, without which the text that has
        // no line end could keep it waiting.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0);
        const QString out = QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
        EXPECT_FALSE(out.contains(c.expected));
        // The tool inherits QV_KEY_FILE from this process, so both use the same key file.
        EXPECT_EQ(unprotectText(out), c.expected) << qPrintable(out);
    }
    QProcess empty;
    empty.start(QStringLiteral(QV_BIN_DIR "/qvprotect"), {});
    ASSERT_TRUE(empty.waitForStarted());
    empty.closeWriteChannel();
    ASSERT_TRUE(empty.waitForFinished(10000));
    // With no input at all the tool fails and prints nothing, so that no sealed empty text is
    // taken for a real value.
    EXPECT_EQ(empty.exitCode(), 1);
    EXPECT_TRUE(empty.readAllStandardOutput().isEmpty());
}
