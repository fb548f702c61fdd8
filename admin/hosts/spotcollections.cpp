/*
 * Fetches the current server's tap-spot file and reads from it two parallel lists, the display
 * names and the graphical flags. Spots_Collections_Load does the fetch and hands the local copy to
 * Spots_Collections_Read. The fault text that comes back, not the return value, decides whether
 * the copy is recorded as completely read, because some faults still return true.
 */
#include "admin/hosts/spotcollections.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "platform/xml/dom.h"

namespace qv::admin {

bool Spots_Collections_Read(const QString& path, QStringList& names, QList<bool>& graphical, QString* fault)
{
    names.clear();
    graphical.clear();
    if (fault)
        fault->clear();
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Tap Spot Collections Load Error:"), doc.parseError());
        if (fault)
            *fault = ReadFault_Parse(doc.parseError());
        return true;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("tapspothosts")) {
        // A wrong root gives true, empty lists and no message from here; only fault tells it from
        // a file without collections.
        if (fault)
            *fault = ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("tapspothosts"));
        return true;
    }
    for (const xml::Element& c : root.childElements(QStringLiteral("tapspots"))) {
        if (!c.hasAttribute(QStringLiteral("host")) || !c.hasAttribute(QStringLiteral("delimiters"))) {
            // The collections read so far are dropped, so a faulty file never gives a partial
            // list.
            names.clear();
            graphical.clear();
            if (fault)
                *fault = ReadFault_Element(QStringLiteral("a tap-spot collection lacks its host or delimiters"));
            ShowRunError(nullUseError(), QStringLiteral("Spots_Collections_Load"));
            return false;
        }
        const QString host = c.attribute(QStringLiteral("host"));
        const bool reserved = host == QLatin1String("5250") || host == QLatin1String("3270") || host == QLatin1String("VT");
        names << (reserved ? QStringLiteral("Default Tap Spots for ") + host : host);
        // Appended in step with names, so one index serves both lists.
        graphical << c.attribute(QStringLiteral("delimiters")).isEmpty();
    }
    return true;
}

bool Spots_Collections_Load(ServerLink& link, QStringList& names, QList<bool>& graphical)
{
    names.clear();
    graphical.clear();
    // The server is tested first because the fetch dereferences it; on either failure the lists
    // stay empty and no read state is recorded.
    if (!currentServer || !ConfigFileGet(link, *currentServer, QString::fromLatin1(kTapSpotsFile)))
        return false;
    QString fault;
    const bool ok = Spots_Collections_Read(ConfigFile_LocalPath(*currentServer, QString::fromLatin1(kTapSpotsFile)),
                                           names, graphical, &fault);
    // The collection commands rewrite this copy: only one read to its end may be written back.
    if (fault.isEmpty())
        ServerFile_ReadComplete(currentServer->key(), QString::fromLatin1(kTapSpotsFile));
    else
        ServerFile_ReadFailed(currentServer->key(), QString::fromLatin1(kTapSpotsFile), fault);
    return ok;
}

} // namespace qv::admin
