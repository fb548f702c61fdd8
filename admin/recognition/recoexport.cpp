/*
 * Writes a host entry's recognition screens, each with its screen map, to an XML file and brings
 * such a file back in. Import runs in two stages: ScreenReco_ImportPreviewRead turns the file into
 * rows with a check mark, and ScreenReco_Import takes the checked ones. The preview carries the
 * file's bytes from one stage to the other, and the rows are matched to the screens by key.
 * ScreenReco_Import first reads and tests everything it was asked to take, and only then changes
 * the screen list and the global screenMaps. Maps are saved at once, while the screens are left as
 * unsaved changes in the list.
 */
#include "admin/recognition/recoexport.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/hostmodel/recofile.h"
#include "admin/recognition/screenlist.h"
#include "admin/serverlink/linkstate.h"
#include "platform/ui/prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <optional>

namespace qv::admin {

namespace {

// The hourglass pointer through the main window (models take no widgets).
class Hourglass {
public:
    // The pointer is switched on and off, not counted, so the end of an inner Hourglass would also
    // end an outer one. Copying is barred because the copy's destructor would switch it off early.
    Hourglass() { set(true); }
    ~Hourglass() { set(false); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    static void set(bool on)
    {
        if (MainWindow* w = mainWindow())
            w->setHourglass(on);
    }
};

using ui::Answer;
using ui::Buttons;
using ui::Icon;

const QString kCrlf = QStringLiteral("\r\n");

int currentBuild()
{
    // Build 0 stands for having no current server.
    return currentServer ? currentServer->serverBuild : 0;
}

void noScreens()
{
    ui::MsgBox(QStringLiteral("No screens found to import."), Buttons::OK, Icon::Exclamation,
               QStringLiteral("No Screens Found"));
}

bool parse(const QByteArray& bytes, const QString& path, xml::Document& doc)
{
    // A screen map's layers hold their codes as screenmaps.xml does, raw controls included.
    if (doc.loadXml(xml::carryControls(bytes)))
        return true;
    // The document was loaded from bytes and not from a file, so the path is filled in on a copy
    // of the error before it is put into words.
    xml::ParseError e = doc.parseError();
    e.url = path;
    ui::MsgBox(QStringLiteral("XML Load Error:") + kCrlf + kCrlf + ParseErrorText(e), Buttons::OK, Icon::Exclamation,
               QStringLiteral("Quorvantis Administrator"));
    return false;
}

xml::Element recognitionOf(const xml::Document& doc)
{
    // The element may be the root or lie deeper in another document, where the first one found is
    // used. Without one the result is a null element, which callers have to test for.
    const xml::Element root = doc.documentElement();
    if (!root.isNull() && root.tagName() == QLatin1String("recognition"))
        return root;
    const auto found = doc.getElementsByTagName(QStringLiteral("recognition"));
    return found.isEmpty() ? xml::Element() : found.first();
}

// A screen of the file, read and checked before anything changes.
struct Prepared {
    // The id as the file has it. It serves to find the row; the id the screen is stored under
    // comes from the row itself.
    QString fileId;
    // Index into the preview's rows, -1 while none has been found.
    int row = -1;
    clsRecoScreen screen;
    // Set when the screen names a map and the file also carries its screenmap element; map is
    // filled only then.
    bool hasMap = false;
    clsScreenMap map;
};

} // namespace

xml::Document RecoExport_Document(const colRecoScreens& screens, const colScreenMaps& maps, int serverBuild)
{
    xml::Document doc;
    doc.setDocumentElement(doc.createElement(QStringLiteral("recognition")));
    const xml::Element root = doc.documentElement();
    // Written in the order of screenIndex, since an import appends the screens in file order.
    for (const auto& s : ItemsByIndex(screens, &clsRecoScreen::screenIndex)) {
        const xml::Element e = Recognition_WriteScreen(root, *s, serverBuild, RecoFile::Export);
        const QString name = s->mapFile.trimmed();
        // A screen whose map is blank or not in maps is still exported, just without a screenmap
        // element. A map used by three screens is written three times, once inside each.
        const auto map = name.isEmpty() ? nullptr : maps.Item(name);
        if (!map)
            continue;
        xml::Element m = doc.createElement(QStringLiteral("screenmap"));
        // Works on a copy so that the map can carry the trimmed name its screen uses while the one
        // in maps stays untouched.
        clsScreenMap named = *map;
        named.mapName = name;
        ScreenMap_Write(m, named);
        xml::Element(e).appendChild(m);
    }
    return doc;
}

void ScreenReco_Export(const ScreenRecoList& list)
{
    if (list.rows.isEmpty()) {
        ui::MsgBox(QStringLiteral("There is no screen recognition data to be exported."), Buttons::OK,
                   Icon::Exclamation, QStringLiteral("Nothing to Export"));
        return;
    }
    const QString path = ui::prompter().saveFile(QStringLiteral("Save Local File"),
                                                 QStringLiteral("XML Files (*.xml)"), QString());
    if (path.isEmpty())
        return;
    Hourglass hourglass;
    // Any step of the writing that fails leaves through the throw, and a QSaveFile destroyed
    // without a commit discards what it has written.
    try {
        const QByteArray bytes = RecoExport_Document(list.theseScreens, screenMaps, currentBuild())
                                     .toXml(true, xml::Controls::Carried);
        // The old file stays whole until the new one is complete.
        QSaveFile out(path);
        // A write that fails only when the buffer goes out shows at the flush, not at the commit.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush() || !out.commit())
            throw RunError{75, QStringLiteral("Path/File access error")};
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("ScreenReco_Export"));
        return;
    }
    ui::MsgBox(QStringLiteral("The screen recognition data has been exported to '") + path + QStringLiteral("'."),
               Buttons::OK, Icon::Information, QStringLiteral("Export Completed"));
}

QString RecoImportPreview::summary() const
{
    return QStringLiteral("Screen Recognition Import has been prepared for preview.") + kCrlf + kCrlf
           + QString::number(newScreens) + QStringLiteral(" new screens are selected for import.") + kCrlf
           + QString::number(duplicateScreens) + QStringLiteral(" duplicate screen names are not selected for import.")
           + kCrlf + kCrlf + QString::number(newMaps)
           + QStringLiteral(" new screen maps were found and will be imported.") + kCrlf
           + QString::number(matchingMaps)
           + QStringLiteral(" screen maps match existing maps and will not be imported.") + kCrlf + kCrlf
           + QStringLiteral("Click OK to preview the screens to be imported.");
}

bool ScreenReco_ImportPreviewRead(const QString& path, const colRecoScreens& theseScreens, RecoImportPreview& out)
{
    // Starts from an empty preview, so rows and counts of an earlier file cannot add to this
    // one's.
    out = RecoImportPreview{};
    out.path = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowRunError({53, QStringLiteral("File not found")}, QStringLiteral("ScreenReco_ImportPreview"));
        return false;
    }
    // The bytes are kept for ScreenReco_Import, which parses them again: what is imported is what
    // was previewed, even if the file changes in between.
    out.bytes = f.readAll();
    xml::Document doc;
    if (!parse(out.bytes, path, doc))
        return false;
    const xml::Element recognition = recognitionOf(doc);
    if (recognition.isNull()) {
        noScreens();
        return false;
    }
    QSet<QString> keys;
    // Each child element is taken as a screen, whatever its tag.
    for (const xml::Element& e : recognition.childElements()) {
        RecoImportRow row;
        row.id = e.attribute(QStringLiteral("id")).trimmed();
        // Screens without an id all get the bare key "ID:", so a second one of them also makes the
        // file be refused as having a duplicate key.
        row.key = QStringLiteral("ID:") + row.id;
        row.mapName = e.firstText().trimmed();
        // Two rows of one key cannot stand in the list.
        if (keys.contains(row.key)) {
            ShowRunError(duplicateKeyError(), QStringLiteral("ScreenReco_ImportPreview"));
            return false;
        }
        keys.insert(row.key);
        // A row without an id is listed but counted neither as new nor as duplicate, so the two
        // counts can add up to less than the number of rows.
        if (!row.id.isEmpty()) {
            if (theseScreens.Exists(row.id)) {
                // A duplicate starts unchecked. If it is checked when the import runs, the user is
                // asked there whether to overwrite.
                row.checked = false;
                row.duplicate = true;
                ++out.duplicateScreens;
            } else {
                ++out.newScreens;
            }
        }
        const xml::Element map = e.firstChildElement(QStringLiteral("screenmap"));
        if (!row.mapName.isEmpty() && !map.isNull()) {
            // Counted per screen, not per map: two screens with the same new map count as 2 here,
            // while the import adds the map once and reports the second as existing.
            if (!screenMaps.Exists(map.ownText().trimmed())) {
                row.map = RecoImportRow::Map::New;
                ++out.newMaps;
            } else {
                row.map = RecoImportRow::Map::Matching;
                ++out.matchingMaps;
            }
        }
        out.rows.append(row);
    }
    if (out.rows.isEmpty()) {
        noScreens();
        return false;
    }
    return true;
}

