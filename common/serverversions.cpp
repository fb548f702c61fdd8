/*
 * Keeps one process-wide list of build and version pairs and turns a build number into display
 * text. Servers_VersionsLoad must run before the look-ups, since an empty list makes each build
 * come out as unknown. The look-ups and Servers_VersionRows read the same list that a new load
 * empties and refills.
 */
#include "common/serverversions.h"

#include <QByteArray>

namespace qv::common {

namespace {

QList<std::pair<QString, QString>>& table()
{
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static QList<std::pair<QString, QString>> rows;
    return rows;
}

} // namespace

void Servers_VersionsLoad(int oldestBuild, int newestBuild)
{
    // Newest first; builds 153, 155 and 160-199 were never released and have no row.
    static const char* const rows[][2] = {
        {"210", "15.2.0"}, {"209", "15.1.0"}, {"208", "15.1.0"}, {"207", "15.0.0"},
        {"206", "15.0.0"}, {"205", "15.0.0"}, {"204", "14.5.0"}, {"203", "14.5.0"},
        {"202", "14.5.0"}, {"201", "14.5.0"}, {"200", "14.5.0"}, {"159", "14.5.0"},
        {"158", "14.4.0"}, {"157", "14.3.0"}, {"156", "14.3.0"}, {"154", "14.2.0"},
        {"152", "14.1.0"}, {"151", "14.1.0"}, {"150", "14.0.0"}, {"149", "14.0.0"},
        {"148", "12.1.0"}, {"147", "12.1.0"}, {"146", "12.0.0"}, {"145", "11.0.0"},
        {"144", "11.0.0"}, {"143", "10.1.0"}, {"142", "10.1.0"}, {"141", "10.0.0"},
        {"140", "10.0.0"}, {"139", "9.1.0"},  {"138", "9.1.0"},  {"137", "9.0.1"},
        {"136", "9.0.0"},  {"135", "8.0.1"},  {"134", "8.0.0"},  {"133", "7.2.0"},
        {"132", "7.1.0"},  {"131", "7.1.0"},  {"130", "7.0.0"},  {"129", "7.0.0"},
        {"128", "6.2.0"},  {"127", "6.1.0"},  {"126", "6.1.0"},  {"125", "6.1.0"},
        {"124", "6.1.0"},  {"123", "6.1.0"},  {"122", "6.1.0"},  {"121", "6.1.0"},
        {"120", "6.1.0"},  {"119", "6.1.0"},  {"118", "6.1.0"},  {"117", "6.1.0"},
        {"116", "6.0.0"},
    };
    auto& t = table();
    // Clearing first keeps a repeated load from doubling the rows.
    t.clear();
    for (const auto& r : rows) {
        const int build = QByteArray(r[0]).toInt();
        // Both limits are inclusive and the order is kept: a load of 116 to 148 starts with the
        // row for 148.
        if (build >= oldestBuild && build <= newestBuild)
            t.append({QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
    }
}

QString Servers_VersionGet(const QString& build)
{
    for (const auto& [b, version] : table()) {
        // With its row loaded, "204" gives "V14.5.0 (204)".
        if (b == build)
            return QStringLiteral("V") + version + QStringLiteral(" (") + build + QStringLiteral(")");
    }
    return QStringLiteral("Build ") + build;
}

// QString::number writes no leading zeros, which is the form the rows use.
QString Servers_VersionGet(int build) { return Servers_VersionGet(QString::number(build)); }

const QList<std::pair<QString, QString>>& Servers_VersionRows() { return table(); }

} // namespace qv::common
