/*
 * Keeps the administrator's list of servers in step with an XML file. Loading empties the list,
 * then adds one entry per distinct address and port; saving builds a new document from the list
 * and replaces the file in one step. A file that cannot be read is renamed aside, and if that
 * fails its path goes into a set that lives for the run, which saving consults before it writes.
 * The global pair works on one shared list, created on first use. Load must come before save,
 * since a save writes just what the list then holds.
 */
#include "admin/core/servers.h"

#include "admin/core/globals.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"
#include "platform/xml/dom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace qv::admin {

namespace {

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Just the word true counts, in any letter case and with spaces around it; "1" or "yes" reads as
// false.
bool readFlag(const qv::xml::Element& e, const QString& name)
{
    return e.attribute(name).trimmed().toLower() == QLatin1String("true");
}

void showError(const QString& title, int number, const QString& description)
{
    qv::ui::MsgBox(QStringLiteral("Error No. %1 Occurred - %2").arg(number).arg(description),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
}

QString serversFilePath()
{
    // An empty dataPath is left without a slash, so the file name stays relative to the working
    // directory instead of pointing at the root.
    QString base = dataPath;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QLatin1String(kServersFileName);
}

// Files that did not parse and could not be renamed aside: never written over.
QSet<QString>& unreadableFiles()
{
    // Holds absolute paths, so that a relative path and its absolute form match. Kept in memory
    // for the run; a successful rename in Servers_SaveTo takes a path out again.
    static QSet<QString> paths;
    return paths;
}

// Renames an unreadable file to the first free name path.unreadable, path.unreadable-2, ...;
// the new name, or "" when the rename failed.
QString setAside(const QString& path)
{
    QString aside = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".unreadable-%1").arg(n);
    return QFile::rename(path, aside) ? aside : QString();
}

colServers& globalList()
{
    if (!serverList)
        serverList = std::make_unique<colServers>();
    return *serverList;
}

} // namespace

std::shared_ptr<clsServer> colServers::Add(
    const QString& serverName, const QString& serverIP, const QString& serverPort,
    qint16 serverBuild, const QString& serverSN, const QString& serverUpDays,
    const QString& serverUpHours, const QString& serverUpMinutes, const QString& serverUpSeconds,
    qint16 serverConnections, bool serverAuthenticated, const QString& serverPassword,
    const QString& serverConnListPassword, const QString& serverSubnetListPassword,
    qint16 serverAccessMode, bool serverSkip, bool serverAutoExpand, const QString& key)
{
    auto s = std::make_shared<clsServer>();
    s->serverName = serverName;
    s->serverIP = serverIP;
    s->serverPort = serverPort;
    s->serverBuild = serverBuild;
    s->serverSN = serverSN;
    s->serverUpDays = serverUpDays;
    s->serverUpHours = serverUpHours;
    s->serverUpMinutes = serverUpMinutes;
    s->serverUpSeconds = serverUpSeconds;
    s->serverConnections = serverConnections;
    s->serverAuthenticated = serverAuthenticated;
    s->serverPassword = serverPassword;
    s->serverConnListPassword = serverConnListPassword;
    s->serverSubnetListPassword = serverSubnetListPassword;
    s->serverAccessMode = serverAccessMode;
    s->serverSkip = serverSkip;
    s->serverAutoExpand = serverAutoExpand;
    // addItem decides whether the key is free; its answer goes straight to the caller, who must
    // test for null.
    return addItem(std::move(s), key);
}

namespace {

// fault: why the file cannot be read (a parse error, another root element).
void keepUnreadable(const QString& path, const QString& fault)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("The list of servers in") + crlf + QDir::toNativeSeparators(path) + crlf
                   + QStringLiteral("cannot be read: ") + fault;
    text += QLatin1Char('.') + crlf + crlf;
    const QString aside = setAside(path);
    // After a successful rename the path is free, so the next save can create a new file there.
    // Otherwise the path is noted and the save has to try the rename again.
    if (aside.isEmpty()) {
        unreadableFiles().insert(QFileInfo(path).absoluteFilePath());
        text += QStringLiteral("The file could not be renamed; it is left as it is and the list of servers will "
                               "not be saved over it.");
    } else {
        text += QStringLiteral("The file has been kept as") + crlf + QDir::toNativeSeparators(aside) + crlf
                + QStringLiteral("and the administrator starts with an empty list of servers.");
    }
    qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Servers_Load"));
}

} // namespace

// " alpha " with port "03006" gives "alpha:3006". A port that is not a number stays as trimmed
// text, so "alpha" with "abc" gives "alpha:abc" and an empty port gives "alpha:".
QString serverKey(const QString& address, const QString& port)
{
    // "03006" and "3006" are one port.
    bool number = false;
    const int n = port.trimmed().toInt(&number);
    return address.trimmed() + QLatin1Char(':') + (number ? QString::number(n) : port.trimmed());
}

QString clsServer::key() const { return serverKey(serverIP, serverPort); }

