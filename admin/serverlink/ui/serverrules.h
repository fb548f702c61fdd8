#pragma once
// The server views' rules that need no widget: what a row of the server list shows, which nodes
// the tree holds under a logged-on server, and the checks of the server dialog. The windows in
// this folder only copy these results into their controls.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

class clsServer;
class colServers;

// Status texts a server entry's serial field can hold besides a serial number.
inline constexpr const char* kChecking = "Checking...";
inline constexpr const char* kSkipped = "Skipped";
inline constexpr const char* kNoResponse = "[No response]";

// Colour of a version newer than the administrator itself.
inline QColor newerBuildColor() { return QColor(255, 0, 0); }
// Colour of the system cells of a server running the obsolete Java on OS/400.
inline QColor unsupportedJavaColor() { return QColor(235, 0, 0); }
// Fore colour of view nodes under a category.
inline QColor viewNodeColor() { return QColor(0, 98, 200); }

// --- server list ----------------------------------------------------------------------------------
struct ServerListColumn {
    const char* key;
    const char* header;
    int widthTwips;
    bool rightAligned;
};
// The nine columns, in order.
const QList<ServerListColumn>& serverListColumns();

// The cells of a row after the name: address, port, version, serial, system, Java, up time and
// session count (sub-items 1..8), and whether the version is drawn in the newer-build colour.
struct ServerRowCells {
    QStringList cells;
    bool newerBuild = false;
};
// checking: a status query is about to start. ownBuild: the administrator's build number.
ServerRowCells serverRowCells(const clsServer& server, bool checking, int ownBuild);

// Whether a skipped server is asked anyway: it has answered before (its serial is none of the
// status texts and not empty).
bool hasAnsweredBefore(const clsServer& server);
// Whether the whole-list query asks the server.
bool isQueried(const clsServer& server);

// The status-dependent cells of one row refreshed after a reply (columns 4..9 as sub-items 3..8).
struct StatusCells {
    QString version, serial, system, java, upTime, connections;
    bool newerBuild = false;
    bool unsupportedJava = false;   // OS/400 V6 with Java 1.4.2
};
StatusCells serverStatusCells(const clsServer& server, int ownBuild);
// The warning a server running the obsolete Java on OS/400 gets at each refresh.
QString unsupportedJavaMessage(const clsServer& server, const QString& supportTelephone);

// --- server list printout -------------------------------------------------------------------------
// One thing to print: a text at (x, y) inches from the print origin, or the start of a new page.
struct PrintItem {
    bool newPage = false;
    double x = 0;
    double y = 0;
    QString text;
    bool underline = false;
};
struct PrintInput {
    QStringList headers;          // as the list shows them, sort mark included
    QList<QStringList> rows;      // every cell of every row, in list order
    int sortColumn = 0;           // 0-based
    QString dateText;             // long date
    QString timeText;             // medium time
    // Printed width in inches of a text (underlined or not).
    std::function<double(const QString&, bool underline)> width;
    double lineHeight = 0.2;      // height of the text "I"
    double printableHeight = 10;  // inches from the origin to the bottom of the printable area
    QString title = QStringLiteral("Quorvantis Servers List");
    QList<int> printed;           // 0-based columns printed, in this order; empty = all
    bool gapAfterHeadings = true; // an empty line between the headings and the first row
};
// The whole printout (the server list, and the connection list with its own title and columns):
// heading, underlined header line, rows (a new page when the next row would
// reach 1.5 inch above the bottom), and the closing line.
QList<PrintItem> serverListPrintLayout(const PrintInput& in);

// --- server tree ----------------------------------------------------------------------------------
// "IP-" + the server's collection key (address and port).
inline QString serverNodeKey(const QString& serverKey) { return QStringLiteral("IP-") + serverKey; }

struct TreeNodeSpec {
    QString parentKey;
    QString key;
    QString text;
    bool viewColour = false;   // a view node under a category
    bool category = false;
};
// The category and view nodes of a server with a known build, in the order they are added.
// allowed(n) answers whether right n is granted. Categories whose guarding right is refused come
// without children; expandable categories are those whose expansion follows serverAutoExpand.
struct ServerBranch {
    QList<TreeNodeSpec> nodes;
    QStringList expandableCategories;
};
ServerBranch serverTreeNodes(const clsServer& server, const std::function<bool(int)>& allowed);

// --- server dialog --------------------------------------------------------------------------------
enum class ServerField { None, Name, Address, Port, DeploymentServer };
struct ServerFields {
    QString name, address, port;
    bool addressEnabled = true;   // false while an entry is edited
    QString mobiServer;
};
struct ValidationResult {
    bool ok = false;
    ServerField focus = ServerField::None;
    QString cleanedAddress;   // the address as it is kept (set when the address check passed)
};
// The dialog's checks in their order; each failure is shown through the prompt seam. Besides the
// checks of the server dialog's rules, a name, address or deployment server holding a character
// that servers.xml cannot store is refused, so the list always saves and reads back.
ValidationResult validateServerFields(const ServerFields& fields, const colServers* list);

} // namespace qv::admin
