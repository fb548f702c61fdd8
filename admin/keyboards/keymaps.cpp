/*
 * Moves keyboard maps between the local copy of the keyboards file, the two map sides being
 * edited, the view's list and single exported files. A map is identified throughout by its pair of
 * rawdevice and host, compared exactly. Reading goes through readKeys and rowOf, writing through
 * writeMap, which takes its key order from the shared currentMnemonicTable, so the table of the
 * map's emulation must be selected before a save or export. Keyboard_SaveMap changes only the
 * local copy; the caller uploads it, as Keyboard_Import does, and undoes the local change when
 * that fails.
 */
#include "admin/keyboards/keymaps.h"

#include "admin/core/filedialogs.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/keyboards/kbdefs.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"
#include "platform/xml/keep.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

namespace qv::admin {

KeyboardMapInfo leftMap;
KeyboardMapInfo rightMap;
QString keyboardMode;
QString lastKeyCode;
// KeyboardList_Load compares this with a lower-cased key, so it must itself be lower case to
// match: type "VT1" with host "VT" is remembered as "vt1vt".
QString selectedKeyboard;
KeyboardListModel keyboardList;

namespace {

const QString kLoadHeading = QStringLiteral("Keyboards Load Error:");
const QString kImportTitle = QStringLiteral("Import Keyboard Map");

QString attr(const xml::Element& e, const char* name)
{
    return e.attribute(QString::fromLatin1(name));
}

// A required attribute: its absence is a fault of the procedure reading it.
QString required(const xml::Element& e, const char* name)
{
    // Thrown as an error and not answered as a value, so the loops reading maps need no test of
    // their own; both callers of rowOf catch it as a RunError.
    if (!e.hasAttribute(QString::fromLatin1(name)))
        throw nullUseError();
    return attr(e, name);
}

// Both attributes must be present, so that an element without them never matches a pair of empty
// strings.
bool isMap(const xml::Element& e, const QString& rawDevice, const QString& host)
{
    return e.hasAttribute(QStringLiteral("rawdevice")) && e.hasAttribute(QStringLiteral("host"))
           && attr(e, "rawdevice") == rawDevice && attr(e, "host") == host;
}

// Answers a null element for any other root, which its callers treat as a file without maps or
// refuse.
xml::Element keyboardsRoot(const xml::Document& doc)
{
    const xml::Element root = doc.documentElement();
    return (!root.isNull() && root.tagName() == QLatin1String("keyboards")) ? root : xml::Element();
}

// Fills a `keyboard` element: its attributes, then its keys in the two passes of the save.
void writeMap(xml::Element map, const QString& name, const QString& rawDevice, const QString& host,
              const QString& basedOn, const colKeymaps& keys)
{
    map.setAttribute(QStringLiteral("name"), name);
    map.setAttribute(QStringLiteral("rawdevice"), rawDevice);
    map.setAttribute(QStringLiteral("host"), host);
    // A blank based_on is left out entirely, and rowOf reads the missing attribute as "".
    if (!basedOn.trimmed().isEmpty())
        map.setAttribute(QStringLiteral("based_on"), basedOn);
    xml::Document doc = map.ownerDocument();
    // Remembers the keys by address, which holds because the collection is not changed while it is
    // written.
    QSet<const clsKeymap*> written;
    const auto write = [&](const clsKeymap& k) {
        xml::Element e = doc.createElement(QStringLiteral("key"));
        e.setAttribute(QStringLiteral("device"), k.code);
        e.setAttribute(QStringLiteral("host"), k.mnemonic);
        // Always written with a hyphen, "None-Enter" for a key without modifier, so that
        // Keyboard_SplitKeyText finds the same two parts again.
        e.setAttribute(QStringLiteral("text"), k.modifier + QLatin1Char('-') + k.Char);
        map.appendChild(e);
        written.insert(&k);
    };
    // Keys of the emulation's own mnemonics in table order, then every other mapped key once, in
    // the map's order (scripts, protected texts, and all keys when no table fits the emulation).
    for (const MnemonicRow& row : currentMnemonicTable.rows) {
        for (const auto& k : keys) {
            if (k->mnemonic.trimmed() == row.mnemonic)
                write(*k);
        }
    }
    for (const auto& k : keys) {
        if (!written.contains(k.get()) && !k->mnemonic.trimmed().isEmpty())
            write(*k);
    }
}

// What the map writer knows of a `keyboard` element; the rest of a stored map is kept by its save.
const xml::Vocabulary& mapVocabulary()
{
    // Must stay in step with writeMap: an attribute set there belongs in this list too. based_on
    // is listed although it is not written when blank, since a cleared value is still one the
    // writer knows.
    static const xml::Vocabulary known = xml::Vocabulary()
        .element(QStringLiteral("keyboard"), {"name", "rawdevice", "host", "based_on"}, {"key"})
        .element(QStringLiteral("key"), {"device", "host", "text"}, {}, {"device"});
    return known;
}

// Reads the `key` children of a map element as colKeymaps entries (by the split of their text).
// Children of other names are skipped, also between keys: the keys after them belong to the map
// as much as those before.
template <typename Store>
void readKeys(const xml::Element& map, Store store)
{
    for (const xml::Element& k : map.childElements(QStringLiteral("key"))) {
        // The code identifies a key in the collection, so an entry without one cannot be stored.
        if (!k.hasAttribute(QStringLiteral("device")))
            continue;
        store(attr(k, "device"), attr(k, "host"), attr(k, "text"));
    }
}

KeyboardListRow rowOf(const xml::Element& map)
{
    KeyboardListRow row;
    row.name = required(map, "name");
    row.rawDevice = required(map, "rawdevice");
    row.host = required(map, "host");
    row.basedOn = attr(map, "based_on");
    // Joined without a separator, so "AB" + "C" and "A" + "BC" give the same key; tests for
    // duplicates compare the two parts instead.
    row.key = row.rawDevice + row.host;
    return row;
}

} // namespace

void Keyboard_ShowUploadFailure(const QString& title)
{
    qv::ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   qv::ui::Buttons::OK, qv::ui::Icon::Critical, title);
}

