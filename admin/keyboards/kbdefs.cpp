/*
 * Loads keyboard definitions from XML files of the program folder. The index file yields either
 * the manufacturer lists or a table from raw device to definition file; Keyboard_GetMfgFile needs
 * that table, so Keyboard_LoadMfgs(false) has to succeed first. A definition file yields the list
 * of keyboard types, the keys of one side, and the default mnemonics for the left map. Keys and
 * defaults may also come from one included device, and defaults only touch keys that the left map
 * already holds.
 */
#include "admin/keyboards/kbdefs.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"


#include <algorithm>

namespace qv::admin {

// Parallel to manufacturerFiles: the same position in both lists belongs to one manufacturer, so
// they must be changed together.
QStringList manufacturerNames;
QStringList manufacturerFiles;
QList<DefinitionIndexEntry> definitionIndex;
// Set once the index has been filled. A later load that fails returns before clearing, so the
// earlier index and this flag stay valid.
bool definitionIndexLoaded = false;
// In file order, one entry per device and host; Keyboard_LoadTypes returns the sorted order
// separately.
QList<KeyboardTypeEntry> keyboardTypes;

namespace {

const QString kUpdateAdvice =
    QStringLiteral("Please download and apply the latest Quorvantis Administrator Keyboard Definition Update.");
const QString kDefinitionsHeading = QStringLiteral("Kbdefinitions Load Error:");
const QString kTypesHeading = QStringLiteral("Keyboard Types Load Error:");

// Loads a definition file of the program folder; a failure shows the parse-error box under heading.
bool loadProgramFile(const QString& name, const QString& heading, xml::Document& doc)
{
    return LoadProgramFile(name, heading, heading, doc) == ProgramFileState::Loaded;
}

// The index, or false after telling why (missing: heading, the file and the update advice).
bool loadIndex(const QString& heading, xml::Document& doc)
{
    return LoadProgramFile(QString::fromLatin1(kKeyboardIndexFile), heading, kTypesHeading, doc, kUpdateAdvice)
           == ProgramFileState::Loaded;
}

// The first device element of a definition document whose rawdevice is rawDevice.
xml::Element deviceElement(const xml::Document& doc, const QString& rawDevice)
{
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("keyboards"))
        return {};
    for (const xml::Element& device : root.childElements()) {
        // The hasAttribute test matters when rawDevice is empty: a device lacking the attribute
        // must not count as a match.
        if (device.hasAttribute(QStringLiteral("rawdevice")) && device.attribute(QStringLiteral("rawdevice")) == rawDevice)
            return device;
    }
    return {};
}

// Appends the keys of a device element that the collections do not hold yet, in order.
void appendKeys(const xml::Element& device, colKeymaps& definitionKeys, colKeymaps& keys)
{
    for (const xml::Element& key : device.firstChildElement(QStringLiteral("keys")).childElements()) {
        const QString code = key.attribute(QStringLiteral("code"));
        // A code already present in either collection is skipped, so whichever device is appended
        // first wins. Keyboard_LoadDef relies on this to let a device's own keys override those of
        // its include.
        if (code.isEmpty() || keys.Exists(code) || definitionKeys.Exists(code))
            continue;
        const QString modifier = key.attribute(QStringLiteral("modifier"));
        const QString name = key.attribute(QStringLiteral("char"));
        definitionKeys.Add(modifier, name, code, QString(), code);
        // Both collections file the key under its code, which is how applyDefaults finds it later.
        keys.Add(modifier, name, code, QString(), code);
    }
}

// Sets the mnemonics of the first default set of device for host on the keys it names.
void applyDefaults(const xml::Element& device, const QString& host, colKeymaps& keys)
{
    for (const xml::Element& set : device.childElements()) {
        // Children without a host attribute are not default sets and are passed over.
        if (!set.hasAttribute(QStringLiteral("host")) || set.attribute(QStringLiteral("host")) != host)
            continue;
        for (const xml::Element& entry : set.childElements()) {
            const QString code = entry.attribute(QStringLiteral("code"));
            if (code.size() != 6)
                continue;
            // A default for a code the map does not hold is ignored; no key is created for it.
            if (const auto key = keys.Item(code))
                key->mnemonic = entry.attribute(QStringLiteral("mnemonic"));
        }
        // Only the first set for the host counts; later sets with the same host are not read.
        return;
    }
}

// "file|rawdevice" split at its first "|"; false without one in the second or a later place.
bool splitInclude(const QString& include, QString& file, QString& rawDevice)
{
    const qsizetype bar = include.indexOf(QLatin1Char('|'));
    // Covers both a missing bar (-1) and an empty file name (0). "a.xml|X|Y" splits into "a.xml"
    // and "X|Y", because only the first bar separates.
    if (bar < 1)
        return false;
    file = include.left(bar);
    rawDevice = include.mid(bar + 1);
    return true;
}

// The device element an include text names ("file|rawdevice"), null when it names none.
xml::Element includedDevice(const QString& include, xml::Document& doc)
{
    QString file, rawDevice;
    // A malformed include ends here silently, before any file is opened, while a file that fails
    // to load shows its box. The caller supplies doc and keeps it for as long as it uses the
    // returned element.
    if (!splitInclude(include, file, rawDevice) || !loadProgramFile(file, kDefinitionsHeading, doc))
        return {};
    return deviceElement(doc, rawDevice);
}

// A keyboard based on another is looked up under that other device, since its own rawDevice need
// not appear in the definition file.
QString deviceLookupType(const KeyboardMapInfo& side)
{
    return side.basedOn.isEmpty() ? side.rawDevice : side.basedOn;
}

} // namespace

