#pragma once
// The Dynamic Screen Settings of a host entry as the list editor shows and changes them: one row
// per listed setting with the text it shows, and the change a double-click on a row makes
// (questions and input boxes through the prompt seam, colours through the picker the caller
// hands in).

#include "admin/hostmodel/hostmodel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace qv::admin {

struct GuiTelnetRow {
    QString key;       // "tapSpots", "guiColors", ...
    QString caption;   // "Tap Spots", ...
    QString shown;     // the value's text, or its default's
};

// The rows in list order; the two colour rows only while "colorscheme" is "gui".
QList<GuiTelnetRow> Hosts_GUITelnetRows(const colProperties& settings);

// The colour picker: caption and preset (six hexadecimal digits, red first) in, the picked colour
// out, nullopt when cancelled.
using GuiColorPicker = std::function<std::optional<QString>(const QString& caption, const QString& preset)>;

// Changes the setting of one row in settings. changesMade is set unless a question box or the
// background-image input was cancelled. Answers whether the whole list must be loaded again
// (the colour scheme changed the rows).
bool Hosts_GUITelnetEditSetting(colProperties& settings, const QString& rowKey, const GuiColorPicker& picker,
                                bool& changesMade);

} // namespace qv::admin
