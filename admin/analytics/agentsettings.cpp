/*
 * Reads, checks and writes the agent's XML settings file and words its status for display. Loading
 * fetches the server's copy to a local path, parses it into the one shared settings record and
 * tells the ServerFile_ functions whether that read succeeded. Saving builds a new document from
 * the same record, so the record must be filled before a save. The input boxes are checked
 * separately and are not copied into the record here. The status functions touch no shared state;
 * they only turn a reply into text lines.
 */
#include "admin/analytics/agentsettings.h"

#include "admin/core/addresses.h"
#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/servers.h"
#include "admin/core/textroutines.h"
#include "admin/serverlink/configfiles.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace qv::admin {

// The single record that TamselAgent_GetSettings replaces and TamselAgent_SaveSettings writes out.
// Values stay text, as they stand in the file.
TamselAgentSettings tamselAgentSettings;

namespace {

qint64 wholeNumber(const QString& text)
{
    // Rounds to the nearest whole number, halves away from zero, so 2.5 becomes 3.
    return qint64(std::round(Val(text)));
}

} // namespace

AgentFileRead TamselAgent_GetSettings(const QString& path)
{
    TamselAgentSettings& s = tamselAgentSettings;
    // Resetting before the first exit means that a missing, broken or foreign file leaves the
    // defaults and not the values of the server read before.
    s = TamselAgentSettings();
    if (!QFileInfo(path).isFile())
        return AgentFileRead::Missing;
    xml::Document doc;
    if (!doc.load(path)) {
        const xml::ParseError& e = doc.parseError();
        WriteAuditLog(QStringLiteral("URL: ") + e.url + QStringLiteral("\r\nError Code: ") + QString::number(e.errorCode)
                      + QStringLiteral(" - ") + e.reason + QStringLiteral("\r\nLine No: ") + QString::number(e.line)
                      + QStringLiteral(" Line Pos: ") + QString::number(e.linePos) + QStringLiteral("\r\n"));
        return AgentFileRead::NotWellFormed;
    }
    const xml::Element root = doc.documentElement();
    // A well-formed file with another root is reported apart from a parse error, since
    // TamselAgent_LoadSettings gives a different reason for each.
    if (root.isNull() || root.tagName() != QLatin1String("tamselserver"))
        return AgentFileRead::OtherRoot;
    const auto attr = [](const xml::Element& e, const char* name) {
        return e.attribute(QString::fromLatin1(name)).trimmed();
    };
    const xml::Element server = root.firstChildElement(QStringLiteral("server"));
    // A section that is absent keeps its defaults. One that is present overwrites all of its
    // values, so the defaults do not fill in for single attributes.
    if (!server.isNull()) {
        s.enabled = attr(server, "enabled");
        s.ip = attr(server, "ip");
        s.port = attr(server, "port");
        s.timeout = attr(server, "timeout");
        s.ssl = attr(server, "ssl");
    }
    const xml::Element logging = root.firstChildElement(QStringLiteral("logging"));
    if (!logging.isNull()) {
        s.level = attr(logging, "level");
        s.maxsize = attr(logging, "maxsize");
        s.backup = attr(logging, "backup");
        s.backupcount = attr(logging, "backupcount");
    }
    return AgentFileRead::Read;
}

bool TamselAgent_SaveSettings(const QString& path)
{
    // The document starts from a fixed text and not from the file on disk, so elements or
    // attributes beyond the ones set below are not carried over. False means that the text did not
    // parse or the file could not be saved.
    const TamselAgentSettings& s = tamselAgentSettings;
    xml::Document doc;
    // The declaration with standalone="yes" and the version comment come from the text.
    if (!doc.loadXml(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                       "<!--tamselserver_v1_0 DTD-->\n<tamselserver/>\n")))
        return false;
    doc.setIndented(true);
    xml::Element root = doc.documentElement();
    xml::Element server = root.appendChild(doc.createElement(QStringLiteral("server")));
    server.setAttribute(QStringLiteral("enabled"), s.enabled);
    server.setAttribute(QStringLiteral("ip"), s.ip);
    server.setAttribute(QStringLiteral("port"), s.port);
    server.setAttribute(QStringLiteral("timeout"), s.timeout);
    server.setAttribute(QStringLiteral("ssl"), s.ssl);
    xml::Element logging = root.appendChild(doc.createElement(QStringLiteral("logging")));
    logging.setAttribute(QStringLiteral("level"), s.level);
    logging.setAttribute(QStringLiteral("maxsize"), s.maxsize);
    logging.setAttribute(QStringLiteral("backup"), s.backup);
    logging.setAttribute(QStringLiteral("backupcount"), s.backupcount);
    return doc.save(path);
}