QString KeyboardTypeEntry::text() const
{
    return rawDevice + QStringLiteral("  (") + host + QStringLiteral(")  ") + name;
}

bool Keyboard_LoadMfgs(bool forWindow)
{
    xml::Document doc;
    if (!loadIndex(kTypesHeading, doc))
        return false;
    const xml::Element root = doc.documentElement();
    // Each call fills only one of the two results: the window's lists leave the device index and
    // its flag untouched, and the other way round.
    if (forWindow) {
        manufacturerNames.clear();
        manufacturerFiles.clear();
        for (const xml::Element& mfg : root.childElements()) {
            manufacturerNames << mfg.attribute(QStringLiteral("name"));
            manufacturerFiles << mfg.attribute(QStringLiteral("file"));
        }
        return true;
    }
    definitionIndex.clear();
    for (const xml::Element& mfg : root.childElements()) {
        const QString file = mfg.attribute(QStringLiteral("file"));
        for (const xml::Element& device : mfg.childElements())
            definitionIndex.append({device.attribute(QStringLiteral("rawdevice")), file});
    }
    definitionIndexLoaded = true;
    return true;
}

// Returns 1-based positions into keyboardTypes, sorted by display text. On failure both the
// returned list and keyboardTypes are empty.
QList<int> Keyboard_LoadTypes(const QString& definitionFile)
{
    keyboardTypes.clear();
    xml::Document doc;
    if (!loadProgramFile(definitionFile, kTypesHeading, doc))
        return {};
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("keyboards"))
        return {};
    for (const xml::Element& device : root.childElements()) {
        KeyboardTypeEntry e;
        e.name = device.attribute(QStringLiteral("name"));
        e.rawDevice = device.attribute(QStringLiteral("rawdevice"));
        e.include = device.attribute(QStringLiteral("include"));
        QStringList hosts{QStringLiteral("5250"), QStringLiteral("3270"), QStringLiteral("VT")};
        // A device without the zarn attribute counts as "N". Two devices, one of them marked "Y",
        // therefore give 3 + 4 = 7 entries.
        if (device.attribute(QStringLiteral("zarn"), QStringLiteral("N")) == QLatin1String("Y"))
            hosts << QStringLiteral("Zarn");
        for (const QString& host : hosts) {
            e.host = host;
            keyboardTypes.append(e);
        }
    }
    QList<int> order;
    for (int i = 1; i <= keyboardTypes.size(); ++i)
        order << i;
    // Only the positions are sorted, hence the - 1 in the comparison. Entries whose texts differ
    // at most in case keep their file order.
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
        return keyboardTypes.at(a - 1).text().compare(keyboardTypes.at(b - 1).text(), Qt::CaseInsensitive) < 0;
    });
    return order;
}

