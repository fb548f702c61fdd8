/*
 * Reads, edits and writes the BrioPanels file of a server, an XML file of collections that hold
 * pages, which hold buttons. Load fetches the file and fills the shared collections; Save replaces
 * one collection in the local copy and sends the file back. Between them a static state remembers
 * which server the copy came from and which ids it holds, so Save works only after a Load from the
 * same server whose root element was the expected one. Collections can also be exported as single
 * elements and imported from them. Faulty values are raised as RunError and shown by the functions
 * that read or save a file.
 */
#include "admin/tiles/briopanels.h"

#include "admin/core/globals.h"
#include "admin/core/readstate.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "admin/serverlink/fetchedcopy.h"
#include "platform/ui/prompt.h"
#include "platform/xml/appendtext.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv::admin {

namespace {

// What the last load of the current server's file left: which server's copy the local file is
// (empty when its fetch failed) and the ids it holds.
struct FileState {
    // Kept as address and port, so that a save can tell the copy of one server from that of
    // another.
    QString fetchedFrom;
    BrioPanelsRead read;
};
FileState& fileState()
{
    static FileState s;
    return s;
}

QString serverKey()
{
    // Empty without a current server, so two empty keys compare equal; callers that compare must
    // rule that out.
    return currentServer ? currentServer->serverIP + QLatin1Char(':') + currentServer->serverPort : QString();
}

QString fileName()
{
    return QString::fromLatin1(kBrioPanelsFile);
}

RunError typeMismatch()
{
    return RunError{13, QStringLiteral("Type mismatch")};
}

QString required(const xml::Element& e, const char* name)
{
    const QString n = QString::fromLatin1(name);
    // Only a missing attribute is an error; one that is present but empty passes as empty text.
    if (!e.hasAttribute(n))
        throw nullUseError();
    return e.attribute(n);
}

qint16 number(const xml::Element& e, const char* name)
{
    const QString text = required(e, name);
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    // Tested here as well, because BrioPanels_Number gives the same empty result for both faults:
    // abc or 1.5 is a type mismatch, while 40000 is a whole number out of range and ends as an
    // overflow.
    if (!whole.match(text).hasMatch())
        throw typeMismatch();
    if (const auto n = BrioPanels_Number(text))
        return *n;
    throw overflowError();
}

// "true" exactly: the upscale flags.
bool exactTrue(const xml::Element& e, const char* name)
{
    // TRUE or 1 counts as false here and raises no error; only a missing attribute does.
    return required(e, name) == QLatin1String("true");
}

// "true"/"false" in any case or a number (non-zero is true): the button flags.
bool truth(const xml::Element& e, const char* name)
{
    const QString text = required(e, name).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Neither word, so a number is expected: 0 is false, -1 is true, and empty text or yes is a
    // type mismatch.
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw typeMismatch();
    return v != 0;
}

QString flag(bool on)
{
    // Lower case matters: exactTrue reads back nothing else as on.
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QSet<int> idsOf(const xml::Element& root)
{
    QSet<int> ids;
    for (const xml::Element& child : root.childElements()) {
        // Children count whatever their name. A missing or unreadable id is passed over, so this
        // never fails on a file that a full read would reject.
        if (const auto id = BrioPanels_Number(child.attribute(QStringLiteral("id"))))
            ids.insert(*id);
    }
    return ids;
}

bool hasDeclaration(const QByteArray& file)
{
    // A UTF-8 byte order mark and leading blanks are skipped, so a declaration behind them is
    // still found.
    qsizetype i = file.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < file.size() && (file[i] == ' ' || file[i] == '\t' || file[i] == '\r' || file[i] == '\n'))
        ++i;
    return file.mid(i, 5) == "<?xml";
}

} // namespace

// Reads a whole number in the 16-bit range, with blanks around it and a sign allowed: " +7 " gives
// 7, while empty text, 1.5 and 32768 give nothing.
std::optional<qint16> BrioPanels_Number(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // toInt fails beyond the int range; 40000 passes it and is stopped by the limits.
    if (!ok || n < -32768 || n > 32767)
        return std::nullopt;
    return qint16(n);
}

