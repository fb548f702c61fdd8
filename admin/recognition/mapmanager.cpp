/*
 * Edits the shared screenMaps collection in memory and carries the result to the server, keeping
 * the map names that hosts.xml refers to in step. Captured and imported maps are parsed, then
 * checked for size and storable field offsets before they join the collection. A rename is only
 * noted as a pair of names; Commit stores the maps first and rewrites the references afterwards,
 * so until then a renamed map must be looked up in hosts.xml through hostsName. Adding a capture
 * is the exception and stores at once. When the maps cannot be stored, the change is taken out of
 * the collection and the local file is put back.
 */
#include "admin/recognition/mapmanager.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/textroutines.h"
#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/hostfile.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/fetchedcopy.h"
#include "admin/serverlink/configpaths.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"

#include <QRegularExpression>

#include <algorithm>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMapFilter = QStringLiteral("Screen Map Files (*.map)");

bool sameName(const QString& a, const QString& b)
{
    // Two blank names compare as equal here, so callers that walk hosts.xml rule out blank screen
    // names themselves.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

void notFound(const QString& name)
{
    ui::MsgBox(QStringLiteral("Could not locate the Screen Map '") + name + QStringLiteral("'."), ui::Buttons::OK,
               ui::Icon::Critical, QStringLiteral("Screen Map Not Found"));
}

bool loadHosts(const QString& path, xml::Document& doc)
{
    if (doc.load(path))
        return true;
    ParseErrorBox(QStringLiteral("Hosts Load Error:"), doc.parseError());
    return false;
}

// The name a typed answer gives, or nothing after the message when the code page cannot carry it.
bool typedNameOk(const QString& name)
{
    const QString problem = Text_AnsiProblem(QStringLiteral("Screen Map name"), name);
    if (problem.isEmpty())
        return true;
    ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(kAnsiProblemTitle));
    return false;
}

bool tooLarge(const clsScreenMap& m)
{
    // Widened before the multiplication so that the product cannot wrap; a map of exactly
    // kScreenMapMaxCells cells is still accepted.
    return qint64(m.mapHostRows) * m.mapHostCols > kScreenMapMaxCells;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    // -1 cannot be confused with the digit 0, so ScreenMap_HexLayer can tell a missing digit from
    // a zero.
    return -1;
}

// The map stored again under the names hosts.xml holds.
clsScreenMap renamed(const clsScreenMap& m, const QString& name)
{
    // The collection is keyed by name, so changing mapName in place would leave the old key
    // behind; callers remove the old entry and add this copy.
    clsScreenMap copy = m;
    copy.mapName = name;
    return copy;
}

colScreenMaps deepCopy(const colScreenMaps& maps)
{
    // Items are counted from 1. Each map goes over by value together with its key, so lookups by
    // name work the same in the copy.
    colScreenMaps copy;
    for (int i = 1; i <= maps.Count(); ++i)
        copy.Add(*maps.Item(i), maps.keyAt(i));
    return copy;
}

} // namespace

ScreenMapsContext& screenMapsContext()
{
    // Built at the first call and shared by all callers; the reference lets ScreenMapsScope
    // replace the content and put it back.
    static ScreenMapsContext context;
    return context;
}

bool ScreenMap_InFamily(const QString& mapEmulation, const QString& emulation)
{
    // The comparison is case-sensitive and trims only the map's side. A "VT100" map is listed for
    // "VT220" because both begin with "VT".
    const QString m = mapEmulation.trimmed();
    if (emulation.isEmpty() || m.isEmpty() || m == emulation)
        return true;
    return m.startsWith(QLatin1String("VT")) && emulation.startsWith(QLatin1String("VT"));
}

MapUse ScreenReco_ScreenMap_InUse(const QString& hostsPath, const QString& name)
{
    xml::Document doc;
    if (!loadHosts(hostsPath, doc))
        return MapUse::Unreadable;
    for (const xml::Element& screen : doc.getElementsByTagName(QStringLiteral("screen"))) {
        // The blank test keeps a screen without a map name from counting as a reference when the
        // name asked for is blank too.
        if (sameName(screen.ownText(), name) && !screen.ownText().trimmed().isEmpty())
            return MapUse::Used;
    }
    return MapUse::Unused;
}

