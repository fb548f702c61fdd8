/*
 * Translates between the action string of a host API element and the values being edited. The
 * string has four parts split at commas: the prefix, the category, the action, and a list of
 * name=value items split at ";", whose first item is the key pair that identifies the definition.
 * Opening an element parses it, finds the definition and fills the three shared variables below;
 * building the string and checking for user extras then work from that state. Recognizing a string
 * only reads the definitions and leaves the shared state alone.
 */
#include "admin/hostmodel/halcyraapi.h"

#include "admin/core/runerror.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

// The definition in use is the object from the definition list itself, not a copy. While it is
// null, building gives an empty string.
std::shared_ptr<clsHalcyraApi> thisHalcyraApi;
colValues apiValues;
colValues inactiveApiValues;

namespace {

const QString kPrefix = QStringLiteral("[broadcast],");

// The flag separates a value stored as empty from a name that is absent, since both return an
// empty string. The first exact match wins.
QString firstValue(const colValues& values, const QString& name, bool* found)
{
    for (const auto& v : values) {
        if (v->Name == name) {
            *found = true;
            return v->Value;
        }
    }
    *found = false;
    return QString();
}

QString pair(const QString& name, const QString& value)
{
    // The leading ";" means a pair can only follow the key pair. Name "Text" with value "a;b"
    // gives ";Text=a[hex 3B]b".
    return QLatin1Char(';') + name + QLatin1Char('=') + mHalcyraApi_Encode_Special_Characters(value);
}

// The definition that a split action string calls: category, action and the key pair.
std::shared_ptr<clsHalcyraApi> definitionOf(const QStringList& parts, const QStringList& items)
{
    for (const auto& api : halcyraApiDefs) {
        if (api->apiCategory == parts.at(1) && api->apiAction == parts.at(2)
            && api->apiKeyExtra.Name + QLatin1Char('=') + api->apiKeyExtra.Value == items.at(0))
            return api;
    }
    return nullptr;
}

void selectionError(const char* text)
{
    qv::ui::MsgBox(QString::fromLatin1(text), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation,
                   QStringLiteral("Selection Error"));
}

// Name=value items of a text split at ";" (items that are not exactly one pair are skipped);
// add answers false on a repeated name, which ends the reading.
template <typename Add>
bool readPairs(const QStringList& items, Add add)
{
    for (const QString& item : items) {
        // An "=" inside a value is escaped when written, so a well-formed item splits into exactly
        // two. "Name=" is kept with an empty value, while "Name" or "a=b=c" is passed over without
        // ending the reading.
        const QStringList nv = item.split(QLatin1Char('='));
        if (nv.size() != 2)
            continue;
        // Decoding has to wait until the text is split; done earlier, an escaped ";" or "=" inside
        // a value would be taken for a separator.
        if (!add(nv.at(0), mHalcyraApi_Decode_Special_Characters(nv.at(1))))
            return false;
    }
    return true;
}

} // namespace

namespace {

// The three separators of an action string and their escapes, in the order both ways apply them.
const std::pair<const char*, const char*> kEscapes[] = {{",", "[hex 2C]"}, {";", "[hex 3B]"}, {"=", "[hex 3D]"}};

} // namespace

QString mHalcyraApi_Encode_Special_Characters(const QString& value)
{
    // No escape contains a plain separator, so a later replacement cannot damage an earlier one:
    // "a=1,b" becomes "a[hex 3D]1[hex 2C]b".
    QString v = value;
    for (const auto& [plain, escaped] : kEscapes)
        v.replace(QLatin1String(plain), QLatin1String(escaped));
    return v;
}

QString mHalcyraApi_Decode_Special_Characters(const QString& value)
{
    QString v = value;
    for (const auto& [plain, escaped] : kEscapes)
        v.replace(QLatin1String(escaped), QLatin1String(plain));
    return v;
}

QString mHalcyraApi_GetAPIValueByName(const QString& name, bool withInactive)
{
    bool found = false;
    const QString active = firstValue(apiValues, name, &found);
    // An active value wins even when it is empty; the inactive ones are consulted only when the
    // name is missing from the active set.
    if (found || !withInactive)
        return active;
    return firstValue(inactiveApiValues, name, &found);
}

bool mHalcyraApi_IsUserExtra(const QString& name, bool messages)
{
    // With no definition loaded there is nothing to clash with, so any name counts as a user
    // extra.
    if (!thisHalcyraApi)
        return true;
    const clsHalcyraApi& api = *thisHalcyraApi;
    // Records the first place that defines the name, searched in the order static, required,
    // optional. It decides the result and supplies the word for the message.
    const char* where = nullptr;
    for (const auto& s : api.apiStaticExtras) {
        if (!where && s->Name == name)
            where = "Static";
    }
    const auto inExtras = [&name](const colExtras& extras) {
        for (const auto& x : extras) {
            if (x->extraName == name)
                return true;
        }
        return false;
    };
    const auto inGroups = [&inExtras](const colExtraGroups& groups) {
        for (const auto& g : groups) {
            if (inExtras(g->extraGroupExtras))
                return true;
        }
        return false;
    };
    if (!where && (inExtras(api.apiRequiredExtras) || inGroups(api.apiRequiredExtraGroups)))
        where = "Required";
    if (!where && (inExtras(api.apiOptionalExtras) || inGroups(api.apiOptionalExtraGroups)))
        where = "Optional";
    if (!where)
        return true;
    if (messages)
        qv::ui::MsgBox(QStringLiteral("This Extra Parameter already exists in ") + QString::fromLatin1(where)
                           + QStringLiteral(" Parameters."),
                       qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QStringLiteral("Extra Parameter Already Exists"));
    return false;
}