// Reads one collection element with its pages and buttons. The first missing or faulty attribute
// throws a RunError, so a caller gets a whole collection or none.
std::shared_ptr<clsTileCol> BrioPanels_ReadTile(const xml::Element& tile, bool withId)
{
    clsTileCol c;
    // Without the id the field keeps its default and the attribute is not even looked at, so an
    // import does not depend on it.
    if (withId)
        c.tileID = number(tile, "id");
    c.tileName = tile.ownText();
    c.tileRows = number(tile, "rows");
    c.tileCols = number(tile, "cols");
    c.tileHAlign = required(tile, "halign");
    c.tileVAlign = required(tile, "valign");
    c.tileHUpscale = exactTrue(tile, "hupscale");
    c.tileVUpscale = exactTrue(tile, "vupscale");
    c.tilePages = std::make_shared<colTilePages>();
    // Below a collection only page elements are read, and below a page only element ones; children
    // with other names are ignored, not rejected.
    for (const xml::Element& page : tile.childElements(QStringLiteral("page"))) {
        const qint16 pageNumber = number(page, "number");
        const QString pageName = page.ownText();
        auto buttons = std::make_shared<colTileElems>();
        for (const xml::Element& e : page.childElements(QStringLiteral("element"))) {
            clsTileElement b;
            b.elementType = required(e, "type");
            b.elementRow = number(e, "row");
            b.elementCol = number(e, "col");
            b.elementHeight = number(e, "height");
            b.elementWidth = number(e, "width");
            b.elementCaption = required(e, "caption");
            b.elementFont = required(e, "font");
            b.elementJustification = required(e, "just");
            b.elementTransparency = number(e, "trans");
            b.elementCaptionRGB = required(e, "caption_rgb");
            b.elementBackgroundRGB = required(e, "background_rgb");
            b.elementBorderRGB = required(e, "border_rgb");
            b.elementBrioMenu = truth(e, "menu");
            b.elementKeyboard = truth(e, "keyboard");
            b.elementScript = e.ownText();
            // Row and column together identify a button within its page.
            buttons->Add(b, colTileElems::keyOf(b.elementRow, b.elementCol));
        }
        c.tilePages->Add(pageNumber, pageName, buttons, c.tilePages->freeKey(pageNumber, pageName));
    }
    return std::make_shared<clsTileCol>(c);
}

// Fills the collections from a local file. It returns false only when a collection could not be
// read; text that does not parse and a foreign root return true with no collections. The flags in
// the result tell these apart: parsed, then rooted, then complete, each set only after the one
// before.
bool BrioPanels_Read(const QString& path, colTileCols& collections, BrioPanelsRead* result)
{
    BrioPanelsRead local;
    BrioPanelsRead& r = result ? *result : local;
    // Both results are cleared before the file is opened, so an early return leaves nothing from a
    // previous read.
    r = BrioPanelsRead{};
    collections.Clear();
    xml::Document doc;
    if (!doc.load(path)) {
        r.parseError = doc.parseError();
        ParseErrorBox(QStringLiteral("BrioPanels Load Error:"), doc.parseError());
        return true;
    }
    r.parsed = true;
    const xml::Element root = doc.documentElement();
    r.root = root.isNull() ? QString() : root.tagName();
    if (root.isNull() || root.tagName() != QLatin1String("briopanels"))
        return true;
    r.rooted = true;
    // The ids are gathered before the collections are read, so they are known in full even when a
    // faulty collection ends the loop.
    r.ids = idsOf(root);
    try {
        // Every child element is taken as a collection, whatever its name.
        for (const xml::Element& tile : root.childElements()) {
            const auto c = BrioPanels_ReadTile(tile, true);
            collections.Add(*c, colTileCols::keyOf(c->tileID));
        }
    } catch (const RunError& e) {
        // Collections read before the faulty one stay in the result; those after it are missing,
        // which is why complete stays false.
        ShowRunError(e, QStringLiteral("BrioPanels_Load"));
        return false;
    }
    r.complete = true;
    return true;
}

