/*
 * Turns a tree widget into a flat list with keyed rows, a tag, alignment and sort type per column,
 * and a typed sort that is put off until it is needed. Rows point back at their list and report
 * text edits, check toggles and their own destruction, from which the list keeps its key table and
 * sort state right. A change in the key column only marks the order stale; the next read by
 * position or a zero-delay timer then sorts. Between beginRows and endRows new rows wait in a
 * pending list outside the tree.
 */
#include "platform/ui/listview.h"

#include "platform/ui/twips.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>

#include <utility>

namespace qv::ui {

// ---------------------------------------------------------------- ListRow

ListRow::ListRow(ListView* owner, const QString& key)
    : QTreeWidgetItem(kItemType), owner_(owner), key_(key)
{
}

// Runs however the row is deleted, so the key table and the pending list keep no dangling pointer.
// The list must still exist at this point.
ListRow::~ListRow()
{
    if (owner_)
        owner_->forgetRow(this);
}

ListView* ListRow::listView() const { return owner_; }

// A column that was never tagged gives an empty string.
QString ListRow::cellTag(int column) const { return cellTags_.value(column); }

void ListRow::setCellTag(int column, const QString& tag)
{
    if (column < 0)
        return;
    // Grows just far enough: a first tag for column 3 appends four entries, of which 0 to 2 stay
    // empty.
    while (cellTags_.size() <= column)
        cellTags_.append(QString());
    cellTags_[column] = tag;
}

QStringList ListRow::subItems() const
{
    QStringList out;
    // This is the row's own column count, the cells that hold data, not the list's. A row filled
    // only in columns 0 and 1 gives one sub-item even in a list of five columns.
    for (int c = 1; c < columnCount(); ++c)
        out.append(text(c));
    return out;
}

void ListRow::setSubItems(const QStringList& subItems)
{
    // Cells beyond the given strings keep their text: two strings leave a third sub-item as it
    // was.
    for (int i = 0; i < subItems.size(); ++i)
        setText(i + 1, subItems[i]);
}

namespace {
int paintedColumns(const QTreeWidgetItem* item, const QTreeWidget* view)
{
    // A row may hold fewer cells than the list has columns; the larger count lets a whole-row
    // colour or bold reach the blank cells too.
    return qMax(item->columnCount(), view ? view->columnCount() : 0);
}
}  // namespace

void ListRow::setForeColor(const QColor& c)
{
    for (int col = 0, n = paintedColumns(this, owner_); col < n; ++col)
        setCellForeColor(col, c);
}

void ListRow::setCellForeColor(int column, const QColor& c)
{
    // An invalid colour stores an empty brush, which cellForeColor reads back as "not set".
    setForeground(column, c.isValid() ? QBrush(c) : QBrush());
}

QColor ListRow::cellForeColor(int column) const
{
    const QVariant v = QTreeWidgetItem::data(column, Qt::ForegroundRole);
    if (!v.isValid())
        return {};
    const QBrush b = v.value<QBrush>();
    return b.style() == Qt::NoBrush ? QColor() : b.color();
}

void ListRow::setBold(bool bold)
{
    for (int col = 0, n = paintedColumns(this, owner_); col < n; ++col)
        setCellBold(col, bold);
}

void ListRow::setCellBold(int column, bool bold)
{
    // Starts from the cell's present font, so its other attributes survive the change.
    QFont f = font(column);
    f.setBold(bold);
    setFont(column, f);
}

bool ListRow::cellBold(int column) const { return font(column).bold(); }

bool ListRow::isChecked() const { return checkState(0) == Qt::Checked; }

void ListRow::setChecked(bool checked)
{
    // setCheckState ends in setData, which emits rowChecked only while this count is 0. Being a
    // count and not a flag, it stays held when an itemChanged handler calls setChecked in turn.
    if (owner_)
        ++owner_->checkGuard_;
    setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    if (owner_)
        --owner_->checkGuard_;
}

// Parses the cell once and keeps the result until another column or type is asked for, or setData
// resets the type to -1. The reference points to the row's only key, so asking the same row for
// another column overwrites it.
const ListRow::Key& ListRow::sortKey(int column, SortType type) const
{
    // One cached key, for the column the list is sorted by: a sort asks each row again and again.
    Key& k = keyCache_;
    if (k.type == std::int8_t(type) && k.column == column)
        return k;
    const QString t = text(column);
    k = Key{};
    k.type = std::int8_t(type);
    k.column = column;
    switch (type) {
    case SortType::Text:
        break;
    case SortType::Number:
        if (const auto v = parseNumber(t))
            k.number = *v;
        else
            k.empty = 1;
        break;
    case SortType::Time:
        if (const auto v = parseTime(t))
            k.number = *v;
        else
            k.empty = 1;
        break;
    case SortType::Date:
        if (const auto v = parseDateTime(t))
            k.when = *v;
        else
            k.empty = 1;
        break;
    case SortType::Hex:
        // No cell of a hex column is marked empty; each compares by the number parseHex returns.
        k.hex = parseHex(t);
        break;
    case SortType::IPAddress:
        // Shares the hex field, so addresses and hex values go through the same comparison.
        if (const auto v = parseIPv4(t))
            k.hex = *v;
        else
            k.empty = 1;
        break;
    }
    // Text columns compare this; empty cells of typed columns break ties with it.
    if (type == SortType::Text || k.empty)
        k.folded = t.toCaseFolded();
    return k;
}

bool ListRow::operator<(const QTreeWidgetItem& other) const
{
    // Called for every comparison of a sort: no dynamic_cast here.
    const auto* o = other.type() == kItemType ? static_cast<const ListRow*>(&other) : nullptr;
    const ListView* view = owner_ ? owner_ : (o ? o->owner_ : nullptr);
    // Without a list there is no key column or type to compare by, and a foreign item has no
    // cached key.
    if (!o || !view)
        return QTreeWidgetItem::operator<(other);
    const int column = view->sortKey_;
    const SortType type = view->columnSortType(column);
    // Each reference points into a different row's cache, so the second call does not overwrite
    // the first.
    const Key& a = sortKey(column, type);
    const Key& b = o->sortKey(column, type);
    // Cells that are no value of the column's type come first, among themselves by text.
    if (a.empty != b.empty)
        return a.empty > b.empty;
    // Here both cells are marked empty or neither is. When only one was, 1 > 0 made the marked
    // cell the smaller, so it comes first in ascending order and last in descending.
    if (a.empty || type == SortType::Text)
        return a.folded < b.folded;
    switch (type) {
    // Values, not digits, decide: 9 comes before 10, where a text comparison would put "10" first.
    case SortType::Number:
    case SortType::Time: return a.number < b.number;
    case SortType::Date: return a.when < b.when;
    case SortType::Hex:
    case SortType::IPAddress: return a.hex < b.hex;
    case SortType::Text: break;
    }
    return false;
}

QVariant ListRow::data(int column, int role) const
{
    // Alignment is taken from the column each time it is asked for, so rows store none and a
    // column change needs no walk over them.
    if (role == Qt::TextAlignmentRole && owner_)
        return QVariant::fromValue(int(owner_->columnAlignment(column) | Qt::AlignVCenter));
    return QTreeWidgetItem::data(column, role);
}

void ListRow::setData(int column, int role, const QVariant& value)
{
    const bool checkRole = role == Qt::CheckStateRole && column == 0;
    // Read before the base class stores the new value, or there would be nothing to compare with
    // afterwards.
    const bool wasChecked = checkRole && isChecked();
    QTreeWidgetItem::setData(column, role, value);
    // A tree widget item keeps one text for both roles, so either one makes the cached key stale.
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (keyCache_.column == column)
            keyCache_.type = -1;
        if (owner_)
            owner_->cellChanged(column);
    } else if (checkRole && owner_ && owner_->checkGuard_ == 0 && wasChecked != isChecked()) {
        // Reached only when the box really went between checked and not checked and no guard is
        // held, so setChecked and setCheckBoxes stay silent.
        emit owner_->rowChecked(this, isChecked());
    }
}

