/*
 * Plays a host application towards a terminal client: it draws a sign-on screen, edits a one-line
 * field from key messages, carries out menu choices and steps through a script. Requests leave
 * through m_send with a three-digit key, and deliver() takes what the client sends back. Steps
 * that need replies set m_awaitKey and m_resumeAt and stop the script; reply() matches the key and
 * sends the next part of the push or pull, and resume() continues the script when the exchange is
 * over. m_screen keeps the sign-on requests so that repaint() can send them again.
 */
#include "simserver/hostapp.h"

#include "common/wire/crc32.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <QTimer>

#include <sodium.h>

#include <cctype>
#include <utility>

namespace simserver {

namespace {

constexpr int kFieldRow = 2;
// The label "Sign on: " takes 9 columns from column 2, so the field begins at 11.
constexpr int kFieldCol = 11;
constexpr int kFieldLength = 10;
constexpr int kStatusRow = 14;

QByteArray num(int value, int width)
{
    // Pads with zeros, 7 in width 3 being "007"; a longer number is cut to its leading digits, so
    // callers must keep values within the width.
    return QByteArray::number(value).rightJustified(width, '0', true);
}

} // namespace

HostApp::HostApp(int build, HostScriptOptions script, std::function<void(const QByteArray&)> send,
                 std::function<void(const QString&, const QStringList&)> note)
    : m_build(build), m_script(std::move(script)), m_send(std::move(send)), m_note(std::move(note))
{
}

QByteArray HostApp::request(int service, const QByteArray& params)
{
    // Keys run from 1 to 999 and start over: 999 % 999 + 1 is 1. 0 is left out, as m_awaitKey uses
    // it for no awaited reply.
    m_key = m_key % 999 + 1;
    return "SA~" + num(m_key, 3) + '~' + num(service, 2) + '~' + params;
}

void HostApp::send(int service, const QByteArray& params, bool screen)
{
    const QByteArray r = request(service, params);
    if (screen)
        m_screen.append(r);
    m_send(r);
}

void HostApp::text(int row, int col, const QByteArray& run, bool screen)
{
    // The column goes before the row: 60 bytes at row 14, column 2 are sent as "02~14~0060~" and
    // the run.
    send(14, num(col, 2) + '~' + num(row, 2) + '~' + num(int(run.size()), 4) + '~' + run, screen);
}

void HostApp::cursor(int row, int col, int mode)
{
    send(17, num(col, 2) + '~' + num(row, 2) + '~' + QByteArray::number(mode) + '~', false);
}

void HostApp::start()
{
    signOn();
    runScript(0);
}

int HostApp::sendLine(const QByteArray& line)
{
    // The line brings its own service number; the key is returned so that a caller can wait for
    // the reply.
    m_key = m_key % 999 + 1;
    m_send("SA~" + num(m_key, 3) + '~' + line);
    return m_key;
}

// Runs steps until one has to wait; the rest is then started from a timer or from resume(), with
// the index of the following line.
void HostApp::runScript(int from)
{
    const QList<QByteArray>& lines = m_script.lines;
    for (int i = from; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (line.startsWith("wait ")) {
            // With m_timers as context, a pending wait is dropped when that object is destroyed.
            QTimer::singleShot(line.mid(5).toInt(), &m_timers, [this, i] { runScript(i + 1); });
            return;
        }
        if (line == "once") {
            // The first run to get here sets the flag and continues; a run that finds it set
            // stops. onceTaken must point to a flag.
            if (std::exchange(*m_script.onceTaken, true))
                return;
            continue;
        }
        if (line.size() >= 2 && std::isdigit(static_cast<unsigned char>(line.at(0)))) {
            sendLine(line);
            continue;
        }
        if (!step(line, i))
            return;
    }
}

// menu frame|plain TITLE~ITEM,ITEM,...   one menu, shown with the first item chosen, then closed
// push LOCAL NAME [commit]               a local file written to the client as NAME
// pull NAME                              the client's file read back (into <data>/pulled)
// remove NAME                            the client's file deleted
// update FILE                            the signature "kvrwin32.sig", then FILE as the program
// cipher LEVEL [18|36] [HH:MM:SS]        the encrypt level, then a session key from that clock
// sharedkey TEXT                         the shared key
bool HostApp::step(const QByteArray& line, int index)
{
    const int space = line.indexOf(' ');
    const QByteArray word = line.left(space < 0 ? line.size() : space);
    const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
    const QList<QByteArray> args = rest.split(' ');
    if (word == "menu") {
        const bool frame = args.value(0) == "frame";
        const QByteArray body = rest.mid(rest.indexOf(' ') + 1);
        const int tilde = body.indexOf('~');
        const QByteArray title = body.left(tilde < 0 ? body.size() : tilde).left(30);
        const QByteArray items = tilde < 0 ? QByteArray() : body.mid(tilde + 1).left(999);
        sendLine("21~01~02~10~12~40~" + QByteArray(frame ? "1" : "0") + '~' + num(int(title.size()), 2) + '~' + title);
        // The item count is the commas plus one: "Alpha,Bravo,Charlie" gives "03~019~" before the
        // text.
        sendLine("22~01~" + num(int(items.count(',') + 1), 2) + '~' + num(int(items.size()), 3) + '~' + items);
        sendLine("23~01~01~");
        sendLine("24~01~");
        return true;
    }
    if (word == "push" && args.size() >= 2) {
        QFile f(QString::fromLocal8Bit(args.at(0)));
        if (!f.open(QIODevice::ReadOnly)) {
            m_note(QStringLiteral("FILE"), {QStringLiteral("push"), QString::fromLatin1(args.at(1)), QStringLiteral("unreadable")});
            return true;
        }
        push(f.readAll(), args.at(1), args.value(2) == "commit");
        // Stored before the first request leaves, since chainNext() resumes from it when the chain
        // is empty.
        m_resumeAt = index + 1;
        chainNext();
        return false;
    }
    if (word == "update" && !rest.isEmpty()) {
        QFile f(QString::fromLocal8Bit(rest));
        if (!f.open(QIODevice::ReadOnly)) {
            m_note(QStringLiteral("FILE"), {QStringLiteral("update"), QString::fromLocal8Bit(rest), QStringLiteral("unreadable")});
            return true;
        }
        QByteArray program = f.readAll();
        if (!m_script.updateUnsigned) {
            // The signature covers the version, a NUL byte and the program; the version follows it.
            const QByteArray text = m_script.updateVersion + '\0' + program;
            QByteArray sig(crypto_sign_BYTES, '\0');
            unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
            // The seed must hold crypto_sign_SEEDBYTES bytes, as libsodium reads that many
            // whatever the array's size.
            crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char*>(m_script.signSeed.constData()));
            crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                                 reinterpret_cast<const unsigned char*>(text.constData()), quint64(text.size()), sk);
            sodium_memzero(sk, sizeof sk);
            push(sig + m_script.updateVersion, "kvrwin32.sig", false);
        }
        // Flipping the last byte's lowest bit after signing keeps the size, but the program no
        // longer matches its signature.
        if (m_script.updateTamper && !program.isEmpty())
            program[program.size() - 1] = char(program.at(program.size() - 1) ^ 0x01);
        push(program, "kvrwin32.exe", true);
        m_resumeAt = index + 1;
        chainNext();
        return false;
    }
    if (word == "remove" && !rest.isEmpty()) {
        sendLine("33~" + num(int(rest.size()), 2) + '~' + rest);
        return true;
    }
    if (word == "pull" && !rest.isEmpty()) {
        m_pullName = rest;
        m_pullData.clear();
        m_pulling = true;
        m_resumeAt = index + 1;
        m_awaitKey = sendLine("30~2~" + num(int(rest.size()), 2) + '~' + rest);
        return false;
    }
    if (word == "cipher" && !args.isEmpty()) {
        sendLine("20~0000~000~" + args.at(0).left(1) + "~0~");
        // Anything but "36" falls back to 18. The date is fixed, so a given clock makes the
        // request repeatable: "cipher 2 36 10:20:30" sends "36~2024~01~01~10~20~30~".
        const QByteArray service = args.value(1, "18") == "36" ? "36" : "18";
        const QTime now = args.size() >= 3 ? QTime::fromString(QString::fromLatin1(args.at(2)), QStringLiteral("HH:mm:ss"))
                                           : QTime::currentTime();
        sendLine(service + "~2024~01~01~" + num(now.hour(), 2) + '~' + num(now.minute(), 2) + '~' +
                 num(now.second(), 2) + '~');
        return true;
    }
    if (word == "sharedkey") {
        sendLine("47~" + rest + '~');
        return true;
    }
    // Known words that lack a needed argument end up here too, and the script goes on.
    m_note(QStringLiteral("SCRIPT"), {QStringLiteral("unknown-step"), QString::fromLatin1(line)});
    return true;
}

