/*
 * Opens the editor that fits a parameter of the Host API dialog and puts the edited value back as
 * one string. The entry functions start from the current row of a list; parameters and groups with
 * a definition are found by the description shown in that row, while values are read and stored
 * under extraName. Each editor runs modally, and a cancelled one stores nothing. After a store the
 * list is refilled from the values and the dialog is marked changed. The entry functions report
 * exceptions, so the helpers let theirs pass.
 */
#include "admin/hosts/ui/halcyraextras_ui.h"

#include "admin/hostmodel/halcyraapi.h"
#include "admin/hosts/halcyracheck.h"
#include "admin/hosts/halcyraextras.h"
#include "admin/hosts/halcyramru.h"
#include "admin/hosts/ui/frmextramaint.h"
#include "admin/hosts/ui/frmhalcyraapimaint.h"
#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/elementlists.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/listview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qv::admin {

namespace {

// Where an editor was opened from: the list's name, how to refill it, and the group whose
// members it shows (the group editor's list).
struct Source {
    // Handed to each parameter editor as its extraType.
    QString listName;
    ui::ListView* list = nullptr;
    // May be empty, so it is tested before each call.
    std::function<void()> reload;
    std::shared_ptr<clsExtraGroup> group;
};

struct Variables {
    QStringList local;    // the edited screen's own, without "$"
    QStringList shared;   // the "$" variables of the host's screens
    QStringList all;      // what a text may insert
};

// Collected anew for each editor from the screen being edited. A variable "user" goes to local;
// "dept$" is skipped in the first loop and comes in through the host's screens instead.
Variables variablesOf(const ScreenEditState& s)
{
    Variables v;
    for (const auto& var : s.theseVariables) {
        if (!var->variableID.endsWith(QLatin1Char('$')))
            v.local << var->variableID;
    }
    // hostScreens may be null; shared then stays empty.
    if (s.hostScreens) {
        for (const auto& screen : *s.hostScreens) {
            for (const auto& var : screen->variables) {
                // Several screens can carry the same "$" variable: "dept$" on three screens is
                // listed once, at the place where it was first met.
                if (var->variableID.endsWith(QLatin1Char('$')) && !v.shared.contains(var->variableID))
                    v.shared << var->variableID;
            }
        }
    }
    // Takes the place of the host's screens when there are none, so that a null hostScreens is not
    // dereferenced.
    const colRecoScreens none;
    v.all = ScreenRecoMaint_VariableChoices(s.theseVariables, s.hostScreens ? *s.hostScreens : none);
    return v;
}

// The common end of the editors that were not cancelled. The value goes in before the reload,
// because a reload such as loadGroupRows reads the values back to fill its rows.
void stored(FrmHalcyraApiMaint& dialog, const Source& source, const QString& name, const QString& value)
{
    mHalcyraApi_StoreValue(name, value);
    if (source.reload)
        source.reload();
    dialog.ChangesMade = true;
}

// The user sees the description as the name, but the value is read and stored under extraName; the
// text of the name field is not read back.
void editText(FrmHalcyraApiMaint& dialog, const Source& source, const clsExtra& extra)
{
    FrmExtraMaintText t(&dialog);
    t.extraType = source.listName;
    t.txtExtraName->setText(extra.extraDescription);
    t.lockName();
    t.txtExtraValue->setPlainText(mHalcyraApi_GetAPIValueByName(extra.extraName, true));
    t.loadVariables(variablesOf(dialog.screenEditor()).all);
    // Reset after the fields are filled, so that only what happens from here on counts as a
    // change.
    t.ChangesMade = false;
    t.showModal();
    if (!t.Cancel)
        stored(dialog, source, extra.extraName, t.txtExtraValue->toPlainText());
}

// Serves single and multiple selection alike; multi tells the editor and the final join which one
// applies. The choices and the separator come from kind, the parameter's value definition.
void editSelection(FrmHalcyraApiMaint& dialog, const Source& source, const clsExtra& extra, const clsExtraValue& kind,
                   bool multi)
{
    FrmExtraMaintMulti m(multi, &dialog);
    m.extraType = source.listName;
    m.lblExtraName->setText(extra.extraDescription);
    const Variables vars = variablesOf(dialog.screenEditor());
    const QList<SelectionRow> rows = mHalcyraApi_Extra_Multi_Rows(
        kind.valueValues, mHalcyraApi_GetAPIValueByName(extra.extraName, true), kind.valueSeparator,
        kind.valueOption == QLatin1String("screen_variable"), vars.local, vars.shared);
    for (const SelectionRow& r : rows) {
        // Without a row there is nothing to check, hence the test of addRow's result.
        if (ui::ListRow* row = m.lvExtraValues->addRow(r.key, r.text))
            row->setChecked(r.checked);
    }
    m.ChangesMade = false;
    m.showModal();
    if (m.Cancel)
        return;
    // Checked and unchecked rows are both handed over, in list order and with their state;
    // mHalcyraApi_Extra_Multi_Value makes the stored string from them.
    QList<SelectionRow> now;
    for (ui::ListRow* row : m.lvExtraValues->rows())
        now.append({row->key(), row->text(0), row->isChecked()});
    stored(dialog, source, extra.extraName, mHalcyraApi_Extra_Multi_Value(now, multi, kind.valueSeparator));
}

// Edits a value made of company, system and event in three boxes and joins them with dots: "a",
// "b" and "c" are stored as "a.b.c".
void editEventId(FrmHalcyraApiMaint& dialog, const Source& source, const clsExtra& extra)
{
    FrmExtraMaintEventID e(&dialog);
    e.extraType = source.listName;
    e.lblExtraName->setText(extra.extraDescription);
    const QStringList parts = mHalcyraApi_EventIdParts(mHalcyraApi_GetAPIValueByName(extra.extraName, true));
    // The at() calls need three entries from mHalcyraApi_EventIdParts, with a missing part given
    // as an empty one. An empty part leaves its box as the editor set it up.
    if (!parts.at(0).isEmpty())
        e.cmbCompany->setEditText(parts.at(0));
    if (!parts.at(1).isEmpty())
        e.cmbSystem->setEditText(parts.at(1));
    if (!parts.at(2).isEmpty())
        e.cmbEvent->setEditText(parts.at(2));
    e.ChangesMade = false;
    e.showModal();
    if (e.Cancel)
        return;
    const QString company = e.cmbCompany->currentText().trimmed();
    const QString system = e.cmbSystem->currentText().trimmed();
    const QString event = e.cmbEvent->currentText().trimmed();
    // Only a complete id is stored and remembered in the recent lists. With "a", "b" and a blank
    // event the code falls through and removes the value, so no partial id such as "a.b." is kept.
    if (!company.isEmpty() && !system.isEmpty() && !event.isEmpty()) {
        mHalcyraApi_mruAddCompany(company);
        mHalcyraApi_mruAddSystem(system);
        mHalcyraApi_mruAddEvent(event);
        stored(dialog, source, extra.extraName, company + QLatin1Char('.') + system + QLatin1Char('.') + event);
        return;
    }
    // A removal does not go through stored(), so the reload and the change mark are repeated here.
    apiValues.Remove(extra.extraName);
    if (source.reload)
        source.reload();
    dialog.ChangesMade = true;
}

// The parameter's value is itself a list of parameters: it is unpacked into userExtras, edited
// there as rows, and packed into one string again.
void editNested(FrmHalcyraApiMaint& dialog, const Source& source, const clsExtra& extra)
{
    FrmExtraMaintUserExtras u(&dialog);
    u.extraType = source.listName;
    u.lblUserExtrasName->setText(extra.extraDescription);
    u.userExtras = mHalcyraApi_InactiveExtrasLoad(mHalcyraApi_GetAPIValueByName(extra.extraName, true));
    u.variables = variablesOf(dialog.screenEditor()).all;
    u.loadRows();
    u.ChangesMade = false;
    u.showModal();
    if (!u.Cancel)
        stored(dialog, source, extra.extraName, mHalcyraApi_Extra_UserExtras_Save(u.userExtras));
}

// The first value definition picks the editor. A parameter without one, or with a type not named
// here, gets the text editor; kind is dereferenced only after its type has matched, when it cannot
// be null.
void editParameter(FrmHalcyraApiMaint& dialog, const Source& source, const clsExtra& extra)
{
    const auto kind = extra.extraValues.Item(1);
    const QString type = kind ? kind->valueType : QString();
    if (type == QLatin1String("single_selection") || type == QLatin1String("multi_selection"))
        editSelection(dialog, source, extra, *kind, type == QLatin1String("multi_selection"));
    else if (type == QLatin1String("eventid"))
        editEventId(dialog, source, extra);
    else if (type == QLatin1String("user_extras"))
        editNested(dialog, source, extra);
    else
        editText(dialog, source, extra);
}

// The comparison is exact and case-sensitive. The first match wins, so of two parameters with the
// same description only the first is found; null means none.
std::shared_ptr<clsExtra> extraByDescription(const colExtras& extras, const QString& description)
{
    for (const auto& x : extras) {
        if (x->extraDescription == description)
            return x;
    }
    return nullptr;
}

// Rows are keyed by extraName, which the clear handler in editGroup uses to find them; column 0
// shows the description and column 1 the value.
void loadGroupRows(FrmExtraMaintGroup& g, const ScreenEditState& screen)
{
    Q_UNUSED(screen);
    g.lvGroupExtras->clearRows();
    for (const auto& m : g.thisExtraGroup->extraGroupExtras) {
        QString value = mHalcyraApi_GetAPIValueByName(m->extraName, true);
        const auto kind = m->extraValues.Item(1);
        // For the selection types the stored string is converted for display through the value
        // definition; other types show it as stored.
        if (kind && (kind->valueType == QLatin1String("single_selection") ||
                     kind->valueType == QLatin1String("multi_selection")))
            value = mHalcyraApi_Extra_Multi_GetValues(kind->valueValues, value, kind->valueSeparator, false);
        g.lvGroupExtras->addRow(m->extraName, m->extraDescription, {value});
    }
    // The button is shown only while some member has a value; one made of blanks alone does not
    // count.
    bool anyValue = false;
    for (ui::ListRow* r : g.lvGroupExtras->rows())
        anyValue = anyValue || !r->text(1).trimmed().isEmpty();
    g.ClearButton->setVisible(anyValue);
}

void editGroup(FrmHalcyraApiMaint& dialog, const Source& source, const QString& description)
{
    // Not null here, as mHalcyraApi_Extra_Edit tests it before calling.
    const auto api = thisHalcyraApi;
    std::shared_ptr<clsExtraGroup> group;
    for (const colExtraGroups* groups : {&api->apiRequiredExtraGroups, &api->apiOptionalExtraGroups}) {
        for (const auto& g : *groups) {
            // Required groups are searched before optional ones, and the first match is kept.
            if (!group && g->extraGroupDescription == description)
                group = g;
        }
    }
    if (!group)
        return;
    FrmExtraMaintGroup g(&dialog);
    g.thisExtraGroup = group;
    g.lblExtraGroupName->setText(group->extraGroupDescription);
    ScreenEditState& screen = dialog.screenEditor();
    loadGroupRows(g, screen);
    // This reload and the handlers below hold references to locals of this function. They stay
    // valid because showModal returns before those locals go.
    Source members{QStringLiteral("lvGroupExtras"), g.lvGroupExtras, [&g, &screen] { loadGroupRows(g, screen); }, group};
    QObject::connect(g.lvGroupExtras, &ui::ListView::rowDoubleClicked, &g, [&] {
        ui::ListRow* row = g.lvGroupExtras->currentRow();
        if (!row)
            return;
        // row must not be used after editParameter: a stored value reloads the list, and that
        // clears its rows.
        if (const auto m = extraByDescription(group->extraGroupExtras, row->text(0)))
            editParameter(dialog, members, *m);
        loadGroupRows(g, screen);
    });
    // Drops the members from both value collections. The rows stay and only their value column is
    // blanked.
    g.cleared = [&] {
        for (const auto& m : group->extraGroupExtras) {
            apiValues.Remove(m->extraName);
            inactiveApiValues.Remove(m->extraName);
            if (ui::ListRow* row = g.lvGroupExtras->row(m->extraName))
                row->setText(1, QString());
        }
        dialog.ChangesMade = true;
    };
    g.showModal();
    // Member edits refilled only the group's own list, so the list behind it is refilled now,
    // whatever was done.
    if (source.reload)
        source.reload();
}

} // namespace