// ---------------------------------------------------------------- ListView

ListView::ListView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // The view then measures one row for all, which keeps long lists quick; a row with taller
    // content does not grow.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);   // sorting is ours: typed, and only when the caller asks
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(0);   // narrow and hidden (0) columns keep their stored width
    header()->setSortIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    connect(header(), &QHeaderView::sectionClicked, this, &ListView::columnClicked);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
        if (auto* r = dynamic_cast<ListRow*>(item))
            emit rowDoubleClicked(r);
    });
}

// Pending rows are not in the tree, so clear would miss them. The exchange empties pending_ first;
// otherwise forgetRow would remove entries from the very list being walked.
ListView::~ListView()
{
    // Rows tell their owner when they go; let them while the owner is still whole.
    qDeleteAll(std::exchange(pending_, {}));
    clear();
}

// Returns the new column's index, 0 for the first. meta_ grows in step with the column count,
// because alignment, tag and type are looked up in it by column index.
int ListView::addColumn(const QString& text, double widthTwips, Qt::Alignment alignment, const QString& tag)
{
    const int c = columnCount();
    setColumnCount(c + 1);
    meta_.resize(size_t(c) + 1);
    meta_[size_t(c)] = ColumnMeta{alignment, tag, sortTypeFromTag(tag)};
    headerItem()->setText(c, text);
    headerItem()->setTextAlignment(c, alignment | Qt::AlignVCenter);
    setColumnWidth(c, twipsToPixelsX(widthTwips, this));
    return c;
}

