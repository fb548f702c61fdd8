/*
 * Prepares descriptor values for the deployment list and checks what the package editor collects.
 * The functions keep no state: results go back as return values or through the reference
 * parameters, and an empty result or nullopt means that there is no objection.
 */
#include "admin/deployment/deploylist.h"

#include "admin/core/addresses.h"

#include <QDate>
#include <QLocale>

namespace qv::admin {

QString Deployment_DateText(const QString& packageDate)
{
    // The pattern must match the whole trimmed text, so 20240131 becomes a date while 20240231 is
    // shown as stored.
    const QDate date = QDate::fromString(packageDate.trimmed(), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : packageDate;
}

QStringList Deployment_RowCells(const clsDescriptor& d, int serverBuild)
{
    const auto tf = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    // Build 140 itself still gives "n/a"; 141 with a deploy file named gives True or False.
    const QString dm = serverBuild > 140 && !d.packageDMDeployFile.trimmed().isEmpty() ? tf(d.packageDMEnabled)
                                                                                       : QStringLiteral("n/a");
    return {d.packageBuild, Deployment_DateText(d.packageDate), tf(d.packageEnabled), tf(d.packageMandatory), dm,
            d.packageLowRange, d.packageHighRange};
}

std::optional<RangeFault> Deployment_CheckRange(QString& low, QString& high)
{
    // Two blank boxes mean no range. With just one filled, the blank one goes to ValidateIP like
    // any other text.
    if (low.trimmed().isEmpty() && high.trimmed().isEmpty())
        return std::nullopt;
    double lowValue = 0;
    double highValue = 0;
    if (!ValidateIP(low.trimmed(), lowValue, false))
        return RangeFault{QString(), true};
    // Low is rewritten here already, so it keeps its plain form even when the high address is then
    // refused.
    low = CleanIP(low.trimmed(), false);
    if (!ValidateIP(high.trimmed(), highValue, false))
        return RangeFault{QString(), false};
    high = CleanIP(high.trimmed(), false);
    // The numeric values are compared, since as text a first part of 10 would sort before 9. Equal
    // ends pass as a range of one address.
    if (lowValue > highValue)
        return RangeFault{QStringLiteral("Low IP address must be less than or equal to High IP Address."), true};
    return std::nullopt;
}

QString Deployment_CustomTypeProblem(const QString& typed, const QStringList& existing, QString& type)
{
    type = typed.trimmed();
    if (type.isEmpty())
        return {};
    if (type.size() > 10) {
        type.clear();
        return QStringLiteral("Custom Device Type cannot be longer than 10 characters");
    }
    // Upper-cased before the lookup, which is case-sensitive: "abc" is refused when the list holds
    // "ABC".
    type = type.toUpper();
    if (existing.contains(type)) {
        type.clear();
        return QStringLiteral("Custom Device Type cannot already exist in the list.");
    }
    return {};
}

bool Deployment_DMEnabledAfterEdit(const clsDescriptor& d, bool boxChecked)
{
    return d.packageVoiceDLL ? boxChecked : d.packageDMEnabled;
}

} // namespace qv::admin
