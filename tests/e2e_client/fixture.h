// The stand-in server and a console client in a terminal, with the helpers the end-to-end
// session tests share: the client's settings, the journal's session lines, and connecting.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

#include "kvrclient.h"
#include "tests/support/simserver.h"

inline bool has(const std::vector<std::string>& v, const std::string& text) {
    for (const auto& s : v)
        if (s == text) return true;
    return false;
}

class ClientSession : public ::testing::Test {
protected:
    // Starts the server; the client's quorvant.ini then names it, with extra lines appended.
    void serve(const QStringList& args, const std::string& extra_ini = {}, KvrClient* client = nullptr) {
        sim.start(args);
        ASSERT_TRUE(sim.ok());
        ini(client ? *client : kvr, extra_ini);
    }
    void ini(KvrClient& client, const std::string& extra) { ini(client, extra, sim.port()); }
    static void ini(KvrClient& client, const std::string& extra, quint16 port) {
        client.write_file("quorvant.ini", "[defaults]\nhost_ip=127.0.0.1\nhost_port=" + std::to_string(port) +
                                              "\nclient_session_port=0\nclient_query_port=0\n"
                                              "client_alternate_port=0\nconnect_timeout=2\nsession_timeout=2\n" +
                                              extra);
    }
    // A server of its own for one case of a table, and a client that names it.
    static void serve_case(qv::test::SimServer& server, KvrClient& client, const QStringList& args,
                           const std::string& extra_ini) {
        server.start(args);
        ASSERT_TRUE(server.ok());
        ini(client, extra_ini, server.port());
    }
    // Texts of one kind of journal line: DELIVER (what the server's application got from the
    // client, all sessions), UDP (request-port texts).
    std::vector<std::string> texts(const QString& kind, int field) const {
        std::vector<std::string> out;
        for (const QStringList& l : sim.journal(kind))
            if (l.size() > field) out.push_back(l.at(field).toStdString());
        return out;
    }
    std::vector<std::string> delivered() const { return texts(QStringLiteral("DELIVER"), 2); }
    std::vector<std::string> requests() const { return texts(QStringLiteral("UDP"), 3); }
    // Lets the client's terminal run until ok() holds or ms passed; ok()'s last value.
    bool wait_until(const std::function<bool()>& ok, int ms = 8000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (ok()) return true;
            kvr.wait_screen("\x01never", 50);
        }
        return ok();
    }
    // Waits until the request port has journaled text: the server journals a request after
    // acting on it, so what it sent may arrive first.
    bool wait_request(const std::string& text, int ms = 8000) {
        return wait_until([&] { return has(requests(), text); }, ms);
    }
    // Waits until the application has got a message beginning with prefix; the messages then.
    std::vector<std::string> wait_delivered(const std::string& prefix, int ms = 8000) {
        std::vector<std::string> got;
        wait_until(
            [&] {
                got = delivered();
                for (const auto& t : got)
                    if (t.rfind(prefix, 0) == 0) return true;
                return false;
            },
            ms);
        return got;
    }
    // The main menu's "1", then the sign-on screen, or what a session script paints over it at
    // once (the sign-on screen may be gone before a poll sees it).
    void connect_from_menu(KvrClient& client, const char* first = "QUORVANTIS SIMULATED HOST") {
        ASSERT_TRUE(client.wait_screen("1. Connect to Host")) << client.screen();
        client.keys("1");
        ASSERT_TRUE(client.wait_screen(first)) << client.screen() << client.log();
    }

    // A session script file of these lines.
    QString script(const QByteArray& lines) {
        const QString path = dir.filePath(QStringLiteral("script%1.txt").arg(++scripts_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
        return path;
    }
    // The client's replies to the script's requests: delivered texts with reply code "B" or "U".
    std::vector<std::string> replies() const {
        std::vector<std::string> out;
        for (const auto& t : delivered())
            if (t.size() >= 10 && (t[1] == 'B' || t[1] == 'U')) out.push_back(t);
        return out;
    }
    // The first reply to a service, or empty.
    std::string reply_to(int service) const {
        const auto all = replies_to(service);
        return all.empty() ? std::string() : all.front();
    }
    std::vector<std::string> replies_to(int service) const {
        char no[8];
        std::snprintf(no, sizeof no, "~%02d~", service);
        std::vector<std::string> out;
        for (const auto& r : replies())
            if (r.compare(6, 4, no) == 0) out.push_back(r);
        return out;
    }
    // Waits until the client has answered a service count times; the answers then.
    std::vector<std::string> wait_replies(int service, std::size_t count, int ms = 8000) {
        std::vector<std::string> got;
        for (int waited = 0; waited < ms; waited += 50) {
            got = replies_to(service);
            if (got.size() >= count) break;
            kvr.wait_screen("\x01never", 50);
        }
        return got;
    }

    qv::test::SimServer sim;
    KvrClient kvr;
    QTemporaryDir dir;

private:
    int scripts_ = 0;
};