// Rows stay; until columns are added again, the lookups below answer with their defaults and
// applySort does nothing.
void ListView::clearColumns()
{
    setColumnCount(0);
    meta_.clear();
}

QString ListView::columnText(int column) const { return headerItem()->text(column); }

void ListView::setColumnText(int column, const QString& text) { headerItem()->setText(column, text); }

// Columns are kept in whole pixels, so the width read back can differ slightly from the one set.
double ListView::columnWidthTwips(int column) const { return pixelsToTwipsX(columnWidth(column), this); }

void ListView::setColumnWidthTwips(int column, double twips) { setColumnWidth(column, twipsToPixelsX(twips, this)); }

Qt::Alignment ListView::columnAlignment(int column) const
{
    // The cast turns -1 into a huge number, so this one comparison refuses negative columns as
    // well as those past the end.
    return size_t(column) < meta_.size() ? meta_[size_t(column)].alignment : Qt::Alignment(Qt::AlignLeft);
}

void ListView::setColumnAlignment(int column, Qt::Alignment a)
{
    if (size_t(column) >= meta_.size())
        return;
    meta_[size_t(column)].alignment = a;
    headerItem()->setTextAlignment(column, a | Qt::AlignVCenter);
    viewport()->update();
}

int ListView::columnPosition(int column) const { return header()->visualIndex(column); }

void ListView::setColumnPosition(int column, int position)
{
    const int from = header()->visualIndex(column);
    if (from < 0 || position < 0 || position >= columnCount())
        return;
    // Only the display order moves, not the column indexes: with four columns, column 0 moved to
    // position 2 shows 1, 2, 0, 3.
    header()->moveSection(from, position);
}

QString ListView::columnTag(int column) const
{
    return size_t(column) < meta_.size() ? meta_[size_t(column)].tag : QString();
}

void ListView::setColumnTag(int column, const QString& tag)
{
    if (size_t(column) >= meta_.size())
        return;
    meta_[size_t(column)].tag = tag;
    meta_[size_t(column)].type = sortTypeFromTag(tag);
    // The new tag may bring another type, and with it another order. The cached keys need no
    // reset, since sortKey compares their type.
    if (sorted_ && column == sortKey_)
        markUnsorted();
}

SortType ListView::columnSortType(int column) const
{
    return size_t(column) < meta_.size() ? meta_[size_t(column)].type : SortType::Text;
}

void ListView::setColumnSortType(int column, SortType t)
{
    // Stored by way of the tag, so the column's former tag text is replaced.
    setColumnTag(column, tagFromSortType(t));
}

void ListView::setColumnsReorderable(bool on)
{
    header()->setSectionsMovable(on);
    // In a tree view Qt holds the first section still unless this is set as well.
    header()->setFirstSectionMovable(on);
}