void ScreenMap_FetchHosts(ServerLink& link)
{
    if (!currentServer)
        return;
    const QString name = QString::fromLatin1(kHostsFile);
    // The pending test runs only after a successful fetch; with nothing pending, the read state
    // already recorded stays as it is.
    if (!ConfigFileGet(link, *currentServer, name) || !ServerFile_ReadPending(currentServer->key(), name))
        return;
    xml::Document doc;
    if (!doc.load(Hosts_LocalPath())) {
        ServerFile_ReadFailed(name, ReadFault_Parse(doc.parseError()));
        return;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("hosts")) {
        ServerFile_ReadFailed(name, ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("hosts")));
        return;
    }
    // Reached only when the copy parsed and has the right root. Rename asks for this state through
    // ServerFile_MayWrite before it accepts a new name.
    ServerFile_ReadComplete(name);
}

int ScreenReco_ScreenMap_RenameInHosts(const QString& hostsPath, const QList<std::pair<QString, QString>>& renames)
{
    xml::Document doc;
    if (!loadHosts(hostsPath, doc))
        return -1;
    int rewritten = 0;
    // The element is a handle on the node inside doc, so the text set below is what doc.save
    // writes.
    for (xml::Element screen : doc.getElementsByTagName(QStringLiteral("screen"))) {
        const QString own = screen.ownText();
        if (own.trimmed().isEmpty())
            continue;
        // The first matching pair wins and ends the search. With the pairs A to B and B to C, a
        // screen naming A becomes B and is not carried on to C in the same pass.
        for (const auto& [oldName, newName] : renames) {
            if (!sameName(own, oldName))
                continue;
            const QString first = screen.firstText();
            if (sameName(first, oldName)) {
                // The blanks around the name keep the file's layout.
                const qsizetype lead = first.size() - QString(first).remove(QRegularExpression(QStringLiteral("^\\s+"))).size();
                // With two blanks, "MAIN" and one blank, first has 7 characters: lead is 7 - 5 = 2
                // and trail is 7 - 6 = 1, so the new name lands between the same blanks.
                const qsizetype trail = first.size() - QString(first).remove(QRegularExpression(QStringLiteral("\\s+$"))).size();
                screen.setFirstText(first.left(lead) + newName + first.right(trail));
            } else {
                // The first text node alone does not hold the name, for example when it is split
                // over several nodes, so the whole text is replaced and the blanks around it are
                // not kept.
                screen.setText(newName);
            }
            ++rewritten;
            break;
        }
    }
    // Nothing matched, so the file is left untouched and Commit need not send it.
    if (rewritten == 0)
        return 0;
    if (!doc.save(hostsPath)) {
        ShowRunError({75, QStringLiteral("Path/File access error")}, QStringLiteral("ScreenReco_ScreenMap_RenameInHosts"));
        return -1;
    }
    return rewritten;
}