// Open for writing, the data in writes of 512 bytes, close with or without the commit flag.
void HostApp::push(const QByteArray& data, const QByteArray& name, bool commit)
{
    // Only queues the requests; the caller starts them with chainNext(). 1300 bytes become writes
    // of 512, 512 and 276, five requests with open and close; empty data gives just open and
    // close.
    m_chain.append("30~0~" + num(int(name.size()), 2) + '~' + name);
    for (qsizetype at = 0; at < data.size(); at += 512) {
        const QByteArray part = data.mid(at, 512);
        m_chain.append("32~" + num(int(part.size()), 4) + '~' + part);
    }
    m_chain.append(QByteArray("31~") + (commit ? '1' : '0') + '~');
    m_note(QStringLiteral("FILE"), {QStringLiteral("push"), QString::fromLatin1(name),
                                    QStringLiteral("size=%1").arg(data.size()),
                                    crcField(data)});
}

// The reply to the pull's last request: open gives the size, each read up to 384 bytes and the
// end-of-file flag; the file is closed after the last read or a failure.
void HostApp::pullNext(const QByteArray& reply)
{
    // The service stands at 7-8 and the result begins at 10. For service 35 the result is a
    // four-digit byte count, with the end flag at 15 and the data from 17.
    const int service = reply.mid(7, 2).toInt();
    const int result = reply.mid(10, service == 35 ? 4 : 2).toInt();
    auto finish = [this](const QString& outcome) {
        // Cleared before the close is sent, so the reply to it is not taken for another part of
        // the pull.
        m_awaitKey = 0;
        sendLine("31~0~");
        QStringList fields{QStringLiteral("pull"), QString::fromLatin1(m_pullName), outcome};
        if (outcome == QLatin1String("ok")) {
            fields << QStringLiteral("size=%1").arg(m_pullData.size())
                   << crcField(m_pullData);
            // Only a plain name becomes a file here.
            if (!m_pullName.contains('/') && !m_pullName.contains('\\') && !m_pullName.contains("..") &&
                !m_script.dataDir.isEmpty()) {
                QDir(m_script.dataDir).mkpath(QStringLiteral("pulled"));
                QFile out(m_script.dataDir + QStringLiteral("/pulled/") + QString::fromLatin1(m_pullName));
                if (out.open(QIODevice::WriteOnly))
                    out.write(m_pullData);
            }
        }
        m_note(QStringLiteral("FILE"), fields);
        // Must be cleared before resume(), which may start a push whose replies belong to
        // chainNext().
        m_pulling = false;
        resume();
    };
    if (result < 0) {
        finish(QStringLiteral("result=%1").arg(result));
        return;
    }
    if (service == 35) {
        m_pullData += reply.mid(17, result);
        const bool eof = reply.mid(15, 1) == "1";
        // An empty read ends the pull even without the flag, so a client that has no more data
        // cannot keep the reads going.
        if (eof || result == 0) {
            finish(QStringLiteral("ok"));
            return;
        }
    }
    // The field after 35 is 1 for the read that follows the open and 0 for later ones.
    m_awaitKey = sendLine(QByteArray("35~") + (service == 30 ? '1' : '0') + "~00~0384~");
}