// Returns false when nothing was imported because of a fault or a limit. True means that the
// import ran to its closing message, even if the user cancelled part of the way or no screen was
// taken.
bool ScreenReco_Import(const RecoImportPreview& preview, ScreenRecoList& list, ServerLink& link, RecoImportCounts* counts)
{
    if (preview.path.isEmpty())
        return false;
    xml::Document doc;
    if (!parse(preview.bytes, preview.path, doc))
        return false;
    // Held in an optional so that the pointer can be restored before a message box opens, ahead of
    // the end of the function.
    std::optional<Hourglass> hourglass(std::in_place);
    // Disabled before processEvents, which may deliver waiting user input as well as repaints.
    // Every way out from here on has to enable the list again.
    list.enabled = false;
    QCoreApplication::processEvents();

    // Every chosen screen is read and checked first, so a fault changes nothing.
    QList<Prepared> prepared;
    const xml::Element recognition = recognitionOf(doc);
    QString current;
    // Rows are looked up by key and not by id: the key was fixed when the file was read, while the
    // row's id is what the screen will be called.
    QHash<QString, int> rowOf;
    for (int i = 0; i < preview.rows.size(); ++i)
        rowOf.insert(preview.rows.at(i).key, i);
    try {
        for (const xml::Element& e : recognition.isNull() ? QList<xml::Element>{} : recognition.childElements()) {
            Prepared p;
            p.screen = Recognition_ReadScreenValues(e);
            p.fileId = p.screen.id;
            // Screens without an id are passed over here, whether their row is checked or not.
            if (p.fileId.isEmpty())
                continue;
            current = p.fileId;
            p.row = rowOf.value(QStringLiteral("ID:") + p.fileId, -1);
            if (p.row < 0)
                throw invalidCallError();
            // Comes before the children are read, so a fault inside an unchecked screen does not
            // stop the others.
            if (!preview.rows.at(p.row).checked)
                continue;
            Recognition_ReadScreenChildren(e, list.hostEmulation, RecoFile::Export, p.screen);
            const xml::Element map = e.firstChildElement(QStringLiteral("screenmap"));
            if (!p.screen.mapFile.isEmpty() && !map.isNull()) {
                p.hasMap = true;
                p.map = ScreenMap_Read(map, true);
                // The map and the screen's mapFile both get the row's name, so the screen finds
                // its map under the name it is stored by.
                p.map.mapName = preview.rows.at(p.row).mapName;
                p.screen.mapFile = p.map.mapName;
            }
            prepared.append(std::move(p));
        }
    } catch (const RunError& error) {
        list.enabled = true;
        // Names the screen being read, as the error itself may not tell which one of the file is
        // at fault.
        ShowRunError({error.number, error.description + QStringLiteral(" (screen '") + current + QStringLiteral("')")},
                     QStringLiteral("ScreenReco_Import"));
        return false;
    }

    // Refusals that leave everything as it was. An overwritten duplicate keeps the count; every
    // other screen taken adds one.
    qsizetype most = list.theseScreens.Count();
    bool newMaps = false;
    for (const Prepared& p : prepared) {
        // An upper bound: with 10 screens in the list and 4 chosen, one of them a duplicate, it
        // comes to 13. The real number can be lower, since the user may still answer Cancel below.
        if (!list.theseScreens.Exists(preview.rows.at(p.row).id.trimmed()))
            ++most;
        newMaps = newMaps || (p.hasMap && !p.map.mapName.isEmpty() && !screenMaps.Exists(p.map.mapName));
    }
    if (most > kMaxRecoScreens) {
        list.enabled = true;
        hourglass.reset();
        ui::MsgBox(QStringLiteral("The import would give this host entry up to ") + QString::number(most)
                       + QStringLiteral(" recognition screens; a host entry holds at most ")
                       + QString::number(kMaxRecoScreens) + QStringLiteral(".") + kCrlf + kCrlf
                       + QStringLiteral("Nothing was imported."),
                   Buttons::OK, Icon::Exclamation, QStringLiteral("Too Many Screens"));
        return false;
    }
    // New maps are saved with every map the server has: without all of them read, the others would go.
    const QString maps = QString::fromLatin1(kScreenMapsFile);
    if (newMaps && !ServerFile_ReadFault(currentServer ? currentServer->key() : QString(), maps).isEmpty()) {
        list.enabled = true;
        hourglass.reset();
        ServerFile_MayWrite(maps, QStringLiteral("ScreenReco_Import"));
        return false;
    }

    RecoImportCounts c;
    // The intended order is kept apart from the indexes. An overwritten screen goes to the end:
    // with A, B and C, overwriting A gives B, C, A.
    auto order = ItemsByIndex(list.theseScreens, &clsRecoScreen::screenIndex);
    for (const Prepared& p : prepared) {
        const QString id = preview.rows.at(p.row).id.trimmed();
        // Tested against the list as it stands now, so a screen imported a moment ago is asked
        // about too if a later row has the same id.
        if (list.theseScreens.Exists(id)) {
            const Answer a = ui::MsgBox(QStringLiteral("'") + id + QStringLiteral("' is a duplicate screen.") + kCrlf + kCrlf
                                            + QStringLiteral("Do you want to overwrite the original screen with the "
                                                             "imported version?"),
                                        Buttons::YesNoCancel, Icon::Question,
                                        QStringLiteral("Duplicate Recognition Screen"));
            // Cancel ends the loop but undoes nothing: the screens and maps taken so far stay and
            // are saved, counted and listed below.
            if (a == Answer::Cancel)
                break;
            if (a != Answer::Yes)
                continue;
            // Has to come before Remove, because Item finds the old screen only while it is still
            // in the list.
            order.removeAll(list.theseScreens.Item(id));
            list.theseScreens.Remove(id);
        }
        if (id.isEmpty() || list.theseScreens.Exists(id)) {
            ++c.duplicates;
            continue;
        }
        clsRecoScreen s = p.screen;
        s.id = id;
        // A provisional number that can clash: if the first of three screens was overwritten, two
        // remain and this gives 3, which the last one already has. The order list passed to
        // renumber settles it.
        s.screenIndex = qint16(list.theseScreens.Count() + 1);
        order.append(list.theseScreens.Add(s, id));
        ++c.imported;
        if (!p.hasMap)
            continue;
        // A map the server already has is left alone, and the imported screen then uses that one.
        // The test also catches a map added by an earlier screen of this import.
        if (!p.map.mapName.isEmpty() && !screenMaps.Exists(p.map.mapName)) {
            screenMaps.Add(p.map, p.map.mapName);
            ++c.mapsImported;
        } else {
            ++c.mapsExisting;
        }
    }

    if (c.mapsImported > 0)
        ScreenReco_ScreenMaps_Save(link);
    list.enabled = true;
    hourglass.reset();
    ui::MsgBox(QStringLiteral("Screen Recognition Import is completed.") + kCrlf + kCrlf + QString::number(c.imported)
                   + QStringLiteral(" new screens were imported.") + kCrlf + QString::number(c.duplicates)
                   + QStringLiteral(" duplicate screens were not imported.") + kCrlf + kCrlf
                   + QString::number(c.mapsImported) + QStringLiteral(" new screen maps were imported.") + kCrlf
                   + QString::number(c.mapsExisting) + QStringLiteral(" existing screen maps were not imported."),
               Buttons::OK, Icon::Information, QStringLiteral("Import Complete"));
    if (c.imported > 0) {
        list.ChangesMade = true;
        // Runs before ListLoad so that the list is filled from the settled order.
        list.renumber(order);
        list.ListLoad();
    }
    if (counts)
        *counts = c;
    return true;
}

void ScreenReco_ImportPreview(ScreenRecoList& list, ServerLink& link, const RecoImportPreviewWindow& showPreview)
{
    const QString path = ui::prompter().openFile(QStringLiteral("Select Local File"),
                                                 QStringLiteral("XML Files (*.xml)"), QString());
    if (path.isEmpty())
        return;
    RecoImportPreview preview;
    if (!ScreenReco_ImportPreviewRead(path, list.theseScreens, preview))
        return;
    ui::MsgBox(preview.summary(), Buttons::OK, Icon::Information, QStringLiteral("Import Preview"));
    // An empty showPreview or a false result ends the command with nothing imported. The preview
    // is passed on to the import as it stands after the window.
    if (showPreview && showPreview(preview, list.theseScreens))
        ScreenReco_Import(preview, list, link);
}

} // namespace qv::admin