// Works in two steps: first it collects the keys of everything that does not fit, then, only with
// remove, it takes them out. Removing inside the loops would change the collections while they are
// being walked. The counts are the same either way.
MapMismatches ScreenMap_Mismatches(const clsScreenMap& map, ScreenEditState& editor, bool remove)
{
    MapMismatches counts;
    const int cols = map.mapHostCols;
    const QString& text = map.mapTextLayer;
    QStringList badStrings;
    for (const auto& s : editor.theseStrings) {
        if (s->stringNotMatch || s->stringValue.startsWith(QLatin1String("blank(")))
            continue;
        // Rows and columns count from 1 and the layer from 0: row 3, column 5 on an 80-column map
        // gives 2 * 80 + 5 - 1 = 164.
        const qsizetype at = qsizetype(s->stringRow - 1) * cols + s->stringCol - 1;
        // A negative offset must not reach mid, which would move the cut to the start of the layer
        // and compare the wrong cells.
        const QString onMap = at < 0 ? QString() : text.mid(at, s->stringValue.size());
        const Qt::CaseSensitivity cs = s->stringCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // A string that runs past the end of the layer is cut short by mid, so the size test makes
        // it a mismatch.
        if (onMap.size() == s->stringValue.size() && onMap.compare(s->stringValue, cs) == 0)
            continue;
        ++counts.strings;
        badStrings << s->stringKey;
    }
    // The page is kept beside the key because the element has to be removed from its own page's
    // collection.
    QList<std::pair<std::shared_ptr<clsRefScreen>, QString>> badElements;
    const bool vt = editor.emulation.trimmed().startsWith(QLatin1String("VT"), Qt::CaseInsensitive);
    if (!vt && !map.mapInputFields.isEmpty()) {
        QList<std::pair<int, int>> fields;
        for (const QString& entry : map.mapInputFields) {
            qint16 s = 0, e = 0;
            // An entry whose offsets cannot be read is left out of the list instead of ending the
            // check, so no element can fit on it.
            try {
                if (ScreenMap_FieldOffsets(entry, s, e))
                    fields.append({s, e});
            } catch (const RunError&) {
            }
        }
        for (const auto& page : editor.theseReformatScreens) {
            for (const auto& el : page->screenElements) {
                if (el->elementType != QLatin1String("input"))
                    continue;
                // p is the element's position counted from 1, while field offsets count from 0,
                // hence the + 1 below. Row 2, column 10 on 80 columns gives 90; a field from 89 to
                // 98 covers 90 to 99, so an element of length 10 fits and one of length 11 does
                // not.
                const int p = (el->elementHostRow - 1) * cols + el->elementHostCol;
                const bool fits = std::any_of(fields.cbegin(), fields.cend(), [&](const std::pair<int, int>& f) {
                    return f.first + 1 <= p && p + el->elementLength - 1 <= f.second + 1;
                });
                if (!fits) {
                    ++counts.fields;
                    badElements.append({page, el->key});
                }
            }
        }
    }
    if (remove) {
        for (const QString& key : badStrings)
            editor.theseStrings.Remove(key);
        for (const auto& [page, key] : badElements)
            page->screenElements.Remove(key);
        // The flag is only ever set here, never cleared, so changes the editor already had stay
        // marked.
        if (!badStrings.isEmpty() || !badElements.isEmpty())
            editor.ChangesMade = true;
    }
    return counts;
}

bool ScreenReco_ScreenMap_Validate(const QString& name, ScreenEditState& editor, MapMismatches& counts)
{
    // Cleared before the lookup: false with counts.none() true means the map was not found, while
    // false with counts above 0 means it does not fit.
    counts = {};
    const auto map = screenMaps.Item(name);
    if (!map) {
        notFound(name);
        return false;
    }
    // remove is false, so the editor is only read although it is passed as a changeable reference.
    counts = ScreenMap_Mismatches(*map, editor, false);
    return counts.none();
}

void ScreenReco_ScreenMap_RemoveMismatches(const QString& name, ScreenEditState& editor)
{
    const auto map = screenMaps.Item(name);
    if (!map) {
        notFound(name);
        return;
    }
    // The mismatches are worked out afresh, so the removal fits the editor as it is now and not
    // the counts of an earlier check.
    ScreenMap_Mismatches(*map, editor, true);
}

