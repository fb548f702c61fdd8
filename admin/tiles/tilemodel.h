#pragma once
// Tile collections (panels of touch buttons a device shows over its terminal screen): a collection
// holds numbered pages, a page holds tile buttons, each covering a rectangle of whole grid cells.
//
// Items are shared records. Cloning a button list copies every button; cloning a page list or a
// collection list makes new items that share the nested lists of their sources (a page's buttons,
// a collection's pages), so only a list a caller owns (the designer's working page) is changed in
// place.

#include "admin/core/keyedcollection.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsTileElement {
public:
    QString elementType = QStringLiteral("button");
    qint16 elementRow = 0;
    qint16 elementCol = 0;
    qint16 elementHeight = 0;
    qint16 elementWidth = 0;
    QString elementCaption;
    QString elementFont;
    QString elementJustification;
    qint16 elementTransparency = 0;
    QString elementCaptionRGB;
    QString elementBackgroundRGB;
    QString elementBorderRGB;
    bool elementBrioMenu = false;
    bool elementKeyboard = false;
    QString elementScript;
    QString key;
};

// Keyed "Row " + two-digit row + " Col " + three-digit column.
class colTileElems : public KeyedCollection<clsTileElement> {
public:
    // Adds a copy of values under key (stored in the item's key). A key already present throws
    // the duplicate-key error and changes nothing.
    std::shared_ptr<clsTileElement> Add(const clsTileElement& values, const QString& key = {});
    // Every button copied.
    std::shared_ptr<colTileElems> Clone() const;
    static QString keyOf(int row, int col);
};

class clsTilePage {
public:
    qint16 pageNumber = 0;
    QString pageName;
    std::shared_ptr<colTileElems> pageElements;
    QString key;
};

class colTilePages : public KeyedCollection<clsTilePage> {
public:
    std::shared_ptr<clsTilePage> Add(qint16 number, const QString& name, std::shared_ptr<colTileElems> elements,
                                     const QString& key = {});
    // New page items sharing the button lists of their sources.
    std::shared_ptr<colTilePages> Clone() const;
    // "Page " + number + name, made unique in this list: a renumbering can leave a key that a new
    // page's number and name would spell again ("2Main" for page 12 "Main" beside page 1 "2Main"),
    // so a taken key gets "#" and the first free count after it.
    QString freeKey(int number, const QString& name) const;
    // The page numbered number, nothing when none.
    std::shared_ptr<clsTilePage> byNumber(int number) const;
};

class clsTileCol {
public:
    qint16 tileID = 0;
    qint16 tileRows = 0;
    qint16 tileCols = 0;
    QString tileName;
    QString tileHAlign;
    QString tileVAlign;
    bool tileHUpscale = false;
    bool tileVUpscale = false;
    // Null: no page list (a collection that only names the id to delete).
    std::shared_ptr<colTilePages> tilePages;
    QString key;
};

// Keyed "ID " + id.
class colTileCols : public KeyedCollection<clsTileCol> {
public:
    std::shared_ptr<clsTileCol> Add(const clsTileCol& values, const QString& key = {});
    // New collection items sharing the page lists of their sources.
    std::shared_ptr<colTileCols> Clone() const;
    static QString keyOf(int id);
};

// A collection item with the settings of source and a page list that shares its button lists
// (the copies the list's commands hand around).
std::shared_ptr<clsTileCol> TileCol_Copy(const clsTileCol& source);
// A page with number, name and key of source and its own copy of the buttons.
std::shared_ptr<clsTilePage> TilePage_Copy(const clsTilePage& source);

// --- globals of the feature ---------------------------------------------------------------------
// All collections of the current server, as last read.
extern colTileCols tileCollections;
// The working collection (designed, imported or deleted) and page.
extern std::shared_ptr<clsTileCol> thisTileCol;
extern std::shared_ptr<clsTilePage> thisTilePage;
// Paste buffers: they outlive the designer and the current server.
extern std::shared_ptr<clsTileCol> copiedTileCol;
extern std::shared_ptr<clsTilePage> copiedTilePage;
extern std::shared_ptr<clsTileElement> copiedTileElement;

} // namespace qv::admin