// Called once to start a chain and then for each awaited reply, so one chained request is
// outstanding at a time.
void HostApp::chainNext()
{
    if (m_chain.isEmpty()) {
        m_awaitKey = 0;
        resume();
        return;
    }
    m_awaitKey = sendLine(m_chain.takeFirst());
}

void HostApp::resume()
{
    // Taken and reset in one step, so the index serves once; runScript() may store a new one.
    const int at = std::exchange(m_resumeAt, -1);
    if (at >= 0)
        runScript(at);
}

// Every reply to a request is journaled with its service and result (its first field).
void HostApp::reply(const QByteArray& message)
{
    const QByteArray service = message.mid(7, 2);
    const int end = message.indexOf('~', 10);
    const QByteArray result = message.mid(10, end < 0 ? -1 : end - 10);
    m_note(QStringLiteral("REPLY"), {QString::fromLatin1(service), QString::fromLatin1(result), QString::number(message.size())});
    // The key match comes first: awaited replies belong to a push or pull and go no further, while
    // another 23 reply brings a menu choice.
    if (m_awaitKey != 0 && message.mid(3, 3).toInt() == m_awaitKey) {
        if (m_pulling)
            pullNext(message);
        else
            chainNext();
    }
    else if (message.at(1) == 'B' && service == "23")
        menuDone(result);
}

