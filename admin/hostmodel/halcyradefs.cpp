/*
 * Builds the in-memory list of web-service API definitions from the definitions XML and answers
 * lookups in it. HalcyraApiDefs_Load empties halcyraApiDefs, parses the file through loadFile, and
 * turns the children of the root that apisRoot accepts into entries with readApi, which uses
 * readExtra for parameters. The lists are keyed by description because that is what is shown, so a
 * lookup by name walks the collection instead. Reading the file date parses the file again and
 * leaves halcyraApiDefs alone.
 */
#include "admin/hostmodel/halcyradefs.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"


namespace qv::admin {

colHalcyraApis halcyraApiDefs;

std::shared_ptr<clsExtraValue> colExtraValues::Add(const clsExtraValue& values, const QString& key)
{
    return addItem(std::make_shared<clsExtraValue>(values), key);
}

std::shared_ptr<clsExtra> colExtras::Add(const clsExtra& values, const QString& key)
{
    return addItem(std::make_shared<clsExtra>(values), key);
}

std::shared_ptr<clsExtraGroup> colExtraGroups::Add(const clsExtraGroup& values, const QString& key)
{
    return addItem(std::make_shared<clsExtraGroup>(values), key);
}

std::shared_ptr<clsHalcyraApi> colHalcyraApis::Add(const clsHalcyraApi& values, const QString& key)
{
    return addItem(std::make_shared<clsHalcyraApi>(values), key);
}

namespace {

using xml::Element;

QString attr(const Element& e, const char* name)
{
    return e.attribute(QString::fromLatin1(name));
}

QString childText(const Element& e, const char* name)
{
    return e.firstChildElement(QString::fromLatin1(name)).text();
}

// The caller decides required: for an API's own lists it follows from the list the element stands
// in, for a group member from the member's own attribute.
clsExtra readExtra(const Element& e, bool required)
{
    clsExtra x;
    x.extraName = attr(e, "name");
    x.extraDescription = attr(e, "description");
    x.extraRequired = required;
    const Element values = e.firstChildElement(QStringLiteral("values"));
    // Without a values element extraValues stays empty, so a reader has to check for an entry
    // before using one.
    if (!values.isNull()) {
        clsExtraValue v;
        v.valueType = attr(values, "type");
        v.valueOption = attr(values, "option");
        v.valueSeparator = attr(values, "separator");
        // The label serves as both name and key, so of two choices with one label only the first
        // can be reached.
        for (const Element& choice : values.childElements())
            v.valueValues.Add(attr(choice, "name"), attr(choice, "value"), attr(choice, "name"));
        x.extraValues.Add(v, QString());
    }
    return x;
}

clsHalcyraApi readApi(const Element& e)
{
    clsHalcyraApi api;
    api.apiType = attr(e, "type");
    api.apiName = attr(e, "name");
    // Only an exact "Y" switches this on, while the required attribute of a group member is
    // compared with "true".
    api.apiAllowUserExtras = attr(e, "user_extras") == QLatin1String("Y");
    api.apiDescription = childText(e, "description");
    api.apiAction = childText(e, "action");
    api.apiCategory = childText(e, "category");
    const Element key = e.firstChildElement(QStringLiteral("key_extra"));
    api.apiKeyExtra.Name = attr(key, "name");
    api.apiKeyExtra.Value = attr(key, "value");
    for (const Element& s : e.firstChildElement(QStringLiteral("static_extras")).childElements())
        api.apiStaticExtras.Add(attr(s, "name"), attr(s, "value"), attr(s, "name"));
    for (const Element& x : e.firstChildElement(QStringLiteral("required_extras")).childElements(QStringLiteral("extra"))) {
        const clsExtra extra = readExtra(x, true);
        api.apiRequiredExtras.Add(extra, extra.extraDescription);
    }
    // Single parameters and groups are mixed here, so the tag decides the list; a child with
    // another tag is skipped.
    for (const Element& x : e.firstChildElement(QStringLiteral("optional_extras")).childElements()) {
        if (x.tagName() == QLatin1String("extra")) {
            const clsExtra extra = readExtra(x, false);
            api.apiOptionalExtras.Add(extra, extra.extraDescription);
        } else if (x.tagName() == QLatin1String("extra_group")) {
            clsExtraGroup g;
            g.extraGroupDescription = attr(x, "description");
            g.extraGroupKeyExtra = attr(x, "group_key_extra");
            for (const Element& m : x.childElements()) {
                // A group can hold required and optional members side by side, although the group
                // itself is optional.
                const clsExtra member = readExtra(m, attr(m, "required") == QLatin1String("true"));
                g.extraGroupExtras.Add(member, member.extraDescription);
            }
            api.apiOptionalExtraGroups.Add(g, g.extraGroupDescription);
        }
    }
    return api;
}

ProgramFileState loadFile(const QString& heading, xml::Document& doc)
{
    return LoadProgramFile(QString::fromLatin1(kHalcyraDefsFile), heading, heading, doc);
}

Element apisRoot(const xml::Document& doc)
{
    // A root with another tag comes back as a null element, so a well-formed file of another kind
    // yields no definitions.
    const Element root = doc.documentElement();
    return (!root.isNull() && root.tagName() == QLatin1String("halcyraapis")) ? root : Element();
}

} // namespace

bool HalcyraApiDefs_Load()
{
    // Emptied before the read, so that a failed load never leaves definitions of an earlier one
    // behind.
    halcyraApiDefs = colHalcyraApis{};
    xml::Document doc;
    const ProgramFileState state = loadFile(QStringLiteral("Halcyra Api Definitions Load Error:"), doc);
    // Any state but Loaded ends here with an empty collection; the result is false for Missing
    // alone.
    if (state != ProgramFileState::Loaded)
        return state != ProgramFileState::Missing;
    for (const Element& e : apisRoot(doc).childElements()) {
        const clsHalcyraApi api = readApi(e);
        halcyraApiDefs.Add(api, api.apiDescription);
    }
    return true;
}

QString HalcyraApiDefs_GetFileDate()
{
    xml::Document doc;
    if (loadFile(QStringLiteral("Halcyra Api Definitions Load Error"), doc) != ProgramFileState::Loaded)
        return QStringLiteral("n/a");
    return apisRoot(doc).attribute(QStringLiteral("date"), QStringLiteral("n/a"));
}

std::shared_ptr<clsHalcyraApi> mHalcyraApi_GetAPIDefinition(const QString& name)
{
    // The collection is keyed by apiDescription, so apiName has to be compared entry by entry,
    // with case.
    for (const auto& api : halcyraApiDefs) {
        if (api->apiName == name)
            return api;
    }
    return nullptr;
}

std::shared_ptr<clsExtra> mHalcyraApi_GetExtraGroupKeyExtra(const clsExtraGroup& group)
{
    for (const auto& x : group.extraGroupExtras) {
        if (x->extraName == group.extraGroupKeyExtra)
            return x;
    }
    return nullptr;
}

} // namespace qv::admin