QString mHalcyraApi_BuildAPIString()
{
    if (!thisHalcyraApi)
        return QString();
    const clsHalcyraApi& api = *thisHalcyraApi;
    QString s = kPrefix + api.apiCategory + QLatin1Char(',') + api.apiAction + QLatin1Char(',')
                + api.apiKeyExtra.Name + QLatin1Char('=') + api.apiKeyExtra.Value;
    for (const auto& st : api.apiStaticExtras)
        s += QLatin1Char(';') + st->Name + QLatin1Char('=') + st->Value;
    const auto valueOf = [](const QString& name) {
        bool found = false;
        return firstValue(apiValues, name, &found);
    };
    // Required extras are written even when they have no value, so the name is still present in
    // the string.
    const auto required = [&](const colExtras& extras) {
        for (const auto& x : extras)
            s += pair(x->extraName, valueOf(x->extraName));
    };
    // Optional extras without a value are dropped, so an empty one is simply absent when the
    // string is read back.
    const auto optional = [&](const colExtras& extras) {
        for (const auto& x : extras) {
            const QString v = valueOf(x->extraName);
            if (!v.isEmpty())
                s += pair(x->extraName, v);
        }
    };
    required(api.apiRequiredExtras);
    for (const auto& g : api.apiRequiredExtraGroups)
        required(g->extraGroupExtras);
    optional(api.apiOptionalExtras);
    for (const auto& g : api.apiOptionalExtraGroups)
        optional(g->extraGroupExtras);
    // What remains in the active values under names the definition does not know goes last, and
    // only if the definition allows it. The check runs without messages, because a defined name is
    // normal here and was handled above.
    if (api.apiAllowUserExtras) {
        for (const auto& v : apiValues) {
            if (mHalcyraApi_IsUserExtra(v->Name, false))
                s += pair(v->Name, v->Value);
        }
    }
    return s;
}

QString mHalcyraApi_IsHalcyraApi(const QString& data)
{
    if (!data.startsWith(kPrefix))
        return QString();
    // A value's own commas are escaped, so a well-formed string has exactly four parts; a raw
    // comma in a value would make five and the string would not be recognized.
    const QStringList parts = data.split(QLatin1Char(','));
    if (parts.size() != 4)
        return QString();
    const QStringList items = parts.at(3).split(QLatin1Char(';'));
    // The key pair alone is not enough: at least one more item must follow it.
    if (items.size() < 2)
        return QString();
    const auto api = definitionOf(parts, items);
    return api ? api->apiDescription : QString();
}

QString mHalcyraApi_InactiveExtrasSave()
{
    QStringList items;
    // Values are escaped so that the load function can split the text at ";" and "=" again.
    for (const auto& v : inactiveApiValues)
        items << v->Name + QLatin1Char('=') + mHalcyraApi_Encode_Special_Characters(v->Value);
    return items.join(QLatin1Char(';'));
}

colValues mHalcyraApi_InactiveExtrasLoad(const QString& text)
{
    colValues values;
    if (text.isEmpty())
        return values;
    readPairs(text.split(QLatin1Char(';')), [&values](const QString& name, const QString& value) {
        if (values.Add(name, value, name))
            return true;
        // A repeated name is reported and ends the reading, but the pairs read before it are still
        // returned.
        ShowRunError(duplicateKeyError(), QStringLiteral("mHalcyraApi_InactiveExtrasLoad"));
        return false;
    });
    return values;
}

bool mHalcyraApi_Open(const clsRecoHostAPI& element, const QString& operation)
{
    const QStringList parts = element.apiData.split(QLatin1Char(','));
    if (parts.size() != 4) {
        selectionError("Invalid Halcyra API Structure.");
        return false;
    }
    const QStringList items = parts.at(3).split(QLatin1Char(';'));
    if (parts.at(3).isEmpty() || items.size() < 2) {
        selectionError("Invalid Halcyra API Structure.");
        return false;
    }
    const auto api = definitionOf(parts, items);
    if (!api) {
        selectionError("Could not find this API in the Halcyra Definition.");
        return false;
    }
    // The checks above return with the shared state untouched, so a previously opened API stays in
    // place; from here on it is replaced.
    thisHalcyraApi = api;
    inactiveApiValues = mHalcyraApi_InactiveExtrasLoad(element.inactiveExtras);
    // Must be emptied first, or names left from the previously opened API would be taken for
    // repeated ones.
    apiValues = colValues{};
    // The first item is the key pair, which comes from the definition, so reading starts at the
    // second. Answering true for a static name skips it and carries on; building the string adds
    // it again from the definition.
    const bool read = readPairs(items.mid(1), [&api](const QString& name, const QString& value) {
        for (const auto& st : api->apiStaticExtras) {
            if (st->Name == name)
                return true;   // static values always come from the definition
        }
        return apiValues.Add(name, value, name) != nullptr;
    });
    if (!read) {
        ShowRunError(duplicateKeyError(), operation);
        return false;
    }
    return true;
}

} // namespace qv::admin
