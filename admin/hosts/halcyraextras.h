#pragma once
// The rules of the Host API parameter editors that need no window: storing a value into the
// working state, the rows and result of a selection, the parts of an event identifier, a nested
// list of the user's own pairs, and the checks of each editor (messages through the prompt seam).

#include "admin/hostmodel/hostmodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

// A value into the working state: replaces it where the name is (switched on or off), else adds
// it switched on.
void mHalcyraApi_StoreValue(const QString& name, const QString& value);

// One row of the selection editor.
struct SelectionRow {
    QString key;    // "KEY:" + data, or "KEY:%" + id + "%" for a screen variable
    QString text;   // the choice's label, or "Local Screen Variable: " / "Global Screen Variable: " + id
    bool checked = false;
};
// The rows for a stored value: a choice is checked when its data is one of the value's items
// (split at the separator), a variable when "%" + id + "%" is.
QList<SelectionRow> mHalcyraApi_Extra_Multi_Rows(const colValues& choices, const QString& value, const QString& separator,
                                                 bool screenVariables, const QStringList& localIds,
                                                 const QStringList& globalIds);
// The value of the checked rows: single, the first; multi, all joined by the separator.
QString mHalcyraApi_Extra_Multi_Value(const QList<SelectionRow>& rows, bool multi, const QString& separator);

// An event identifier "company.system.event": its three parts as the boxes show them.
QStringList mHalcyraApi_EventIdParts(const QString& value);
// What typing keeps of a key in an event box: lower case letters, "-" and "_" (nullopt: dropped).
std::optional<QChar> mHalcyraApi_EventIdKey(QChar typed);
// A pasted or typed text as the event boxes keep it.
QString mHalcyraApi_EventIdText(const QString& text);

// A nested list of the user's pairs as stored: name "=" escaped value, joined by ";".
QString mHalcyraApi_Extra_UserExtras_Save(const colValues& pairs);

// Which box a refused check puts the focus on.
enum class ExtraFocus { None, Name, Value, Company, System, Event };

// The text editor's check. extraType: the list it was opened from ("lvRequiredExtras",
// "lvOptionalExtras", "lvGroupExtras", "lvUserExtras", "lvExtraUserExtrasAdd",
// "lvExtraUserExtrasEdit"); nameEditable: adding a user parameter; nested: the nested list being
// edited (for "lvExtraUserExtrasAdd"). nullopt: passes.
std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateText(const QString& extraType, const QString& name,
                                                         const QString& value, bool nameEditable,
                                                         const colValues& nested = {});
// The event-identifier editor's check.
std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateEventId(const QString& company, const QString& system,
                                                            const QString& event);
// The selection editor's check (a required parameter needs a checked row).
std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateSelection(const QString& extraType, bool multi, bool anyChecked);

} // namespace qv::admin
