#pragma once
// The usage-tracking lists without a window: which record a list kind holds, the request text of
// each kind, the reply turned into rows (or names), the columns and headers of each view, and the
// requests of the device actions (properties, delete).

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace qv::admin {

// --- kinds -------------------------------------------------------------------------------------
enum class UsageRecordType { Device, Session, Statistics, Activity, User, Name, ListName };

// "session", "statistics", "activity", "userid", "user_devices", "logons".
bool UsageTracking_IsDrillDown(const QString& kind);
// The record a reply to the kind holds; the three "_by" kinds hold names while their filter is
// empty, devices otherwise.
UsageRecordType UsageTracking_RecordType(const QString& kind, const QString& filter);

// --- requests ----------------------------------------------------------------------------------
// Why text may not go into a field of a request or a property: "|" would start another field of
// a filter, a control character breaks the text, and a character the code page cannot carry would
// arrive as "?". Empty when it may.
QString UsageTracking_FieldFault(const QString& text);
// Apostrophes doubled, "~" turned into "-".
QString UsageTracking_Escape(const QString& text);

// The request of a list kind ("empty" and "sessionback" already resolved). filterParts: the
// filter's fields (one name or id; unique id and session id for statistics, activity and
// user-ID lists of a device), each escaped and joined with "|". byUserId: the list was reached from
// the user-ID list (Back would return to "tracked_userid"). Nothing for an unknown kind or a part
// that holds "|" or a control character (it would add or break a field).
std::optional<QString> UsageTracking_ListRequest(const QString& kind, const QStringList& filterParts, bool byUserId);

// --- replies -----------------------------------------------------------------------------------
struct UsageRow {
    QString key;
    QString text;        // column 1
    QStringList cells;   // columns 2.. in the layout's order
    QString tag;
    QString match;       // what a remembered selection is compared with (unique id, name, session id)
    bool totals = false; // the statistics totals row
};

enum class UsageReplyKind { Records, Success, Error };

struct UsageReply {
    UsageReplyKind kind = UsageReplyKind::Records;
    QString errorText;    // an error reply without its first and last character
    QList<UsageRow> rows;
    QStringList names;    // the "list_" kinds: the names that are not blank
    int records = 0;      // records the reply held (before the from/to filters)
};

// Turns the reply text into rows. from/to: for "statistics" a session id that the records must
// carry, for "activity" the times the records must lie between (to may be blank); every other
// kind ignores them. serverBuild decides the activity's "User Name" (below 146: "(n/a)").
UsageReply UsageTracking_ParseReply(const QString& kind, const QString& filter, const QString& text,
                                    const QString& from, const QString& to, int serverBuild);

// "99999999999999" shows "{pending}", "0" nothing, 14 digits "yyyy-mm-dd hh:mm:ss".
QString UsageTracking_ConfigUpdated(const QString& stamp);
// The leading whole number of a counter (blanks skipped, optional sign); 0 when there is none.
qint64 UsageTracking_Counter(const QString& field);

// --- views -------------------------------------------------------------------------------------
struct UsageColumn {
    QString key;
    QString caption;
    int width = 0;          // twips; 0: as wide as the list
    bool right = false;     // right-aligned
    QString tag;            // the typed sort's type ("NUMBER", "STRING"), empty for text
};
struct UsageLayout {
    QString listName;       // "lvUsageDevice"...; empty for the name layout (nothing stored)
    QList<UsageColumn> columns;
};
UsageLayout UsageTracking_Layout(const QString& kind, const QString& filter, const QString& caption);

struct UsageHeader {
    QString caption;
    bool countHeader = false;   // the count header (else the manage header)
    bool multiSelect = false;
    bool backShown = false;
};
// backListType: the kind Back would return to.
UsageHeader UsageTracking_Header(const QString& kind, const QString& filter, const QString& backListType);

// What the header shows after the rows were added: the count label of the count-header kinds
// (rows and one blank), or the text appended to the manage caption (" (n items)"); empty for the
// other kinds.
QString UsageTracking_CountLabel(const QString& kind, int rows);
QString UsageTracking_CaptionCount(const QString& kind, int rows);

// --- device actions ----------------------------------------------------------------------------
// A property as it is sent: trimmed, "~" to "-", apostrophes doubled, double quotes removed; an
// empty value is one blank.
QString UsageTracking_PropertyValue(const QString& typed);
// "A8~1C~P~..." for the device row (unique id and row tag "flags|tail") and the values as sent.
QString UsageTracking_PropertiesRequest(const QString& uniqueId, const QString& rowTag, const QString& country,
                                        const QString& division, const QString& location, const QString& assetTag);
// "A8~1C~D~" + the unique id padded to 12 + "~"; nothing for an id longer than 12 characters,
// which cut to 12 would name another device.
std::optional<QString> UsageTracking_DeleteRequest(const QString& uniqueId);

enum class UsageDeleteOutcome { Deleted, Unexpected, HasChildren, ServerError };
// What a reply to a delete means; message: the server's reason of a ServerError.
UsageDeleteOutcome UsageTracking_DeleteOutcome(const QString& reply, QString* message);

} // namespace qv::admin
