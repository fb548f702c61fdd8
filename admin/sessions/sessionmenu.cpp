/*
 * Turns the facts about the selected sessions into a visibility flag for each menu entry, keyed by
 * object name, and a caption for the capture entry. The rights are first worked out as local
 * flags, then spread over the entries, and last combined into show. No menu is touched here: the
 * caller applies the result. allowedOn has to be set whenever sessions is not empty, because it is
 * called without a test.
 */
#include "admin/sessions/sessionmenu.h"

#include "admin/core/rights.h"

namespace qv::admin {

SessionMenuChoice sessionMenuChoice(const SessionMenuFacts& f)
{
    SessionMenuChoice c;
    auto& v = c.visible;
    // Counts rows, not sessions: two selected rows of which one has lost its session leave one
    // session in the list, yet this is still not a single selection.
    const bool single = f.selectedRows == 1;
    // A right shows only when every selected session allows it; one selected row whose session is
    // gone allows nothing.
    const auto all = [&](int right) {
        // Without this test the loop would have nothing to refuse, and an empty list would pass as
        // allowed.
        if (f.sessions.isEmpty())
            return false;
        for (const auto& s : f.sessions)
            if (!f.allowedOn(*s, right))
                return false;
        return true;
    };
    const bool message = all(RIGHT_CONN_SEND_MESSAGE);
    const bool commands = all(RIGHT_CONN_COMMANDS);
    const bool scanner = single && all(RIGHT_CONN_SCANNER_CONTROL);
    const bool diagnostics = single && all(RIGHT_CONN_DIAGNOSTICS);
    const bool disconnect = all(RIGHT_CONN_DISCONNECT_DEVICE);
    const bool terminate = all(RIGHT_CONN_TERMINATE);
    const bool details = single && all(RIGHT_CONN_VIEW_DETAILS);
    const bool file = single && all(RIGHT_CONN_FILE_TRANSFER);
    const bool files = single && all(RIGHT_CONN_VIEW_FILES);
    const bool logs = single && all(RIGHT_CONN_VIEW_LOGS);
    // Usage does not go through all(), so it can show for a single row whose session is gone.
    const bool usage = single && f.usageAllowed && f.build >= 143;
    const bool monitor = single && all(RIGHT_CONN_MONITOR);
    const bool share = single && all(RIGHT_CONN_SHARE);
    const bool control = single && all(RIGHT_CONN_TAKE_CONTROL);
    const bool transfer = single && all(RIGHT_CONN_TRANSFER);

    v[QStringLiteral("popConnectionDetails")] = details;
    v[QStringLiteral("popConnectionFile")] = file;
    // Either right is enough here, because the entries below follow the two rights separately.
    v[QStringLiteral("popConnectionCommand")] = message || commands;
    v[QStringLiteral("popConnectionCommandMessage")] = message;
    v[QStringLiteral("popConnectionCommandMnemonic")] = single;
    for (const char* name : {"popConnectionCommandClearLog", "popConnectionCommandResendSettings",
                             "popConnectionCommandRestart", "popConnectionCommandReboot"})
        v[QLatin1String(name)] = commands;
    v[QStringLiteral("popConnectionCommandEditINI")] = single && commands;
    v[QStringLiteral("popConnectionCommandExecute")] = single && commands;
    v[QStringLiteral("popConnectionScanner")] = scanner;
    v[QStringLiteral("popConnectionDiagnostics")] = diagnostics;
    v[QStringLiteral("popConnectionView")] = files || logs || usage;
    for (const char* name : {"popConnectionViewRadio", "popConnectionViewNet", "popConnectionViewDevice", "popConnectionViewFile"})
        v[QLatin1String(name)] = files;
    for (const char* name : {"popConnectionViewLog", "popConnectionViewSession", "popConnectionViewProtocol",
                             "popConnectionViewTraffic", "popConnectionViewTamselAgent"})
        v[QLatin1String(name)] = logs;
    bool capture = false;
    if (logs && single) {
        // first() is within bounds because logs is true only when all() found at least one
        // session.
        const QString status = f.sessions.first()->sessionStatus;
        // This status has to match in full, while the other is matched by its beginning, so longer
        // forms of it count as well.
        if (status == QLatin1String("TE-ZARN")) {
            capture = true;
            c.captureCaption = QStringLiteral("ZARN Session Log");
        } else if (status.startsWith(QLatin1String("TE-VT-VELMORA"))) {
            capture = true;
            c.captureCaption = QStringLiteral("VT-VELMORA Session Log");
        }
    }
    v[QStringLiteral("popConnectionViewCapture")] = capture;
    v[QStringLiteral("popConnectionViewUsage")] = usage;
    for (const char* name : {"popConnectionsViewZipAllLogs", "popConnectionViewDump", "popConnectionExportMap"})
        v[QLatin1String(name)] = true;
    v[QStringLiteral("popConnectionMonitor")] = monitor;
    v[QStringLiteral("popConnectionShare")] = share;
    v[QStringLiteral("popConnectionControl")] = control;
    v[QStringLiteral("popConnectionTransfer")] = transfer;
    // A separator is set only when at least one entry of its group is, so it does not stand there
    // for an empty group.
    v[QStringLiteral("popConnectionSep6")] = monitor || share || control || transfer;
    v[QStringLiteral("popConnectionDisconnect")] = disconnect;
    v[QStringLiteral("popConnectionTerminate")] = terminate;
    v[QStringLiteral("popConnectionSep0")] = disconnect || terminate;
    const bool mobi = f.mobiOffered && f.mobiAllowed;
    v[QStringLiteral("popConnectionLaunchMobi")] = mobi;
    v[QStringLiteral("popConnectionSepManageDevice")] = mobi;
    // Usage, the mnemonic entry, the device-management pair and the entries set to true outright
    // do not count: when only those are set, show stays false.
    c.show = details || file || message || commands || scanner || diagnostics || files || logs || monitor || share
             || control || transfer || disconnect || terminate;
    return c;
}

} // namespace qv::admin
