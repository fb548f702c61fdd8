/*
 * Remembers, in one table shared by the whole process, how far the reading of a server file has
 * come, and refuses to save a file that was not read to its end. A fetch sets an entry to Pending,
 * the reader then moves it to Complete or Failed, and ServerFile_MayWrite asks
 * ServerFile_ReadFault, whose empty answer means the file may be written. The overloads without a
 * server look up the current one at the time of the call. The ReadFault_ functions only build
 * text, which callers can pass to ServerFile_ReadFailed.
 */
#include "admin/core/readstate.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QHash>

namespace qv::admin {

namespace {

// Fault texts are fragments without a capital or full stop, because ServerFile_MayWrite puts them
// in the middle of its message and its log line.
const QString kNeverRead = QStringLiteral("it has not been read from the server yet");
const QString kPending = QStringLiteral("it has been fetched but not read yet");

// A default State is Pending without a fault, so State{} serves as the reset value. The fault text
// counts only for Failed.
struct State {
    enum Kind { Pending, Complete, Failed } kind = Pending;
    QString fault;
};

QHash<QString, State>& states()
{
    // Built on first use, so it does not depend on the order in which static objects of other
    // source files are set up.
    static QHash<QString, State> table;
    return table;
}

QString key(const QString& server, const QString& name)
{
    // A tab cannot occur in a server's key or a file name, so the pair maps to one key.
    return server.trimmed() + QLatin1Char('\t') + name;
}

QString currentAddress()
{
    return currentServer ? currentServer->key() : QString();
}

} // namespace

void ServerFile_ReadStarted(const QString& server, const QString& name)
{
    // Replaces an existing entry, so neither Complete nor Failed carries over from an earlier
    // copy.
    states().insert(key(server, name), State{});
}

void ServerFile_CopyCurrent(const QString& server, const QString& name)
{
    // A missing entry is created here as Pending. Failed also goes back to Pending, which lets the
    // next complete read count again; only Complete is kept.
    State& s = states()[key(server, name)];
    if (s.kind != State::Complete)
        s = State{};
}

void ServerFile_ReadComplete(const QString& server, const QString& name)
{
    // Without an entry nothing is recorded, so a read that no fetch preceded still leaves the file
    // refused.
    const auto it = states().find(key(server, name));
    if (it != states().end() && it->kind != State::Failed)
        *it = State{State::Complete, {}};
}

void ServerFile_ReadFailed(const QString& server, const QString& name, const QString& fault)
{
    // The substitute text is needed: an empty fault would be returned by ServerFile_ReadFault and
    // taken for a complete read.
    states().insert(key(server, name),
                    State{State::Failed, fault.isEmpty() ? QStringLiteral("it could not be read") : fault});
}

bool ServerFile_ReadPending(const QString& server, const QString& name)
{
    const auto it = states().constFind(key(server, name));
    return it != states().cend() && it->kind == State::Pending;
}

QString ServerFile_ReadFault(const QString& server, const QString& name)
{
    const auto it = states().constFind(key(server, name));
    if (it == states().cend())
        return kNeverRead;
    switch (it->kind) {
    case State::Complete: return QString();
    case State::Pending: return kPending;
    case State::Failed: break;
    }
    return it->fault;
}

bool ServerFile_MayWrite(const QString& server, const QString& name, const QString& title)
{
    const QString fault = ServerFile_ReadFault(server, name);
    if (fault.isEmpty())
        return true;
    // A server file by its name; what request 19 reads (a user's lists) by what it is.
    const QString what = name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                             ? QStringLiteral("The file '") + name + QLatin1Char('\'')
                             : QStringLiteral("The ") + name;
    const QString text = what + QStringLiteral(" was not read completely: ") + fault
                         + QStringLiteral(".\r\n\r\nIt is not saved, so that nothing the administrator did not read "
                                          "is lost. Load it again and repeat the change.");
    WriteAuditLog(title + QStringLiteral(": ") + name + QStringLiteral(" not saved: not read completely: ") + fault);
    qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
    return false;
}

void ServerFile_ForgetReads()
{
    states().clear();
}

void ServerFile_ReadStarted(const QString& name)
{
    ServerFile_ReadStarted(currentAddress(), name);
}

void ServerFile_ReadComplete(const QString& name)
{
    ServerFile_ReadComplete(currentAddress(), name);
}

void ServerFile_ReadFailed(const QString& name, const QString& fault)
{
    ServerFile_ReadFailed(currentAddress(), name, fault);
}

bool ServerFile_MayWrite(const QString& name, const QString& title)
{
    return ServerFile_MayWrite(currentAddress(), name, title);
}

QString ReadFault_Fetch(const QString& reason)
{
    const QString r = reason.trimmed();
    return QStringLiteral("the transfer from the server failed") + (r.isEmpty() ? QString() : QStringLiteral(" (") + r + QLatin1Char(')'));
}

QString ReadFault_Parse(const xml::ParseError& e)
{
    QString text = QStringLiteral("it is not well-formed XML (") + e.reason;
    // A line number of 0 or less is taken as no known position and left out of the text.
    if (e.line > 0)
        text += QStringLiteral(", line %1, position %2").arg(e.line).arg(e.linePos);
    return text + QLatin1Char(')');
}

QString ReadFault_Root(const QString& found, const QString& expected)
{
    return QStringLiteral("its root element is '") + found + QStringLiteral("', not '") + expected
           + QStringLiteral("'");
}

QString ReadFault_Element(const QString& what)
{
    return QStringLiteral("a faulty element stopped the load (") + what + QLatin1Char(')');
}

} // namespace qv::admin
