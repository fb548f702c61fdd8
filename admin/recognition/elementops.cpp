#include "admin/recognition/elementops.h"

namespace qv::admin {

namespace {

void note(const char* name, const ScreenEditState& state)
{
    ScreenRecoMaint_NotedCalls() << QString::fromLatin1(name) + QLatin1Char(' ') + state.listMode + QLatin1Char(' ')
                                        + state.selectedKey;
}

} // namespace

QStringList& ScreenRecoMaint_NotedCalls()
{
    static QStringList calls;
    return calls;
}

void ScreenRecoMaint_Add(ScreenEditState& state, qint16, qint16, const QString&)
{
    note("ScreenRecoMaint_Add", state);
}

void ScreenRecoMaint_Update(ScreenEditState& state, const std::shared_ptr<clsRecoString>&, const std::shared_ptr<clsRecoVar>&)
{
    note("ScreenRecoMaint_Update", state);
}

void ScreenRecoMaint_Remove(ScreenEditState& state, const std::shared_ptr<clsRecoString>&, const std::shared_ptr<clsRecoVar>&)
{
    note("ScreenRecoMaint_Remove", state);
}

void ScreenRecoMaint_PasteHostAPI(ScreenEditState& state)
{
    note("ScreenRecoMaint_PasteHostAPI", state);
}

} // namespace qv::admin
