#include "simserver/hostapp.h"

#include <QFile>
#include <QTimer>

namespace simserver {

namespace {

constexpr int kFieldRow = 2;
constexpr int kFieldCol = 11;
constexpr int kFieldLength = 10;
constexpr int kStatusRow = 14;

QByteArray num(int value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0', true);
}

} // namespace

HostApp::HostApp(int build, QList<QByteArray> script, std::function<void(const QByteArray&)> send)
    : m_build(build), m_script(std::move(script)), m_send(std::move(send))
{
}

QByteArray HostApp::request(int service, const QByteArray& params)
{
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

void HostApp::runScript(int from)
{
    for (int i = from; i < m_script.size(); ++i) {
        const QByteArray& line = m_script.at(i);
        if (line.startsWith("wait ")) {
            QTimer::singleShot(line.mid(5).toInt(), &m_timers, [this, i] { runScript(i + 1); });
            return;
        }
        m_key = m_key % 999 + 1;
        m_send("SA~" + num(m_key, 3) + '~' + line);
    }
}

void HostApp::signOn()
{
    m_screen.clear();
    m_field.clear();
    send(12, {}, true);
    text(0, 0, "\x1b[7m" + QByteArray(" QUORVANTIS SIMULATED HOST").leftJustified(78, ' ') + "\x1b[0m");
    // The input field: field flag 8, then 10 fill blanks that show as underscores.
    text(kFieldRow, 2, QByteArray("Sign on: \xF9\x08\xFE") + char(kFieldLength) + QByteArray("\xF9\0", 2));
    text(4, 2, "\x1b[7m MAIN MENU \x1b[0m");
    text(6, 2, QByteArray("\xFB\x1E") + "1" + "\xFB\x07" + " Information box");
    text(7, 2, QByteArray("\xFB\x1E") + "2" + "\xFB\x07" + " Beep");
    text(8, 2, QByteArray("\xFB\x1E") + "3" + "\xFB\x07" + " Device information");
    text(9, 2, QByteArray("\xFB\x1E") + "8" + "\xFB\x07" + " End session");
    text(10, 2, QByteArray("\xFB\x1E") + "9" + "\xFB\x07" + " Exit client");
    text(12, 2, "Type a choice in the field and press Enter.");
    cursor(kFieldRow, kFieldCol, 1);
}

void HostApp::repaint()
{
    const QList<QByteArray> screen = m_screen;
    for (const QByteArray& r : screen)
        m_send(r);
    cursor(kFieldRow, kFieldCol + int(m_field.size()), 1);
}

void HostApp::status(const QByteArray& line)
{
    text(kStatusRow, 2, line.leftJustified(60, ' ', true), false);
    cursor(kFieldRow, kFieldCol + int(m_field.size()), 1);
}

void HostApp::key(unsigned char scan, unsigned char ch)
{
    (void)scan;
    if (ch == 0x0D) {
        const QByteArray choice = m_field;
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
    } else if (message.size() >= 10 && message.at(1) == 'B' && message.mid(7, 2) == "19") {
        status("Device: " + message.mid(10, 58));
    }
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
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray out;
        for (int i = 0; i < line.size(); ++i) {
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