bool BrioPanels_Load(ServerLink& link)
{
    FileState& s = fileState();
    const QString name = fileName();
    if (!currentServer || !ConfigFileGet(link, *currentServer, name)) {
        // Without a fresh copy the old state must go, or a save could still write to the earlier
        // one. The collections in memory are left as they are.
        s = FileState{};
        return false;
    }
    const bool ok = BrioPanels_Read(Server_GetConfigPath() + name, tileCollections, &s.read);
    // A save edits the local copy in place and keeps what was not read, so the copy just fetched
    // may be written to even after a faulty collection stopped the read; not a copy that did not
    // parse or whose root is another element.
    s.fetchedFrom = s.read.rooted ? serverKey() : QString();
    // Records the outcome for this file name. The tests run from the earliest fault to the latest,
    // so what remains at the end is a collection that could not be read.
    if (s.read.complete)
        ServerFile_ReadComplete(name);
    else if (!s.read.parsed)
        ServerFile_ReadFailed(name, ReadFault_Parse(s.read.parseError));
    else if (!s.read.rooted)
        ServerFile_ReadFailed(name, ReadFault_Root(s.read.root, QStringLiteral("briopanels")));
    else
        ServerFile_ReadFailed(name, ReadFault_Element(QStringLiteral("a collection could not be read")));
    return ok;
}

// Returns the lowest id from 1 to 9999 used neither in memory nor in the file: with 1 and 2 in
// memory and 3 only in the file, the result is 4. The file's ids count separately because a read
// that stopped early leaves some out of memory.
int BrioPanels_FreeId(const colTileCols& collections, const QSet<int>& fileIds)
{
    for (int id = 1; id <= 9999; ++id) {
        if (!collections.Exists(colTileCols::keyOf(id)) && !fileIds.contains(id))
            return id;
    }
    // One past the range, returned without a test once the loop has found no free id.
    return 10000;
}

int BrioPanels_GetTileID()
{
    return BrioPanels_FreeId(tileCollections, fileState().read.ids);
}

void BrioPanels_RemoveCollectionNode(xml::Document& doc, int id)
{
    xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("briopanels"))
        return;
    for (const xml::Element& child : root.childElements()) {
        const auto read = BrioPanels_Number(child.attribute(QStringLiteral("id")));
        // Compared as numbers, so an id written as 07 matches 7.
        if (read && *read == id) {
            root.removeChild(child);
            // Only the first match is removed. Leaving at once also means the loop does not go on
            // over a changed list of children.
            return;
        }
    }
}