void mHalcyraApi_Extra_Edit(FrmHalcyraApiMaint& dialog, ui::ListView* list)
{
    try {
        ui::ListRow* row = list ? list->currentRow() : nullptr;
        if (!row || !row->isSelected() || !thisHalcyraApi)
            return;
        const Source source{list->objectName(), list, [&dialog] { dialog.loadExtras(); }, nullptr};
        // A row with a tag stands for a group, one without for a single parameter.
        if (!row->tag().isEmpty()) {
            editGroup(dialog, source, row->text(0).trimmed());
            return;
        }
        const bool required = list == dialog.lvRequiredExtras;
        const auto extra = required ? extraByDescription(thisHalcyraApi->apiRequiredExtras, row->text(0))
                                    : extraByDescription(thisHalcyraApi->apiOptionalExtras, row->text(0).trimmed());
        if (extra)
            editParameter(dialog, source, *extra);
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Extra_Edit", e);
    }
}

// A user parameter has no value definition to consult, so its name and present value come straight
// from the row's two columns.
void mHalcyraApi_Extra_EditText(FrmHalcyraApiMaint& dialog, ui::ListView* list)
{
    try {
        ui::ListRow* row = list ? list->currentRow() : nullptr;
        if (!row || !row->isSelected())
            return;
        FrmExtraMaintText t(&dialog);
        t.extraType = QStringLiteral("lvUserExtras");
        t.txtExtraName->setText(row->text(0));
        t.lockName();
        t.txtExtraValue->setPlainText(row->text(1));
        t.loadVariables(variablesOf(dialog.screenEditor()).all);
        t.ChangesMade = false;
        t.showModal();
        if (t.Cancel)
            return;
        // The name is taken from the row before loadExtras refills the lists; the row must not be
        // used after that.
        mHalcyraApi_StoreValue(row->text(0), t.txtExtraValue->toPlainText());
        dialog.loadExtras();
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Extra_EditText", e);
    }
}

void mHalcyraApi_Extra_AddUser(FrmHalcyraApiMaint& dialog)
{
    try {
        FrmExtraMaintText t(&dialog);
        t.extraType = QStringLiteral("lvUserExtras");
        t.loadVariables(variablesOf(dialog.screenEditor()).all);
        t.ChangesMade = false;
        t.showModal();
        if (t.Cancel)
            return;
        const QString name = t.txtExtraName->text().trimmed();
        // The trimmed name is both the item's name and its key: " x1 " goes in as "x1".
        apiValues.Add(name, t.txtExtraValue->toPlainText(), name);
        dialog.loadExtras();
        dialog.ChangesMade = true;
    } catch (const std::exception& e) {
        reportUnexpected("mHalcyraApi_Extra_AddUser", e);
    }
}

} // namespace qv::admin