namespace {

QString describe(const KeyboardListRow& row)
{
    return row.rawDevice + QStringLiteral(" (") + row.host + QStringLiteral(") ") + row.name;
}

} // namespace

// The entry is looked up later by key, for which the loaders here pass the code. An empty pointer
// means that it was not added; Keyboard_Import takes that as a duplicate code.
std::shared_ptr<clsKeymap> colKeymaps::Add(const QString& modifier, const QString& Char, const QString& code,
                                           const QString& mnemonic, const QString& key)
{
    auto k = std::make_shared<clsKeymap>();
    k->modifier = modifier;
    k->Char = Char;
    k->code = code;
    k->mnemonic = mnemonic;
    return addItem(std::move(k), key);
}

void Keyboard_SplitKeyText(const QString& text, QString& modifier, QString& Char)
{
    // Splits at the first hyphen only, so a key named "-" survives: "Shift--" gives "Shift" and
    // "-". A text without one, such as "F1", becomes "None" and "F1".
    const qsizetype hyphen = text.indexOf(QLatin1Char('-'));
    if (hyphen < 0) {
        modifier = QStringLiteral("None");
        Char = text;
        return;
    }
    modifier = text.left(hyphen);
    Char = text.mid(hyphen + 1);
}

QString Keyboard_LocalPath()
{
    const QString folder = Server_GetConfigPath();
    // Folder and name are joined as they are, so the folder must end in a separator. No folder
    // gives "" and not a bare file name, which would point into the working directory.
    return folder.isEmpty() ? QString() : folder + QString::fromLatin1(kKeyboardsFile);
}

