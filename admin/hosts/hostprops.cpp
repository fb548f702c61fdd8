/*
 * Loads the property definitions of one emulation from the program folder into the shared
 * hostPropDefs, and turns a host's stored pairs into display text with them. Hosts_LoadProperties
 * must run for the host's emulation before Hosts_GetPropertyData, which looks only at the
 * definitions loaded last. The file date is read with a parse of its own and leaves those
 * definitions untouched.
 */
#include "admin/hosts/hostprops.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"


namespace qv::admin {

colHostProps hostPropDefs;

bool clsHostProp::isFreeText() const
{
    // The first choice alone marks free text; a property without choices does not count as free
    // text.
    const auto first = hostPropValues.Item(1);
    return first && first->valueData == QLatin1String(kFreeTextValue);
}

std::shared_ptr<clsHostProp> colHostProps::Add(const colPropValues& values, const QString& description,
                                               const QString& constant, const QString& name, const QString& key)
{
    auto p = std::make_shared<clsHostProp>();
    p->hostPropValues = values;
    p->hostPropDescription = description;
    p->hostPropConstant = constant;
    p->hostPropName = name;
    return addItem(std::move(p), key);
}

namespace {

bool loadFile(const QString& heading, xml::Document& doc)
{
    return LoadProgramFile(QString::fromLatin1(kHostPropsFile), heading, heading, doc) == ProgramFileState::Loaded;
}

} // namespace

HostPropsLoad Hosts_LoadProperties(const QString& emulation)
{
    const QString type = (emulation.startsWith(QLatin1String("VT")) && emulation != QLatin1String("VT-VELMORA"))
                             ? QStringLiteral("VT")
                             : emulation;
    // Emptied before the file is read, so a failed load cannot leave another emulation's
    // definitions behind.
    hostPropDefs = colHostProps{};
    xml::Document doc;
    if (!loadFile(QStringLiteral("HostProps Load Error:"), doc))
        return HostPropsLoad::Unavailable;
    xml::Element properties;
    for (const xml::Element& e : doc.documentElement().childElements()) {
        // The first element with this type and a properties child wins; a match lacking that child
        // is passed over.
        if (e.hasAttribute(QStringLiteral("type")) && e.attribute(QStringLiteral("type")) == type
            && !e.firstChildElement(QStringLiteral("properties")).isNull()) {
            properties = e.firstChildElement(QStringLiteral("properties"));
            break;
        }
    }
    try {
        for (const xml::Element& def : properties.childElements()) {
            const xml::Element values = def.firstChildElement(QStringLiteral("values"));
            // A definition without values is merely skipped, while one without a description ends
            // the whole load as Unavailable.
            if (values.isNull())
                continue;
            const xml::Element description = def.firstChildElement(QStringLiteral("description"));
            if (description.isNull())
                throw invalidCallError();
            colPropValues choices;
            for (const xml::Element& v : values.childElements()) {
                const QString data = v.attribute(QStringLiteral("data"));
                // The data is the key of a choice, so two choices with the same data fail the
                // load.
                if (!choices.Add(data, v.ownText(), data))
                    throw duplicateKeyError();
            }
            const QString constant = def.attribute(QStringLiteral("constant"));
            if (!hostPropDefs.Add(choices, description.ownText(), constant, def.attribute(QStringLiteral("name")),
                                  constant))
                throw duplicateKeyError();
        }
    } catch (const RunError& e) {
        // Definitions added before the fault stay in hostPropDefs; the result, not the count,
        // tells that the set is incomplete.
        ShowRunError(e, QStringLiteral("Hosts_LoadProperties"));
        return HostPropsLoad::Unavailable;
    }
    return hostPropDefs.Count() > 0 ? HostPropsLoad::Loaded : HostPropsLoad::NoneForEmulation;
}

QString Hosts_GetPropertyData(const QString& constant, const QString& value, QString& name, QString& description)
{
    name = constant;
    description.clear();
    std::shared_ptr<clsHostProp> def;
    for (const auto& d : hostPropDefs) {
        if (d->hostPropConstant == constant) {
            def = d;
            break;
        }
    }
    if (!def)
        return value;
    name = def->hostPropName;
    description = def->hostPropDescription;
    // The choice of a free-text property is only a marker, so the stored text itself is the
    // display value.
    if (def->isFreeText())
        return value;
    for (const auto& v : def->hostPropValues) {
        if (v->valueData == value)
            return v->valueDescription;
    }
    // A stored value that is not among the choices is shown as it is, so the user still sees what
    // the host holds.
    return value;
}

QString Hosts_GetPropertiesFileDate()
{
    xml::Document doc;
    if (!loadFile(QStringLiteral("Host Emulation Properties Load Error:"), doc))
        return QStringLiteral("n/a");
    return doc.documentElement().attribute(QStringLiteral("date"), QStringLiteral("n/a"));
}

} // namespace qv::admin