QString TamselAgent_LevelFor(bool loggingOn, const QString& storedLevel)
{
    // Turning logging off gives "0" whatever the stored level was. With logging on, a stored "0"
    // becomes "1" and a stored "3" stays "3".
    if (!loggingOn)
        return QStringLiteral("0");
    // A level above 1 means more to the agent than "on": it stays as long as logging does.
    return wholeNumber(storedLevel) > 0 ? QString::number(wholeNumber(storedLevel)) : QStringLiteral("1");
}

QString TamselAgent_NumberText(const QString& box)
{
    return QString::number(wholeNumber(box.trimmed()));
}

std::optional<TamselAgentFault> TamselAgent_Check(TamselAgentBoxes& b)
{
    if (b.ip.trimmed().isEmpty())
        return TamselAgentFault{AgentBox::Ip, QStringLiteral("You must enter an Tamsel Server IP."),
                                QStringLiteral("Invalid Tamsel Server IP")};
    double value = 0;
    // This fault names the box but carries no message or title, unlike the others, so whoever
    // shows faults has to expect empty text.
    if (!ValidateIP(b.ip.trimmed(), value, true))
        return TamselAgentFault{AgentBox::Ip, QString(), QString()};
    // The cleaned address goes back into the box before the numbers are checked, so it stays
    // changed even if one of them fails.
    b.ip = CleanIP(b.ip.trimmed(), true);
    struct Range {
        QString* box;
        AgentBox which;
        qint64 low, high;
        const char* message;
        const char* title;
    };
    // The entries point into the caller's boxes, and their order decides which fault is reported
    // when several numbers are wrong: port, timeout, log size, backups.
    const Range ranges[] = {
        {&b.port, AgentBox::Port, 1, 65535, "You must enter a valid Tamsel Server port in the range of 1 to 65535.",
         "Invalid Tamsel Server Port"},
        {&b.timeout, AgentBox::Timeout, 1, 10, "You must enter a valid HTTP Timeout in the range of 1 to 10 seconds.",
         "Invalid HTTP Timeout"},
        {&b.logSize, AgentBox::LogSize, 16, 10240, "You must enter a valid log file size in the range of 16 to 10240 KB.",
         "Invalid Log File Size"},
        {&b.backups, AgentBox::Backups, 1, 100,
         "You must enter a valid number of backups to keep in the range of 1 to 100.", "Invalid Backups to Keep"},
    };
    for (const Range& r : ranges) {
        // The rounded number is what gets tested, the same one stored below. A timeout of 10.4
        // counts as 10 and passes, while 10.5 counts as 11 and fails.
        const qint64 n = wholeNumber(r.box->trimmed());
        if (n < r.low || n > r.high)
            return TamselAgentFault{r.which, QString::fromLatin1(r.message), QString::fromLatin1(r.title)};
    }
    // The numbers are rewritten in a second pass, after all have passed, so a refused entry leaves
    // the number boxes as they were typed.
    for (const Range& r : ranges)
        *r.box = TamselAgent_NumberText(*r.box);
    return std::nullopt;
}

QString TamselAgent_StatusText(const QString& flag)
{
    if (flag == QLatin1String("S"))
        return QStringLiteral("Sleeping...");
    if (flag == QLatin1String("P"))
        return QStringLiteral("Sending messages");
    if (flag == QLatin1String("W"))
        return QStringLiteral("Waiting on queue...");
    if (flag == QLatin1String("D"))
        return QStringLiteral("Disabled");
    return QStringLiteral("Status unknown");
}