// The side's rawDevice and host must be set before the call, as they choose the map. The stored
// keys are laid over those the side already holds.
bool Keyboard_LoadMap(bool second)
{
    KeyboardMapInfo& side = second ? rightMap : leftMap;
    xml::Document doc;
    xml::Element found;
    if (!doc.load(Keyboard_LocalPath())) {
        ParseErrorBox(kLoadHeading, doc.parseError());
    } else {
        for (const xml::Element& map : keyboardsRoot(doc).childElements()) {
            if (isMap(map, side.rawDevice, side.host)) {
                found = map;
                break;
            }
        }
    }
    // A file that did not load and a pair that is not in it end up here alike. The left side then
    // falls back to its definition's defaults, the right one stays as it was, and both answer
    // false.
    if (found.isNull()) {
        if (!second)
            Keyboard_LoadDefaults();
        return false;
    }
    readKeys(found, [&side](const QString& code, const QString& mnemonic, const QString& text) {
        // A key already present takes only the stored mnemonic and keeps its modifier and name; an
        // unknown code is added whole. Keys the stored map does not mention keep the mnemonic they
        // had.
        if (const auto key = side.keys.Item(code)) {
            key->mnemonic = mnemonic;
            return;
        }
        QString modifier, name;
        Keyboard_SplitKeyText(text, modifier, name);
        side.keys.Add(modifier, name, code, mnemonic, code);
    });
    return true;
}

// Works on the document in memory only; the caller has to save it. "NOTFOUND" is no failure, which
// lets Keyboard_SaveMap use the same path for a new map and a changed one.
QString Keyboard_RemoveDeviceNode(xml::Document& doc, const QString& rawDevice, const QString& host)
{
    try {
        xml::Element root = keyboardsRoot(doc);
        bool removed = false;
        // Every element of the pair goes: a hand-edited duplicate must not come back after a save.
        for (const xml::Element& map : root.childElements()) {
            if (isMap(map, rawDevice, host)) {
                root.removeChild(map);
                removed = true;
            }
        }
        return removed ? QStringLiteral("REMOVED") : QStringLiteral("NOTFOUND");
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("Keyboard_RemoveDeviceNode"));
        return QStringLiteral("ERROR");
    }
}

// Asks under the same file name that KeyboardList_Load reports its reads to.
bool Keyboard_MayWrite()
{
    return ServerFile_MayWrite(QString::fromLatin1(kKeyboardsFile), QStringLiteral("Save Keyboards File"));
}

bool Keyboard_SaveMap(const QString& name, const QString& rawDevice, const QString& host, const QString& basedOn,
                      const colKeymaps& keys)
{
    if (!Keyboard_MayWrite())
        return false;
    const QString path = Keyboard_LocalPath();
    // The file is read again and not rebuilt from the list, so that the other maps in it are
    // carried over.
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(kLoadHeading, doc.parseError());
        return false;
    }
    // The element the map was loaded from (the first of its pair): what it holds beyond the map is kept.
    xml::Element stored;
    for (const xml::Element& e : keyboardsRoot(doc).childElements()) {
        if (isMap(e, rawDevice, host)) {
            stored = e;
            break;
        }
    }
    if (Keyboard_RemoveDeviceNode(doc, rawDevice, host) == QLatin1String("ERROR"))
        return false;
    xml::Element root = keyboardsRoot(doc);
    // Without a keyboards root there is nowhere to put the map, so the file is left as it is.
    if (root.isNull())
        return false;
    xml::Element map = doc.createElement(QStringLiteral("keyboard"));
    // The map goes to the end of the file, even when it replaces one that stood further up.
    root.appendChild(map);
    writeMap(map, name, rawDevice, host, basedOn, keys);
    // Runs after writeMap, when the new element already holds all that the writer sets, and before
    // the save, so that the kept parts reach the file.
    xml::KeepUnknown(stored, map, mapVocabulary());
    return doc.save(path);
}

int KeyboardListModel::rowOf(const QString& rawDevice, const QString& host) const
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).rawDevice == rawDevice && rows.at(i).host == host)
            return i;
    }
    return -1;
}