bool ScreenMap_AskMismatches(const MapMismatches& counts)
{
    // Only Yes takes the map; closing the box in some other way counts as a refusal. Nothing is
    // removed here, that is left to ScreenReco_ScreenMap_RemoveMismatches.
    return ui::MsgBox(QStringLiteral("The selected screen map has the following issues:") + kCrLf + kCrLf
                          + QStringLiteral("Recognition Strings not matched are ") + QString::number(counts.strings)
                          + QStringLiteral(".") + kCrLf + QStringLiteral("Reformatting Input Fields not matched are ")
                          + QString::number(counts.fields) + QStringLiteral(".") + kCrLf + kCrLf
                          + QStringLiteral("If you want to use this screen map, then all of the mismatched elements "
                                           "will be removed now.")
                          + kCrLf + kCrLf + QStringLiteral("Do you want to use this screen map?"),
                      ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Screen Map Does Not Match"))
           == ui::Answer::Yes;
}

// --- capture and .map files ----------------------------------------------------------------------

QString ScreenMap_CaptureFile()
{
    return dataPath + QStringLiteral("/files/screenmap.xml");
}

QString ScreenMap_HexLayer(const QString& digits)
{
    QString out;
    out.reserve(digits.size() / 2 + 1);
    // Always moves on by two digits, so one bad digit does not shift the cells after it. "4G"
    // gives 4, "G4" gives 0, and the odd "F07" gives 240 and then 7.
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        int value = 0;
        const int first = hexDigit(digits.at(i));
        if (first >= 0) {
            value = first;
            const int second = i + 1 < digits.size() ? hexDigit(digits.at(i + 1)) : -1;
            if (second >= 0)
                value = value * 16 + second;
        }
        out.append(QChar(value));
    }
    return out;
}

bool ScreenMap_ReadCapture(const QString& path, clsScreenMap& map)
{
    // Emptied first and then filled step by step, so after a false return it may hold part of a
    // capture and must not be used.
    map = {};
    xml::Document doc;
    if (!doc.load(path, xml::Controls::Carried)) {
        ParseErrorBox(QStringLiteral("Screen Map Load Error:"), doc.parseError());
        return false;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("screenmap"))
        return false;
    try {
        const auto number = [&](const char* name) {
            // A missing size is raised as a fault of its own instead of being read as an empty
            // value; the emulation is taken without this check.
            if (!root.hasAttribute(xmlName(name)))
                throw nullUseError();
            return readInt16(root.attribute(xmlName(name)));
        };
        map.mapEmulation = root.attribute(QStringLiteral("host_emulation"));
        map.mapHostRows = number("host_rows");
        map.mapHostCols = number("host_cols");
        // Tested before the layers are read, so an oversized capture is refused without decoding
        // them.
        if (tooLarge(map))
            throw overflowError();
        const xml::Element text = root.firstChildElement(QStringLiteral("text_layer"));
        if (!text.isNull()) {
            const QString quoted = text.firstText();
            // The text layer is stored between two delimiters, which are cut off by position
            // without checking what they are. Two characters are therefore the least, and they
            // give an empty layer.
            if (quoted.size() < 2)
                throw invalidCallError();
            map.mapTextLayer = ScreenMap_LayerFromXml(quoted.mid(1, quoted.size() - 2));
        }
        // The pointers lead into map, so both layers are read by the same code. A layer that is
        // absent stays empty, but one that is present without digits is a fault.
        for (auto [name, layer] : {std::pair{"color_layer", &map.mapColorLayer},
                                   std::pair{"attribute_layer", &map.mapAttributeLayer}}) {
            const xml::Element e = root.firstChildElement(QString::fromLatin1(name));
            if (e.isNull())
                continue;
            *layer = ScreenMap_HexLayer(e.firstText().trimmed());
            if (layer->isEmpty())
                throw invalidCallError();
        }
        const xml::Element fields = root.firstChildElement(QStringLiteral("input_fields"));
        if (!fields.isNull()) {
            for (const xml::Element& f : fields.childElements()) {
                qint16 s = 0, e = 0;
                // A field from 10 to 19 becomes "START10END19", the form ScreenMap_FieldOffsets
                // takes apart.
                const QString entry = QStringLiteral("START") + f.attribute(QStringLiteral("start_pos"))
                                      + QStringLiteral("END") + f.attribute(QStringLiteral("end_pos"));
                // An offset the writer could not store would make every later save fail.
                ScreenMap_FieldOffsets(entry, s, e);
                map.mapInputFields << entry;
            }
        }
    } catch (const RunError& error) {
        ShowRunError(error, QStringLiteral("ScreenReco_ScreenMap_Add"));
        return false;
    }
    return true;
}

