#pragma once
// A report-style list view: column headers, keyed rows with sub-items, tags, check boxes,
// colours and a typed sort that orders number, date, time, hex and address columns by value.

#include "platform/ui/sortkeys.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <vector>

namespace qv::ui {

class ListView;

// One row. Column 0 is the row's own text, column n > 0 its sub-item n.
class ListRow : public QTreeWidgetItem {
public:
    ~ListRow() override;

    QString key() const { return key_; }
    ListView* listView() const;

    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    QString cellTag(int column) const;
    void setCellTag(int column, const QString& tag);

    // Sub-items 1.. as a list (column 1 first).
    QStringList subItems() const;
    void setSubItems(const QStringList& subItems);

    // Whole row (every column) and single cell.
    void setForeColor(const QColor& c);
    void setCellForeColor(int column, const QColor& c);
    QColor cellForeColor(int column) const;   // invalid when not set
    void setBold(bool bold);
    void setCellBold(int column, bool bold);
    bool cellBold(int column) const;

    bool isChecked() const;
    void setChecked(bool checked);

    bool operator<(const QTreeWidgetItem& other) const override;
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;

private:
    friend class ListView;
    struct Key {
        std::int8_t type = -1;      // SortType the key was made for; -1 = not computed
        int column = -1;            // the column it was made from
        std::int8_t empty = 0;      // 1: the cell is no value of its type (sorts first)
        unsigned __int128 hex = 0;
        double number = 0;          // Number, Time
        std::int64_t when = 0;      // Date
        QString folded;             // Text, and the tie-break of empty cells
    };
    static constexpr int kItemType = QTreeWidgetItem::UserType + 1;
    ListRow(ListView* owner, const QString& key);
    const Key& sortKey(int column, SortType type) const;

    ListView* owner_ = nullptr;
    QString key_;
    QString tag_;
    QStringList cellTags_;
    mutable Key keyCache_;
};


class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // A free text the list's owner keeps with the list (what a shared list currently shows).
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // ---- columns (0-based index; position = 0-based display order)
    int addColumn(const QString& text, double widthTwips = 1440, Qt::Alignment alignment = Qt::AlignLeft,
                  const QString& tag = {});
    void clearColumns();
    int columnCountTotal() const { return columnCount(); }
    QString columnText(int column) const;
    void setColumnText(int column, const QString& text);
    double columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, double twips);
    Qt::Alignment columnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment a);
    int columnPosition(int column) const;
    void setColumnPosition(int column, int position);
    QString columnTag(int column) const;
    void setColumnTag(int column, const QString& tag);   // also sets the sort type from the tag
    SortType columnSortType(int column) const;
    void setColumnSortType(int column, SortType t);
    void setColumnsReorderable(bool on);                  // the user may drag headers
    bool columnsReorderable() const;
    void setHeadersVisible(bool on);

    // ---- rows. Keys are unique and case-sensitive; an empty key is allowed (not findable).
    // nullptr when the key is already taken.
    ListRow* addRow(const QString& key, const QString& text, const QStringList& subItems = {});
    ListRow* row(const QString& key) const;
    ListRow* rowAt(int index) const;            // display order, 0-based
    int rowIndex(const ListRow* row) const;     // -1 when not in this list
    int rowIndex(const QString& key) const;
    int rowCount() const { return topLevelItemCount(); }
    QList<ListRow*> rows() const;               // display order
    bool removeRow(const QString& key);
    void removeRow(ListRow* row);
    void clearRows();
    // Many rows at once (a list fill): after beginRows, addRow makes rows that are keyed and
    // whose cells can be set, but that enter the list together, in the order added, at endRows.
    // Until then rowCount, rowAt and the like do not see them.
    void beginRows();
    void endRows();

    // ---- check boxes in column 0 (rows added later get one too)
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return checkBoxes_; }
    QList<ListRow*> checkedRows() const;

    // ---- selection
    void setMultiSelect(bool on);
    bool multiSelect() const;
    QList<ListRow*> selectedRows() const;       // display order
    int selectedCount() const;
    ListRow* currentRow() const;
    void setCurrentRow(ListRow* row);           // also makes it the (only) selected row
    void setRowSelected(ListRow* row, bool selected);
    void clearSelectedRows();

    // ---- sort: key column, order and whether the list keeps itself sorted. While sorted is on,
    // added rows and edited cells of the key column find their place before the next access
    // (rowAt, rows, selectedRows...) or the next pass of the event loop.
    int sortKey() const { return sortKey_; }
    void setSortKey(int column);
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    void setSortOrder(Qt::SortOrder order);
    bool sorted() const { return sorted_; }
    void setSorted(bool on);
    void sortBy(int column, Qt::SortOrder order);   // sets key and order and switches sorting on
    void sortNow();                                 // re-sorts at once when sorted is on

signals:
    void columnClicked(int column);
    void rowChecked(qv::ui::ListRow* row, bool checked);   // the user toggled a check box
    void rowDoubleClicked(qv::ui::ListRow* row);

private:
    friend class ListRow;
    void forgetRow(ListRow* row);
    void cellChanged(int column);
    void markUnsorted();
    void ensureSorted() const;
    void applySort();

    struct ColumnMeta {
        Qt::Alignment alignment = Qt::AlignLeft;
        QString tag;
        SortType type = SortType::Text;
    };
    std::vector<ColumnMeta> meta_;
    QString tag_;
    QHash<QString, ListRow*> byKey_;
    bool batching_ = false;
    QList<QTreeWidgetItem*> pending_;   // rows added since beginRows
    bool checkBoxes_ = false;
    bool sorted_ = false;
    bool sortDirty_ = false;
    bool sortQueued_ = false;
    bool inSort_ = false;
    int sortKey_ = 0;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int checkGuard_ = 0;
};

}  // namespace qv::ui
