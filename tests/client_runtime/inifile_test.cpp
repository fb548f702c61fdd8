/*
 * Checks how INI settings are looked up, converted and rewritten, down to the exact bytes left in
 * the file. A section number selects both the file and the header inside it; the calls ending in
 * _in take these two by name instead. Reading copies a value or a default into the caller's
 * buffer. Writing goes through one shared work buffer, which limits the size of a file that can be
 * changed, while larger files can still be read. A refused write must leave the file as it was.
 */
#include <string>
#include <vector>

#include "runtime_fixture.h"

namespace {

using KvrIni = RuntimeDir;

// The buffer starts as "UNTOUCHED", so a call that writes nothing can be told from one that
// delivered the default.
std::string get(int section, const char* key, const char* def = "DEF") {
    char out[128] = "UNTOUCHED";
    ini_get_string(section, key, def, out, sizeof out);
    return out;
}

TEST_F(KvrIni, ReadTable) {
    write("quorvant.ini",
          "; comment line\r\n"
          "[Defaults]\r\n"
          "  Host_IP =  10.0.0.7  \r\n"
          "host_port=0x0BBE\r\n"
          "tx_limit=03006\r\n"
          "dup=first\r\n"
          "dup=second\r\n"
          "empty=\r\n"
          "noequals line\r\n"
          "host=short\r\n"
          "=nokey\r\n"
          "hexkey=1F5304\r\n"
          "tabbed\t=\tvalue with spaces\t \r\n"
          "[echotest]\r\n"
          "only_echo=1\r\n"
          "echo_size=5\r\n");
    // Section 1 is found as [Defaults] although the case differs, 3 is [echotest], and 2 has no
    // header in this file. A present key with an empty value is treated like a missing one.
    struct Case { int section; const char* key; const char* want; };
    const Case cases[] = {
        {1, "host_ip", "10.0.0.7"},             // case and blanks around key and value
        {1, "HOST_IP", "10.0.0.7"},
        {1, "dup", "first"},                    // the first of a duplicate key
        {1, "empty", "DEF"},                    // an empty value gives the default
        {1, "missing", "DEF"},
        {1, "only_echo", "DEF"},                // a key of another section is not found
        {3, "echo_size", "5"},
        {3, "host_ip", "DEF"},
        {1, "host_name", "DEF"},                // "host" is only a leading part: no match
        {1, "tabbed", "value with spaces"},
        {1, "nokey", "DEF"},
        {2, "host_ip", "DEF"},                  // section missing from the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(get(c.section, c.key), c.want);
    }
    // A key that is a leading part of a file key does not match either.
    EXPECT_EQ(get(1, "hos"), "DEF");
    // An empty requested key does not match the line "=nokey".
    EXPECT_EQ(get(1, ""), "DEF");
}

TEST_F(KvrIni, NumbersFollowTheScanfRules) {
    write("quorvant.ini",
          "[defaults]\nhost_port=0x0BBE\nocta=03006\ndec=3006\nneg=-12\nbad=xyz\nhk=1F5304\n"
          "hk0x=0x011B00\n");
    // The prefix chooses the base: 0x0BBE is 11 * 256 + 11 * 16 + 14 = 3006, while the leading
    // zero makes 03006 octal, 3 * 512 + 6 = 1542. A port written with a leading zero is therefore
    // a different port.
    EXPECT_EQ(ini_get_int(1, "host_port", 1), 3006);
    EXPECT_EQ(ini_get_int(1, "octa", 1), 1542);
    EXPECT_EQ(ini_get_int(1, "dec", 1), 3006);
    EXPECT_EQ(ini_get_int(1, "neg", 1), -12);
    EXPECT_EQ(ini_get_int(1, "bad", 77), 77);
    EXPECT_EQ(ini_get_int(1, "missing", 77), 77);
    // ini_get_hex reads base 16 with or without 0x. Text with no usable digits gives the default,
    // as in the decimal reader.
    EXPECT_EQ(ini_get_hex(1, "hk", 0), 0x1F5304u);
    EXPECT_EQ(ini_get_hex(1, "hk0x", 0), 0x011B00u);
    EXPECT_EQ(ini_get_hex(1, "bad", 0xAB), 0xABu);
}

// A missing file differs from a missing key: the text reader returns 0 and does not even copy the
// default, so callers must fill their buffer beforehand. The integer reader does return its
// default.
TEST_F(KvrIni, MissingFileLeavesTheCallersText) {
    char out[16] = "callers";
    EXPECT_EQ(ini_get_string(1, "host_ip", "dflt", out, sizeof out), 0);
    EXPECT_STREQ(out, "callers");
    EXPECT_EQ(ini_get_int(1, "host_port", 42), 42);
}

TEST_F(KvrIni, ValueIsCutToTheCallersSize) {
    write("quorvant.ini", "[defaults]\nname=abcdefghij   \n");
    // The size includes the closing NUL, so five bytes hold four characters, and the result counts
    // the characters copied rather than the full length of the value.
    char out[5];
    EXPECT_EQ(ini_get_string(1, "name", "", out, sizeof out), 4);
    EXPECT_STREQ(out, "abcd");
}

TEST_F(KvrIni, ValueEndsAtItsFirstNulByte) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal with its NUL bytes; as a plain C string it would end
    // after 10.0.0.7.
    write("quorvant.ini", "[defaults]\nhost_ip=10.0.0.7\0\0\0junk\nnul=\0x\n"s);
    char out[16];
    EXPECT_EQ(ini_get_string(1, "host_ip", "", out, sizeof out), 8);
    EXPECT_STREQ(out, "10.0.0.7");
    // A value starting with NUL counts as empty, and the result 3 is the length of the default
    // copied in its place.
    EXPECT_EQ(ini_get_string(1, "nul", "DEF", out, sizeof out), 3);   // nothing before it: the default
    EXPECT_STREQ(out, "DEF");
}

