/*
 * Converts stored parameter values into editor rows or parts and back into stored text, and
 * validates what the editors hold. A selection goes out as keyed rows and comes back by joining
 * the keys of the checked ones. User pairs are joined into a single text, so their names may not
 * contain the characters that delimit them. Storing a value and testing for duplicate names both
 * work on the global collections apiValues and inactiveApiValues, for parameters switched on and
 * off. Each validator stops at its first failure, and an empty result means the input passes.
 */
#include "admin/hosts/halcyraextras.h"

#include "admin/hostmodel/halcyraapi.h"
#include "admin/hosts/halcyracheck.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// The result always holds a value, so it is a refusal even when the focus is ExtraFocus::None.
std::optional<ExtraFocus> refuse(const char* message, const char* title, ExtraFocus focus)
{
    ui::MsgBox(QString::fromLatin1(message), ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(title));
    return focus;
}

// A linear scan ignoring case, so "Size" blocks "size". Nothing is trimmed here; callers pass the
// new name already trimmed.
bool nameTaken(const colValues& values, const QString& name)
{
    for (const auto& v : values) {
        if (v->Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

void mHalcyraApi_StoreValue(const QString& name, const QString& value)
{
    if (const auto on = apiValues.Item(name)) {
        on->Value = value;
        return;
    }
    // A switched-off parameter is updated where it is. Without this lookup the name would be added
    // to apiValues as well and exist in both collections.
    if (const auto off = inactiveApiValues.Item(name)) {
        off->Value = value;
        return;
    }
    apiValues.Add(name, value, name);
}

QList<SelectionRow> mHalcyraApi_Extra_Multi_Rows(const colValues& choices, const QString& value, const QString& separator,
                                                 bool screenVariables, const QStringList& localIds,
                                                 const QStringList& globalIds)
{
    const QStringList items = mHalcyraApi_SelectionItems(value, separator);
    QList<SelectionRow> rows;
    // The "KEY:" prefix is what mHalcyraApi_Extra_Multi_Value cuts off again, so the two must
    // change together.
    for (const auto& c : choices)
        rows.append({QStringLiteral("KEY:") + c->Value, c->Name, items.contains(c->Value)});
    if (screenVariables) {
        // Holds the variable data already listed. Local ids go first, so an id that is also global
        // appears once, as a local variable. Choices are not entered, so a choice with the data
        // "%x%" does not suppress the variable x.
        QStringList listed;
        const auto variable = [&](const QString& id, const char* kind) {
            const QString data = QLatin1Char('%') + id + QLatin1Char('%');
            if (listed.contains(data))
                return;
            listed << data;
            rows.append({QStringLiteral("KEY:") + data, QString::fromLatin1(kind) + id, items.contains(data)});
        };
        for (const QString& id : localIds)
            variable(id, "Local Screen Variable: ");
        for (const QString& id : globalIds)
            variable(id, "Global Screen Variable: ");
    }
    return rows;
}

QString mHalcyraApi_Extra_Multi_Value(const QList<SelectionRow>& rows, bool multi, const QString& separator)
{
    QStringList picked;
    for (const SelectionRow& r : rows) {
        if (!r.checked)
            continue;
        // Skips the four characters of "KEY:", leaving the data as it is stored.
        picked << r.key.mid(4);
        // Stopping at the first checked row keeps a single selection to one item even if several
        // rows are checked. With none checked the result is an empty text.
        if (!multi)
            break;
    }
    return picked.join(separator);
}

// The result has three entries whatever the input. "a.b" gives a, b and an empty event. The third
// part is filled only when there are exactly three, so "a.b.c.d" also gives an empty event.
QStringList mHalcyraApi_EventIdParts(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char('.'));
    return {parts.value(0), parts.size() >= 2 ? parts.at(1) : QString(), parts.size() == 3 ? parts.at(2) : QString()};
}

std::optional<QChar> mHalcyraApi_EventIdKey(QChar typed)
{
    // Lowering comes before the test, so "A" is kept as "a". Digits, blanks and dots are dropped;
    // a dot inside a part would be taken for the separator when the identifier is split.
    const QChar c = typed.toLower();
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-') || c == QLatin1Char('_'))
        return c;
    return std::nullopt;
}

// Applies the single-key rule to each character, so pasted text obeys the same limits as typing:
// "My App_2" becomes "myapp_".
QString mHalcyraApi_EventIdText(const QString& text)
{
    QString kept;
    for (const QChar c : text) {
        if (const auto k = mHalcyraApi_EventIdKey(c))
            kept += *k;
    }
    return kept;
}

QString mHalcyraApi_Extra_UserExtras_Save(const colValues& pairs)
{
    QStringList items;
    // Only the value is encoded. The name goes in as it is, which relies on
    // mHalcyraApi_Extra_ValidateText having refused ";" and "=" in it.
    for (const auto& p : pairs)
        items << p->Name + QLatin1Char('=') + mHalcyraApi_Encode_Special_Characters(p->Value);
    return items.join(QLatin1Char(';'));
}

std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateText(const QString& extraType, const QString& name,
                                                         const QString& value, bool nameEditable, const colValues& nested)
{
    // These three lists hold parameters the user names, so both name and value are checked for
    // them. For other lists the name is not looked at.
    const bool user = extraType == QLatin1String("lvUserExtras") || extraType == QLatin1String("lvExtraUserExtrasAdd") ||
                      extraType == QLatin1String("lvExtraUserExtrasEdit");
    if (!user) {
        // Blanks alone do not count as a value. Parameters from the optional and group lists may
        // stay empty.
        if (extraType == QLatin1String("lvRequiredExtras") && value.trimmed().isEmpty())
            return refuse("You must enter an Parameter Value for Required Parameters.", "Parameter Value is Required",
                          ExtraFocus::Value);
        return std::nullopt;
    }
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return refuse("You must enter an Parameter Name for Extra Parameters.", "Parameter Name is Required",
                      ExtraFocus::Name);
    // In the saved text ";" ends a pair and "=" ends its name, so a name such as "a;b" would read
    // as two pairs.
    if (name.contains(QLatin1Char(';')))
        return refuse("The Parameter Name cannot contain a semi-colon(;).", "Parameter Name is Invalid", ExtraFocus::Name);
    if (name.contains(QLatin1Char(',')))
        return refuse("The Parameter Name cannot contain a comma(,).", "Parameter Name is Invalid", ExtraFocus::Name);
    if (name.contains(QLatin1Char('=')))
        return refuse("The Parameter Name cannot contain an equal sign(=).", "Parameter Name is Invalid", ExtraFocus::Name);
    if (value.trimmed().isEmpty())
        return refuse("You must enter an Parameter Value for Extra Parameters.", "Parameter Value is Required",
                      ExtraFocus::Value);
    // An edited pair skips the uniqueness test, which cannot tell the pair's own entry from
    // another one with the same name.
    if (extraType == QLatin1String("lvExtraUserExtrasEdit"))
        return std::nullopt;
    if (extraType == QLatin1String("lvExtraUserExtrasAdd")) {
        // Only the nested list counts here, so a nested pair may share its name with a parameter
        // in apiValues.
        if (nameTaken(nested, trimmed))
            return refuse("The Extra Parameter Name already exists.", "Parameter Name must be Unique", ExtraFocus::Name);
        return std::nullopt;
    }
    // With a fixed name an existing parameter is being edited, and its own entry would otherwise
    // be found as a duplicate.
    if (!nameEditable)
        return std::nullopt;
    // Both collections are searched because a switched-off parameter still owns its name.
    if (mHalcyraApi_IsUserExtra(trimmed, false) && (nameTaken(apiValues, trimmed) || nameTaken(inactiveApiValues, trimmed)))
        return refuse("The Extra Parameter Name already exists.", "Parameter Name must be Unique", ExtraFocus::Name);
    // This refusal returns the focus without a message from this function.
    if (!mHalcyraApi_IsUserExtra(trimmed, true))
        return ExtraFocus::Name;
    return std::nullopt;
}

std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateEventId(const QString& company, const QString& system,
                                                            const QString& event)
{
    // Three blank boxes pass as no identifier at all. Once one has text the other two become
    // mandatory: a company and an event without a system are refused at the system box.
    const bool any = !company.trimmed().isEmpty() || !system.trimmed().isEmpty() || !event.trimmed().isEmpty();
    if (!any)
        return std::nullopt;
    if (company.trimmed().isEmpty())
        return refuse("You must enter a Company Name for Extra Parameters.", "Company Name is Required", ExtraFocus::Company);
    if (system.trimmed().isEmpty())
        return refuse("You must enter a System Name for Extra Parameters.", "System Name is Required", ExtraFocus::System);
    if (event.trimmed().isEmpty())
        return refuse("You must enter an Event Name for Extra Parameters.", "Event Name is Required", ExtraFocus::Event);
    return std::nullopt;
}

std::optional<ExtraFocus> mHalcyraApi_Extra_ValidateSelection(const QString& extraType, bool multi, bool anyChecked)
{
    // The multi flag plays no part in the decision; it only selects the wording of the message
    // below.
    if (extraType != QLatin1String("lvRequiredExtras") || anyChecked)
        return std::nullopt;
    return multi ? refuse("You must make at least one selection for Required Parameters.", "Selection is Required",
                          ExtraFocus::None)
                 : refuse("You must make at exactly one selection for Required Parameters.", "Selection is Required",
                          ExtraFocus::None);
}

} // namespace qv::admin