bool ListView::columnsReorderable() const { return header()->sectionsMovable(); }

void ListView::setHeadersVisible(bool on) { setHeaderHidden(!on); }

ListRow* ListView::addRow(const QString& key, const QString& text, const QStringList& subItems)
{
    if (!key.isEmpty() && byKey_.contains(key))
        return nullptr;
    auto* r = new ListRow(this, key);
    // Last column first: the row's cell storage then grows once, not once a column.
    for (qsizetype i = subItems.size(); i > 0; --i)
        r->setText(int(i), subItems[i - 1]);
    r->setText(0, text);
    // A row without a check state would show no box.
    if (checkBoxes_)
        r->setChecked(false);
    if (batching_)
        pending_.append(r);
    else
        addTopLevelItem(r);
    // Done for pending rows too, so row finds them and a duplicate key is refused before endRows.
    if (!key.isEmpty())
        byKey_.insert(key, r);
    if (sorted_)
        markUnsorted();
    return r;
}

ListRow* ListView::row(const QString& key) const { return key.isEmpty() ? nullptr : byKey_.value(key); }

ListRow* ListView::rowAt(int index) const
{
    ensureSorted();
    // The cast relies on top-level items being made by addRow; another kind of item put in through
    // QTreeWidget would break it. An index out of range gives nullptr.
    return static_cast<ListRow*>(topLevelItem(index));
}

int ListView::rowIndex(const ListRow* r) const
{
    if (!r || r->owner_ != this)
        return -1;
    // Sorted first, or the index could be out of date at the next access. A row still pending is
    // not in the tree and gives -1.
    ensureSorted();
    return indexOfTopLevelItem(const_cast<ListRow*>(r));
}

int ListView::rowIndex(const QString& key) const { return rowIndex(row(key)); }

QList<ListRow*> ListView::rows() const
{
    ensureSorted();
    QList<ListRow*> out;
    out.reserve(topLevelItemCount());
    for (int i = 0, n = topLevelItemCount(); i < n; ++i)
        out.append(static_cast<ListRow*>(topLevelItem(i)));
    return out;
}

bool ListView::removeRow(const QString& key)
{
    ListRow* r = row(key);
    if (!r)
        return false;
    removeRow(r);
    return true;
}

void ListView::removeRow(ListRow* r)
{
    // The owner check keeps a row of another list from being deleted through this one.
    if (r && r->owner_ == this)
        delete r;   // the row leaves the tree and the key table in its destructor
}

void ListView::clearRows()
{
    // Emptied first, so that the rows leaving do not look themselves up one by one.
    byKey_.clear();
    qDeleteAll(std::exchange(pending_, {}));
    clear();
    // Nothing is left to sort, so a timer already queued finds no work. An open batch stays open.
    sortDirty_ = false;
}

void ListView::beginRows()
{
    // Batches do not nest: one endRows closes them however often beginRows was called.
    batching_ = true;
}

void ListView::endRows()
{
    // Comes before the early return, so a batch without rows ends as well.
    batching_ = false;
    if (pending_.isEmpty())
        return;
    // One insertion for the lot: the view and its models hear of it once, not once a row.
    addTopLevelItems(std::exchange(pending_, {}));
    // A sort run during the batch cleared the mark without having seen these rows.
    if (sorted_)
        markUnsorted();
}

void ListView::setCheckBoxes(bool on)
{
    if (checkBoxes_ == on)
        return;
    checkBoxes_ = on;
    // Clearing ticked boxes in the loop would otherwise emit rowChecked for them. Switching off
    // stores an invalid value, which removes the box itself, and isChecked then answers false.
    ++checkGuard_;
    for (int i = 0, n = topLevelItemCount(); i < n; ++i) {
        auto* r = static_cast<ListRow*>(topLevelItem(i));
        if (on)
            r->setCheckState(0, Qt::Unchecked);
        else
            r->setData(0, Qt::CheckStateRole, QVariant());
    }
    --checkGuard_;
}

QList<ListRow*> ListView::checkedRows() const
{
    QList<ListRow*> out;
    for (ListRow* r : rows())
        if (r->isChecked())
            out.append(r);
    return out;
}