// One rewrite: the file before, the value to set, and the exact bytes expected after. An empty
// value asks for the key to be removed.
struct WriteCase {
    const char* name;
    const char* before;     // nullptr: no file
    int section;
    const char* key;
    const char* value;
    const char* after;
};

TEST_F(KvrIni, WriteTable) {
    // Only the line being written gets CRLF; untouched lines keep their endings, so a file may end
    // up with both kinds. An incomplete last line is finished first, since the new text would
    // otherwise join it: "a=1" and "k=2" would become "a=1k=2".
    const WriteCase cases[] = {
        {"new file", nullptr, 1, "host_ip", "10.1.1.1", "[defaults]\r\nhost_ip=10.1.1.1\r\n"},
        {"replace in place, keep the rest",
         "; top\n[defaults]\nHost_IP = 1.2.3.4\nother=1\n",
         1, "host_ip", "5.6.7.8", "; top\n[defaults]\nhost_ip=5.6.7.8\r\nother=1\n"},
        {"duplicate key: the first is replaced",
         "[defaults]\r\nk=1\r\nk=2\r\n", 1, "k", "9", "[defaults]\r\nk=9\r\nk=2\r\n"},
        {"key of another section untouched, new key before the next header",
         "[defaults]\r\na=1\r\n[echotest]\r\nk=1\r\n", 1, "k", "2",
         "[defaults]\r\na=1\r\nk=2\r\n[echotest]\r\nk=1\r\n"},
        {"key appended at the end of the last section",
         "[echotest]\r\nx=1\r\n[defaults]\r\na=1\r\n", 1, "k", "2",
         "[echotest]\r\nx=1\r\n[defaults]\r\na=1\r\nk=2\r\n"},
        {"missing section appended", "[echotest]\r\nx=1\r\n", 1, "k", "2",
         "[echotest]\r\nx=1\r\n[defaults]\r\nk=2\r\n"},
        {"last line without line ending repaired", "[defaults]\r\na=1", 1, "k", "2",
         "[defaults]\r\na=1\r\nk=2\r\n"},
        {"repair before an appended section", "[echotest]\nx=1", 1, "k", "2",
         "[echotest]\nx=1\r\n[defaults]\r\nk=2\r\n"},
        {"lone CR at the end completed before an appended section", "[echotest]\r\nx=1\r", 1, "k", "2",
         "[echotest]\r\nx=1\r\n[defaults]\r\nk=2\r\n"},
        {"lone CR at the end completed before a new key", "[defaults]\r\na=1\r", 1, "k", "2",
         "[defaults]\r\na=1\r\nk=2\r\n"},
        {"leading-part key is a different key",
         "[defaults]\r\nhost=1\r\n", 1, "host_ip", "10.0.0.1",
         "[defaults]\r\nhost=1\r\nhost_ip=10.0.0.1\r\n"},
        {"empty file key is a different key",
         "[defaults]\r\n=x\r\n", 1, "k", "1", "[defaults]\r\n=x\r\nk=1\r\n"},
        {"empty value removes the key", "[defaults]\r\na=1\r\nk=2\r\nb=3\r\n", 1, "k", "",
         "[defaults]\r\na=1\r\nb=3\r\n"},
        {"empty value adds nothing", "[defaults]\r\na=1\r\n", 1, "k", "",
         "[defaults]\r\na=1\r\n"},
        {"session file", nullptr, 4, "session_id", "12345", "[defaults]\r\nsession_id=12345\r\n"},
        {"section with blank in name", "[defaults]\r\n", 2, "port", "7",
         "[defaults]\r\n[Protocol TCPIP]\r\nport=7\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sections can live in different files, as the session file case shows. Removing the file
        // first keeps an earlier case from supplying content where none is expected.
        const char* file = ini_section_file(c.section);
        std::filesystem::remove(file);
        if (c.before) write(file, c.before);
        ASSERT_EQ(ini_write_value(c.section, c.key, c.value), 0);
        if (c.before == nullptr && *c.value == '\0') EXPECT_FALSE(exists(file));
        else EXPECT_EQ(read(file), c.after);
    }
}

// Removing a key from a file that does not exist counts as done, and must not leave an empty file
// behind.
TEST_F(KvrIni, EmptyValueWithoutFileCreatesNothing) {
    EXPECT_EQ(ini_write_value(1, "k", ""), 0);
    EXPECT_FALSE(exists("quorvant.ini"));
}

TEST_F(KvrIni, RepairIsLogged) {
    // Opened before the write, so that the message about the repaired line has somewhere to go.
    log_open(false);
    write("quorvant.ini", "[defaults]\r\na=1");
    ASSERT_EQ(ini_write_value(1, "k", "2"), 0);
    EXPECT_NE(read("quorvant.log").find("Adding a CRLF to 1\r\n"), std::string::npos);
}

TEST_F(KvrIni, KeyLineIsCutTo79Characters) {
    // The limit covers key, equals sign and value together: "key=" takes 4 characters and leaves
    // 75 of the 100. The CRLF comes on top.
    std::string value(100, 'v');
    ASSERT_EQ(ini_write_value(1, "key", value.c_str()), 0);
    EXPECT_EQ(read("quorvant.ini"), "[defaults]\r\nkey=" + std::string(75, 'v') + "\r\n");
}

TEST_F(KvrIni, FilesOverTheLimitAreReadButNotChanged) {
    // The long comment line alone exceeds the 8192 bytes a rewrite can handle, while the wanted
    // key stands before it.
    std::string big = "[defaults]\r\nhost_port=1234\r\n;" + std::string(8200, 'x') + "\r\n";
    write("quorvant.ini", big);
    EXPECT_EQ(ini_get_int(1, "host_port", 0), 1234);
    EXPECT_EQ(ini_write_value(1, "host_port", "99"), ST_FILE_SIZE);
    EXPECT_EQ(read("quorvant.ini"), big);

    // Exactly 8192 bytes can be rewritten when the result still fits.
    std::string fits = "[defaults]\r\nk=1\r\n;";
    // Fills up to the limit, with 2 bytes held back for the CRLF.
    fits += std::string(8192 - fits.size() - 2, 'y') + "\r\n";
    ASSERT_EQ(fits.size(), 8192u);
    write("quorvant.ini", fits);
    // Replacing "1" by "2" keeps the length at 8192. The next value, "12345", is four characters
    // longer and would need 8196.
    EXPECT_EQ(ini_write_value(1, "k", "2"), 0);
    // A result that would outgrow the buffer is refused and the file kept.
    EXPECT_EQ(ini_write_value(1, "k", "12345"), ST_FILE_SIZE);
    // Still 2, the value from the last write that succeeded.
    EXPECT_EQ(ini_get_int(1, "k", 0), 2);
}

TEST_F(KvrIni, StatusCodes) {
    EXPECT_EQ(ini_write_value(0, "k", "1"), ST_BAD_SECTION);
    EXPECT_EQ(ini_write_value(12, "k", "1"), ST_BAD_SECTION);
    // Without a work buffer a write fails before it touches the file. The fixture's buffer is put
    // back at once because the checks below need it.
    ini_set_buffer(nullptr);
    EXPECT_EQ(ini_write_value(1, "k", "1"), ST_NO_MEMORY);
    ini_set_buffer(buffer_);
    std::filesystem::create_directory("quorvant.ini.dir");
    // The folder x does not exist, so the file can neither be opened nor created.
    EXPECT_EQ(ini_write_value_in("quorvant.ini.dir/x/y.ini", "defaults", "k", "1"), ST_CREATE);
    write("locked.ini", "[defaults]\r\n");
    std::filesystem::permissions("locked.ini", std::filesystem::perms::none);
    // Root is not held back by permission bits, so the open would succeed and the expected code
    // would not come.
    if (geteuid() != 0) {
        EXPECT_EQ(ini_write_value_in("locked.ini", "defaults", "k", "1"), ST_OPEN);
    }
}

// The number is stored as signed decimal text, through the same file layout as a text value.
TEST_F(KvrIni, IntegerWrite) {
    ASSERT_EQ(ini_write_int(1, "host_port", -5), 0);
    EXPECT_EQ(read("quorvant.ini"), "[defaults]\r\nhost_port=-5\r\n");
}

}  // namespace
