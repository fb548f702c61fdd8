#pragma once
// What the usage-tracking lists remember between calls for the main window's Back button: the
// top-level list a drill-down came from (kind, filter, selected row) and, for a statistics,
// activity or user-ID list opened from a session list, that session list (unique id, selected
// session). One state, read by the lists and by the Back button alike.

#include <QString>

namespace qv::admin {

struct UsageBackState {
    bool sessionListRemembered = false;  // the list on screen was opened from a session list
    QString sessionListKey;              // the unique id whose session list Back returns to
    QString lastListKind;                // the kind Back returns to; empty: nowhere
    QString listFilter;                  // that list's filter
    QString selection;                   // the row text selected again when it is shown
    QString sessionSelection;            // the session id selected again in the session list
};
UsageBackState& usageBackState();

// The kind and filter of the usage list on screen (the Refresh and the empty kind repeat it).
struct UsageLastList {
    QString kind;
    QString filter;
};
UsageLastList& usageLastList();

// The list Back shows, as UsageTracking_ListProcess takes it; an empty kind shows nothing.
struct BackTarget {
    QString kind;
    QString firstKey;
    QString secondKey;
    bool operator==(const BackTarget&) const = default;
};
// view: currentView; manageTitle: the manage header's caption ("Tracked Statistics for Unique ID
// UID000004711 and Session ID 00042 (3 items)"): the unique id is read as its 12 characters and
// the session id as the five after " and Session ID ", whatever follows them.
BackTarget Admin_BackTarget(const QString& view, const QString& manageTitle, const UsageBackState& state);

} // namespace qv::admin
