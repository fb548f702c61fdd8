#include "admin/tiles/ui/tiledesigner.h"

#include "admin/core/designerlink.h"

namespace qv::admin {

bool BrioPanels_DesignWindow(const std::shared_ptr<clsTileCol>& working, const std::shared_ptr<clsTilePage>& page,
                             bool changesMade)
{
    Q_UNUSED(page);
    designerCalls() << QStringLiteral("BrioPanels_DesignWindow(%1,%2,%3,%4,%5)")
                           .arg(working->tileID)
                           .arg(working->tileRows)
                           .arg(working->tileCols)
                           .arg(working->tilePages ? working->tilePages->Count() : 0)
                           .arg(changesMade ? QStringLiteral("true") : QStringLiteral("false"));
    return false;
}

} // namespace qv::admin
