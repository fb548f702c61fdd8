/*
 * Decides by server build which configuration files an export collects and an import offers, sets
 * the size limits of an import, and reads file names out of a local settings.xml. The two lists
 * use the same build thresholds and must change together: apart from kvradmin.xml, which only the
 * export has, a file is in both or in neither.
 */
#include "admin/serverlink/configexchange.h"

#include "admin/core/globals.h"
#include "platform/xml/dom.h"

namespace qv::admin {

// The thresholds are exclusive: build 156 does not get briopanels.xml, build 157 does. Build 130
// yields eight files, the six fixed ones, settings.xml and profiles.xml. The tests follow the
// order of the list, not that of the build numbers.
QList<ConfigExportFile> configExportFiles(int build)
{
    QList<ConfigExportFile> out = {
        {QStringLiteral("kvradmin.xml"), QStringLiteral("Exporting Main Configuration")},
        {QStringLiteral("hosts.xml"), QStringLiteral("Exporting Telnet Host Groups")},
        {QStringLiteral("screenmaps.xml"), QStringLiteral("Exporting Screen Maps")},
        {QStringLiteral("devices.xml"), QStringLiteral("Exporting Device Groups")},
        {QStringLiteral("keyboards.xml"), QStringLiteral("Exporting Keyboard Maps")},
        {QStringLiteral("tapspots.xml"), QStringLiteral("Exporting Tap Spot Collections")},
    };
    if (build > 156)
        out.append({QStringLiteral("briopanels.xml"), QStringLiteral("Exporting BrioPanels Collections")});
    if (build > 128)
        out.append({QStringLiteral("settings.xml"), QStringLiteral("Exporting Client Settings")});
    if (build > 132)
        out.append({QStringLiteral("partners.xml"), QStringLiteral("Exporting Session Partnerships")});
    out.append({QStringLiteral("profiles.xml"), QStringLiteral("Exporting Profiles")});
    return out;
}

// The key is separate from the file name: "tiles" stands for briopanels.xml. Build 130 yields
// seven choices, one fewer than the export.
QList<ConfigImportChoice> configImportChoices(int build)
{
    QList<ConfigImportChoice> out = {
        {QStringLiteral("hosts"), QStringLiteral("Telnet Host Groups"), QStringLiteral("hosts.xml")},
        {QStringLiteral("screenmaps"), QStringLiteral("Screen Maps"), QStringLiteral("screenmaps.xml")},
        {QStringLiteral("devices"), QStringLiteral("Device Groups"), QStringLiteral("devices.xml")},
        {QStringLiteral("keyboards"), QStringLiteral("Keyboard Maps"), QStringLiteral("keyboards.xml")},
        {QStringLiteral("tapspots"), QStringLiteral("Tap Spot Collections"), QStringLiteral("tapspots.xml")},
    };
    if (build > 156)
        out.append({QStringLiteral("tiles"), QStringLiteral("BrioPanels Collections"), QStringLiteral("briopanels.xml")});
    if (build > 128)
        out.append({QStringLiteral("settings"), QStringLiteral("Client Settings"), QStringLiteral("settings.xml")});
    if (build > 132)
        out.append({QStringLiteral("partners"), QStringLiteral("Session Partnerships"), QStringLiteral("partners.xml")});
    out.append({QStringLiteral("profiles"), QStringLiteral("Marrowcall/Configure Profiles"), QStringLiteral("profiles.xml")});
    return out;
}

qint64 configImportEntryCap()
{
    return maxResponseBytes;
}

qint64 configImportTotalCap()
{
    // Computed from the current limit at each call, so both caps move together when
    // maxResponseBytes changes.
    return 16 * maxResponseBytes;
}

QStringList configTransferFileNames(const QString& settingsXmlPath)
{
    QStringList out;
    xml::Document doc;
    if (!doc.load(settingsXmlPath))
        return out;
    const xml::Element root = doc.documentElement();
    if (root.tagName() != QLatin1String("settings"))
        return out;
    for (const xml::Element& group : root.childElements()) {
        for (const xml::Element& setting : group.childElements()) {
            bool number = false;
            // A missing or non-numeric id converts to 0 and is passed over, while " 999 " counts
            // because of the trimming.
            if (setting.attribute(QStringLiteral("id")).trimmed().toInt(&number) != 999 || !number)
                continue;
            const QString text = setting.text().trimmed();
            const qsizetype bar = text.indexOf(QLatin1Char('|'));
            if (bar < 0)
                continue;
            // Only the first bar matters: "a.txt | b | c" gives "a.txt". A text that begins with a
            // bar gives an empty name, which is still added to the list.
            out << text.left(bar).trimmed();
        }
    }
    return out;
}

} // namespace qv::admin
