#pragma once
// The stand-in server's host application: a sign-on screen with an input field and a menu, keys
// echoed at the cursor, an information box, a beep, the device information, the end of the
// session or of the client, echo answers, and the requests of a session script.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace simserver {

// What a session script may use beyond its request lines.
struct HostScriptOptions {
    QList<QByteArray> lines;
    QString dataDir;                // pulled files land in <dataDir>/pulled
    QByteArray signSeed;            // 32 bytes: the update signing key (--update-sign-key)
    bool updateTamper = false;      // a signed program arrives with one byte changed
    bool updateUnsigned = false;    // no signature is sent before the program
    QByteArray updateVersion = "12.1.0";    // the version an update is signed with (--update-version)
    // Shared by the copies every session's application gets: set by the first script that
    // reaches "once", so what follows it runs in the first session only.
    std::shared_ptr<bool> onceTaken = std::make_shared<bool>(false);
};

class HostApp {
public:
    // send: a host-service request to every session the application serves; note: a journal
    // line (kind, fields).
    HostApp(int build, HostScriptOptions script, std::function<void(const QByteArray&)> send,
            std::function<void(const QString&, const QStringList&)> note);

    void start();                           // the sign-on screen, then the script's requests
    void repaint();                         // the current screen again
    void deliver(const QByteArray& message);  // a message from a client, in order (plain)
    bool ended() const { return m_ended; }
    // The requests that draw the current screen (a monitor gets them when it starts).
    const QList<QByteArray>& screen() const { return m_screen; }

    // "SA~kkk~NN~params": a request with the next request key.
    QByteArray request(int service, const QByteArray& params);

private:
    void send(int service, const QByteArray& params, bool screen);
    // Sends a script line's request ("NN~params"); its request key.
    int sendLine(const QByteArray& line);
    void text(int row, int col, const QByteArray& run, bool screen = true);
    void cursor(int row, int col, int mode);
    void signOn();
    void key(unsigned char scan, unsigned char ch);
    void command(const QByteArray& choice);
    void status(const QByteArray& line);
    void menuDone(const QByteArray& result);
    void runScript(int from);
    // One keyword step; false when the script goes on later by itself.
    bool step(const QByteArray& line, int index);
    // A file to the client: open, writes of 512 bytes, close, each sent after the reply to the
    // one before (a client answers each, and its send window holds only so many answers).
    void push(const QByteArray& data, const QByteArray& name, bool commit);
    void chainNext();
    void pullNext(const QByteArray& reply);
    void resume();
    void reply(const QByteArray& message);

    int m_build;
    HostScriptOptions m_script;
    std::function<void(const QByteArray&)> m_send;
    std::function<void(const QString&, const QStringList&)> m_note;
    QList<QByteArray> m_screen;
    QByteArray m_field;
    int m_key = 0;
    bool m_ended = false;
    // A pull in progress: the key of the request whose reply it waits for, and the script line
    // that follows it.
    int m_awaitKey = 0;
    int m_resumeAt = -1;
    bool m_pulling = false;
    QList<QByteArray> m_chain;              // requests still to go one at a time
    QByteArray m_pullName, m_pullData;
    QObject m_timers;                       // the script's pauses end with the application
};

// "crc=XXXXXXXX" of bytes, for the journal.
QString crcField(const QByteArray& data);

// Lines of a session script file: "NN~params" each (the request's service number and its
// parameters), "wait MS" to pause, the steps that expand into several requests (menu, push, pull,
// remove, update, cipher, sharedkey), "#" comments and blank lines skipped, "\xHH" for any byte.
QList<QByteArray> readSessionScript(const QString& path, QString* error);

} // namespace simserver
