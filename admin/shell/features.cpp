#include "admin/shell/features.h"

#include "admin/recognition/screenlist.h"
#include "admin/recognition/ui/frmmapmanager.h"
#include "admin/serverlink/ui/serverviews.h"

#include "admin/core/servers.h"
#include "admin/core/sessionmodel.h"
#include "platform/ui/listview.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace qv::admin {

namespace {

std::function<void(const FeatureCall&)>& observer()
{
    static std::function<void(const FeatureCall&)> o;
    return o;
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

FeatureAnswers& featureAnswers()
{
    static FeatureAnswers a;
    return a;
}

void clearFeatureAnswers()
{
    featureAnswers() = {};
}

QList<FeatureCall>& featureCalls()
{
    static QList<FeatureCall> calls;
    return calls;
}

void noteFeatureCall(const QString& name, const QStringList& args)
{
    const FeatureCall call{name, args};
    featureCalls().append(call);
    if (observer()) {
        // A copy: the observer may replace itself while it runs.
        const auto run = observer();
        run(call);
    }
}

void setFeatureCallObserver(std::function<void(const FeatureCall&)> o)
{
    observer() = std::move(o);
}

// --- live sessions of the current server --------------------------------------------------------


// --- screen designer and screen maps ----------------------------------------------------------
// The recognition windows open the map manager through their hook; until the designer installs
// its own, it is this entry point.
namespace {
const bool kMapManagerHooked = [] {
    if (!screenMapsBrowser())
        screenMapsBrowser() = static_cast<QString (*)(bool, const QString&, qint16, bool)>(ScreenReco_ScreenMaps_Browse);
    return true;
}();
} // namespace

QString ScreenReco_ScreenMaps_Browse(bool manage, const QString& mapName, qint16 check, bool editable)
{
    noteFeatureCall(QStringLiteral("ScreenReco_ScreenMaps_Browse"),
                    {flag(manage), mapName, QString::number(check), flag(editable)});
    return ScreenReco_ScreenMaps_Browse(serverLink(), manage, mapName, check != 0, editable,
                                        QApplication::activeWindow());
}

// --- tiles and tap spots ----------------------------------------------------------------------


} // namespace qv::admin
