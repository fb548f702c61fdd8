#include "admin/core/designerlink.h"

namespace qv::admin {

QString designerMode;
qint16 mapHostRows = 0;
qint16 mapHostCols = 0;

QStringList& designerCalls()
{
    static QStringList calls;
    return calls;
}

bool ScreenReco_Design_Element_Validate()
{
    designerCalls() << QStringLiteral("ScreenReco_Design_Element_Validate()");
    return true;
}

bool BrioPanels_Design_Element_Validate()
{
    designerCalls() << QStringLiteral("BrioPanels_Design_Element_Validate()");
    return true;
}

bool ScreenReco_Design_GUILable_SelectFonts(QString& fonts)
{
    designerCalls() << QStringLiteral("ScreenReco_Design_GUILable_SelectFonts(%1)").arg(fonts);
    return false;
}

void ScreenReco_Design_Element_Restore(int row, int col, int length)
{
    designerCalls() << QStringLiteral("ScreenReco_Design_Element_Restore(%1,%2,%3)").arg(row).arg(col).arg(length);
}

} // namespace qv::admin
