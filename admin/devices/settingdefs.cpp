/*
 * Reads the client-setting definitions from the program folder's XML file into one shared
 * collection and answers lookups by id, value or caption. DeviceSettingDefs_Load empties that
 * collection and refills it through DeviceSettingDefs_Read, which turns the children of the root
 * element into definitions and leaves all messages to its caller. The name lookup depends on the
 * shared collection and falls back to the caller's own text while it is empty; the caption and
 * value lookups need only a definition. Group and short name are both cut from a definition's name
 * at its first dash.
 */
#include "admin/devices/settingdefs.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <QFileInfo>

#include <exception>

namespace qv::admin {

colSettingDefs settingDefs;

namespace {

const QString kHeading = QStringLiteral("Client Settings Definitions Load Error:");

QString programFile()
{
    return programFolder() + QLatin1Char('/') + QLatin1String(kSettingDefsFile);
}

void missingFileBox()
{
    // The message has always named the file this way.
    ui::MsgBox(kHeading + QStringLiteral("\r\n\r\nThe 'settingsdef.xml' file was not found in the folder with "
                                         "the Quorvantis Administrator."),
               ui::Buttons::OK, ui::Icon::Exclamation);
}

// A whole number read the reader's way; a text that is no number, or one too large, reads as 0.
qint16 number(const QString& text)
{
    // The exception stays inside this function, so one bad attribute costs its own value and not
    // the rest of the file.
    try {
        return readInt16(text);
    } catch (const RunError&) {
        return 0;
    }
}

std::shared_ptr<clsSettingDef> readDefinition(const xml::Element& e)
{
    auto def = std::make_shared<clsSettingDef>();
    // Definitions whose id reads as 0 share the key "ID:0", so only the first of them is kept.
    def->defID = number(e.attribute(QStringLiteral("id")));
    def->defName = e.attribute(QStringLiteral("name"));
    def->defBasic = number(e.attribute(QStringLiteral("basic")));
    def->defDescription = e.firstChildElement(QStringLiteral("description")).ownText();
    def->defKey = e.firstChildElement(QStringLiteral("key")).ownText();
    if (const xml::Element scopes = e.firstChildElement(QStringLiteral("scopes")); !scopes.isNull()) {
        for (const xml::Element& s : scopes.childElements()) {
            const QString text = s.ownText();
            // The arguments are data, description, key. A scope is keyed by its text, while its
            // level word goes into the description.
            def->defScopes.Add(text, s.attribute(QStringLiteral("level")), text);   // a repeated text is dropped
        }
    }
    if (const xml::Element values = e.firstChildElement(QStringLiteral("values")); !values.isNull()) {
        def->defValueType = values.attribute(QStringLiteral("type"));
        def->defValueLength = number(values.attribute(QStringLiteral("length")));
        for (const xml::Element& v : values.childElements()) {
            const QString caption = v.attribute(QStringLiteral("name"));
            // A choice with the name "On" and the text 1 is stored as data "1", description "On",
            // key "On". The caption and value lookups below depend on this assignment.
            def->defValues.Add(v.ownText(), caption, caption);   // a repeated caption is dropped
        }
    }
    return def;
}

} // namespace

std::shared_ptr<clsSettingDef> colSettingDefs::Add(std::shared_ptr<clsSettingDef> def, const QString& key)
{
    return addItem(std::move(def), key);
}

SettingDefsRead DeviceSettingDefs_Read(const QString& path, colSettingDefs& defs)
{
    SettingDefsRead r;
    // Emptied before the file is looked at, so a missing or unparsed file cannot leave earlier
    // definitions behind.
    defs.Clear();
    if (!QFileInfo::exists(path)) {
        r.missing = true;
        return r;
    }
    xml::Document doc;
    if (!doc.load(path)) {
        r.unparsed = true;
        r.error = doc.parseError();
        return r;
    }
    const xml::Element root = doc.documentElement();
    // Another root gives an empty collection with neither flag set; the caller sees it as a file
    // without definitions.
    if (root.isNull() || root.tagName() != QLatin1String("settings"))
        return r;
    for (const xml::Element& e : root.childElements()) {
        auto def = readDefinition(e);
        defs.Add(def, colSettingDefs::keyOf(def->defID));   // a repeated id is dropped whole
    }
    return r;
}

bool DeviceSettingDefs_Load()
{
    try {
        settingDefs = colSettingDefs();
        const SettingDefsRead r = DeviceSettingDefs_Read(programFile(), settingDefs);
        if (r.missing) {
            missingFileBox();
            return false;
        }
        if (r.unparsed)
            ParseErrorBox(kHeading, r.error);
        // A file that did not parse still ends here: the caller goes on without definitions, and
        // setting names then come out as the caller passed them.
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("DeviceSettingDefs_Load"));
        // Definitions are added one at a time, so those read before the exception remain in
        // settingDefs.
        return true;
    }
}

QString DeviceSettingDefs_GetName(const QString& settingID, const QString& settingName)
{
    if (settingDefs.Count() == 0)
        return settingName;
    const auto def = settingDefs.Item(QStringLiteral("ID:") + settingID);
    // An id without a definition is no error: the name the caller passed is given back.
    return def ? def->defName : settingName;
}

QString DeviceSettingDefs_GetValueDescription(const clsSettingDef& def, const QString& value)
{
    for (const auto& v : def.defValues) {
        if (v->valueData == value)
            return v->valueDescription;
    }
    return QStringLiteral("[unknown]");
}

QString DeviceSettingDefs_GetDescriptionValue(const clsSettingDef& def, const QString& caption)
{
    for (const auto& v : def.defValues) {
        if (v->valueDescription == caption)
            return v->valueData;
    }
    return QString();
}

QString DeviceSettingDefs_GetFileDate()
{
    const QString na = QStringLiteral("n/a");
    try {
        // Checked before LoadProgramFile so that a missing file gets the same message box as in
        // DeviceSettingDefs_Load.
        if (!QFileInfo::exists(programFile())) {
            missingFileBox();
            return na;
        }
        xml::Document doc;
        if (LoadProgramFile(QString::fromLatin1(kSettingDefsFile), kHeading, kHeading, doc) != ProgramFileState::Loaded)
            return na;
        const xml::Element root = doc.documentElement();
        if (root.tagName() != QLatin1String("settings"))
            return na;
        return root.attribute(QStringLiteral("date"), na);
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("DeviceSettingDefs_GetFileDate"));
        return na;
    }
}

QString SettingDef_Group(const QString& defName)
{
    // Only the first dash counts: "Display - Font - Size" belongs to the group "Display".
    const qsizetype dash = defName.indexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : defName.left(dash).trimmed();
}

QString SettingDef_ShortName(const QString& defName)
{
    const QString group = SettingDef_Group(defName);
    if (defName.indexOf(QLatin1Char('-')) < 0)
        return defName.trimmed();
    // The two characters are the blank and the dash. "Display - Font size" has 19 characters and a
    // group of 7, so the last 10 are taken, " Font size", and trimming gives "Font size". A name
    // that ends at its dash leaves no tail and gives "".
    const qsizetype tail = defName.size() - group.size() - 2;
    return tail > 0 ? defName.right(tail).trimmed() : QString();
}

} // namespace qv::admin
