// File transfer on the program folder: names the server may use, byte-exact writes and reads,
// the temporary names of a client program and the main INI file, the self-update and its
// backup, and the signature a received program must carry.
#include <sodium.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "client.h"
#include "filexfer.h"
#include "inifile.h"
#include "pump.h"
#include "runtime_fixture.h"
#include "session.h"
#include "sessionstate.h"

namespace {

// The transfer services keep their folder and their one open file as state of the process, so the
// fixture resets both around each test. Helpers follow the order a server uses: open, then write
// or read, then close. A fresh signing key pair stands in for the publisher of updates; the public
// half reaches the client only through update_key in quorvant.ini.
class FileTransfer : public RuntimeDir {
protected:
    void SetUp() override {
        RuntimeDir::SetUp();
        // The base SetUp has to run first, because the folder handed over here is the one it
        // prepared.
        file_transfer_set_folder(dir_);
        file_transfer_reset();
        log_open(true);
        // sodium_init gives 0 the first time, 1 when the library is already set up and -1 on
        // failure. Later tests in the same process get 1, hence the check for at least 0.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk_, sk_);
    }
    // Undoes the process-wide settings before the base class takes its folder down. Doing it here
    // rather than at the end of a test also covers a test that an ASSERT ended early.
    void TearDown() override {
        file_transfer_reset();
        file_transfer_set_folder({});
        // Null takes out the substitute rename, which would otherwise make later self-updates in
        // this process fail.
        self_update_set_rename(nullptr);
        relaunch_set_fallback({});
        RuntimeDir::TearDown();
    }
    // Gives back only the result code and drops the reply, so a test that needs the length or the
    // data has to call the service itself. After a 0 the file stays open until a close or a reset.
    static int open(int mode, const std::string& name) {
        FileReply r;
        return service_file_open(mode, name.data(), name.size(), r);
    }
    // Sends data in pieces of at most FILE_WRITE_MAX bytes. Empty data makes no write call, so
    // open and close alone must produce the empty file. With commit 1 the close installs a program
    // or INI file; with 0 it stays under its temporary name. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    static void put(const std::string& name, const std::string& data, int commit = 0) {
        ASSERT_EQ(open(FILE_WRITE, name), 0);
        for (std::size_t at = 0; at < data.size(); at += FILE_WRITE_MAX) {
            const std::string part = data.substr(at, FILE_WRITE_MAX);
            ASSERT_EQ(service_file_write(part.data(), part.size()), static_cast<int>(part.size()));
        }
        service_file_close(commit);
    }
    // The file read back in reads of 384 bytes; reads counts them.
    static std::string get(const std::string& name, int* reads = nullptr) {
        // ASSERT macros need a function returning void, so failures here are noted with EXPECT and
        // the loop has to end by itself.
        FileReply r;
        EXPECT_EQ(service_file_open(FILE_READ, name.data(), name.size(), r), 0);
        std::string data;
        int n = 0;
        // Only the first read carries restart 1; the following ones continue where the last
        // stopped.
        for (int restart = 1;; restart = 0) {
            const int got = service_file_read(restart, FILE_READ_MAX, r);
            EXPECT_GE(got, 0);
            ++n;
            data += r.data;
            // Tested after the append, because the end flag arrives together with the last bytes.
            // The check on got ends the loop when a read fails with -1 and never reports the end.
            if (r.eof || got <= 0) break;
        }
        service_file_close(0);
        if (reads) *reads = n;
        return data;
    }
    // Detached Ed25519 signature in raw bytes. Its length is fixed at crypto_sign_BYTES, so the
    // length output can be null.
    std::string signature(const std::string& data) const {
        std::string sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.data()), data.size(), sk_);
        return sig;
    }
    // The signature file of a program: the signature of version, NUL, program; then the version.
    std::string signature_file(const std::string& program, const std::string& version = KVR_VERSION) const {
        // The version is part of the signed bytes, so changing the text after the signature makes
        // the check fail. The NUL is built with a count because a "\0" literal would convert to an
        // empty string and drop the separator.
        return signature(version + std::string(1, '\0') + program) + version;
    }
    std::string key_hex() const {
        // Two digits for each key byte and the closing NUL: 2 * 32 + 1 = 65.
        char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
        sodium_bin2hex(hex, sizeof hex, pk_, sizeof pk_);
        return hex;
    }
    // Directory order is unspecified, so the names are sorted to let two listings be compared. It
    // looks at the top level only; what is inside a subfolder has to be checked apart.
    static std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string read_log() { return read("quorvant.log"); }
    unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk_[crypto_sign_SECRETKEYBYTES];
};

