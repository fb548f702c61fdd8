/*
 * Turns screen maps into XML and back, and moves the server's map file between the server and the
 * global collection. Loading empties that collection, fetches the file, parses it map by map and
 * records in a flag and in the file's read state whether the result is complete. Saving first asks
 * that read state for permission, then writes the local copy and uploads it. Faults inside a map
 * travel as RunError up to the file-level functions, which show them and answer with a status
 * instead.
 */
#include "admin/recognition/screenmaps.h"

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/linkstate.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"

namespace qv::admin {

colScreenMaps screenMaps;
bool screenMapsRead = false;

namespace {

QString attr(const xml::Element& e, const char* name)
{
    return e.attribute(xmlName(name));
}

// A missing attribute throws instead of counting as 0, so a map without its size never gets into
// the collection.
qint16 requiredNumber(const xml::Element& e, const char* name)
{
    if (!e.hasAttribute(xmlName(name)))
        throw nullUseError();
    return readInt16(attr(e, name));
}

// An input-field offset as stored; one that does not fit the 16 bits the writer reads it into
// would make every later save of the maps fail, so it is clamped into the map (up to the number
// of cells: the entries of old 3270 maps stand one higher).
QString fieldOffset(const QString& stored, qint64 cells, const QString& mapName)
{
    // Text that readInt16 accepts is returned exactly as stored, without comparing it with cells;
    // only text it rejects is replaced.
    try {
        readInt16(stored);
        return stored;
    } catch (const RunError&) {
    }
    // On a 24 by 80 map (1920 cells) a stored "40000" becomes 1920 and "-40000" becomes 0. The cap
    // of 32767 keeps the result readable as 16 bits even when the map has more cells.
    const qint64 clamped = leadingInteger(stored) < 0 ? 0 : qMin<qint64>(cells, 32767);
    WriteAuditLog(QStringLiteral("ScreenReco_ScreenMaps_Load: the input-field offset ") + stored.left(20)
                  + QStringLiteral(" of the screen map '") + mapName + QStringLiteral("' lies outside the map; read as ")
                  + QString::number(clamped));
    return QString::number(clamped);
}

// Elements act as handles: parent comes by value, yet the append changes the document it belongs
// to.
xml::Element child(xml::Element parent, const char* name)
{
    xml::Element e = parent.ownerDocument().createElement(xmlName(name));
    parent.appendChild(e);
    return e;
}

} // namespace

// Stores its own copy, so later changes to the caller's map do not reach the collection.
std::shared_ptr<clsScreenMap> colScreenMaps::Add(const clsScreenMap& map, const QString& key)
{
    return addItem(std::make_shared<clsScreenMap>(map), key);
}

QString ScreenMap_LayerToXml(const QString& layer)
{
    return xml::carriedControls(layer);
}

QString ScreenMap_LayerFromXml(const QString& text)
{
    return xml::uncarriedControls(text);
}

bool ScreenMap_FieldOffsets(const QString& entry, qint16& start, qint16& end)
{
    // "START81END120" has "END" at 7: mid(5, 2) gives 81 and mid(10) gives 120. A part that is no
    // 16-bit number throws from readInt16 rather than returning false.
    const qsizetype at = entry.indexOf(QLatin1String("END"));
    if (at < 0)
        return false;
    start = readInt16(entry.mid(5, at - 5));
    end = readInt16(entry.mid(at + 3));
    return true;
}

void ScreenMap_Write(xml::Element e, const clsScreenMap& map)
{
    e.setAttribute(xmlName("host_emulation"), xmlChecked(map.mapEmulation));
    e.setAttribute(xmlName("host_rows"), qint64(map.mapHostRows));
    e.setAttribute(xmlName("host_cols"), qint64(map.mapHostCols));
    xml::AppendText(e, xmlChecked(map.mapName));
    // Of the three layers only this one is quoted. ScreenMap_Read cuts one character off each end,
    // so both sides have to change together.
    xml::AppendText(child(e, "text_layer"), QLatin1Char('"') + ScreenMap_LayerToXml(map.mapTextLayer) + QLatin1Char('"'));
    xml::AppendText(child(e, "color_layer"), ScreenMap_LayerToXml(map.mapColorLayer));
    xml::AppendText(child(e, "attribute_layer"), ScreenMap_LayerToXml(map.mapAttributeLayer));
    if (map.mapInputFields.isEmpty())
        return;
    xml::Element fields = child(e, "input_fields");
    for (const QString& entry : map.mapInputFields) {
        qint16 start = 0, end = 0;
        // An entry without "END" is left out of the file; the remaining entries are still written.
        if (!ScreenMap_FieldOffsets(entry, start, end))
            continue;
        xml::Element f = child(fields, "field");
        f.setAttribute(xmlName("start_pos"), qint64(start));
        f.setAttribute(xmlName("end_pos"), qint64(end));
    }
}

clsScreenMap ScreenMap_Read(const xml::Element& e, bool strict)
{
    clsScreenMap m;
    // The trimmed name is also the key ScreenMaps_ReadFile uses, so two names that differ only in
    // outer blanks collide.
    m.mapName = e.ownText().trimmed();
    if (strict && !e.hasAttribute(xmlName("host_emulation")))
        throw nullUseError();
    m.mapEmulation = attr(e, "host_emulation").trimmed();
    m.mapHostRows = requiredNumber(e, "host_rows");
    m.mapHostCols = requiredNumber(e, "host_cols");
    // 181 by 181 is 32761 cells and passes; 182 by 182 is 33124 and is refused.
    if (strict && qint64(m.mapHostRows) * m.mapHostCols > kScreenMapMaxCells)
        throw overflowError();
    const xml::Element text = e.firstChildElement(QStringLiteral("text_layer"));
    if (!text.isNull()) {
        const QString quoted = text.firstText();
        // The quotes keep leading and trailing blanks; a layer without them cannot be read.
        if (quoted.size() < 2)
            throw invalidCallError();
        // A stored pair of quotes with nothing between them is valid and gives an empty layer.
        m.mapTextLayer = ScreenMap_LayerFromXml(quoted.mid(1, quoted.size() - 2));
    }
    const xml::Element colour = e.firstChildElement(QStringLiteral("color_layer"));
    if (!colour.isNull()) {
        // An element that is present but empty stands for a uniform layer: code 112 once per cell,
        // 1920 times for 24 by 80. qMax guards against a negative product of the sizes. Without
        // the element the layer stays empty.
        m.mapColorLayer = colour.ownText().isEmpty() && colour.firstChildElement().isNull()
                              ? QString(qMax(0, m.mapHostRows * m.mapHostCols), QChar(112))
                              : ScreenMap_LayerFromXml(colour.firstText());
    }
    const xml::Element attributes = e.firstChildElement(QStringLiteral("attribute_layer"));
    // A map without this element is accepted with an empty layer; only an element that is present
    // and yields nothing is a fault.
    if (!attributes.isNull()) {
        m.mapAttributeLayer = ScreenMap_LayerFromXml(attributes.firstText());
        if (m.mapAttributeLayer.isEmpty())
            throw invalidCallError();
    }
    const xml::Element fields = e.firstChildElement(QStringLiteral("input_fields"));
    if (!fields.isNull()) {
        const qint64 cells = qMax<qint64>(0, qint64(m.mapHostRows) * m.mapHostCols);
        for (const xml::Element& f : fields.childElements()) {
            // Rebuilds the "START…END…" form that ScreenMap_FieldOffsets takes apart again when
            // the map is written.
            m.mapInputFields << QStringLiteral("START") + fieldOffset(attr(f, "start_pos"), cells, m.mapName)
                                    + QStringLiteral("END") + fieldOffset(attr(f, "end_pos"), cells, m.mapName);
        }
    }
    return m;
}

MapsRead ScreenMaps_ReadFile(const QString& path, colScreenMaps& maps, QString* fault)
{
    // Emptied before the file is opened, so no failure path can leave maps of an earlier load
    // behind.
    maps = colScreenMaps{};
    xml::Document doc;
    if (!doc.load(path, xml::Controls::Carried)) {
        ParseErrorBox(QStringLiteral("Screen Maps Load Error:"), doc.parseError());
        if (fault)
            *fault = ReadFault_Parse(doc.parseError());
        return MapsRead::Unparsable;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("screen_maps")) {
        if (fault)
            *fault = ReadFault_Root(root.isNull() ? QString() : root.tagName(), QStringLiteral("screen_maps"));
        return MapsRead::OtherRoot;
    }
    // Counts from 1, so the fault text names the position of the element that stopped the reading.
    int at = 0;
    try {
        for (const xml::Element& e : root.childElements()) {
            ++at;
            // Not strict: a map without "host_emulation" or with more than kScreenMapMaxCells
            // cells is still taken from this file.
            const clsScreenMap m = ScreenMap_Read(e, false);
            if (!maps.Add(m, m.mapName))
                throw duplicateKeyError();
        }
    } catch (const RunError& error) {
        ShowRunError(error, QStringLiteral("ScreenReco_ScreenMaps_Load"));
        if (fault)
            *fault = ReadFault_Element(QStringLiteral("screen map %1: %2").arg(at).arg(error.description));
        return MapsRead::Fault;
    }
    return MapsRead::Read;
}

bool ScreenMaps_WriteFile(const QString& path, const colScreenMaps& maps)
{
    // In the server's own form: no declaration, no indentation, layer codes raw.
    xml::Document doc;
    doc.setIndented(false);
    doc.setDocumentElement(doc.createElement(QStringLiteral("screen_maps")));
    // The whole document is built before anything is saved, so a map that cannot be written leaves
    // the existing file at path untouched.
    try {
        for (const auto& m : maps)
            ScreenMap_Write(child(doc.documentElement(), "screen_map"), *m);
    } catch (const RunError& error) {
        ShowRunError(error, QStringLiteral("ScreenReco_ScreenMaps_Save"));
        return false;
    }
    if (!doc.save(path, false, xml::Controls::Carried)) {
        ShowRunError({75, QStringLiteral("Path/File access error")}, QStringLiteral("ScreenReco_ScreenMaps_Save"));
        return false;
    }
    return true;
}

bool ScreenReco_ScreenMaps_Load(ServerLink& link)
{
    screenMaps = colScreenMaps{};
    screenMapsRead = false;
    const QString name = QString::fromLatin1(kScreenMapsFile);
    // Cleared first so that the reason compared below can only come from this transfer.
    transferFailReason.clear();
    if (!currentServer || !ConfigFileGet(link, *currentServer, name)) {
        // A server without the file has no maps; any other failure leaves them unknown.
        screenMapsRead = currentServer && transferFailReason == QLatin1String("File does not exist.");
        // The function answers false here too; callers tell "no file" from "fetch failed" by
        // screenMapsRead.
        if (screenMapsRead)
            ServerFile_ReadComplete(name);
        return false;
    }
    QString fault;
    const MapsRead r = ScreenMaps_ReadFile(Server_GetConfigPath() + name, screenMaps, &fault);
    // A file that does not parse or has another root leaves this false although the function then
    // answers true, so the return value alone does not prove the maps are known.
    screenMapsRead = r == MapsRead::Read;
    if (screenMapsRead)
        ServerFile_ReadComplete(name);
    else
        ServerFile_ReadFailed(name, fault);
    return r != MapsRead::Fault;
}

bool ScreenReco_ScreenMaps_Save(ServerLink& link)
{
    // Has to come first: after a fault screenMaps holds only the maps before it, and uploading
    // those would drop the others from the server.
    if (!ServerFile_MayWrite(QString::fromLatin1(kScreenMapsFile), QStringLiteral("Save Screen Maps")))
        return false;
    const QString folder = Server_GetConfigPath();
    // The local copy is written before the upload, so it already holds the new maps when the
    // server refuses them.
    if (folder.isEmpty() || !ScreenMaps_WriteFile(folder + QString::fromLatin1(kScreenMapsFile), screenMaps))
        return false;
    if (ConfigFilePut(link, QString::fromLatin1(kScreenMapsFile)))
        return true;
    ui::MsgBox(QStringLiteral("Unable to save Screen Maps to server.\r\nMake sure the server is running and that a "
                              "valid IP route exists."),
               ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Save Screen Maps"));
    return false;
}

} // namespace qv::admin
