/*
 * Keeps one constant table of graphical settings, built on first use, and answers lookups by
 * scanning it. The written check goes through the same lookup, so a new table row is enough to
 * make a setting known to both.
 */
#include "admin/hostmodel/guisettings.h"

namespace qv::admin {

const QList<GuiSettingDef>& Hosts_GUISettingDefs()
{
    static const QList<GuiSettingValue> kOnOff = {{"true", "Enabled"}, {"false", "Disabled"}};
    static const QList<GuiSettingDef> kDefs = {
        {"tapspots", "false", "tapSpots", "Tap Spots", kOnOff},
        {"fields5250", "false", "fields5250", "Fields for 5250/ZARN", kOnOff},
        {"fieldsVT", "0", "fieldsVT", "Virtual Fields for VT",
         {{"0", "Disabled"}, {"1", "Underscore Characters"}, {"2", "Underline Attributes"},
          {"3", "Asterisk Characters"}, {"4", "Reverse Video Attributes"}}},
        {"oia", "false", "oia", "Operator Indicator Area (OIA)", kOnOff},
        {"colorscheme", "host", "guiColors", "Color Scheme for Telnet Text",
         {{"host", "Host Colors"}, {"gui", "Graphical Colors"}}},
        {"colorforeground", "5FBA46", "guiColorForeground", "Telnet Text Graphical Foreground Color", {}},
        {"colorbackground", "5C5C5A", "guiColorBackground", "Telnet Text Graphical Background Color", {}},
        {"bgfilename", "", "guiBackgroundImage", "Background Image", {}},
        {"bgstyle", "0", "guiBackgroundStyle", "Background Image Style",
         {{"0", "Center"}, {"1", "Stretch"}, {"2", "Tile"}}},
        {"networkimagepathserver", "", "", "", {}},
        {"networkimagepathdesigner", "", "", "", {}},
    };
    return kDefs;
}

const GuiSettingDef* Hosts_GUISettingDef(const QString& constant)
{
    for (const GuiSettingDef& d : Hosts_GUISettingDefs()) {
        // The pointer leads into the static table, so it stays valid after the call and must not
        // be deleted.
        if (constant == QLatin1String(d.constant))
            return &d;
    }
    return nullptr;
}

bool Hosts_GUISettingWritten(const QString& constant, const QString& value)
{
    const GuiSettingDef* d = Hosts_GUISettingDef(constant);
    // An unknown constant is not written whatever its value. For "bgstyle", "0" is the default and
    // gives false, "1" gives true. The comparison is textual, so "5fba46" counts as different from
    // the default "5FBA46".
    return d && value != QLatin1String(d->defaultValue);
}

} // namespace qv::admin