TEST_F(FileTransfer, NamesThatLeaveTheFolderAreRefusedAndNothingIsTouched) {
    // A service that cut "../x" down to its last part would hit this file, and its removal would
    // show in the listing.
    write("x", "outside");
    std::filesystem::create_directory("a");
    write("a/b", "inside a");
    const auto before = listing();
    // Both slash and backslash count as separators, although a backslash is an ordinary character
    // in a Linux file name. The empty name is refused in the same way.
    for (const char* name : {"../x", "/tmp/x", "a/b", "a\\b", "..", "", "x\\..\\y"}) {
        SCOPED_TRACE(name);
        for (int mode : {FILE_WRITE, FILE_APPEND, FILE_READ}) EXPECT_EQ(open(mode, name), -1);
        EXPECT_EQ(service_file_write("z", 1), -1) << "no file is open";
        EXPECT_EQ(service_file_remove(name, std::strlen(name)), -1);
    }
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(read("a/b"), "inside a");
    // An unknown mode has its own code, -2, apart from the -1 of a refused name, and it must not
    // create the file.
    EXPECT_EQ(open(3, "fine"), -2) << "an unknown mode";
    EXPECT_FALSE(exists("fine"));
}

TEST_F(FileTransfer, WritesAndReadsAreByteExactAcrossTheWriteAndReadSizes) {
    std::string all;
    // Holds each byte value once, so a newline translation or a stop at NUL would change the
    // result.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string big(1 << 20, '\0');
    // Neighbouring bytes differ irregularly, which makes a lost or swapped piece visible. For i =
    // 1, 7919 >> 3 is 989, kept as 221; for i = 2, 15838 >> 3 is 1979, kept as 187.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) >> 3);
    // The second value is the number of 384-byte reads. Exactly 384 bytes need one, since the end
    // comes with them and no empty read follows; 385 need two (384 + 1); 1048576 / 384 is 2730.67,
    // so 2731. An empty file still costs one read.
    const std::pair<std::string, int> cases[] = {
        {"", 1}, {"a", 1}, {std::string(384, 'b'), 1}, {std::string(385, 'c'), 2}, {std::string(511, 'd'), 2},
        {std::string(512, 'e'), 2}, {std::string(513, 'f'), 2}, {all, 1}, {big, 2731},
    };
    for (const auto& [data, reads] : cases) {
        SCOPED_TRACE(data.size());
        // The same name is used again in each round, so the 256-byte case following the 513-byte
        // one also proves that FILE_WRITE drops the old content.
        put("data.bin", data);
        EXPECT_EQ(read("data.bin"), data);
        int n = 0;
        EXPECT_EQ(get("data.bin", &n), data);
        EXPECT_EQ(n, reads) << "the end is reported with the last bytes";
    }
    FileReply r;
    // Appends to what the last round left, the 1 MiB text. The size in the reply is the length
    // before the two new bytes.
    ASSERT_EQ(service_file_open(FILE_APPEND, "data.bin", 8, r), 0);
    EXPECT_EQ(r.size, 1 << 20) << "open tells the length";
    service_file_write("++", 2);
    service_file_close(0);
    EXPECT_EQ(read("data.bin"), big + "++");
    EXPECT_EQ(service_file_read(0, 10, r), -1) << "no file is open";
}