bool ScreenReco_ScreenMap_Add(ServerLink& link, const QString& name)
{
    // Asked before the capture is read, so a refusal leaves both the capture file and screenMaps
    // alone.
    if (!ServerFile_MayWrite(QString::fromLatin1(kScreenMapsFile), QStringLiteral("Export Screen Map")))
        return false;
    clsScreenMap map;
    if (!ScreenMap_ReadCapture(ScreenMap_CaptureFile(), map))
        return false;
    map.mapName = name;
    // A name already taken is reported here and the map that holds it stays; nothing has been
    // stored yet.
    if (!screenMaps.Add(map, name)) {
        ShowRunError(duplicateKeyError(), QStringLiteral("ScreenReco_ScreenMap_Add"));
        return false;
    }
    // Taken before the save so that the local maps file can be put back when the server does not
    // get the new one.
    const FetchedCopy local(Server_GetConfigPath() + QString::fromLatin1(kScreenMapsFile));
    // The save's result alone does not tell that the put was declined, so the flag is read as
    // well, and only after the save has run.
    if (ScreenReco_ScreenMaps_Save(link) && !configFilePutDeclined)
        return true;
    // Not stored: the maps stay what the server holds.
    screenMaps.Remove(name);
    local.restore();
    return false;
}

bool ScreenReco_ScreenMap_Exists(const QString& name)
{
    return screenMaps.Exists(name.trimmed());
}

bool ScreenMap_WriteExport(const QString& path, const clsScreenMap& map)
{
    xml::Document doc;
    doc.setIndented(false);
    doc.setDocumentElement(doc.createElement(QStringLiteral("export_maps")));
    try {
        xml::Element e = doc.createElement(QStringLiteral("screen_map"));
        doc.documentElement().appendChild(e);
        // The map is written into the document before anything reaches the disk, so a fault here
        // leaves an existing file at path as it was.
        ScreenMap_Write(e, map);
    } catch (const RunError& error) {
        ShowRunError(error, QStringLiteral("ScreenReco_ScreenMap_Export"));
        return false;
    }
    // Saved with the same Controls::Carried that the import loads with, so both ends treat control
    // characters alike.
    if (!doc.save(path, false, xml::Controls::Carried)) {
        ShowRunError({75, QStringLiteral("Path/File access error")}, QStringLiteral("ScreenReco_ScreenMap_Export"));
        return false;
    }
    return true;
}

void ScreenReco_ScreenMap_Export(const QString& name)
{
    const auto map = screenMaps.Item(name);
    if (!map) {
        notFound(name);
        return;
    }
    const QString path =
        ui::prompter().saveFile(QString(), kMapFilter, map->mapName);
    // An empty path means the user gave up; a failed write has already shown its own report, so
    // both end silently.
    if (path.isEmpty() || !ScreenMap_WriteExport(path, *map))
        return;
    ui::MsgBox(QStringLiteral("Screen Map has been exported to:") + kCrLf + kCrLf + path, ui::Buttons::OK,
               ui::Icon::None, QStringLiteral("Export Screen Map"));
}

