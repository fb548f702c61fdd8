#include "admin/hosts/spotcollections.h"

#include "admin/core/globals.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "platform/xml/dom.h"

namespace qv::admin {

bool Spots_Collections_Read(const QString& path, QStringList& names, QList<bool>& graphical)
{
    names.clear();
    graphical.clear();
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Tap Spot Collections Load Error:"), doc.parseError());
        return true;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("tapspothosts"))
        return true;
    for (const xml::Element& c : root.childElements(QStringLiteral("tapspots"))) {
        if (!c.hasAttribute(QStringLiteral("host")) || !c.hasAttribute(QStringLiteral("delimiters"))) {
            names.clear();
            graphical.clear();
            ShowRunError(nullUseError(), QStringLiteral("Spots_Collections_Load"));
            return false;
        }
        const QString host = c.attribute(QStringLiteral("host"));
        const bool reserved = host == QLatin1String("5250") || host == QLatin1String("3270") || host == QLatin1String("VT");
        names << (reserved ? QStringLiteral("Default Tap Spots for ") + host : host);
        graphical << c.attribute(QStringLiteral("delimiters")).isEmpty();
    }
    return true;
}

bool Spots_Collections_Load(ServerLink& link, QStringList& names, QList<bool>& graphical)
{
    names.clear();
    graphical.clear();
    if (!currentServer || !ConfigFileGet(link, *currentServer, QString::fromLatin1(kTapSpotsFile)))
        return false;
    return Spots_Collections_Read(ConfigFile_LocalPath(*currentServer, QString::fromLatin1(kTapSpotsFile)), names,
                                  graphical);
}

} // namespace qv::admin