namespace {

// The collection's element, built whole before it is placed.
xml::Element buildTile(xml::Document doc, const clsTileCol& c)
{
    xml::Element tile = doc.createElement(xmlName("tile"));
    tile.setAttribute(xmlName("id"), qint64(c.tileID));
    tile.setAttribute(xmlName("rows"), qint64(c.tileRows));
    tile.setAttribute(xmlName("cols"), qint64(c.tileCols));
    tile.setAttribute(xmlName("hupscale"), flag(c.tileHUpscale));
    tile.setAttribute(xmlName("halign"), xmlChecked(c.tileHAlign));
    tile.setAttribute(xmlName("vupscale"), flag(c.tileVUpscale));
    tile.setAttribute(xmlName("valign"), xmlChecked(c.tileVAlign));
    xml::AppendText(tile, xmlChecked(c.tileName.trimmed()));
    // A collection without a page list becomes an element with its attributes and name only.
    if (!c.tilePages)
        return tile;
    for (const auto& page : *c.tilePages) {
        xml::Element p = tile.appendChild(doc.createElement(xmlName("page")));
        p.setAttribute(xmlName("number"), qint64(page->pageNumber));
        xml::AppendText(p, xmlChecked(page->pageName.trimmed()));
        // The page is already attached at this point, so one without a button list is still
        // written.
        if (!page->pageElements)
            continue;
        for (const auto& b : *page->pageElements) {
            xml::Element e = p.appendChild(doc.createElement(xmlName("element")));
            e.setAttribute(xmlName("type"), xmlChecked(b->elementType));
            e.setAttribute(xmlName("row"), qint64(b->elementRow));
            e.setAttribute(xmlName("col"), qint64(b->elementCol));
            e.setAttribute(xmlName("height"), qint64(b->elementHeight));
            e.setAttribute(xmlName("width"), qint64(b->elementWidth));
            e.setAttribute(xmlName("caption"), xmlChecked(b->elementCaption));
            e.setAttribute(xmlName("font"), xmlChecked(b->elementFont));
            e.setAttribute(xmlName("just"), xmlChecked(b->elementJustification));
            e.setAttribute(xmlName("trans"), qint64(b->elementTransparency));
            e.setAttribute(xmlName("caption_rgb"), xmlChecked(b->elementCaptionRGB));
            e.setAttribute(xmlName("background_rgb"), xmlChecked(b->elementBackgroundRGB));
            e.setAttribute(xmlName("border_rgb"), xmlChecked(b->elementBorderRGB));
            e.setAttribute(xmlName("menu"), flag(b->elementBrioMenu));
            e.setAttribute(xmlName("keyboard"), flag(b->elementKeyboard));
            xml::AppendText(e, xmlChecked(b->elementScript));
        }
    }
    return tile;
}

} // namespace

xml::Element BrioPanels_AppendTile(xml::Element parent, const clsTileCol& c)
{
    // The element is attached only once it is complete: an exception while it is built leaves the
    // parent without a half-written collection.
    return parent.appendChild(buildTile(parent.ownerDocument(), c));
}

// Replaces one collection in the file text. The bytes are both input and output, and change only
// near the end: a parse error, which returns false, or an exception leaves them as they were.
bool BrioPanels_WriteInto(QByteArray& file, const clsTileCol& c, xml::ParseError* error)
{
    xml::Document doc;
    // Empty or blank text counts as a new file and gets a root element below instead of a parse
    // error.
    const bool fresh = file.trimmed().isEmpty();
    if (!fresh && !doc.loadXml(file)) {
        if (error)
            *error = doc.parseError();
        return false;
    }
    // The old element goes first and the new one is appended, so an edited collection moves to the
    // end of the file. With no root or a foreign one this call does nothing, and the test below
    // deals with it.
    BrioPanels_RemoveCollectionNode(doc, c.tileID);
    xml::Element root = doc.documentElement();
    if (root.isNull()) {
        doc.setDocumentElement(doc.createElement(xmlName("briopanels")));
        root = doc.documentElement();
    } else if (root.tagName() != QLatin1String("briopanels")) {
        // Another file's root: a collection put under it would be lost to every reader.
        throw invalidCallError();
    }
    // A collection without a page list means deletion: its element was removed above and no new
    // one is added.
    if (c.tilePages)
        BrioPanels_AppendTile(root, c);
    // Noted before the text is overwritten, since the old ending decides how the new one ends.
    const bool endsWithBreak = file.endsWith('\n');
    file = doc.toXml(fresh || hasDeclaration(file));
    // An existing file that had no final line break gets none now; otherwise the ending that toXml
    // produces stays.
    if (!fresh && !endsWithBreak) {
        while (file.endsWith('\n'))
            file.chop(1);
    }
    return true;
}