bool ScreenReco_ScreenMap_Import(colScreenMaps& maps)
{
    const QString path = ui::prompter().openFile(QString(), kMapFilter, QString());
    if (path.isEmpty())
        return false;
    xml::Document doc;
    if (!doc.load(path, xml::Controls::Carried)) {
        ParseErrorBox(QStringLiteral("Screen Map Load Error:"), doc.parseError());
        return false;
    }
    // Returns false in every case, so a refusal can be shown and returned in one statement.
    const auto refuse = [](const QString& why) {
        ui::MsgBox(QStringLiteral("Screen Map Load Error:") + kCrLf + kCrLf + why, ui::Buttons::OK,
                   ui::Icon::Exclamation, QStringLiteral("Import Screen Map"));
        return false;
    };
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("export_maps"))
        return refuse(QStringLiteral("Malformed Screen Map File"));
    const xml::Element first = root.firstChildElement();
    if (first.isNull())
        return refuse(QStringLiteral("No Screen Map Found in the Screen Map File"));
    clsScreenMap map;
    try {
        // Reads into a local map: maps is not touched until the size, the offsets and the name
        // have all passed.
        map = ScreenMap_Read(first, false);
        if (tooLarge(map))
            throw overflowError();
        // An offset the writer could not store would make every later save of the maps fail.
        for (const QString& entry : map.mapInputFields) {
            qint16 s = 0, e = 0;
            ScreenMap_FieldOffsets(entry, s, e);
        }
    } catch (const RunError& error) {
        ShowRunError(error, QStringLiteral("ScreenReco_ScreenMap_Import"));
        return false;
    }
    QString name = map.mapName;
    // The name is tested trimmed, just as it is stored below, so blanks around it cannot hide a
    // clash. A blank name is asked for in the same way as one already taken.
    while (name.trimmed().isEmpty() || maps.Exists(name.trimmed())) {
        const auto answer = ui::prompter().input(
            QStringLiteral("The Screen Map Name '") + name + QStringLiteral("' already exists.") + kCrLf + kCrLf
                + QStringLiteral("Please enter a unique name for the imported map."),
            QStringLiteral("Screen Map Already Exists"), name);
        // Cancelling or answering with nothing ends the import with no map added.
        if (!answer || answer->isEmpty())
            return false;
        name = *answer;
        if (!typedNameOk(name))
            name = map.mapName;
    }
    map.mapName = name.trimmed();
    maps.Add(map, map.mapName);
    return true;
}

// --- the manager's session -----------------------------------------------------------------------

ScreenMapManager::ScreenMapManager(ServerLink& link, const QString& hostsPath)
    : link_(link), hostsPath_(hostsPath), atOpening_(deepCopy(screenMaps))
{
}

QString ScreenMapManager::hostsName(const QString& name) const
{
    // renames_ is keyed by the trimmed, case-folded current name and first is the name in
    // hosts.xml. A map that was not renamed gets its name back unchanged.
    const auto it = renames_.constFind(name.trimmed().toCaseFolded());
    return it == renames_.cend() ? name : it->first;
}

void ScreenMapManager::ListLoad(const QString& emulation)
{
    rows_.clear();
    for (const auto& m : screenMaps) {
        if (!ScreenMap_InFamily(m->mapEmulation, emulation))
            continue;
        const QString tag = hostsName(m->mapName);
        rows_.append({m->mapName, m->mapEmulation.trimmed().isEmpty() ? QStringLiteral("n/a") : m->mapEmulation,
                      tag == m->mapName ? QString() : tag});
    }
    // Names that differ only in case compare as equal, and the stable sort then keeps them in the
    // order of the collection.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The selection falls back to the first row at each load, so a caller that wants another row
    // must select it afterwards.
    selected = rows_.isEmpty() ? QString() : rows_.first().name;
}