QString Keyboard_GetMfgFile(const QString& rawDevice)
{
    if (!definitionIndexLoaded) {
        qv::ui::MsgBox(QStringLiteral("There are no Version 2 Keyboard Definitions loaded.\r\n\r\n") + kUpdateAdvice,
                       qv::ui::Buttons::OK, qv::ui::Icon::Critical, QStringLiteral("Keyboard_GetMfgFile"));
        return QString();
    }
    // The match is exact and case-sensitive, and the first entry wins if a device is listed twice.
    // An unknown device gives an empty text without a box, unlike an index that was not loaded.
    for (const DefinitionIndexEntry& e : definitionIndex) {
        if (e.rawDevice == rawDevice)
            return e.file;
    }
    return QString();
}

void Keyboard_LoadDef(KeyboardMapInfo& side, bool keepName)
{
    // Emptied before anything is checked, so a side whose file or device cannot be found ends
    // without keys.
    side.definitionKeys.Clear();
    side.keys.Clear();
    xml::Document doc;
    if (side.definitionFile.isEmpty() || !loadProgramFile(side.definitionFile, kDefinitionsHeading, doc))
        return;
    const xml::Element device = deviceElement(doc, deviceLookupType(side));
    if (device.isNull())
        return;
    // For a side based on another keyboard the element found is the base's, so its name must not
    // replace the side's own.
    if (!keepName && side.basedOn.isEmpty())
        side.name = device.attribute(QStringLiteral("name"));
    appendKeys(device, side.definitionKeys, side.keys);
    const QString include = device.attribute(QStringLiteral("include"));
    // Must follow the device's own keys, which then take precedence. The include's own include is
    // not followed, so definitions that include each other cannot loop.
    if (!include.isEmpty())
        Keyboard_LoadDef_Include(include, side.definitionKeys, side.keys);
}

void Keyboard_LoadDef_Include(const QString& include, colKeymaps& definitionKeys, colKeymaps& keys)
{
    xml::Document doc;
    const xml::Element device = includedDevice(include, doc);
    if (!device.isNull())
        appendKeys(device, definitionKeys, keys);
}

void Keyboard_LoadDefaults()
{
    xml::Document doc;
    // A file that cannot be loaded returns before the clearing below and leaves the present
    // mapping as it was. A device missing from a loaded file does not: its keys end unmapped.
    if (leftMap.definitionFile.isEmpty() || !loadProgramFile(leftMap.definitionFile, kDefinitionsHeading, doc))
        return;
    const xml::Element device = deviceElement(doc, deviceLookupType(leftMap));
    // Keys with no default end unmapped, also those added by hand.
    for (const auto& key : leftMap.keys)
        key->mnemonic.clear();
    if (device.isNull())
        return;
    applyDefaults(device, leftMap.host, leftMap.keys);
    const QString include = device.attribute(QStringLiteral("include"));
    // Applied after the device's own set, so for a code named in both the include's mnemonic
    // stays. This is the reverse of the precedence for keys.
    if (!include.isEmpty())
        Keyboard_LoadDefaults_Include(include);
}

void Keyboard_LoadDefaults_Include(const QString& include)
{
    xml::Document doc;
    const xml::Element device = includedDevice(include, doc);
    if (!device.isNull())
        applyDefaults(device, leftMap.host, leftMap.keys);
}

QString Keyboard_GetFileDate()
{
    xml::Document doc;
    // A failed load shows its box and gives the same "n/a" as an index without a date, so callers
    // cannot tell the two apart by the result.
    if (!loadIndex(QStringLiteral("Keyboard Definition Load Error:"), doc))
        return QStringLiteral("n/a");
    return doc.documentElement().attribute(QStringLiteral("date"), QStringLiteral("n/a"));
}

} // namespace qv::admin
