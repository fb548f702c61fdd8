#pragma once
// briopanels.xml: every tile collection of a server, one `tile` element per collection under the
// root `briopanels`, its `page` elements under it and their `element` buttons under those. A
// collection's name, a page's name and a button's script are the element's own text.
//
// The file is edited in place: a save loads the local copy, replaces one `tile` (the first of its
// id, written anew at the end) and keeps every other byte, so collections this program could not
// read, comments and a declaration go back as they were.

#include "admin/tiles/tilemodel.h"
#include "platform/xml/dom.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace qv::admin {

class ServerLink;

inline constexpr const char* kBrioPanelsFile = "briopanels.xml";

// A number of the file: a whole 16-bit number (blanks around it allowed); nothing otherwise.
std::optional<qint16> BrioPanels_Number(const QString& text);

// Reads one `tile` element (element children only; other names skipped). Throws RunError on a
// missing attribute or a value that is not a number or a truth value. withId false leaves
// tileID 0 (an import). Pages are keyed by colTilePages::freeKey, buttons by position.
std::shared_ptr<clsTileCol> BrioPanels_ReadTile(const xml::Element& tile, bool withId);

struct BrioPanelsRead {
    bool parsed = false;     // the file is well-formed XML
    bool rooted = false;     // its root is `briopanels`
    bool complete = false;   // every collection was read
    QSet<int> ids;           // every id of the file that reads as a number, read or not
    QString root;            // the root element's name
    xml::ParseError parseError;
};
// Rebuilds collections from the file at path. A file that does not parse is shown under
// "BrioPanels Load Error:" and gives none (true); a faulty collection is reported under
// "BrioPanels_Load" and ends the read (false), the collections before it kept.
bool BrioPanels_Read(const QString& path, colTileCols& collections, BrioPanelsRead* result = nullptr);

// Fetches briopanels.xml of the current server and reads it into tileCollections. False when the
// fetch failed (tileCollections as it was) or a collection stopped the read.
bool BrioPanels_Load(ServerLink& link);

// The smallest id from 1 to 9999 that no collection read and no `tile` of the local file holds
// (10000 when all are taken).
int BrioPanels_GetTileID();
// The same rule for given collections and file ids.
int BrioPanels_FreeId(const colTileCols& collections, const QSet<int>& fileIds);

// Removes the first child of the document's `briopanels` whose id reads as id (a child whose id
// is no number never matches). Nothing when there is none.
void BrioPanels_RemoveCollectionNode(xml::Document& doc, int id);

// Appends collection's `tile` element to parent (attributes, name, pages, buttons in order).
// Throws RunError (invalid call) for a text XML cannot hold.
xml::Element BrioPanels_AppendTile(xml::Element parent, const clsTileCol& collection);

// Writes collection into the local file text: the first `tile` of its id removed, the collection
// (when it has a page list) appended at the end. False when the text does not parse (the
// parse error is in error); RunError (invalid call) when its root is another element or a text
// cannot stand in XML.
bool BrioPanels_WriteInto(QByteArray& file, const clsTileCol& collection, xml::ParseError* error = nullptr);

// Writes thisTileCol into the local copy and puts it to the server. False, after telling why,
// when the local copy is not this server's fetched file, does not parse, a text cannot be stored,
// or the upload failed (the local copy then goes back to what the server holds).
bool BrioPanels_Save(ServerLink& link);

// The export file of a collection: one `tile` element, no declaration.
QByteArray BrioPanels_ExportText(const clsTileCol& collection);
// Default export file name: the trimmed name, blanks as "_", backslashes as "|".
QString BrioPanels_ExportFileName(const QString& name);

// Reads an export file for import (its id not read). Shows the parse error under "XML Load
// Error:", or "No BrioPanels collection found to import." when the root is not `tile`, or the
// run error under "BrioPanels_Import"; nothing then.
std::shared_ptr<clsTileCol> BrioPanels_ReadImport(const QString& path);

// Forgets the file's state (a test's fresh start).
void BrioPanels_Forget();

} // namespace qv::admin