void HostApp::signOn()
{
    // The record is rebuilt with the screen, or repaint() would send older copies as well.
    m_screen.clear();
    m_field.clear();
    send(12, {}, true);
    text(0, 0, "\x1b[7m" + QByteArray(" QUORVANTIS SIMULATED HOST").leftJustified(78, ' ') + "\x1b[0m");
    // The input field: field flag 8, then 10 fill blanks that show as underscores.
    text(kFieldRow, 2, QByteArray("Sign on: \xF9\x08\xFE") + char(kFieldLength) + QByteArray("\xF9\0", 2));
    text(4, 2, "\x1b[7m MAIN MENU \x1b[0m");
    // The digit is a literal of its own because a hex escape takes as many hex digits as follow:
    // "\x1E1" would be read as one value.
    text(6, 2, QByteArray("\xFB\x1E") + "1" + "\xFB\x07" + " Information box");
    text(7, 2, QByteArray("\xFB\x1E") + "2" + "\xFB\x07" + " Beep");
    text(8, 2, QByteArray("\xFB\x1E") + "3" + "\xFB\x07" + " Device information");
    text(9, 2, QByteArray("\xFB\x1E") + "4" + "\xFB\x07" + " Host menu");
    text(10, 2, QByteArray("\xFB\x1E") + "8" + "\xFB\x07" + " End session");
    text(11, 2, QByteArray("\xFB\x1E") + "9" + "\xFB\x07" + " Exit client");
    text(12, 2, "Type a choice in the field and press Enter.");
    cursor(kFieldRow, kFieldCol, 1);
}

void HostApp::repaint()
{
    // A copy, so the loop holds even if m_send leads back to a change of m_screen.
    const QList<QByteArray> screen = m_screen;
    for (const QByteArray& r : screen)
        m_send(r);
    cursor(kFieldRow, kFieldCol + int(m_field.size()), 1);
}

// The client clears its screen when a host menu ends: the application's own screen comes back,
// with the choice on the status row (00: the menu was left with Escape).
void HostApp::menuDone(const QByteArray& result)
{
    // The status line is not part of the recorded screen, so it must follow the repaint.
    repaint();
    status(result.toInt() == 0 ? QByteArray("Menu left with Escape.") : "Menu choice: " + result);
}

void HostApp::status(const QByteArray& line)
{
    // Padding to 60 overwrites a longer earlier message; the cursor then returns to the field.
    text(kStatusRow, 2, line.leftJustified(60, ' ', true), false);
    cursor(kFieldRow, kFieldCol + int(m_field.size()), 1);
}

