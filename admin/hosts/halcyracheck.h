#pragma once
// The checks of the web-service Host API dialog and the labels its parameter lists show for a
// stored selection.

#include "admin/hostmodel/hostmodel.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

// The dialog's boxes as the check reads them; instance, row and column are rewritten in place
// when they pass.
struct HalcyraApiForm {
    QString instance;
    QString cursorRow;
    QString cursorCol;
    // The recognition screen's own cursor row and column boxes.
    QString screenCursorRow;
    QString screenCursorCol;
};

enum class HalcyraField { None, Instance, CursorRow, CursorCol, Action };

// The checks of OK in order against thisHalcyraApi and apiValues; the first failure is shown
// and the control to focus returned. nullopt: the content may be stored.
std::optional<HalcyraField> mHalcyraApi_Check(HalcyraApiForm& form);

// The number a box's text begins with, read as a decimal (blanks passed over); 0 without one.
double mHalcyraApi_NumericValue(const QString& text);

// The items of a stored selection: the value split at the parameter's separator, or the whole
// value when it has none.
QStringList mHalcyraApi_SelectionItems(const QString& value, const QString& separator);

// The labels of a stored selection, joined by "&": every choice (label in Name, data in Value)
// whose data is one of the items, in choice order; with screen variables, then "Local Screen
// Variable: " + id for each local id whose "%" + id + "%" is among the items and "Global Screen
// Variable: " + id for each shared id likewise.
QString mHalcyraApi_Extra_Multi_GetValues(const colValues& choices, const QString& value, const QString& separator,
                                          bool screenVariables, const QStringList& localIds = {},
                                          const QStringList& globalIds = {});

} // namespace qv::admin