bool KeyboardList_Load(ServerLink& link, bool fetch)
{
    // Without fetch the local copy is read as it stands. A missing server or failed fetch returns
    // before the list is touched, so the old rows stay.
    if (fetch && (!currentServer || !ConfigFileGet(link, *currentServer, QString::fromLatin1(kKeyboardsFile))))
        return false;
    const QString file = QString::fromLatin1(kKeyboardsFile);
    xml::Document doc;
    if (!doc.load(Keyboard_LocalPath())) {
        ParseErrorBox(kLoadHeading, doc.parseError());
        ServerFile_ReadFailed(file, ReadFault_Parse(doc.parseError()));
        return false;
    }
    // Cleared only once the file has parsed; a parse error above leaves the old list in place.
    keyboardList.rows.clear();
    keyboardList.selected = -1;
    keyboardList.ensureVisible = false;
    int remembered = -1;
    // The pairs listed so far: a search of the rows for every map made a large file take seconds.
    QSet<std::pair<QString, QString>> listed;
    const xml::Element root = doc.documentElement();
    // A wrong root is noted as a failed read but does not end the procedure: the loop finds no
    // maps, the list stays empty and the answer is true.
    if (keyboardsRoot(doc).isNull())
        ServerFile_ReadFailed(file, ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("keyboards")));
    // Counts each child element from 1, skipped duplicates included, so the fault text names the
    // position in the file and not the row in the list.
    int at = 0;
    try {
        for (const xml::Element& map : keyboardsRoot(doc).childElements()) {
            ++at;
            const KeyboardListRow row = rowOf(map);
            const qsizetype before = listed.size();
            listed.insert({row.rawDevice, row.host});
            // A set does not grow on a value it already holds, so an equal size means a repeated
            // pair. The first one is listed, the same one Keyboard_LoadMap would load.
            if (listed.size() == before)
                continue;
            keyboardList.rows.append(row);
            if (row.key.toLower() == selectedKeyboard)
                remembered = int(keyboardList.rows.size()) - 1;
        }
    } catch (const RunError& e) {
        // The rows read before the faulty map stay listed, but nothing is selected, and the file
        // is noted as not fully read.
        ShowRunError(e, QStringLiteral("KeyboardList_Load"));
        ServerFile_ReadFailed(file, ReadFault_Element(QStringLiteral("keyboard map %1: %2").arg(at).arg(e.description)));
        return false;
    }
    if (!keyboardsRoot(doc).isNull())
        ServerFile_ReadComplete(file);
    if (!keyboardList.rows.isEmpty()) {
        // The keyboard selected before is chosen again if it is still listed, else the first row.
        keyboardList.selected = remembered >= 0 ? remembered : 0;
        keyboardList.ensureVisible = true;
    }
    return true;
}

// The two parameters only form the suggested file name, "VT1(VT)" for instance; what is written
// comes from leftMap.
void Keyboard_Export(const QString& deviceType, const QString& emulation)
{
    if (leftMap.keys.Count() == 0) {
        qv::ui::MsgBox(QStringLiteral("There are no keys in this keyboard map to be exported."), qv::ui::Buttons::OK,
                       qv::ui::Icon::Exclamation, QStringLiteral("Nothing to Export"));
        return;
    }
    QString fileName = deviceType + QLatin1Char('(') + emulation + QLatin1Char(')');
    const QString path = BrowseSaveFile(QString(), fileName, BrowseFilter(QStringLiteral("*.xml")));
    if (path.isEmpty())
        return;
    qv::ui::HourglassGuard busy;
    xml::Document doc;
    xml::Element map = doc.createElement(QStringLiteral("keyboard"));
    doc.setDocumentElement(map);
    // Taken again from the document, so that writeMap fills the element that will be saved.
    map = doc.documentElement();
    writeMap(map, leftMap.name, leftMap.rawDevice, leftMap.host, leftMap.basedOn, leftMap.keys);
    if (!doc.save(path, false)) {
        // Turned off by hand before a box, because the guard would end the hourglass only on
        // return, after the box was closed.
        qv::ui::setHourglass(false);
        ShowRunError({75, QStringLiteral("Path/File access error")}, QStringLiteral("Keyboard_Export"));
        return;
    }
    qv::ui::setHourglass(false);
    qv::ui::MsgBox(QStringLiteral("The keyboard map has been exported to '") + path + QStringLiteral("'."),
                   qv::ui::Buttons::OK, qv::ui::Icon::Information, QStringLiteral("Export Completed"));
}

