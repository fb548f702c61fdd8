#include "admin/usage/backstate.h"

namespace qv::admin {

UsageBackState& usageBackState()
{
    static UsageBackState state;
    return state;
}

UsageLastList& usageLastList()
{
    static UsageLastList last;
    return last;
}

BackTarget Admin_BackTarget(const QString& view, const QString& manageTitle, const UsageBackState& state)
{
    if (state.sessionListRemembered)
        return {QStringLiteral("session"), state.sessionListKey, QString()};
    if (manageTitle.contains(QLatin1String(" and Session ID "))) {
        // The unique id follows "Tracked Statistics for Unique ID " (33 characters), "Tracked
        // Activity for Unique ID " (31) or "Tracked UserIDs for Unique ID " (30). The caption
        // goes on after the session id (the item count), so neither is read to its end.
        int from = 0;
        if (view == QLatin1String("statistics"))
            from = 34;
        else if (view == QLatin1String("activity"))
            from = 32;
        else if (view == QLatin1String("userid"))
            from = 31;
        const QLatin1String marker(" and Session ID ");
        const qsizetype at = manageTitle.indexOf(marker);
        return {QStringLiteral("sessionback"), from > 0 ? manageTitle.mid(from - 1, 12) : QString(),
                manageTitle.mid(at + marker.size(), 5)};
    }
    if (!state.lastListKind.isEmpty())
        return {state.lastListKind, QString(), QString()};
    return {};
}


} // namespace qv::admin
