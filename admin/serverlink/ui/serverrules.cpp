/*
 * Turns server records and typed text into plain results: row cells, print items, tree nodes or a
 * validation verdict, which the callers copy into controls or draw. A serverBuild of 0 means the
 * server's state is unknown and leaves version, up time and connections blank. The serial field
 * doubles as a status text, and hasAnsweredBefore, isQueried and serverRowCells all depend on that
 * double use. Nothing is remembered between calls; only the validation has a visible effect, as it
 * prompts the user.
 */
#include "admin/serverlink/ui/serverrules.h"

#include "admin/core/addresses.h"
#include "admin/core/servers.h"
#include "common/serverversions.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

namespace qv::admin {

namespace {

// Compares exactly, so the caller trims first. kChecking is not in the set: an entry whose query
// is under way counts as having answered.
bool isStatusText(const QString& sn)
{
    return sn.isEmpty() || sn == QLatin1String(kSkipped) || sn == QLatin1String(kNoResponse);
}

QString versionText(const clsServer& s)
{
    return s.serverBuild == 0 ? QString() : common::Servers_VersionGet(int(s.serverBuild));
}

// Joins the parts as they were received, without padding: 3 days, 4 hours, 5 minutes and 6 seconds
// give "3:4:5:6".
QString upTimeText(const clsServer& s)
{
    return s.serverUpDays + QLatin1Char(':') + s.serverUpHours + QLatin1Char(':') + s.serverUpMinutes
           + QLatin1Char(':') + s.serverUpSeconds;
}

void invalid(const char* text, const char* title)
{
    ui::MsgBox(QString::fromLatin1(text), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
}

// Refuses text holding a character XML 1.0 cannot store, naming the character and its place.
bool storable(const QString& text, const QString& field, const QString& title)
{
    const qsizetype at = qv::xml::firstInvalidCharacter(text);
    if (at < 0)
        return true;
    // The index counts from 0 and the message from 1, so index 4 is shown as position 5. The arg
    // calls bind to the last literal alone and leave the field name untouched.
    ui::MsgBox(QStringLiteral("The ") + field + QStringLiteral(" contains a character that cannot be stored (code %1 at "
                                                             "position %2). Please remove it.")
                                                  .arg(text.at(at).unicode())
                                                  .arg(at + 1),
               ui::Buttons::OK, ui::Icon::Exclamation, title);
    return false;
}

// The port as typed: digits only (blanks around allowed), else 0.
int portNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Nine digits at most, so the value fits an int and toInt cannot overflow. The result 0 is
    // refused later by the range check in validateServerFields.
    if (t.isEmpty() || t.size() > 9)
        return 0;
    for (QChar c : t) {
        // isDigit also accepts the digits of other scripts, so the code limit keeps this to 0 to
        // 9.
        if (!c.isDigit() || c.unicode() > 0x7F)
            return 0;
    }
    return t.toInt();
}

} // namespace

const QList<ServerListColumn>& serverListColumns()
{
    // The order is a contract: cell n of serverRowCells belongs to column n + 1, and
    // Servers_ListViewUpdate writes columns 3 to 8 by number. A column inserted in the middle
    // shifts all of these.
    static const QList<ServerListColumn> columns = {
        {"name", "Server Name", 2500, false},     {"ip", "Server IP", 2500, false},
        {"port", "Port", 1000, true},             {"build", "Version (Build)", 1000, false},
        {"serial", "Serial No.", 2500, false},    {"os", "OS (Version)", 2500, false},
        {"java", "Java Version", 2500, false},    {"uptime", "Up Time", 2500, false},
        {"connections", "Connections", 1000, true}};
    return columns;
}

bool hasAnsweredBefore(const clsServer& server)
{
    return !isStatusText(server.serverSN.trimmed());
}

bool isQueried(const clsServer& server)
{
    return !server.serverSkip || hasAnsweredBefore(server);
}

ServerRowCells serverRowCells(const clsServer& s, bool checking, int ownBuild)
{
    ServerRowCells r;
    // Eight empty strings from the start, so a cell that is not filled below shows blank and the
    // count always fits the columns.
    r.cells = QStringList(8);
    r.cells[0] = s.serverIP;
    r.cells[1] = s.serverPort;
    // While a query is pending, version, system, Java, up time and connections stay blank, and no
    // build is marked as newer.
    if (checking) {
        r.cells[3] = QString::fromLatin1(isQueried(s) ? kChecking : kSkipped);
        return r;
    }
    r.cells[2] = versionText(s);
    // An equal build is not newer: with an own build of 200, 207 is marked and 200 is not.
    r.newerBuild = s.serverBuild != 0 && s.serverBuild > ownBuild;
    // A skipped server that has answered before keeps showing its serial; one that has not shows
    // "Skipped", even if its field is empty or says no response.
    r.cells[3] = (s.serverSkip && !hasAnsweredBefore(s)) ? QString::fromLatin1(kSkipped) : s.serverSN.trimmed();
    if (!s.osPlatform.isEmpty())
        r.cells[4] = s.osPlatform + QStringLiteral(" (") + s.osVersion + QLatin1Char(')');
    r.cells[5] = s.javaVersion;
    if (s.serverBuild != 0) {
        r.cells[6] = upTimeText(s);
        r.cells[7] = QString::number(s.serverConnections);
    }
    return r;
}

// Differs from serverRowCells in that system and Java are also blank while the build is unknown,
// and the serial is shown as it stands, without the "Skipped" rule.
StatusCells serverStatusCells(const clsServer& s, int ownBuild)
{
    StatusCells c;
    const bool known = s.serverBuild != 0;
    c.version = versionText(s);
    c.newerBuild = known && s.serverBuild > ownBuild;
    c.serial = s.serverSN.trimmed();
    if (known && !s.osPlatform.isEmpty())
        c.system = s.osPlatform + QStringLiteral(" (") + s.osVersion + QLatin1Char(')');
    if (known && !s.javaVersion.isEmpty())
        c.java = s.javaVersion;
    if (known) {
        c.upTime = upTimeText(s);
        c.connections = QString::number(s.serverConnections);
    }
    // The system version is matched by its start, so "V6R1" fits and "V5R4" does not; the Java
    // version has to be exactly "1.4.2".
    c.unsupportedJava = s.osPlatform == QLatin1String("OS/400") && s.osVersion.startsWith(QLatin1String("V6"))
                        && s.javaVersion == QLatin1String("1.4.2");
    return c;
}

QString unsupportedJavaMessage(const clsServer& s, const QString& supportTelephone)
{
    const QString br = QStringLiteral("\r\n\r\n");
    QString text = s.serverName + QStringLiteral(" is running an unsupported Java Version 1.4.2 on OS/400 ")
                   + s.osVersion + QLatin1Char('.') + br
                   + QStringLiteral("On the OS/400 platform, the obsolete Java Version 1.4.2 will cause the "
                                    "Quorvantis Server performance to be unreliable.")
                   + br + QStringLiteral("Under OS/400 ") + s.osVersion
                   + QStringLiteral(", you must run the newer 'J2SE 5.0 32 bit' or other supported Java version "
                                    "as described in the IBM i Installation Guiide.")
                   + br + QStringLiteral("For further assistance, please contact Quorvantis Technical Support");
    // Without a configured number the sentence ends where the number would have stood.
    if (supportTelephone.trimmed().isEmpty())
        return text + QLatin1Char('.');
    return text + QStringLiteral(" at ") + supportTelephone.trimmed();
}

QList<PrintItem> serverListPrintLayout(const PrintInput& in)
{
    QList<PrintItem> out;
    double y = 0;
    // Places a text at the current y without moving on, so the cells of one row share a height;
    // only next() goes down a line.
    auto line = [&](const QString& text, double x = 0, bool underline = false) {
        out.append({false, x, y, text, underline});
    };
    auto next = [&] { y += in.lineHeight; };
    QList<int> printed = in.printed;
    if (printed.isEmpty())
        for (int c = 0; c < int(in.headers.size()); ++c)
            printed << c;
    const int columns = int(printed.size());
    // Read before the header is shortened below, so this line still carries the sort mark. An
    // out-of-range sort column gives an empty text.
    const QString sortHeader = in.headers.value(in.sortColumn);
    line(in.title);
    next();
    line(QStringLiteral("Date: ") + in.dateText);
    next();
    line(QStringLiteral("Time: ") + in.timeText);
    next();
    line(QStringLiteral("Sorted By: ") + sortHeader);
    next();
    next();

    // The sorted column's header loses its mark in the printout.
    QStringList headers = in.headers;
    // chop removes the last character whatever it is, so sortColumn has to be the column whose
    // header really ends in the mark.
    if (in.sortColumn >= 0 && in.sortColumn < int(headers.size()))
        headers[in.sortColumn].chop(1);
    QList<double> x;
    double left = 0;
    for (int c = 0; c < columns; ++c) {
        // Each column is as wide as its widest text, the underlined header included, plus a gap of
        // 0.2 inch. Widths of 1.0 and 1.5 put the first three columns at 0, 1.2 and 2.9. Positions
        // follow the printed order, not the list's column numbers.
        double w = in.width(headers.value(printed.at(c)), true);
        for (const QStringList& r : in.rows)
            w = qMax(w, in.width(r.value(printed.at(c)), false));
        x << left;
        left += w + 0.2;
    }
    for (int c = 0; c < columns; ++c)
        line(headers.value(printed.at(c)), x.at(c), true);
    next();
    if (in.gapAfterHeadings)
        next();
    for (const QStringList& r : in.rows) {
        // With a height of 10 and lines of 0.2 the limit is 8.5: a row at 8.2 still fits, one at
        // 8.4 starts a new page. The column headings are not repeated there.
        if (y + in.lineHeight >= in.printableHeight - 1.5) {
            out.append({true, 0, 0, QString(), false});
            y = 0;
        }
        for (int c = 0; c < columns; ++c)
            line(r.value(printed.at(c)), x.at(c));
        next();
    }
    // The closing line has no page check of its own; it goes into the space the row check keeps
    // free at the bottom.
    next();
    line(QStringLiteral("- End of List -"));
    return out;
}

// Builds the branch from the build number, the admin flag and the granted rights. Each category is
// appended before its views, so a tree filled in list order finds every parent already there.
ServerBranch serverTreeNodes(const clsServer& s, const std::function<bool(int)>& allowed)
{
    ServerBranch b;
    const QString serverKey = serverNodeKey(s.key());
    const int build = s.serverBuild;
    // Puts the server's node key behind the word, as in "alerts:IP-" and the server key, so equal
    // nodes of different servers stay distinct.
    auto key = [&](const char* word) { return QString::fromLatin1(word) + QLatin1Char(':') + serverKey; };
    auto category = [&](const char* word, const char* text, bool expandable) {
        b.nodes.append({serverKey, key(word), QString::fromLatin1(text), false, true});
        if (expandable)
            b.expandableCategories << key(word);
    };
    auto view = [&](const char* parentWord, const char* word, const char* text, bool condition) {
        if (condition)
            b.nodes.append({key(parentWord), key(word), QString::fromLatin1(text), true, false});
    };
    // These nodes hang directly under the server, not under a category.
    auto passwordNode = [&](const char* word, const char* text, bool condition) {
        if (condition)
            b.nodes.append({serverKey, key(word), QString::fromLatin1(text), false, false});
    };

    // The category itself is added in any case. Without right 3 it has no children and is not
    // expandable; with the right, its views still need build 129.
    const bool connections = allowed(3);
    category("connections", "Connections", connections);
    view("connections", "by_subnet", "by Subnet", connections && build >= 129);
    view("connections", "by_devicetype", "by Device Type", connections && build >= 129);
    view("connections", "by_devicegroup", "by Device Group", connections && build >= 129);
    view("connections", "all_connections", "All Connections", connections && build >= 129);

    category("emulation_settings", "Emulation Settings", true);
    view("emulation_settings", "telnet_hosts", "Telnet Host Groups", allowed(23));
    view("emulation_settings", "device_groups", "Device Groups", allowed(27));
    view("emulation_settings", "keyboard_maps", "Keyboard Maps", allowed(31));
    view("emulation_settings", "tap_spots", "Tap Spot Collections", allowed(35));
    view("emulation_settings", "brio_panel", "BrioPanels Collections", build >= 157 && allowed(97));
    view("emulation_settings", "session_partners", "Session Partnerships", build >= 133 && allowed(47));

    category("client_configuration", "Client Configuration", true);
    view("client_configuration", "device_settings", "Client Settings", build >= 129 && allowed(39));
    view("client_configuration", "software_deployment", "Client Deployment", build >= 129 && allowed(43));
    view("client_configuration", "marrowcall", "Marrowcall Profiles", allowed(51));
    view("client_configuration", "marrowset", "Marrowset Profiles", allowed(55));

    // Below build 143 the whole category is absent. From there on right 87 decides about its
    // children, and "by UserID" also waits for build 146.
    if (build >= 143) {
        const bool usage = allowed(87);
        category("tracked_groupings", "Usage Tracking", usage);
        view("tracked_groupings", "tracked_country", "by Country", usage);
        view("tracked_groupings", "tracked_division", "by Division", usage);
        view("tracked_groupings", "tracked_location", "by Location", usage);
        view("tracked_groupings", "tracked_userid", "by UserID", usage && build >= 146);
        view("tracked_groupings", "tracked_devices", "All Devices", usage);
        view("tracked_groupings", "usage_settings", "Change Settings", usage);
    }

    // Unlike the connections category, this one is left out unless at least one of its two views
    // is granted, so it never stands empty.
    if (build >= 149 && (allowed(95) || allowed(96))) {
        category("tamsel_server", "Quorvantis Tamsel Tech Preview", true);
        view("tamsel_server", "tamsel_launch", "Launch", allowed(95));
        view("tamsel_server", "tamsel_settings", "Change Settings", allowed(96));
    }

    if (s.serverAdminAvailable) {
        category("user_administration", "Administrator Management", true);
        view("user_administration", "list_users", "List Users", allowed(73));
        view("user_administration", "list_groups", "List Groups", allowed(78));
        view("user_administration", "administration_settings", "Change Settings", allowed(82));
    }

    category("server_configuration", "Server Configuration", true);
    view("server_configuration", "alerts", "Server Alerts", allowed(1));
    view("server_configuration", "tamsel_agent", "Quorvantis Tamsel Agent", build >= 207);
    view("server_configuration", "settings_options", "Server Settings", allowed(70));
    view("server_configuration", "terminate", "Terminate Server", allowed(72));

    const bool mayChange = allowed(92);
    passwordNode("change_user_password", "Change Password", s.serverAdminAvailable && mayChange);
    // The single password node and the three separate ones exclude each other through
    // serverAdminAvailable. Without it, and with right 92, build 130 gets two nodes and build 133
    // all three.
    const bool legacy = !s.serverAdminAvailable && mayChange;
    passwordNode("change_admin_password", "Change Full Administrator Password", legacy && build >= 128);
    passwordNode("change_connlist_password", "Change Connection List Only Password", legacy && build >= 128);
    passwordNode("change_subnetlist_password", "Change Subnet Connection List Only Password", legacy && build >= 133);
    return b;
}

// Stops at the first failure, with ok still false and focus naming the field to return to, so the
// user sees one problem at a time.
ValidationResult validateServerFields(const ServerFields& f, const colServers* list)
{
    ValidationResult r;
    if (f.name.trimmed().isEmpty()) {
        invalid("You must enter a Server Name.", "Invalid Server Name");
        r.focus = ServerField::Name;
        return r;
    }
    if (!storable(f.name, QStringLiteral("Server Name"), QStringLiteral("Invalid Server Name"))) {
        r.focus = ServerField::Name;
        return r;
    }
    if (!storable(f.mobiServer, QStringLiteral("Deployment Server"), QStringLiteral("Invalid Deployment Server"))) {
        r.focus = ServerField::DeploymentServer;
        return r;
    }
    // With the address locked, the address, port and duplicate checks are skipped; the last would
    // find the edited entry itself. cleanedAddress stays empty here, so the caller must keep the
    // existing address.
    if (!f.addressEnabled) {
        r.ok = true;
        return r;
    }
    const QString address = f.address.trimmed();
    if (address.isEmpty()) {
        invalid("You must enter a Server IP.", "Invalid Server IP");
        r.focus = ServerField::Address;
        return r;
    }
    if (!storable(address, QStringLiteral("Server IP"), QStringLiteral("Invalid Server IP"))) {
        r.focus = ServerField::Address;
        return r;
    }
    double value = 0;
    if (!ValidateIP(address, value, true)) {
        r.focus = ServerField::Address;
        return r;
    }
    r.cleanedAddress = CleanIP(address, true).trimmed();
    const int port = portNumber(f.port);
    if (port < 1 || port > 65535) {
        invalid("You must enter a valid Server port in the range of 1 to 65535.", "Invalid Server Port");
        r.focus = ServerField::Port;
        return r;
    }
    // The key is built from the cleaned address and the parsed number, so a port typed as " 0080 "
    // is compared as "80". A null list skips the duplicate check.
    if (list && list->Exists(serverKey(r.cleanedAddress, QString::number(port)))) {
        invalid("This Server is already in the list.", "Duplicate Server");
        r.focus = ServerField::Address;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace qv::admin