void Keyboard_Import(ServerLink& link)
{
    QString pattern = QStringLiteral("*.xml");
    const QString path = BrowseOpenFile(QString(), pattern);
    if (path.isEmpty())
        return;
    qv::ui::HourglassGuard busy;
    xml::Document doc;
    if (!doc.load(path)) {
        qv::ui::setHourglass(false);
        ParseErrorBox(QStringLiteral("XML Load Error:"), doc.parseError());
        return;
    }
    const xml::Element map = doc.documentElement();
    if (map.isNull() || map.tagName() != QLatin1String("keyboard")) {
        qv::ui::setHourglass(false);
        qv::ui::MsgBox(QStringLiteral("No keyboard map found to import."), qv::ui::Buttons::OK,
                       qv::ui::Icon::Exclamation, QStringLiteral("No Keyboard Map Found"));
        return;
    }
    try {
        KeyboardListRow row = rowOf(map);
        // Tested before the keys are read. Keyboard_SaveMap would otherwise replace the existing
        // map without asking.
        if (keyboardList.rowOf(row.rawDevice, row.host) >= 0) {
            qv::ui::setHourglass(false);
            qv::ui::MsgBox(QStringLiteral("The keyboard map selected for import already exists:\r\n\r\n") + describe(row)
                               + QStringLiteral("\r\n\r\nYou must delete the existing map before importing this map."),
                           qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, kImportTitle);
            return;
        }
        // Collected apart from leftMap, so a fault in the file or a No leaves the map being edited
        // untouched.
        colKeymaps keys;
        readKeys(map, [&keys](const QString& code, const QString& mnemonic, const QString& text) {
            QString modifier, name;
            Keyboard_SplitKeyText(text, modifier, name);
            // A repeated code ends the import here, whereas Keyboard_LoadMap lets the later
            // mnemonic win.
            if (!keys.Add(modifier, name, code, mnemonic, code))
                throw duplicateKeyError();
        });
        qv::ui::setHourglass(false);
        const qv::ui::Answer answer = qv::ui::MsgBox(
            QStringLiteral("You have selected to import this keyboard map:\r\n\r\n") + describe(row)
                + QStringLiteral("\r\n\r\nDo you wish to proceed?"),
            qv::ui::Buttons::YesNo, qv::ui::Icon::Question, kImportTitle);
        if (answer != qv::ui::Answer::Yes)
            return;
        qv::ui::setHourglass(true);
        // Must precede the save: writeMap orders the keys by this table, which may still belong to
        // another emulation.
        Keyboard_SelectMnemonicTable(row.host);
        const FetchedCopy before(Keyboard_LocalPath());
        // The upload is tried only after a successful local save. If either fails, the earlier
        // copy is restored, so the local file does not keep a map the server never received.
        if (!Keyboard_SaveMap(row.name, row.rawDevice, row.host, row.basedOn, keys)
            || !ConfigFilePut(link, QString::fromLatin1(kKeyboardsFile))) {
            before.restore();
            qv::ui::setHourglass(false);
            Keyboard_ShowUploadFailure(kImportTitle);
            return;
        }
        // Appended only after the upload, and at the end, where the save also put the map in the
        // file.
        keyboardList.rows.append(row);
        keyboardList.selected = int(keyboardList.rows.size()) - 1;
        keyboardList.ensureVisible = true;
    } catch (const RunError& e) {
        qv::ui::setHourglass(false);
        ShowRunError(e, QStringLiteral("Keyboard_Import"));
    }
}

} // namespace qv::admin
