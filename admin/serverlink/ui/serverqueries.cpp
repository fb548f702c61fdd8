// The main window's server link and the status queries of the managed servers.

#include "admin/serverlink/ui/serverviews.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/core/servers.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/querysock.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/frmtransfer.h"
#include "admin/serverlink/ui/serverrules.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/treeview.h"

#include <QPointer>

#include <exception>

namespace qv::admin {

namespace {

// A QPointer, so it turns null by itself when the link is destroyed with its parent; users test it
// before each use.
QPointer<ServerLink> g_link;
QPointer<QWidget> g_linkWindow;
// Copied into a link when serverLink creates it; a later change does not reach a link that already
// exists.
LinkTimings g_defaultTimings;

} // namespace

void setDefaultLinkTimings(const LinkTimings& timings)
{
    g_defaultTimings = timings;
}

LinkTimings defaultLinkTimings()
{
    return g_defaultTimings;
}

ServerLink& serverLink()
{
    QWidget* window = mainWindow() ? mainWindow()->dialogParent() : nullptr;
    // A link belongs to one main window: a new window (a new start) gets a fresh one.
    if (!g_link || g_linkWindow != window) {
        // A link with a parent is left for that parent to delete; one without has no other owner.
        if (g_link && !g_link->parent())
            delete g_link.data();
        g_link = new ServerLink(window);
        g_link->timings = g_defaultTimings;
        installTransferWindow(*g_link, [] { return mainWindow() ? mainWindow()->dialogParent() : nullptr; });
        g_linkWindow = window;
    }
    return *g_link;
}

void Servers_CloseLink()
{
    if (!g_link)
        return;
    g_link->closeTransferSocket();
    g_link->closeRequestSocket();
}

// Two or more query pairs count as running. A single one counts only if it is pair 0 with a timer
// tag, since a pair can exist while idle.
bool Servers_QueryRunning()
{
    if (!g_link)
        return false;
    const QList<int> indexes = g_link->queryIndexes();
    if (indexes.size() > 1)
        return true;
    QueryPair* first = g_link->queryPair(0);
    return first && !first->timerTag.isEmpty();
}

// Starts one query per server to be asked, numbered from 0 without gaps. A call during a running
// round changes nothing.
void Servers_QueryAll()
{
    try {
        ServerLink& link = serverLink();
        if (Servers_QueryRunning())
            return;
        if (currentView == QLatin1String("servers"))
            Servers_ListLoad(true);
        if (!serverList)
            return;
        int i = 0;
        for (const auto& s : *serverList) {
            // Tested before the serial is overwritten, because isQueried reads that serial to tell
            // whether a skipped server has answered before.
            if (!isQueried(*s))
                continue;
            s->serverSN = QString::fromLatin1(kChecking);
            link.startQuery(i, s->key());
            ++i;
        }
    } catch (const std::exception& e) {
        reportUnexpected("Servers_QueryAll", e);
    }
}

void Servers_QueryServer(const std::shared_ptr<clsServer>& server)
{
    if (!server)
        return;
    try {
        ServerLink& link = serverLink();
        server->serverSN = QString::fromLatin1(kChecking);
        // Starts past the pair count and steps over used numbers: with pairs 0 and 3 it tries 3,
        // then takes 4. Index 0 is never chosen here.
        int index = int(link.queryIndexes().size()) + 1;
        while (link.queryPair(index))
            ++index;
        link.startQuery(index, server->key());
    } catch (const std::exception& e) {
        reportUnexpected("Servers_QueryServer", e);
    }
}

} // namespace qv::admin