TEST_F(FileTransfer, ProgramAndIniArriveUnderTemporaryNamesAndOnlyWholeNamesCount) {
    write("kvrwin32", "running program");
    // Wire names match without regard to case. A write to the program goes to qv.rft.exe, so the
    // running file is untouched until a commit.
    put("KVRWIN32.EXE", "new program");
    EXPECT_EQ(read("qv.rft.exe"), "new program") << "closed without commit: left in the folder";
    EXPECT_EQ(read("kvrwin32"), "running program");
    EXPECT_EQ(get("kvrwin32.exe"), "running program") << "reading takes the program itself";
    // "kvr" is just the beginning of the program's name and "kvrwin32.exe.old" goes on after it.
    // Neither may be redirected, which the unchanged qv.rft.exe below confirms.
    put("kvr", "three letters");
    EXPECT_EQ(read("kvr"), "three letters");
    put("kvrwin32.exe.old", "longer name");
    EXPECT_EQ(read("kvrwin32.exe.old"), "longer name");
    EXPECT_EQ(read("qv.rft.exe"), "new program");

    write("quorvant.ini", "[defaults]\nold=1\n");
    // Commit moves the received INI into place and keeps the former one as quorvant.bak. Unlike a
    // new program, it asks for no restart.
    put("Quorvant.INI", "[defaults]\nnew=1\n", 1);
    EXPECT_EQ(read("quorvant.ini"), "[defaults]\nnew=1\n");
    EXPECT_EQ(read("quorvant.bak"), "[defaults]\nold=1\n");
    EXPECT_FALSE(exists("qv.rft.ini"));
    EXPECT_FALSE(file_restart_pending());
}

TEST_F(FileTransfer, SelfUpdateNeverLeavesTheTargetMissing) {
    write("target", "one");
    write("received", "two");
    // Returns 1 when the target was replaced and 0 when not. The old content goes to the target's
    // name with .bak added.
    EXPECT_EQ(self_update("received", "target"), 1);
    EXPECT_EQ(read("target"), "two");
    EXPECT_EQ(read("target.bak"), "one");
    write("received", "three");
    EXPECT_EQ(self_update("received", "target"), 1);
    EXPECT_EQ(read("target.bak"), "two") << "one backup: the latest";

    // The last rename fails: the target stays as it was, the backup beside it.
    self_update_set_rename([](const char*, const char*) {
        errno = EXDEV;
        return -1;
    });
    write("received", "four");
    // The backup is made before the last rename, so after the failure target and target.bak both
    // hold "three". The received file keeps its name and content.
    EXPECT_EQ(self_update("received", "target"), 0);
    EXPECT_EQ(read("target"), "three");
    EXPECT_EQ(read("target.bak"), "three");
    EXPECT_EQ(read("received"), "four");
    self_update_set_rename(nullptr);

    // The backup cannot be made: nothing moves.
    std::filesystem::remove("target.bak");
    // A directory with something in it cannot be replaced by a file, so the backup step fails even
    // when the tests run as root. The old backup file is removed first, as its name is needed for
    // the directory.
    std::filesystem::create_directories("target.bak/keep");
    EXPECT_EQ(self_update("received", "target"), 0);
    EXPECT_EQ(read("target"), "three");
    EXPECT_NE(read_log().find("e=203, file=target"), std::string::npos);
    // With no received file the update fails before a target is made.
    EXPECT_EQ(self_update("absent", "fresh"), 0) << "nothing received";
    EXPECT_FALSE(exists("fresh"));
}

