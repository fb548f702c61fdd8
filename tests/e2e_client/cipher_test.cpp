// The payload cipher against the stand-in server: level 1 with a key by service 18, level 2 with
// a key by 36 and then a shared key by 47; host text, keys, settings and files arrive intact,
// 1000 plain bytes travel as 1009, and a payload that is no whole number of blocks is given up.
#include <fstream>

#include "fixture.h"

namespace {

class Ciphered : public ClientSession {
protected:
    QByteArray local(const std::string& name, const std::string& data) {
        const QString path = dir.filePath(QString::fromStdString(name));
        std::ofstream(path.toStdString(), std::ios::binary) << data;
        return path.toUtf8();
    }
    std::vector<QStringList> cipher_lines() const {
        std::vector<QStringList> out;
        for (const QStringList& l : sim.journal(QStringLiteral("CIPHER"))) out.push_back(l.mid(2));
        return out;
    }
    std::vector<std::string> file_lines() const {
        std::vector<std::string> out;
        for (const QStringList& l : sim.journal(QStringLiteral("FILE"))) out.push_back(l.mid(2).join(' ').toStdString());
        return out;
    }
};

TEST_F(Ciphered, LevelsOneAndTwoCarryTextKeysSettingsAndFilesIntact) {
    std::string binary;
    for (int i = 0; i < 900; ++i) binary.push_back(static_cast<char>(i * 37));
    const QByteArray thousand = "37~" + QByteArray(990, 'p');
    const QByteArray lines =
        "cipher 1\n"
        "41~01~00000000000000~011~137SCANNER7\n"
        "14~00~15~0011~Level1 text\n"
        "push " + local("one", binary) + " one.bin\npull one.bin\n"
        "wait 4000\n"
        "cipher 2 36\n"
        "41~01~00000000000000~011~137SCANNER8\n"
        "14~00~16~0011~Level2 text\n" +
        thousand + "\n" + thousand + "\n"
        "push " + local("two", binary + "2") + " two.bin\npull two.bin\n"
        "sharedkey a shared key text\n"
        "14~00~17~0011~Shared text\n"
        "push " + local("three", binary + "33") + " three.bin\npull three.bin\n";
    serve({QStringLiteral("--session-script"), script(lines), QStringLiteral("--bad-block")});
    kvr.start({});
    connect_from_menu(kvr, "Level1 text");
    kvr.keys("2\r");
    ASSERT_TRUE(kvr.wait_screen("Beep sent.")) << "keys reach the host at level 1";
    ASSERT_TRUE(kvr.wait_screen("Level2 text", 10000)) << kvr.screen() << kvr.log();
    ASSERT_TRUE(kvr.wait_screen("Shared text")) << kvr.screen();
    kvr.keys("x\r");
    EXPECT_TRUE(kvr.wait_screen("Unknown choice: x")) << "keys reach the host under the shared key";
    for (int i = 0; i < 100 && file_lines().size() < 6; ++i) kvr.wait_screen("\x01never", 100);
    const auto files = file_lines();
    ASSERT_EQ(files.size(), 6u);
    for (std::size_t i = 0; i < 6; i += 2) {
        // What was pulled is what was pushed (size and CRC-32 after the name).
        EXPECT_EQ(files[i].substr(files[i].find(" size=")), files[i + 1].substr(files[i + 1].find(" size="))) << files[i + 1];
    }
    EXPECT_EQ(kvr.read_file("three.bin"), binary + "33");
    EXPECT_EQ(sim.readFile(QStringLiteral("pulled/two.bin")).toStdString(), binary + "2");
    // The settings of each level arrived: level 2's after level 1's.
    EXPECT_NE(kvr.read_file("quorvant.ini").find("device_name=SCANNER8"), std::string::npos);
    EXPECT_NE(kvr.read_file("devconfig.log").find("device_name=SCANNER8,[SCANNER7]"), std::string::npos)
        << kvr.read_file("devconfig.log");
    // 1000 plain bytes as 1009, twice as two different cipher texts.
    std::vector<QStringList> thousands;
    for (const auto& l : cipher_lines())
        if (l.size() >= 4 && l.at(0) == QLatin1String("out") && l.at(1) == QLatin1String("plain=1000")) thousands.push_back(l);
    ASSERT_EQ(thousands.size(), 2u);
    EXPECT_EQ(thousands[0].at(2), QStringLiteral("cipher=1009"));
    EXPECT_EQ(thousands[1].at(2), QStringLiteral("cipher=1009"));
    EXPECT_NE(thousands[0].at(3), thousands[1].at(3));
    bool read_back = false;
    for (const auto& l : cipher_lines()) read_back = read_back || l.at(0) == QLatin1String("in");
    EXPECT_TRUE(read_back) << "the client's messages went enciphered";
    EXPECT_NE(kvr.log().find("RSA blowfish block-size=13"), std::string::npos) << kvr.log();
    kvr.keys("9\r");
    EXPECT_EQ(kvr.wait_exit(), 0);
}

}  // namespace