void ListView::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ListView::multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

QList<ListRow*> ListView::selectedRows() const
{
    // Must come before the row numbers are collected, since a sort would move the rows under them.
    ensureSorted();
    QList<int> indexes;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        indexes.append(i.row());
    // Qt promises no order for the selected rows: 5, 1 and 3 become 1, 3 and 5 here.
    std::sort(indexes.begin(), indexes.end());
    QList<ListRow*> out;
    out.reserve(indexes.size());
    for (int i : indexes)
        out.append(static_cast<ListRow*>(topLevelItem(i)));
    return out;
}

int ListView::selectedCount() const { return int(selectionModel()->selectedRows().size()); }

ListRow* ListView::currentRow() const { return dynamic_cast<ListRow*>(currentItem()); }

void ListView::setCurrentRow(ListRow* r)
{
    if (!r) {
        setCurrentItem(nullptr);
        return;
    }
    if (r->owner_ != this)
        return;
    // Drops any other selection even in multi-select mode and takes the whole row, not just the
    // cell.
    setCurrentItem(r, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(r);
}

void ListView::setRowSelected(ListRow* r, bool selected)
{
    if (r && r->owner_ == this)
        r->setSelected(selected);
}

void ListView::clearSelectedRows() { clearSelection(); }

void ListView::setSortKey(int column)
{
    // Setting the same column again does not sort anew; sortNow does that. With sorting off the
    // column is just remembered.
    if (column == sortKey_)
        return;
    sortKey_ = column;
    if (sorted_)
        applySort();
}

void ListView::setSortOrder(Qt::SortOrder order)
{
    if (order == sortOrder_)
        return;
    sortOrder_ = order;
    if (sorted_)
        applySort();
}

// Switching off leaves the rows where they are and drops a sort that was still waiting.
void ListView::setSorted(bool on)
{
    sorted_ = on;
    if (on)
        applySort();
    else
        sortDirty_ = false;
}

void ListView::sortBy(int column, Qt::SortOrder order)
{
    // Written directly, because going through the setters could sort once for the column and again
    // for the order.
    sortKey_ = column;
    sortOrder_ = order;
    sorted_ = true;
    applySort();
}

void ListView::sortNow()
{
    if (sorted_)
        applySort();
}

void ListView::forgetRow(ListRow* r)
{
    auto it = byKey_.find(r->key_);
    // Erases the entry only if it is this very row. A row with an empty key finds none, because
    // addRow does not enter such keys.
    if (it != byKey_.end() && it.value() == r)
        byKey_.erase(it);
    if (!pending_.isEmpty())
        pending_.removeOne(r);
}

void ListView::cellChanged(int column)
{
    // inSort_ keeps a change made while sortItems runs from asking for another sort.
    if (sorted_ && !inSort_ && column == sortKey_)
        markUnsorted();
}

void ListView::markUnsorted()
{
    sortDirty_ = true;
    // Many changes share one timer: filling 1000 rows in one go queues a single sort, not 1000.
    if (sortQueued_)
        return;
    sortQueued_ = true;
    // Bound to this list, so it does not fire once the list is gone. If a reader has sorted in the
    // meantime, the mark is clear and the timer does nothing.
    QTimer::singleShot(0, this, [this] {
        sortQueued_ = false;
        ensureSorted();
    });
}

// Const because the reading methods call it; they may reorder the rows but do not change their
// content.
void ListView::ensureSorted() const
{
    if (sorted_ && sortDirty_)
        const_cast<ListView*>(this)->applySort();
}

void ListView::applySort()
{
    // Cleared even when the key column does not exist, so readers do not try again each time. A
    // key of 3 in a list of three columns leaves the order alone.
    sortDirty_ = false;
    if (sortKey_ < 0 || sortKey_ >= columnCount())
        return;
    inSort_ = true;
    // Compares through ListRow::operator<, which takes the column from sortKey_ again, so both
    // must name the same one.
    sortItems(sortKey_, sortOrder_);
    inSort_ = false;
}

}  // namespace qv::ui