// Each case sends a signature file and then the program, and checks the decision taken when the
// program is closed with commit. Refusal and installation must both clean up what was received.
TEST_F(FileTransfer, ReceivedProgramIsInstalledOnlyWithAValidSignature) {
    const std::string program = "#!/bin/sh\necho new\n";
    const std::string sig = signature_file(program);
    // One flag, installed, drives the expectations on result, content, backup and restart.
    // Versions compare part by part: 12.10 is newer than the running 12.1.0 because 10 exceeds 1
    // in the second part. The case named newer joins the signature made for 12.0.9 to the text
    // 12.2.0, so the signed bytes no longer agree. The key of 64 'z' has the right length for 32
    // bytes but no hexadecimal digits.
    struct Case {
        const char* what;
        std::string key;
        bool send_signature;
        std::string signature;
        bool installed;
        const char* log;
    } cases[] = {
        {"no key set", "", true, sig, false, "update refused: no update_key is set"},
        {"no signature", key_hex(), false, sig, false, "update refused: no signature"},
        {"another program signed", key_hex(), true, signature_file(program + "x"), false, "the signature does not match"},
        {"key not hexadecimal", std::string(64, 'z'), true, sig, false, "update_key is not 32 bytes"},
        {"the program alone signed, no version", key_hex(), true, signature(program), false, "no version"},
        {"an older version", key_hex(), true, signature_file(program, "12.0.9"), false,
         "update refused: version 12.0.9 is older than 12.1.0"},
        {"an older version named newer", key_hex(), true,
         signature_file(program, "12.0.9").substr(0, crypto_sign_BYTES) + "12.2.0", false, "the signature does not match"},
        {"a version that is no number", key_hex(), true, signature_file(program, "12.x"), false, "no version"},
        {"the running version", key_hex(), true, sig, true, "update version=12.1.0"},
        {"a newer version", key_hex(), true, signature_file(program, "12.10"), true, "update version=12.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        file_transfer_reset();
        // Written again for each case, since the key differs and an installation adds
        // auto_connect=1 to this file.
        write("quorvant.ini", "[defaults]\nupdate_key=" + c.key + "\n");
        write("kvrwin32", "old program");
        // A backup left by an earlier case would make the check on kvrwin32.bak meaningless.
        std::filesystem::remove("kvrwin32.bak");
        // The signature goes first, because closing the program with commit is the moment it is
        // looked for. It is itself closed without commit.
        if (c.send_signature) put("kvrwin32.sig", c.signature);
        // Opened and closed by hand rather than through put, which throws away the close result
        // needed here: 0 for installed, -1 for refused.
        ASSERT_EQ(open(FILE_WRITE, "kvrwin32.exe"), 0);
        service_file_write(program.data(), program.size());
        EXPECT_EQ(service_file_close(1), c.installed ? 0 : -1);
        EXPECT_EQ(read("kvrwin32"), c.installed ? program : "old program");
        EXPECT_EQ(exists("kvrwin32.bak"), c.installed);
        // The received program and its signature are gone after a refusal as well, so a later
        // program cannot be paired with an old signature.
        EXPECT_FALSE(exists("qv.rft.exe"));
        EXPECT_FALSE(exists("kvrwin32.sig"));
        EXPECT_EQ(file_restart_pending(), c.installed);
        EXPECT_NE(read_log().find(c.log), std::string::npos) << read_log();
        if (c.installed) {
            // The program arrives as plain bytes with no mode, so installation has to give the
            // owner the right to execute it.
            EXPECT_EQ(std::filesystem::status("kvrwin32").permissions() & std::filesystem::perms::owner_exec,
                      std::filesystem::perms::owner_exec);
            EXPECT_NE(read("quorvant.ini").find("auto_connect=1"), std::string::npos);
        }
    }
}

// The programs of the folder are never opened or removed by their own names: the wire name
// "kvrwin32" would otherwise replace the program with no signature looked at.
TEST_F(FileTransfer, ProgramsOfTheFolderAreNeverOpenedOrRemovedByTheirOwnNames) {
    write("kvrwin32", "running program");
    write("kvrwin32.bak", "previous program");
    write("monitor", "monitor program");
    write("tool", "another program");
    // Nothing in the name "tool" marks it as a program; the execute bit does. data.txt is the
    // counterpart that stays open to the services.
    std::filesystem::permissions("tool", std::filesystem::perms::owner_all);
    write("data.txt", "plain data");
    // "monitor.bak" does not exist here and is refused all the same, by name. The mixed-case
    // spellings show that case is ignored in this check too.
    for (const char* name : {"kvrwin32", "KVRWIN32", "kvrwin32.bak", "Kvrwin32.BAK", "monitor", "monitor.bak", "tool"}) {
        SCOPED_TRACE(name);
        for (int mode : {FILE_WRITE, FILE_APPEND, FILE_READ}) {
            EXPECT_EQ(open(mode, name), -1) << mode;
            EXPECT_EQ(service_file_write("x", 1), -1) << "nothing is open";
        }
        // -2 means a program of the folder; it differs from the -1 given for an unusable name or a
        // missing file.
        EXPECT_EQ(service_file_remove(name, std::strlen(name)), -2);
    }
    EXPECT_EQ(service_file_remove("kvrwin32.exe", 12), -2) << "the wire name removes nothing either";
    EXPECT_EQ(read("kvrwin32"), "running program");
    EXPECT_EQ(read("kvrwin32.bak"), "previous program");
    EXPECT_EQ(read("monitor"), "monitor program");
    EXPECT_EQ(read("tool"), "another program");
    EXPECT_NE(read_log().find("err: file name refused, a program of the folder. name=|kvrwin32|"), std::string::npos);
    EXPECT_NE(read_log().find("err: remove refused, a program of the folder. name=|kvrwin32.bak|"), std::string::npos);
    // What the services are for still works: the program read under its wire name, plain files.
    EXPECT_EQ(get("kvrwin32.exe"), "running program");
    EXPECT_EQ(get("data.txt"), "plain data");
    put("new.txt", "written");
    EXPECT_EQ(read("new.txt"), "written");
    EXPECT_EQ(service_file_remove("data.txt", 8), 0);
    EXPECT_FALSE(exists("data.txt"));
    // A received program left executable by a failed install does not block the next one.
    write("qv.rft.exe", "left over");
    // An executable file is refused under its own name, but the temporary name is reached through
    // the wire name kvrwin32.exe and must stay writable.
    std::filesystem::permissions("qv.rft.exe", std::filesystem::perms::owner_all);
    put("kvrwin32.exe", "next program");
    EXPECT_EQ(read("qv.rft.exe"), "next program");
}

// The update key decides which programs are installed: a quorvant.ini the server sends takes
// every setting but that one.
TEST_F(FileTransfer, ReceivedIniKeepsTheRunningUpdateKey) {
    const std::string key = key_hex();
    // refused_line is true when the sent key differs from the running one, and an empty or absent
    // key counts as different. Only an identical key passes without a log line.
    struct Case {
        const char* what;
        std::string sent;
        bool refused_line;
    } cases[] = {
        {"another key", "[defaults]\nupdate_key=" + std::string(64, 'a') + "\nhost_port=4000\n", true},
        {"an empty key", "[defaults]\nupdate_key=\nhost_port=4000\n", true},
        {"no key", "[defaults]\nhost_port=4000\n", true},
        {"the same key", "[defaults]\nupdate_key=" + key + "\nhost_port=4000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log runs on through the cases, so the lines are counted before and after each one
        // and the difference is compared. Searching on from at + 1 steps past the match just
        // found.
        auto refusals = [] {
            const std::string log = read_log(), line = "update_key of the received quorvant.ini refused";
            int n = 0;
            for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
            return n;
        };
        const int before = refusals();
        write("quorvant.ini", "[defaults]\nupdate_key=" + key + "\nhost_port=3006\n");
        put("quorvant.ini", c.sent, 1);
        char got[256] = {};
        ini_get_string_in("quorvant.ini", "defaults", "update_key", "", got, sizeof got);
        EXPECT_EQ(std::string(got), key);
        // The running file said 3006, so 4000 proves that the received file was installed and not
        // simply dropped because of its key.
        EXPECT_EQ(ini_get_int(INI_QUORVANT_DEFAULTS, "host_port", 0), 4000) << "the other settings are taken";
        EXPECT_EQ(refusals() - before, c.refused_line ? 1 : 0) << read_log();
    }
    // Without a key of its own the client takes none from the server either.
    write("quorvant.ini", "[defaults]\nhost_port=3006\n");
    // Accepting a key here would let the server choose which programs the client installs. The
    // empty default comes back, so no key was stored.
    put("quorvant.ini", "[defaults]\nupdate_key=" + key + "\n", 1);
    char got[256] = {};
    ini_get_string_in("quorvant.ini", "defaults", "update_key", "", got, sizeof got);
    EXPECT_EQ(std::string(got), "");
}

TEST_F(FileTransfer, TheLogClosesWhileItIsTransferredAndTheCloseOpensItAgain) {
    log_printf("before the transfer\n");
    ASSERT_EQ(open(FILE_READ, "QUORVANT.LOG"), 0);
    // Opening the log for transfer closes the client's own writer. Lines printed meanwhile are
    // lost, not kept for later, as the search for "while it travels" shows.
    EXPECT_FALSE(log_is_open());
    log_printf("while it travels\n");
    // Closing the transfer reopens the log and continues it: the text from before the transfer is
    // still there.
    service_file_close(0);
    EXPECT_TRUE(log_is_open());
    log_printf("after the transfer\n");
    const std::string log = read_log();
    EXPECT_NE(log.find("before the transfer"), std::string::npos);
    EXPECT_EQ(log.find("while it travels"), std::string::npos);
    EXPECT_NE(log.find("after the transfer"), std::string::npos);
}

// Whether this process holds a file descriptor on the file at path.
bool held_open(const std::string& path) {
    // The links in /proc/self/fd hold absolute paths, so the relative name is made absolute with
    // its links resolved. The weak form also accepts a file that does not exist.
    const auto want = std::filesystem::weakly_canonical(path);
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // With an error code a descriptor that vanishes during the walk gives an empty path
        // instead of an exception. Sockets and pipes have link texts that match no file path.
        if (std::filesystem::read_symlink(e.path(), ec) == want) return true;
    }
    return false;
}

// A push the end of the session cuts: the file is closed, what arrived stays under the name it
// was written to, and a close with the commit flag in a later session installs nothing.
TEST_F(FileTransfer, APushCutByTheEndOfTheSessionIsClosedAndNeverCommitted) {
    const std::string ini = "[defaults]\r\nhost_port=3006\r\n";
    // wire is the name the server sends, local the file that really receives the bytes; they
    // differ for the INI file and the program.
    const struct {
        const char* wire;
        const char* local;
    } cases[] = {{"data.txt", "data.txt"}, {"quorvant.ini", "qv.rft.ini"}, {"kvrwin32.exe", "qv.rft.exe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        write("quorvant.ini", ini);
        // Cut in the middle of a value, so an installation of this part would be seen as a changed
        // quorvant.ini.
        const std::string part = "[defaults]\r\nhost_port=9";   // the first chunk only
        ASSERT_EQ(open(FILE_WRITE, c.wire), 0);
        ASSERT_EQ(service_file_write(part.data(), part.size()), static_cast<int>(part.size()));
        // Shows that the probe sees the open file; without this the check after the disconnect
        // could pass for the wrong reason.
        ASSERT_TRUE(held_open(c.local));
        client_disconnect();
        EXPECT_FALSE(held_open(c.local)) << "the cut file is closed";
        EXPECT_EQ(read(c.local), part) << "what arrived stays";
        EXPECT_EQ(service_file_write("x", 1), -1) << "no file is open any more";
        // The next session's server closes with the commit flag: nothing of the last is installed.
        EXPECT_EQ(service_file_close(1), 0);
        EXPECT_EQ(read("quorvant.ini"), ini);
        EXPECT_TRUE(exists(c.local));
        EXPECT_FALSE(file_restart_pending());
        EXPECT_NE(read_log().find(std::string("file transfer cut by the end of the session, file=") + c.local),
                  std::string::npos);
    }
    // Without a transfer, the end of a session says nothing of one.
    const auto before = read_log().size();
    client_disconnect();
    EXPECT_EQ(read_log().find("file transfer cut", before), std::string::npos);
}

// Three outcomes have their own codes: 0 removed, -1 no such file, -3 could not be removed. The
// folder holds a subfolder, so an ordinary remove cannot delete it.
TEST_F(FileTransfer, RemoveTellsWhatHappened) {
    write("gone", "x");
    EXPECT_EQ(service_file_remove("gone", 4), 0);
    EXPECT_FALSE(exists("gone"));
    EXPECT_EQ(service_file_remove("gone", 4), -1);
    std::filesystem::create_directories("full/inside");
    EXPECT_EQ(service_file_remove("full", 4), -3);
    EXPECT_TRUE(exists("full/inside"));
}

TEST_F(FileTransfer, OpeningPktIniWritesTheRadioStatisticsFirst) {
    // More than 16 bits can hold: a counter narrowed on its way to the file would show 4464
    // instead of 70000.
    g_net_stats.snt = 70000;
    g_net_stats.rcv = 12;
    g_session.always_in_range = 1;
    // The open itself writes pkt.ini, so the file can be checked without reading it through the
    // service.
    EXPECT_EQ(open(FILE_READ, "PKT.INI"), 0);
    service_file_close(0);
    const std::string pkt = read("pkt.ini");
    EXPECT_NE(pkt.find("packets_sent........ 70000"), std::string::npos) << pkt;
    EXPECT_NE(pkt.find("packets_received.... 12"), std::string::npos) << pkt;
    EXPECT_NE(pkt.find("always_in_range..... Y"), std::string::npos) << pkt;
    EXPECT_NE(pkt.find("transmit_rate....... N/A"), std::string::npos) << pkt;
    // The counters are global and would carry over into later tests.
    g_net_stats = NetStats{};
}

// The result is a set of flags naming the parts found, with separate flags for wildcards in the
// folder and in the name. Only the last dot starts the extension, so "qv.rft.exe" gives "qv.rft"
// and ".exe". The folder keeps its closing slash, and a path ending in one has no name.
TEST(PathParts, SplitPathFlags) {
    struct Case {
        const char* path;
        int flags;
        const char *drive, *folder, *name, *ext;
    } cases[] = {
        {"C:\\kvr\\qv.rft.exe", SPLIT_DRIVE | SPLIT_FOLDER | SPLIT_NAME | SPLIT_EXT, "C:", "\\kvr\\", "qv.rft", ".exe"},
        {"/opt/kvr/kvrwin32", SPLIT_FOLDER | SPLIT_NAME, "", "/opt/kvr/", "kvrwin32", ""},
        {"pkt.ini", SPLIT_NAME | SPLIT_EXT, "", "", "pkt", ".ini"},
        {"a*/b?c.t*", SPLIT_FOLDER | SPLIT_NAME | SPLIT_EXT | SPLIT_WILD_NAME | SPLIT_WILD_FOLDER, "", "a*/", "b?c", ".t*"},
        {"logs/", SPLIT_FOLDER, "", "logs/", "", ""},
        {"", 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SplitPath p;
        EXPECT_EQ(split_path(c.path, &p), c.flags);
        EXPECT_EQ(p.drive, c.drive);
        EXPECT_EQ(p.folder, c.folder);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.ext, c.ext);
    }
    EXPECT_TRUE(has_wildcard("a?"));
    EXPECT_FALSE(has_wildcard("plain.txt"));
}

}  // namespace
