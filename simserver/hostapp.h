#pragma once
// The stand-in server's host application: a sign-on screen with an input field and a menu, keys
// echoed at the cursor, an information box, a beep, the device information, the end of the
// session or of the client, echo answers, and the requests of a session script.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace simserver {

class HostApp {
public:
    // send: a host-service request to every session the application serves.
    HostApp(int build, QList<QByteArray> script, std::function<void(const QByteArray&)> send);

    void start();                           // the sign-on screen, then the script's requests
    void repaint();                         // the current screen again
    void deliver(const QByteArray& message);  // a message from a client, in order
    bool ended() const { return m_ended; }
    // The requests that draw the current screen (a monitor gets them when it starts).
    const QList<QByteArray>& screen() const { return m_screen; }

    // "SA~kkk~NN~params": a request with the next request key.
    QByteArray request(int service, const QByteArray& params);

private:
    void send(int service, const QByteArray& params, bool screen);
    void text(int row, int col, const QByteArray& run, bool screen = true);
    void cursor(int row, int col, int mode);
    void signOn();
    void key(unsigned char scan, unsigned char ch);
    void command(const QByteArray& choice);
    void status(const QByteArray& line);
    void runScript(int from);

    int m_build;
    QList<QByteArray> m_script;
    std::function<void(const QByteArray&)> m_send;
    QList<QByteArray> m_screen;
    QByteArray m_field;
    int m_key = 0;
    bool m_ended = false;
    QObject m_timers;                       // the script's pauses end with the application
};

// Lines of a session script file: "NN~params" each (the request's service number and its
// parameters), "wait MS" to pause, "#" comments and blank lines skipped, "\xHH" for any byte.
QList<QByteArray> readSessionScript(const QString& path, QString* error);

} // namespace simserver
