// Files between the stand-in server and the client's folder: byte-exact both ways, the reads and
// names the client refuses, the temporary names, and the self-update of a signed program.
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>

#include <filesystem>
#include <fstream>

#include "common/wire/crc32.h"
#include "fixture.h"

namespace {

std::string crc_hex(const std::string& data) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", qv::wire::clsCRC32::compute(QByteArrayView(data.data(), qsizetype(data.size()))));
    return buf;
}

std::string file_of(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class ClientFiles : public ClientSession {
protected:
    // A local file for the server to push.
    std::string local(const std::string& name, const std::string& data) {
        const std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    // FILE lines of the journal: (action, name) -> the fields after them.
    std::vector<QStringList> files() const {
        std::vector<QStringList> out;
        for (const QStringList& l : sim.journal(QStringLiteral("FILE"))) out.push_back(l.mid(2));
        return out;
    }
    bool wait_file_lines(std::size_t count, int ms = 30000) {
        for (int waited = 0; waited < ms; waited += 100) {
            if (files().size() >= count) return true;
            kvr.wait_screen("\x01never", 100);
        }
        return false;
    }
};

TEST_F(ClientFiles, FilesTravelByteExactBothWaysAndBadNamesTouchNothing) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    std::string mib(1 << 20, '\0');
    for (std::size_t i = 0; i < mib.size(); ++i) mib[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::vector<std::pair<std::string, std::string>> sizes = {
        {"f0", ""}, {"f1", "z"}, {"f384", std::string(384, 'a')}, {"f385", std::string(385, 'b')},
        {"f511", std::string(511, 'c')}, {"f512", std::string(512, 'd')}, {"f513", std::string(513, 'e')},
        {"fall", all}, {"fmib", mib}};
    QByteArray lines;
    for (const auto& [name, data] : sizes) {
        lines += "push " + QByteArray::fromStdString(local(name, data)) + " " + QByteArray::fromStdString(name) + "\n";
        lines += "pull " + QByteArray::fromStdString(name) + "\n";
    }
    lines += "30~2~04~f385\n35~1~00~1000~\n31~0~\n";
    lines += "push " + QByteArray::fromStdString(local("prog", "not yet")) + " kvrwin32.exe\n";
    lines += "push " + QByteArray::fromStdString(local("short", "three")) + " kvr\n";
    for (const char* bad : {"../x", "/tmp/x", "a/b", "a\\b", ".."})
        lines += "30~0~" + QByteArray::number(int(std::strlen(bad))).rightJustified(2, '0') + "~" + bad + "\n";
    // The program by its own name: neither opened for writing (no signature would be looked at)
    // nor removed.
    lines += "30~0~08~kvrwin32\n33~08~kvrwin32\n";
    lines += "33~02~..\n33~04~f513\n";
    lines += "pull quorvant.log\n";
    serve({QStringLiteral("--session-script"), script(lines)});
    kvr.start({});
    connect_from_menu(kvr);
    // Each size pushed and pulled, two more pushes, and the log pulled last.
    ASSERT_TRUE(wait_file_lines(2 * sizes.size() + 3, 60000)) << kvr.log();

    const auto f = files();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto& [name, data] = sizes[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(file_of(kvr.dir() + "/" + name), name == "f513" ? std::string() : data);
        const QStringList& push = f[2 * i];
        const QStringList& pull = f[2 * i + 1];
        EXPECT_EQ(push.join(' ').toStdString(), "push " + name + " size=" + std::to_string(data.size()) + " crc=" + crc_hex(data));
        EXPECT_EQ(pull.join(' ').toStdString(), "pull " + name + " ok size=" + std::to_string(data.size()) + " crc=" + crc_hex(data));
        EXPECT_EQ(sim.readFile(QStringLiteral("pulled/") + QString::fromStdString(name)).toStdString(), data);
    }
    EXPECT_FALSE(std::filesystem::exists(kvr.dir() + "/f513")) << "removed";
    // A read of 1000 bytes gives 384.
    bool read384 = false;
    for (const auto& r : replies_to(35)) read384 = read384 || r.substr(9, 6) == "~0384~";
    EXPECT_TRUE(read384);
    EXPECT_EQ(file_of(kvr.dir() + "/qv.rft.exe"), "not yet") << "no commit: the program stays under its temporary name";
    EXPECT_EQ(file_of(kvr.dir() + "/kvr"), "three");
    int refused = 0;
    for (const auto& r : replies_to(30)) refused += r.substr(9, 4) == "~-1~";
    EXPECT_EQ(refused, 6);
    int removes_refused = 0, program_kept = 0;
    for (const auto& r : replies_to(33)) {
        removes_refused += r.substr(9) == "~-1~";
        program_kept += r.substr(9) == "~-2~";
    }
    EXPECT_EQ(removes_refused, 1);
    EXPECT_EQ(program_kept, 1);
    EXPECT_TRUE(std::filesystem::exists(kvr.dir() + "/kvrwin32"));
    // A mebibyte pushed in 533-byte datagrams: not one length line in the log.
    EXPECT_EQ(kvr.log().find("e=145,"), std::string::npos);
    for (const char* stray : {"x", "b", "a", "a\\b"}) EXPECT_FALSE(std::filesystem::exists(kvr.dir() + "/" + stray)) << stray;
    // The log was pulled and opened again afterwards.
    const QByteArray pulled_log = sim.readFile(QStringLiteral("pulled/quorvant.log"));
    EXPECT_FALSE(pulled_log.isEmpty());
    EXPECT_TRUE(pulled_log.endsWith("\r\n")) << "closed for the transfer: no line cut in half";
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
    EXPECT_NE(kvr.log().find("client terminated!"), std::string::npos) << "the log goes on after its transfer";
}

// Updates signed by the server's key; the client trusts its public key.
class ClientUpdate : public ClientFiles {
protected:
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        randombytes_buf(seed_, sizeof seed_);
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_seed_keypair(pk_, sk, seed_);
        char hex[2 * 32 + 1];
        sodium_bin2hex(hex, sizeof hex, seed_, sizeof seed_);
        key_file_ = local("sign.key", hex);
        sodium_bin2hex(hex, sizeof hex, pk_, sizeof pk_);
        public_hex_ = hex;
        strip_program(kvr.dir() + "/kvrwin32");
        program_ = file_of(kvr.dir() + "/kvrwin32");
    }
    QStringList server_args(const QByteArray& script_lines, const QStringList& more = {}) {
        return QStringList{QStringLiteral("--session-script"), script(script_lines), QStringLiteral("--update-sign-key"),
                           QString::fromStdString(key_file_)} + more;
    }
    // The program travels 512 bytes a request; without its symbols and debugging sections it is
    // a seventh of the size, which keeps the pushes short on a loaded machine.
    static void strip_program(const std::string& path) {
        const char* argv[] = {"strip", path.c_str(), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawnp(&pid, "strip", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string key_line() const { return "update_key=" + public_hex_ + "\n"; }
    // The CRC-32 each connect request reported, in order.
    std::vector<std::string> connect_crcs() const {
        std::vector<std::string> out;
        for (const auto& r : requests())
            if (r.rfind("A0~", 0) == 0) out.push_back(r.substr(38, 8));
        return out;
    }
    unsigned char seed_[32];
    unsigned char pk_[crypto_sign_PUBLICKEYBYTES];
    std::string key_file_, public_hex_, program_;
};

TEST_F(ClientUpdate, SignedProgramReplacesTheClientWhichRestartsAndReportsItsNewCrc) {
    const std::string first = program_ + "appended bytes, first update";
    const std::string second = program_ + "appended bytes, second update";
    serve(server_args("update " + QByteArray::fromStdString(local("new1", first)) + "\nwait 5000\nupdate " +
                      QByteArray::fromStdString(local("new2", second)) + "\n"),
          key_line());
    kvr.start({});
    connect_from_menu(kvr);
    std::vector<std::string> crcs;
    for (int i = 0; i < 300 && crcs.size() < 3; ++i) {
        kvr.wait_screen("\x01never", 100);
        crcs = connect_crcs();
    }
    ASSERT_EQ(crcs.size(), 3u) << kvr.log();
    EXPECT_EQ(crcs[0], crc_hex(program_));
    EXPECT_EQ(crcs[1], crc_hex(first)) << "the restarted client is the new program";
    EXPECT_EQ(crcs[2], crc_hex(second));
    // Keys typed before the third run's session is up would be lost. That run cleared the terminal
    // before it connected, so the sign-on now on the screen is its own.
    bool signed_on = false;
    for (int i = 0; i < 200 && !signed_on; ++i) {
        kvr.wait_screen("\x01never", 50);
        signed_on = kvr.screen().find("QUORVANTIS SIMULATED HOST") != std::string::npos;
    }
    ASSERT_TRUE(signed_on) << kvr.screen();
    EXPECT_TRUE(file_of(kvr.dir() + "/kvrwin32") == second) << "the last update is the program";
    EXPECT_TRUE(file_of(kvr.dir() + "/kvrwin32.bak") == first) << "one backup: the program before the last update";
    int backups = 0;
    for (const auto& e : std::filesystem::directory_iterator(kvr.dir()))
        backups += e.path().extension() == ".bak" && e.path().filename().string().rfind("kvrwin32", 0) == 0;
    EXPECT_EQ(backups, 1);
    EXPECT_FALSE(std::filesystem::exists(kvr.dir() + "/qv.rft.exe"));
    EXPECT_FALSE(std::filesystem::exists(kvr.dir() + "/kvrwin32.sig"));
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

TEST_F(ClientUpdate, RefusedOrFailedUpdatesLeaveTheOldProgramRunning) {
    struct Case {
        const char* what;
        QStringList args;
        bool key;
        bool blocked_backup;
        bool installed;     // put in place, then found not to start
    } cases[] = {
        {"tampered", {QStringLiteral("--update-tamper")}, true, false, false},
        {"unsigned", {QStringLiteral("--update-unsigned")}, true, false, false},
        {"an older version signed", {QStringLiteral("--update-version"), QStringLiteral("12.0.9")}, true, false, false},
        {"no key", {}, false, false, false},
        {"backup cannot be made", {}, true, true, false},
        {"new program does not start", {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv::test::SimServer server;
        KvrClient client;
        // Never a program that could start: a refused one must not be installed, and the one that
        // is installed must fail to start. Small, so that the push is quick.
        const std::string update = c.installed ? "signed, but no program" : "refused or not installed";
        const std::string own = file_of(client.dir() + "/kvrwin32");
        if (c.blocked_backup) std::filesystem::create_directories(client.dir() + "/kvrwin32.bak/keep");
        serve_case(server, client, server_args("update " + QByteArray::fromStdString(local("upd", update)) + "\n", c.args),
                   c.key ? key_line() : "");
        client.start({});
        connect_from_menu(client);
        // The signature is closed first, then the program.
        const int closes = c.args.contains(QStringLiteral("--update-unsigned")) ? 1 : 2;
        std::vector<std::string> closed;
        for (int i = 0; i < 300 && static_cast<int>(closed.size()) < closes; ++i) {
            client.wait_screen("\x01never", 100);
            closed.clear();
            for (const QStringList& l : server.journal(QStringLiteral("REPLY")))
                if (l.size() > 3 && l.at(2) == QLatin1String("31")) closed.push_back(l.at(3).toStdString());
        }
        ASSERT_EQ(static_cast<int>(closed.size()), closes);
        if (c.installed) {
            ASSERT_TRUE(client.wait_log("the previous program goes back")) << client.log();
            client.forget_screen();
            int connects = 0;
            for (int i = 0; i < 300 && connects < 2; ++i) {
                client.wait_screen("\x01never", 100);
                connects = 0;
                for (const QStringList& l : server.journal(QStringLiteral("UDP")))
                    connects += l.size() > 3 && l.at(3).startsWith(QLatin1String("A0~")) &&
                                l.at(3).mid(38, 8).toStdString() == crc_hex(own);
            }
            EXPECT_EQ(connects, 2) << "the old program started again and connected";
            // Keys typed before its session is up would be lost.
            EXPECT_TRUE(client.wait_screen("QUORVANTIS SIMULATED HOST")) << client.screen();
        } else {
            EXPECT_EQ(closed.back(), "-1");
            EXPECT_FALSE(std::filesystem::exists(client.dir() + "/qv.rft.exe") && !c.blocked_backup);
        }
        EXPECT_TRUE(file_of(client.dir() + "/kvrwin32") == own) << "the program is as it was";
        EXPECT_FALSE(std::filesystem::exists(client.dir() + "/kvrwin32.sig"));
        client.keys("9\r");
        EXPECT_EQ(client.wait_exit(), 0) << client.screen() << client.log();
    }
}

}  // namespace