void HostApp::key(unsigned char scan, unsigned char ch)
{
    (void)scan;
    if (ch == 0x0D) {
        const QByteArray choice = m_field;
        // Emptied before command(), so that a status line puts the cursor back at the field's
        // first column.
        m_field.clear();
        text(kFieldRow, kFieldCol, QByteArray("\xF9\x08\xFE") + char(kFieldLength), false);
        cursor(kFieldRow, kFieldCol, 1);
        command(choice);
        return;
    }
    if (ch == 0x08) {
        if (m_field.isEmpty())
            return;
        m_field.chop(1);
        // With the last character gone, the size gives its column: "12" becomes "1", with the
        // underscore and cursor at column 12.
        const int col = kFieldCol + int(m_field.size());
        text(kFieldRow, col, "_", false);
        cursor(kFieldRow, col, 1);
        return;
    }
    if (ch < 0x20 || ch > 0x7E || m_field.size() >= kFieldLength)
        return;
    // The key shows where the cursor stands, and the cursor moves on.
    const int col = kFieldCol + int(m_field.size());
    m_field.append(char(ch));
    text(kFieldRow, col, QByteArray(1, char(ch)), false);
    cursor(kFieldRow, col + 1, 1);
}

void HostApp::command(const QByteArray& choice)
{
    if (choice == "1") {
        const QByteArray box = "This is the simulated host. Its information box wraps long text "
                               "over the lines of the client's window. Press ESC to close it.";
        send(27, num(int(box.size()), 3) + '~' + box, false);
    } else if (choice == "2") {
        send(15, "1~", false);
        status("Beep sent.");
    } else if (choice == "3") {
        send(19, {}, false);
    } else if (choice == "4") {
        // The choice comes back in the reply to 23 (see reply()).
        step("menu frame Host menu~Alpha,Bravo,Charlie", -1);
    } else if (choice == "8") {
        send(16, "1~", false);
        m_ended = true;
    } else if (choice == "9") {
        send(16, "2~", false);
        m_ended = true;
    } else {
        status("Unknown choice: " + choice);
    }
}

void HostApp::deliver(const QByteArray& message)
{
    if (message.startsWith("AC~") && message.size() >= 9) {
        bool ok1 = false, ok2 = false;
        // Two hex pairs follow the prefix: "1C" and "0D" pass scan 0x1C and character 0x0D, which
        // key() takes as Enter.
        const auto scan = static_cast<unsigned char>(message.mid(3, 2).toUInt(&ok1, 16));
        const auto ch = static_cast<unsigned char>(message.mid(5, 2).toUInt(&ok2, 16));
        if (ok1 && ok2)
            key(scan, ch);
    } else if (message.startsWith("AH~")) {
        if (message.contains("[renegotiate]") || message.contains("[redisplay]"))
            repaint();
    } else if (message.startsWith("AT~")) {
        // The echo number and the client's time go back as service 34.
        const QList<QByteArray> f = message.split('~');
        if (f.size() >= 3)
            send(34, f.at(1) + '~' + f.at(2) + '~', false);
    } else if (message.startsWith("AD~")) {
        status("Scan: " + message);
    } else if (message.size() >= 10 && (message.at(1) == 'B' || message.at(1) == 'U')) {
        reply(message);
        if (message.at(1) == 'B' && message.mid(7, 2) == "19")
            status("Device: " + message.mid(10, 58));
    }
}

QString crcField(const QByteArray& data)
{
    // toUpper() covers the digits only: 0xAB12 gives "crc=0000AB12".
    return QStringLiteral("crc=") + QStringLiteral("%1").arg(qv::wire::clsCRC32::compute(data), 8, 16, QLatin1Char('0')).toUpper();
}

QList<QByteArray> readSessionScript(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the session script ") + path;
        return {};
    }
    QList<QByteArray> lines;
    for (QByteArray line : f.readAll().split('\n')) {
        // Trimming before the escapes are decoded drops line ends but keeps a blank written as
        // \x20.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray out;
        for (int i = 0; i < line.size(); ++i) {
            // Three more characters must follow the backslash. i += 3 and the loop's own step pass
            // the four characters of an escape; one with bad digits is kept as written.
            if (line.at(i) == '\\' && i + 3 < line.size() && line.at(i + 1) == 'x') {
                bool ok = false;
                const int b = line.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) {
                    out.append(char(b));
                    i += 3;
                    continue;
                }
            }
            out.append(line.at(i));
        }
        lines.append(out);
    }
    return lines;
}

} // namespace simserver