void Servers_LoadFrom(colServers& list, const QString& path)
{
    // Cleared before the file is touched, so each early return below leaves an empty list rather
    // than entries of an earlier load.
    list.Clear();
    qv::xml::Document doc;
    if (!doc.load(path)) {
        // A missing file passes without a message, as on a first run; a file that exists but did
        // not load is kept aside.
        if (QFileInfo(path).isFile()) {
            const qv::xml::ParseError& e = doc.parseError();
            QString fault = e.reason;
            if (e.line > 0)
                fault += QStringLiteral(" (line %1, position %2)").arg(e.line).arg(e.linePos);
            keepUnreadable(path, fault);
        }
        return;   // start with no servers
    }
    // Another root holds no list this program knows: read as empty, it would be saved over.
    const qv::xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("servers")) {
        keepUnreadable(path, QStringLiteral("its root element is '") + (root.isNull() ? QString() : root.tagName())
                                 + QStringLiteral("', not 'servers'"));
        return;
    }
    for (const qv::xml::Element& node : root.childElements()) {
        const QString address = node.attribute(QStringLiteral("server_ip")).trimmed();
        const QString port = node.attribute(QStringLiteral("server_port")).trimmed();
        const QString key = serverKey(address, port);
        if (list.Item(key))
            continue;   // the first element with an address and port makes the entry
        // Fields that are not stored get their unknown values: build 0, access mode -1, no
        // connections, not authenticated, empty passwords.
        auto entry = list.Add(node.text().trimmed(), address, port, 0,
                              QString(), QString(), QString(), QString(), QString(), 0, false,
                              QString(), QString(), QString(), -1,
                              readFlag(node, QStringLiteral("server_skip")),
                              readFlag(node, QStringLiteral("server_expand")), key);
        if (!entry)
            continue;
        entry->mobiServer = node.attribute(QStringLiteral("mobi_server")).trimmed();
        entry->mobiAlwaysAvailable = readFlag(node, QStringLiteral("mobi_alwaysavailable"));
        // One attribute carries both facts: a non-empty user id sets rememberMe and fills
        // serverAdminUser, an empty one leaves the flag off.
        const QString remembered = node.attribute(QStringLiteral("remember_user")).trimmed();
        entry->rememberMe = !remembered.isEmpty();
        if (entry->rememberMe)
            entry->serverAdminUser = remembered;
    }
}

bool Servers_SaveTo(const colServers& list, const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (unreadableFiles().contains(absolute)) {
        // Tries the rename once more, as whatever blocked it during loading may be gone. The save
        // goes on only when the old file is out of the way.
        if (setAside(path).isEmpty()) {
            qv::ui::MsgBox(QStringLiteral("The list of servers was not saved: the unreadable file") + QStringLiteral("\r\n")
                               + QDir::toNativeSeparators(path) + QStringLiteral("\r\n")
                               + QStringLiteral("could not be renamed, and it is not written over."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Servers_Save"));
            return false;
        }
        unreadableFiles().remove(absolute);
    }
    qv::xml::Document doc;
    doc.appendComment(QStringLiteral("servers_v1_0 DTD"));
    qv::xml::Element root = doc.createElement(QStringLiteral("servers"));
    doc.setDocumentElement(root);
    for (const auto& s : list) {
        if (s->serverQuickConnect)
            continue;   // Quick Connect entries last only for the run
        qv::xml::Element e = doc.createElement(QStringLiteral("server"));
        e.setAttribute(QStringLiteral("server_ip"), s->serverIP);
        e.setAttribute(QStringLiteral("server_port"), s->serverPort);
        e.setAttribute(QStringLiteral("server_skip"), boolText(s->serverSkip));
        e.setAttribute(QStringLiteral("server_expand"), boolText(s->serverAutoExpand));
        e.setAttribute(QStringLiteral("mobi_server"), s->mobiServer.trimmed());
        e.setAttribute(QStringLiteral("mobi_alwaysavailable"), boolText(s->mobiAlwaysAvailable));
        // Written just for remembered users, because on loading a non-empty attribute turns
        // rememberMe on.
        if (s->rememberMe)
            e.setAttribute(QStringLiteral("remember_user"), s->serverAdminUser);
        // The name is the element's text, not an attribute; Servers_LoadFrom reads it back from
        // there, trimmed.
        qv::xml::AppendText(e, s->serverName);
        root.appendChild(e);
    }

    // The declaration carries standalone="yes", which the DOM layer does not write itself.
    QByteArray bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    bytes += doc.toXml(false);
    if (!bytes.endsWith('\n'))
        bytes += '\n';

    // Written beside and then moved over the old file, so a failed save never leaves half a list.
    // Unbuffered: a buffered QSaveFile commits a short write (a full disk) as if it were whole.
    QSaveFile file(path);
    // The three steps run in order and the first failure skips the rest. Without a commit,
    // QSaveFile drops its temporary file when it goes out of scope and the old list stays in
    // place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() || !file.commit()) {
        showError(QStringLiteral("Servers_Save"), 75,
                  QStringLiteral("Path/File access error (%1)").arg(QFileInfo(path).absoluteFilePath()));
        return false;
    }
    return true;
}

void Servers_Load() { Servers_LoadFrom(globalList(), serversFilePath()); }

// The result can be dropped here because Servers_SaveTo has already told the user about a failure.
void Servers_Save() { Servers_SaveTo(globalList(), serversFilePath()); }

} // namespace qv::admin
