/*
 * Pins down how the qv::ini functions read, write and delete entries in INI files by the rules of
 * the Windows profile calls: names match without regard to case, the first match wins, lines end
 * in CRLF and text is Windows-1252. Reads are checked against a fixture that is never written to.
 * Writes and deletes work on a file in a temporary folder and are compared as whole files, so
 * damage to an unrelated line shows as well. Reads go through a cache, and the last test checks
 * that it never hides a change made by other means.
 */
#include "platform/ini/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ini = qv::ini;

namespace {

const QString kReadFixture = QStringLiteral(QV_FIXTURES_DIR "/platform_ini/read.ini");

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives a text that matches none of the expected contents, so it
    // is not mistaken for an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write stops here, rather than showing up later as a wrong result of the INI
    // functions.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class IniFile : public ::testing::Test {
protected:
    // Only the path is set. The file does not exist until a test or the tested function writes it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("QUORVANTISADMIN.INI"));
    }
    QTemporaryDir dir;
    QString path;
};

}  // namespace

TEST(IniRead, FollowsTheWindowsLookupRules) {
    struct Case {
        const char* section;
        const char* key;
        const char* defaultValue;
        // Counts the closing zero as the Windows call does, so 4 leaves room for three characters
        // and abcdef comes back as abc. Sizes 1 and 0 both leave nothing.
        int buffer;
        QString expected;
    };
    // The default is returned only when the key is not found. It has its own rules: it loses
    // trailing blanks and is cut to the buffer, while blanks inside a quoted value survive.
    const Case cases[] = {
        {"SYSTEM", "storage_mode", "user", 256, "Legacy"},           // blanks around value trimmed
        {"system", "STORAGE_MODE", "user", 256, "Legacy"},           // case-insensitive section and key
        {"SYSTEM", "AckTimerDelay", "", 256, "100"},                  // indented key line
        {"SYSTEM", "Quoted", "", 256, "  spaced  "},                  // one pair of quotes removed
        {"SYSTEM", "Single", "", 256, "x"},
        {"SYSTEM", "HalfQuoted", "", 256, "\"abc"},                   // unmatched quote stays
        {"SYSTEM", "Empty", "dflt", 256, ""},                         // present but empty is not missing
        {"SYSTEM", "not a key line", "dflt", 256, "dflt"},            // no '=' -> not a key
        {"SYSTEM", ";Commented", "dflt", 256, "dflt"},                // comment line
        {"SYSTEM", "Dup", "", 256, "first"},                          // first key wins
        {"SYSTEM", "Hidden", "dflt", 256, "dflt"},                    // second [system] is never read
        {"SYSTEM", "Euro", "", 256, QStringLiteral("\u20ac 5")},      // Windows-1252 text
        {"SYSTEM", "orphan", "dflt", 256, "dflt"},                    // keys before any section
        {"servers", "MRU1", "", 256, "10.0.0.1"},                     // "[ servers ]", LF-only line end
        {"SYSTEM", "Long", "", 6, "01234"},                           // cut to buffer - 1
        {"SYSTEM", "Long", "", 1, ""},
        {"SYSTEM", "Long", "", 0, ""},
        {"SYSTEM", "missing", "abcdef  ", 256, "abcdef"},             // default: trailing blanks dropped
        {"SYSTEM", "missing", "abcdef", 4, "abc"},                    // default cut as well
        {"NOSUCH", "storage_mode", "user", 256, "user"},
        {"Empty Section", "anything", "d", 256, "d"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini::getString(kReadFixture, c.section, c.key, c.defaultValue, c.buffer), c.expected)
            << "[" << c.section << "] " << c.key << " buffer " << c.buffer;
}

TEST(IniRead, ListsKeysAndSectionsInFileOrder) {
    // Listing does not merge names, so Dup and dup both appear although a read finds only the
    // first. Keys of the second [system] section are absent, as this section is passed over.
    EXPECT_EQ(ini::keys(kReadFixture, "system"),
              QStringList({"storage_mode", "AckTimerDelay", "Quoted", "Single", "HalfQuoted", "Empty", "Dup",
                           "dup", "Euro", "Long"}));
    // A section without keys and a section that does not exist give the same empty list; only the
    // list of sections tells them apart.
    EXPECT_EQ(ini::keys(kReadFixture, "Empty Section"), QStringList());
    EXPECT_EQ(ini::keys(kReadFixture, "nosuch"), QStringList());
    // Here the repeated section does appear, in its own spelling, since sections are listed as
    // they stand in the file.
    EXPECT_EQ(ini::sections(kReadFixture), QStringList({"SYSTEM", "servers", "system", "Empty Section"}));
}

TEST_F(IniFile, MissingFileGivesDefaultsAndNothingIsCreatedByReadsOrDeletes) {
    EXPECT_EQ(ini::getString(path, "SYSTEM", "AckTimerDelay", "100"), "100");
    EXPECT_TRUE(ini::keys(path, "SYSTEM").isEmpty());
    EXPECT_TRUE(ini::sections(path).isEmpty());
    // Deleting something that is not there counts as success, and it must not create the file in
    // order to say so.
    EXPECT_TRUE(ini::deleteKey(path, "SYSTEM", "x"));
    EXPECT_TRUE(ini::deleteSection(path, "SYSTEM"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFile, WriteCreatesFileSectionAndKeyWithCrLf) {
    ASSERT_TRUE(ini::writeString(path, "SYSTEM", "current_server", "10.1.1.1"));
    EXPECT_EQ(readBytes(path), "[SYSTEM]\r\ncurrent_server=10.1.1.1\r\n");
    ASSERT_TRUE(ini::writeString(path, "SERVERS", "mru1", "alpha"));
    // The file did not end in a blank line, so one is put in to set the new section apart. The
    // first section had nothing before it and got none.
    EXPECT_EQ(readBytes(path), "[SYSTEM]\r\ncurrent_server=10.1.1.1\r\n\r\n[SERVERS]\r\nmru1=alpha\r\n");
    EXPECT_EQ(ini::getString(path, "servers", "MRU1"), "alpha");
}

TEST_F(IniFile, WritePlacesKeysTheWayWindowsDoes) {
    struct Case {
        const char* name;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    };
    // A replaced line is built anew from the key as the file spells it: the indented AckTimerDelay
    // line with blanks around its value becomes AckTimerDelay=250, although the call spelled the
    // key in lower case. The rest keeps its text, but LF ends turn into CRLF throughout. A new key
    // goes right after the last key line of its section; comments and blank lines after that line
    // move down.
    const Case cases[] = {
        {"replace keeps key spelling and other lines",
         "; top\n[System]\nfoo\n  AckTimerDelay = 100  \nX=1\n", "SYSTEM", "acktimerdelay", "250",
         "; top\r\n[System]\r\nfoo\r\nAckTimerDelay=250\r\nX=1\r\n"},
        {"new key after the last key, before trailing blanks and the next section",
         "[A]\r\nk1=1\r\n;note\r\nk2=2\r\n\r\n\r\n[B]\r\nb=1\r\n", "a", "k3", "3",
         "[A]\r\nk1=1\r\n;note\r\nk2=2\r\nk3=3\r\n\r\n\r\n[B]\r\nb=1\r\n"},
        {"new key after the last key line, ahead of a trailing comment",
         "[A]\r\nk1=1\r\n; end of A\r\n", "A", "k2", "2",
         "[A]\r\nk1=1\r\nk2=2\r\n; end of A\r\n"},
        {"section without keys gets the key right under its header",
         "[A]\r\n\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"only the first of two same-named sections is written",
         "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", "A", "k", "9", "[A]\r\nk=9\r\n[a]\r\nk=2\r\n"},
        {"new section after an existing blank line adds no second one",
         "[A]\r\nk=1\r\n\r\n", "B", "x", "y", "[A]\r\nk=1\r\n\r\n[B]\r\nx=y\r\n"},
        {"new section in an empty file", "", "B", "x", "y", "[B]\r\nx=y\r\n"},
        {"file without final line end", "[A]\r\nk=1", "A", "j", "2", "[A]\r\nk=1\r\nj=2\r\n"},
        {"value written as Windows-1252, unmappable as '?'", "", "S", "k", "\u20ac\u0100",
         QByteArray("[S]\r\nk=\x80?\r\n")},
    };
    for (const Case& c : cases) {
        writeBytes(path, c.before);
        // The same path is rewritten for each case, so the cache is emptied to make the write
        // start from the bytes just stored.
        ini::clearCache();
        // The value goes through UTF-8 because one case has characters outside ASCII: the euro
        // sign becomes byte 0x80, while U+0100 has no place in Windows-1252.
        EXPECT_TRUE(ini::writeString(path, c.section, c.key, QString::fromUtf8(c.value))) << c.name;
        EXPECT_EQ(readBytes(path), c.after) << c.name;
    }
}

TEST_F(IniFile, WriteRefusesNamesAndValuesThatWouldBecomeOtherLines) {
    const QByteArray before = "[A]\r\nk=1\r\n";
    struct Case { const char* section; const char* key; const char* value; };
    // Written out, these would read back as something else. A line break in a value would start a
    // new line, even a new section; a=b with the value v would read as key a with the value b=v; a
    // key starting with a semicolon would be a comment. Empty names are refused too.
    const Case cases[] = {
        {"A", "k", "1\r\n[SYSTEM]\r\nAutoUser=evil"},
        {"A", "k", "line\nbreak"},
        {"A", "k\nx", "v"},
        {"A]\r\n[B", "k", "v"},
        {"", "k", "v"},
        {"A", "", "v"},
        {"A", "a=b", "v"},
        {"A", ";k", "v"},
        {"A", "[k]", "v"},
    };
    for (const Case& c : cases) {
        writeBytes(path, before);
        EXPECT_FALSE(ini::writeString(path, c.section, c.key, c.value)) << c.section << "/" << c.key;
        // A refused write must leave the file exactly as it was, not partly changed.
        EXPECT_EQ(readBytes(path), before);
    }
}

TEST_F(IniFile, WriteFailsWhenTheFolderIsMissing) {
    // A write creates a missing file but not the folders above it, and reports this as failure.
    EXPECT_FALSE(ini::writeString(dir.filePath("no/such/folder/x.ini"), "A", "k", "v"));
}

TEST_F(IniFile, DeletesKeysAndSectionsKeepingTheRest) {
    const QByteArray before = "; c\r\n[A]\r\nk1=1\r\nK2=2\r\n\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n";
    writeBytes(path, before);
    ASSERT_TRUE(ini::deleteKey(path, "a", "k2"));
    // The key is found despite its other case. Only its own line goes; the blank line before [B]
    // stays.
    EXPECT_EQ(readBytes(path), "; c\r\n[A]\r\nk1=1\r\n\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n");
    // Read through the same cache as before, so this also shows that the deletion reached it.
    EXPECT_EQ(ini::getString(path, "A", "K2", "gone"), "gone");

    ASSERT_TRUE(ini::deleteSection(path, "b"));
    // A section runs from its header to the line before the next header. The blank line above [B]
    // therefore belongs to [A] and is still there.
    EXPECT_EQ(readBytes(path), "; c\r\n[A]\r\nk1=1\r\n\r\n[C]\r\nc=1\r\n");
    ASSERT_TRUE(ini::deleteSection(path, "A"));
    // Now that blank line goes along with [A], while the comment above the header lies outside the
    // section and stays.
    EXPECT_EQ(readBytes(path), "; c\r\n[C]\r\nc=1\r\n");

    // Deleting what is not there leaves the file untouched.
    ASSERT_TRUE(ini::deleteKey(path, "C", "nosuch"));
    ASSERT_TRUE(ini::deleteSection(path, "nosuch"));
    EXPECT_EQ(readBytes(path), "; c\r\n[C]\r\nc=1\r\n");
}

TEST_F(IniFile, ReadsSeeChangesMadeBehindTheCache) {
    // Same size, rewritten in place in quick succession: file times tick coarsely, so many of
    // these rewrites keep size, inode and times, and the cache must still not answer stale.
    for (int round = 0; round < 200; ++round) {
        // Both values have three letters, so the file size is the same in each round and cannot
        // give the change away.
        const QByteArray value = round % 2 ? "two" : "one";
        writeBytes(path, "[A]\r\nk=" + value + "\r\n");
        // Stops at the first stale answer, since the rounds after it would add nothing but
        // repeated failures.
        ASSERT_EQ(ini::getString(path, "A", "k"), QString::fromLatin1(value)) << "round " << round;
    }
    ASSERT_TRUE(QFile::remove(path));
    // With the file gone the cached content must not be used either, so the default comes back.
    EXPECT_EQ(ini::getString(path, "A", "k", "dflt"), "dflt");
    ASSERT_TRUE(ini::writeString(path, "A", "k", "three"));
    EXPECT_EQ(ini::getString(path, "A", "k"), "three");
    // The removed file was made anew by the write, and its key list must come from the new
    // content.
    EXPECT_EQ(ini::keys(path, "A"), QStringList({"k"}));
}
