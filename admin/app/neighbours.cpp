/*
 * Fills three global lists of recently used names from numbered keys of the administrator's INI
 * file. One loader replaces all three in full, and start-up calls it after SetupDataPath and
 * Initialize have succeeded.
 */
#include "admin/app/neighbours.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"

namespace qv::admin {

QStringList halcyraCompanies;
QStringList halcyraSystems;
QStringList halcyraEvents;

namespace {

// Reads prefix1, prefix2, ... until the first missing or empty key; equal texts (any case) once.
QStringList readNumberedKeys(const QString& section, const QString& prefix, int last)
{
    QStringList out;
    for (int n = 1; n <= last; ++n) {
        const QString value = ini::getString(iniPath(), section, prefix + QString::number(n), QString(), 100);
        if (value.isEmpty())
            break;
        // A repeat is skipped without ending the scan, so "A", "a", "B" give "A", "B": the first
        // spelling stays.
        if (!out.contains(value, Qt::CaseInsensitive))
            out << value;
    }
    return out;
}

} // namespace

void mHalcyraApi_mruLoad()
{
    halcyraCompanies = readNumberedKeys(QStringLiteral("HALCYRA_COMPANIES"), QStringLiteral("companies"), 100);
    halcyraSystems = readNumberedKeys(QStringLiteral("HALCYRA_SYSTEMS"), QStringLiteral("systems"), 100);
    halcyraEvents = readNumberedKeys(QStringLiteral("HALCYRA_EVENTS"), QStringLiteral("events"), 100);
}

} // namespace qv::admin