bool ScreenMapManager::Rename()
{
    if (selected.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Screen Map is selected."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Screen Map Not Selected"));
        return false;
    }
    const QString oldName = selected.trimmed();
    const auto map = screenMaps.Item(oldName);
    if (!map) {
        notFound(oldName);
        return false;
    }
    // The references are rewritten when the manager closes: not without hosts.xml read whole.
    if (!ServerFile_MayWrite(QString::fromLatin1(kHostsFile), QStringLiteral("Rename Screen Map"))
        || !ServerFile_MayWrite(QString::fromLatin1(kScreenMapsFile), QStringLiteral("Rename Screen Map")))
        return false;
    const auto answer = ui::prompter().input(QStringLiteral("Enter a new name for the screen map:"),
                                             QStringLiteral("Rename Screen Map"), oldName);
    if (!answer)
        return false;
    const QString newName = answer->trimmed();
    if (newName.isEmpty() || newName == oldName || !typedNameOk(newName))
        return false;
    // Taken through hostsName because this map may have been renamed before: after A to B, a
    // rename to C must still be recorded against A.
    const QString inHosts = hostsName(oldName);
    const auto other = screenMaps.Item(newName);
    MapUse use = MapUse::Unused;
    // Back to the name hosts.xml still holds for this very map is no clash.
    if (!sameName(newName, inHosts))
        use = ScreenReco_ScreenMap_InUse(hostsPath_, newName);
    if (use == MapUse::Unreadable)
        return false;
    // When only the case changes, the lookup finds this same map, which is no clash; hence the
    // comparison with map.
    if ((other && other != map) || use == MapUse::Used) {
        ui::MsgBox(QStringLiteral("The name '") + newName + QStringLiteral("' is already used by an existing screen map."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Rename Screen Map"));
        return false;
    }
    if (ui::MsgBox(QStringLiteral("You have selected to rename this Screen Map:") + kCrLf + kCrLf + QStringLiteral("'")
                       + oldName + QStringLiteral("'") + kCrLf + kCrLf + QStringLiteral("to the new name:") + kCrLf
                       + kCrLf + QStringLiteral("'") + newName + QStringLiteral("'") + kCrLf + kCrLf
                       + QStringLiteral(" Do you want to proceed?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Rename Screen Map"))
        != ui::Answer::Yes)
        return false;
    const clsScreenMap moved = renamed(*map, newName);
    // Removed before it is added, because with a change of case only the new key would meet the
    // map's own old entry.
    screenMaps.Remove(oldName);
    screenMaps.Add(moved, newName);
    renames_.remove(oldName.toCaseFolded());
    // Compared with case, so changing "Main" to "MAIN" is recorded too. A map given back its name
    // in hosts.xml gets no entry, since no reference needs rewriting.
    if (inHosts != newName)
        renames_.insert(newName.toCaseFolded(), {inHosts, newName});
    ChangesMade = true;
    // The list keeps its family: the renamed map keeps its row.
    for (Row& r : rows_) {
        if (r.name == selected) {
            r.name = newName;
            r.tag = inHosts == newName ? QString() : inHosts;
        }
    }
    // The new name may belong elsewhere in the list, so the rows are sorted again with the rule of
    // ListLoad; the selection follows the name, not the position.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    selected = newName;
    return true;
}

ScreenMapManager::Removed ScreenMapManager::Remove()
{
    if (selected.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Screen Map is selected."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Screen Map Not Selected"));
        return Removed::No;
    }
    const QString name = selected.trimmed();
    if (!screenMaps.Item(name)) {
        notFound(name);
        return Removed::No;
    }
    // Refused before any question is asked when the maps file may not be written.
    if (!ServerFile_MayWrite(QString::fromLatin1(kScreenMapsFile), QStringLiteral("Delete Screen Map")))
        return Removed::No;
    // A renamed map is named in hosts.xml by its old name until the manager closes.
    const MapUse use = ScreenReco_ScreenMap_InUse(hostsPath_, hostsName(name));
    if (use == MapUse::Unreadable)
        return Removed::No;
    if (use == MapUse::Used) {
        ui::MsgBox(QStringLiteral("The Screen Map '") + name + QStringLiteral("' is currently in use and cannot be deleted."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Delete Screen Map"));
        return Removed::No;
    }
    if (ui::MsgBox(QStringLiteral("You have selected to delete this Screen Map:") + kCrLf + kCrLf + QStringLiteral("'")
                       + name + QStringLiteral("'") + kCrLf + kCrLf + QStringLiteral("Do you want to proceed?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Delete Screen Map"))
        != ui::Answer::Yes)
        return Removed::No;
    screenMaps.Remove(name);
    // The pair goes with the map; otherwise Commit would look for references to a map that is
    // gone.
    renames_.remove(name.toCaseFolded());
    ChangesMade = true;
    // The empty emulation lists the maps of every family, whichever one was shown before, and
    // selects the first.
    ListLoad(QString());
    // Emptied looks at the whole collection and not at the rows, so it means that no map of any
    // emulation is left.
    return screenMaps.Count() == 0 ? Removed::Emptied : Removed::Yes;
}

void ScreenMapManager::Export() const
{
    if (selected.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Screen Map is selected."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Screen Map Not Selected"));
        return;
    }
    // Writes the map as it stands in memory, under its current name, even when that has not been
    // stored yet.
    ScreenReco_ScreenMap_Export(selected.trimmed());
}