// Stores the shared collection in the local copy and sends that file to the server. It returns
// true only when the server took it. Each failure after the local file has been rewritten puts the
// earlier copy back.
bool BrioPanels_Save(ServerLink& link)
{
    const QString title = QStringLiteral("Save BrioPanels File");
    const QString name = fileName();
    FileState& s = fileState();
    if (!thisTileCol)
        return false;
    // Only the copy fetched from this server is edited and sent back: an older one would undo
    // what others stored since.
    if (s.fetchedFrom.isEmpty() || s.fetchedFrom != serverKey()) {
        // A fault recorded earlier is kept because it tells more; the general one is set only when
        // there is none. The answer of ServerFile_MayWrite is not used, as the save ends here
        // either way.
        if (ServerFile_ReadFault(serverKey(), name).isEmpty())
            ServerFile_ReadFailed(serverKey(), name, ReadFault_Fetch(QStringLiteral("it was not fetched from this server")));
        ServerFile_MayWrite(serverKey(), name, title);
        return false;
    }
    const QString path = Server_GetConfigPath() + name;
    // Must be created before the file is rewritten, as it stands for the content to go back to.
    FetchedCopy before(path);
    // After the file is put back, memory has to follow it. The collections are replaced only by a
    // complete read, so a partial one cannot drop any; the ids are taken over in either case.
    before.onRestore([path] {
        BrioPanelsRead read;
        colTileCols again;
        if (BrioPanels_Read(path, again, &read) && read.complete)
            tileCollections = again;
        fileState().read.ids = read.ids;
    });
    QByteArray bytes;
    {
        // The inner block closes the file before it is replaced below. A file that does not exist
        // leaves the bytes empty, and the write then starts a new document.
        QFile f(path);
        if (f.exists() && f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
    }
    try {
        xml::ParseError error;
        error.url = path;
        if (!BrioPanels_WriteInto(bytes, *thisTileCol, &error)) {
            // Set again because the failed write assigned the whole error and with it replaced the
            // path.
            error.url = path;
            ParseErrorBox(QStringLiteral("BrioPanels Save Error:"), error);
            return false;
        }
        // QSaveFile writes to a temporary file and swaps it in on commit, so a failed write leaves
        // the old copy intact.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw RunError{75, QStringLiteral("Path/File access error")};
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Save"));
        return false;
    }
    xml::Document written;
    // Ids follow the text just written, so the next free id takes this change into account; if the
    // upload fails, the restore step sets them back.
    if (written.loadXml(bytes))
        s.read.ids = idsOf(written.documentElement());
    if (!ConfigFilePut(link, name)) {
        // Restored before the message opens, so the local file and memory no longer hold the
        // refused change while the box is showing.
        before.restore();
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a "
                                  "valid IP route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return false;
    }
    return true;
}

QByteArray BrioPanels_ExportText(const clsTileCol& c)
{
    xml::Document doc;
    // The collection is itself the root element, which is what the import looks for. The text has
    // no declaration and no final line break.
    doc.setDocumentElement(buildTile(doc, c));
    QByteArray text = doc.toXml(false);
    while (text.endsWith('\n'))
        text.chop(1);
    return text;
}

QString BrioPanels_ExportFileName(const QString& name)
{
    // The name is trimmed before blanks are replaced, so " Main Desk " gives Main_Desk without
    // underscores at the ends.
    QString n = name.trimmed();
    n.replace(QLatin1Char(' '), QLatin1Char('_'));
    n.replace(QLatin1Char('\\'), QLatin1Char('|'));
    return n;
}

// Reads one exported collection. Each failure shows its own message and returns nullptr, so the
// caller need not report it again.
std::shared_ptr<clsTileCol> BrioPanels_ReadImport(const QString& path)
{
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("XML Load Error:"), doc.parseError());
        return nullptr;
    }
    const xml::Element root = doc.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("tile")) {
        ui::MsgBox(QStringLiteral("No BrioPanels collection found to import."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("No BrioPanels Collection Found"));
        return nullptr;
    }
    try {
        // The id in the file is not taken over, since it may already belong to another collection
        // here.
        return BrioPanels_ReadTile(root, false);
    } catch (const RunError& e) {
        ShowRunError(e, QStringLiteral("BrioPanels_Import"));
        return nullptr;
    }
}

void BrioPanels_Forget()
{
    // From here on a save is refused until the next successful load; the collections in memory
    // stay.
    fileState() = FileState{};
}

} // namespace qv::admin