QString TamselAgent_AgeText(qint64 age)
{
    // Zero stands for no known sync time and not for a sync at this moment.
    if (age == 0)
        return QStringLiteral("Unknown");
    // The age is in milliseconds, and each unit is taken from what the larger one leaves. 93784000
    // is one day with 7384000 left, which gives "1 days, 2 hours, 3 minutes, 4 seconds ago". Parts
    // of a second are dropped.
    const qint64 days = age / 86400000;
    const qint64 rest = age % 86400000;
    const qint64 hours = rest / 3600000;
    const qint64 minutes = (rest % 3600000) / 60000;
    const qint64 seconds = ((rest % 3600000) % 60000) / 1000;
    return QString::number(days) + QStringLiteral(" days, ") + QString::number(hours) + QStringLiteral(" hours, ")
           + QString::number(minutes) + QStringLiteral(" minutes, ") + QString::number(seconds)
           + QStringLiteral(" seconds ago");
}

TamselAgentStatusLines TamselAgent_StatusLines(const AgentStatsReply& r)
{
    TamselAgentStatusLines l;
    // The positions in counters are fixed: queue length, age of the last sync, rejected, skipped.
    // A change of order in the reply must be followed here.
    const qint64 queue = r.counters[0];
    const qint64 age = r.counters[1];
    const qint64 rejected = r.counters[2];
    const qint64 skipped = r.counters[3];
    l.status = TamselAgent_StatusText(r.flag);
    l.queue = QString::number(queue) + QStringLiteral(" messages waiting to be sent");
    l.lastSync = QStringLiteral("Last successful sync\n") + TamselAgent_AgeText(age);
    if (!r.text.isEmpty())
        l.failure = QStringLiteral("Failure Reason: ") + r.text;
    const QString rej = rejected ? QString::number(rejected) + QStringLiteral(" messages rejected/")
                                 : QStringLiteral("No messages rejected/");
    const QString skip = skipped ? QString::number(skipped) + QStringLiteral(" messages skipped")
                                 : QStringLiteral("no messages skipped");
    // Two zeros get one short line. Otherwise both halves are joined, so 3 rejected and 0 skipped
    // read "3 messages rejected/no messages skipped".
    if (!rejected && !skipped)
        l.rejectSkip = QStringLiteral("No messages rejected/skipped");
    else
        l.rejectSkip = rej + skip;
    return l;
}

// Fetches tamselserver.xml and reads it into tamselAgentSettings. A server without the file
// holds nothing to lose: the defaults are shown (after the box) and may be written. A copy the
// server did not hand over whole, or that did not read, is not written back.
bool TamselAgent_LoadSettings(ServerLink& link)
{
    const QString name = QString::fromLatin1(kAgentFileName);
    const QString local = ConfigFile_LocalPath(*currentServer, name);
    // currentServer is dereferenced without a test, so a server must be selected before this is
    // called. The fetch has to come before the parse, which reads the local copy.
    const bool fetched = ConfigFileGet(link, *currentServer, name);
    if (!fetched && ServerFile_ReadPending(currentServer->key(), name))
        QFile::remove(local);   // the server has none: an older copy here says nothing of it
    // Every outcome must report either ReadComplete or ReadFailed for the file. A new
    // AgentFileRead value needs its own case here, or its read would be left without a verdict.
    switch (TamselAgent_GetSettings(local)) {
    case AgentFileRead::Missing:
        ui::MsgBox(QStringLiteral("Tamsel Agent has not been configured, using defaults."), ui::Buttons::OKCancel,
                   ui::Icon::Exclamation, QStringLiteral("Tamsel Agent using Defaults"));
        ServerFile_ReadComplete(name);
        break;
    case AgentFileRead::Read: ServerFile_ReadComplete(name); break;
    case AgentFileRead::NotWellFormed:
        ServerFile_ReadFailed(name, QStringLiteral("it is not well-formed XML"));
        break;
    case AgentFileRead::OtherRoot:
        ServerFile_ReadFailed(name, QStringLiteral("its root element is not tamselserver"));
        break;
    }
    // The result is true even after a failed read. The verdict on the file lies in the ServerFile_
    // calls above, not in this value.
    return true;
}

} // namespace qv::admin