bool ScreenMapManager::Import()
{
    if (!ServerFile_MayWrite(QString::fromLatin1(kScreenMapsFile), QStringLiteral("Import Screen Map")))
        return false;
    if (!ScreenReco_ScreenMap_Import(screenMaps))
        return false;
    // The imported map is only in memory so far; it reaches the server with Commit and is dropped
    // by Cancel.
    ChangesMade = true;
    ListLoad(QString());
    return true;
}

bool ScreenMapManager::renamesBack()
{
    // Each renamed map under the name hosts.xml holds again.
    for (const auto& [inHosts, current] : renames_) {
        // Looked up by the current name; a pair without a map is passed over, as there is nothing
        // to name back.
        const auto map = screenMaps.Item(current);
        if (!map)
            continue;
        const clsScreenMap back = renamed(*map, inHosts);
        screenMaps.Remove(current);
        screenMaps.Add(back, inHosts);
    }
    // Cleared only after the loop that walks it. From here on screenMaps uses the names of
    // hosts.xml, whether or not the save below succeeds.
    renames_.clear();
    return ScreenReco_ScreenMaps_Save(link_) && !configFilePutDeclined;
}

// Stores in a fixed order: maps, then hosts.xml. A failure of the first undoes the whole session
// and never touches hosts.xml; a failure of the second puts hosts.xml back and names the maps
// back, while imports and deletes stay stored.
void ScreenMapManager::Commit()
{
    if (!ChangesMade)
        return;
    const QString mapsPath = Server_GetConfigPath() + QString::fromLatin1(kScreenMapsFile);
    // Must be taken before the save, so that the restore below gives back the local file as it
    // was.
    const FetchedCopy mapsCopy(mapsPath);
    if (!ScreenReco_ScreenMaps_Save(link_) || configFilePutDeclined) {
        // Not stored: the maps stay what the server holds.
        screenMaps = deepCopy(atOpening_);
        mapsCopy.restore();
        renames_.clear();
        return;
    }
    QList<std::pair<QString, QString>> pairs;
    for (const auto& r : std::as_const(renames_))
        pairs.append(r);
    // Only imports or deletes were made, so hosts.xml has no reference to rewrite.
    if (pairs.isEmpty())
        return;
    // The rewrite saves over the local hosts.xml, so its earlier content has to be kept first.
    const FetchedCopy hostsCopy(hostsPath_);
    const int rewritten = ScreenReco_ScreenMap_RenameInHosts(hostsPath_, pairs);
    // No screen refers to a renamed map, so hosts.xml is unchanged and the new names can stand.
    if (rewritten == 0) {
        renames_.clear();
        return;
    }
    // A result of -1 skips the put and falls through to the undoing below.
    if (rewritten > 0 && ConfigFilePut(link_, QString::fromLatin1(kHostsFile)) && !configFilePutDeclined) {
        renames_.clear();
        return;
    }
    // Shown only for a put that failed without being declined; a file that could not be read or
    // saved was already reported by the rewrite.
    if (rewritten > 0 && !configFilePutDeclined)
        ui::MsgBox(QStringLiteral("Unable to save settings to server.") + kCrLf
                       + QStringLiteral("Make sure the server is running and that a valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Save Telnet Hosts File"));
    // hosts.xml goes back to the old names first, then the maps follow it, so that the local
    // copies agree again.
    hostsCopy.restore();
    const bool back = renamesBack();
    // The wording depends on whether the second save of the maps got through: only then are the
    // old names back on the server as well.
    ui::MsgBox(back ? QStringLiteral("The recognition screens could not be given the new Screen Map names, so the "
                                     "renamed Screen Maps keep their old names.")
                    : QStringLiteral("The recognition screens could not be given the new Screen Map names, and the "
                                     "Screen Maps could not be given back their old names. Rename them again."),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Rename Screen Map"));
}

void ScreenMapManager::Cancel()
{
    // Nothing has to be undone on the server, as the manager's changes leave memory only in
    // Commit. Assigning a fresh copy keeps atOpening_ apart from later changes to screenMaps.
    screenMaps = deepCopy(atOpening_);
    renames_.clear();
    ChangesMade = false;
}

} // namespace qv::admin
