/*
 * Passes calls on to whichever designer has installed its functions. Most entry points follow one
 * pattern: note the call, then ask the installed function, or give a fixed answer when there is
 * none. The accessors return references to function-local statics, so a designer installs itself
 * by assigning and withdraws by assigning an empty function.
 */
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

std::function<bool()>& designerElementCheck()
{
    static std::function<bool()> check;
    return check;
}

std::function<void(int, int, int)>& designerRestore()
{
    static std::function<void(int, int, int)> restore;
    return restore;
}

std::function<bool()>& designerTileCheck()
{
    static std::function<bool()> check;
    return check;
}

bool ScreenReco_Design_Element_Validate()
{
    designerCalls() << QStringLiteral("ScreenReco_Design_Element_Validate()");
    // Without an open designer there is no page to check against: nothing may be stored.
    return designerElementCheck() ? designerElementCheck()() : false;
}

bool BrioPanels_Design_Element_Validate()
{
    designerCalls() << QStringLiteral("BrioPanels_Design_Element_Validate()");
    // Without a tile designer the answer is true, unlike the screen designer's check above, so a
    // missing designer does not block the button.
    return designerTileCheck() ? designerTileCheck()() : true;
}

bool ScreenReco_Design_GUILable_SelectFonts(QString& fonts)
{
    // Noted before the editor runs, because the editor may change fonts in place; the entry
    // therefore shows the choice as it was passed in.
    designerCalls() << QStringLiteral("ScreenReco_Design_GUILable_SelectFonts(%1)").arg(fonts);
    return designerSelectFonts() ? designerSelectFonts()(fonts) : false;
}

std::function<bool(QString&)>& designerSelectFonts()
{
    static std::function<bool(QString&)> select;
    return select;
}

void ScreenReco_Design_Element_Restore(int row, int col, int length)
{
    designerCalls() << QStringLiteral("ScreenReco_Design_Element_Restore(%1,%2,%3)").arg(row).arg(col).arg(length);
    if (designerRestore())
        designerRestore()(row, col, length);
}

} // namespace qv::admin
