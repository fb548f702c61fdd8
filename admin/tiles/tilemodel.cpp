/*
 * Fills and copies the keyed collections behind tile collections, pages and buttons, and holds the
 * feature's shared working items and paste buffers. The Add methods go through one helper that
 * stamps the key into the item and refuses a key already in use. Clone walks a list from 1 to
 * Count() and adds the items in the same order under the same keys. The two free copy functions
 * cut a collection or a page loose from its source to the depth that editing needs.
 */
#include "admin/tiles/tilemodel.h"

#include "admin/core/runerror.h"

namespace qv::admin {

colTileCols tileCollections;
std::shared_ptr<clsTileCol> thisTileCol;
std::shared_ptr<clsTilePage> thisTilePage;
std::shared_ptr<clsTileCol> copiedTileCol;
std::shared_ptr<clsTilePage> copiedTilePage;
std::shared_ptr<clsTileElement> copiedTileElement;

namespace {

template <typename T, typename C>
std::shared_ptr<T> addKeyed(C& collection, std::shared_ptr<T> item, const QString& key)
{
    // The key is stored in the item as well as in the collection, so code that holds just the item
    // can look it up or remove it again.
    item->key = key;
    if (!collection.addItem(item, key))
        throw duplicateKeyError();
    return item;
}

} // namespace

std::shared_ptr<clsTileElement> colTileElems::Add(const clsTileElement& values, const QString& key)
{
    return addKeyed(*this, std::make_shared<clsTileElement>(values), key);
}

std::shared_ptr<colTileElems> colTileElems::Clone() const
{
    auto copy = std::make_shared<colTileElems>();
    for (int i = 1; i <= Count(); ++i)
        copy->Add(*Item(i), keyAt(i));
    return copy;
}

QString colTileElems::keyOf(int row, int col)
{
    // Row 3, column 12 gives "Row 03 Col 012". The zero padding makes text order equal grid order
    // up to row 99 and column 999.
    return QStringLiteral("Row %1 Col %2").arg(row, 2, 10, QLatin1Char('0')).arg(col, 3, 10, QLatin1Char('0'));
}

std::shared_ptr<clsTilePage> colTilePages::Add(qint16 number, const QString& name,
                                               std::shared_ptr<colTileElems> elements, const QString& key)
{
    auto page = std::make_shared<clsTilePage>();
    page->pageNumber = number;
    page->pageName = name;
    page->pageElements = std::move(elements);
    return addKeyed(*this, page, key);
}

std::shared_ptr<colTilePages> colTilePages::Clone() const
{
    auto copy = std::make_shared<colTilePages>();
    for (int i = 1; i <= Count(); ++i) {
        const auto& p = *Item(i);
        copy->Add(p.pageNumber, p.pageName, p.pageElements, keyAt(i));
    }
    return copy;
}

QString colTilePages::freeKey(int number, const QString& name) const
{
    const QString base = QStringLiteral("Page ") + QString::number(number) + name;
    QString key = base;
    // Counting starts at 2: if "Page 12Main" is taken, "Page 12Main#2" is tried, then "#3", until
    // a key is free.
    for (int n = 2; Exists(key); ++n)
        key = base + QLatin1Char('#') + QString::number(n);
    return key;
}

std::shared_ptr<clsTilePage> colTilePages::byNumber(int number) const
{
    // Scans in list order, so the first match wins if two pages carry the same number.
    for (const auto& p : *this) {
        if (p->pageNumber == number)
            return p;
    }
    return nullptr;
}

std::shared_ptr<clsTileCol> colTileCols::Add(const clsTileCol& values, const QString& key)
{
    return addKeyed(*this, std::make_shared<clsTileCol>(values), key);
}

std::shared_ptr<colTileCols> colTileCols::Clone() const
{
    auto copy = std::make_shared<colTileCols>();
    for (int i = 1; i <= Count(); ++i)
        copy->Add(*Item(i), keyAt(i));   // the item's page list pointer is shared
    return copy;
}

QString colTileCols::keyOf(int id)
{
    return QStringLiteral("ID ") + QString::number(id);
}

std::shared_ptr<clsTileCol> TileCol_Copy(const clsTileCol& source)
{
    auto copy = std::make_shared<clsTileCol>(source);
    // The plain copy above still points at the source's page list; this gives the copy its own
    // page items. A null list stays null, because null has a meaning of its own.
    copy->tilePages = source.tilePages ? source.tilePages->Clone() : nullptr;
    return copy;
}

std::shared_ptr<clsTilePage> TilePage_Copy(const clsTilePage& source)
{
    auto copy = std::make_shared<clsTilePage>(source);
    // A page without a button list gets an empty one, so users of the copy can walk it without a
    // null test.
    copy->pageElements = source.pageElements ? source.pageElements->Clone() : std::make_shared<colTileElems>();
    return copy;
}

} // namespace qv::admin
