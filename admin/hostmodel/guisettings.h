#pragma once
// The graphical (dynamic screen) settings of a host entry: which constants exist, their defaults,
// their value labels and their rows in the settings list. The host file writes a setting only when
// it is one of these and differs from its default.

#include <QList>
#include <QString>

namespace qv::admin {

struct GuiSettingValue {
    const char* value;
    const char* label;
};

struct GuiSettingDef {
    const char* constant;
    const char* defaultValue;
    const char* rowKey;      // "" for a setting the list does not show
    const char* caption;
    QList<GuiSettingValue> values;   // empty: free text (or a colour)
};

// The settings in the order of the list.
const QList<GuiSettingDef>& Hosts_GUISettingDefs();
// The definition of a constant (exact), nullptr for any other constant.
const GuiSettingDef* Hosts_GUISettingDef(const QString& constant);
// Whether a `gui_telnet` element is written for this pair: a known constant whose value differs
// from its default (exact comparison).
bool Hosts_GUISettingWritten(const QString& constant, const QString& value);

} // namespace qv::admin
