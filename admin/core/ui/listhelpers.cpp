/*
 * Keeps list columns as the user left them and adds sorting, selection and search helpers around
 * the list controls. Widths are read from the ini file as columns are added and written back by
 * Listview_SaveColumnWidths(), so a list has to use the same name for both. Stored column numbers
 * start at 1, while the list counts from 0; the code converts between them at each call.
 */
#include "admin/core/ui/listhelpers.h"

#include "admin/core/listsettings.h"
#include "admin/core/mainwindow.h"
#include "admin/core/startup.h"
#include "platform/ini/profile.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QStatusBar>

#include <exception>

namespace qv::admin {

namespace {

void showError(const QString& title, const std::exception& e, ui::Icon icon)
{
    ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, icon, title);
}

} // namespace

double Listview_GetColumnWidth(ui::ListView* list, int index1, double defaultWidth, QString& listName)
{
    try {
        // listName is a reference, so the caller gets the name chosen here and can use it for the
        // next columns.
        if (listName.isEmpty())
            listName = list->objectName();
        return storedColumnWidth(iniPath(), listName, index1, defaultWidth);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Listview_GetColumnWidth"), e, ui::Icon::Critical);
        return 0;
    }
}

int Listview_AddColumn(ui::ListView* list, const QString& header, double defaultWidth, Qt::Alignment align,
                       const QString& tag, QString& listName)
{
    // The count before adding is the new column's index: the first column is 0 here and 1 in the
    // ini file.
    const int column = list->columnCount();
    // A width the user left is kept as it is; absent, the default shows the whole header.
    const double stored = Listview_GetColumnWidth(list, column + 1, -1, listName);
    // The -1 passed as default marks a missing width. A stored 0 is a real width and is kept.
    list->addColumn(header, stored >= 0 ? stored : defaultWidth, align, tag);
    if (stored < 0) {
        const QHeaderView* h = list->header();
        // Room is left for the "*" that ListView_IndicateSortColumn() may add. These are pixels:
        // with a hint of 80 and a mark of 6, a column of 70 is widened to 86.
        const int needed = h->sectionSizeHint(column) + h->fontMetrics().horizontalAdvance(QLatin1Char('*'));
        if (list->columnWidth(column) < needed)
            list->setColumnWidth(column, needed);
    }
    return column;
}

void Listview_AddColumns(ui::ListView* list, QString listName, std::initializer_list<ListColumn> columns)
{
    for (const ListColumn& c : columns)
        Listview_AddColumn(list, QString::fromLatin1(c.header), c.width, c.align, QString::fromLatin1(c.tag), listName);
}

void Listview_SaveColumnWidths(ui::ListView* list, QString listName)
{
    try {
        if (listName.isEmpty())
            listName = list->objectName();
        const QString file = iniPath();
        const QString section = listSection(listName);
        const bool positions = listKeepsPositions(listName);
        for (int c = 0; c < list->columnCount(); ++c) {
            // A missing width reads as 0 here, and the current width is compared with that.
            const double stored = storedColumnWidth(file, listName, c + 1, 0);
            const double current = list->columnWidthTwips(c);
            if (widthNeedsSaving(current, stored))
                ini::writeString(file, section, columnWidthKey(c + 1), QString::number(current));
            // Positions are written whether or not they changed, also counted from 1: a column
            // moved to the third place has position 2 and is stored as 3.
            if (positions)
                ini::writeString(file, section, columnPositionKey(c + 1),
                                 QString::number(list->columnPosition(c) + 1));
        }
    } catch (const std::exception& e) {
        showError(QStringLiteral("Listview_SaveColumnWidths"), e, ui::Icon::Critical);
    }
}

void ListView_SetSortAndOrder(ui::ListView* list, const QString& setting)
{
    const SortSetting s = parseSortSetting(setting);
    // Column and order are in place before sorting is switched on, so the list is not first sorted
    // by old settings. The mark comes last because it reads sortKey().
    list->setSortKey(s.column);
    list->setSortOrder(s.order == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    list->setSorted(true);
    ListView_IndicateSortColumn(list);
}

void ListView_IndicateSortColumn(ui::ListView* list)
{
    for (int c = 0; c < list->columnCount(); ++c) {
        // The old mark is removed from each header first, so none is doubled: when the sort moves
        // from Name to Date, "Name*" becomes "Name" and "Date" becomes "Date*".
        QString text = headerWithoutMark(list->columnText(c));
        if (c == list->sortKey())
            text += QLatin1Char('*');
        list->setColumnText(c, text);
    }
}

void ListView_SuperSort(ui::ListView* list, int headerIndex1, std::optional<bool> toggle)
{
    ui::HourglassGuard hourglass;
    list->setUpdatesEnabled(false);
    try {
        const int column = headerIndex1 - 1;
        // The list compares typed values itself; the header's tag names the type.
        list->setColumnSortType(column, ui::sortTypeFromTag(list->columnTag(column)));
        Qt::SortOrder order = list->sortOrder();
        // Unset or true reverses the list's present order, even if another column was sorted
        // before; false keeps it. With an ascending list, header 3 and no toggle, column 2 is
        // sorted descending.
        if (!toggle.has_value() || *toggle)
            order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        list->sortBy(column, order);
    } catch (const std::exception& e) {
        // Updates come back on before the box opens, so the list can repaint while the box waits.
        list->setUpdatesEnabled(true);
        showError(QStringLiteral("ListView_SuperSort"), e, ui::Icon::None);
        return;
    }
    list->setUpdatesEnabled(true);
}

int mListview_CountSelections(ui::ListView* list)
{
    int count = 0;
    for (int i = 0; i < list->rowCount(); ++i) {
        if (list->rowAt(i)->isSelected())
            ++count;
    }
    return count;
}

void ListView_ProcessRightClick(ui::ListView* list, const QPoint& viewportPos)
{
    QTreeWidgetItem* hit = list->itemAt(viewportPos);
    // A click on a selected row keeps the whole selection, so a menu command can act on several
    // rows. Otherwise the selection is cleared, and the row that was hit is not selected here.
    if (hit && hit->isSelected())
        return;
    list->clearSelectedRows();
}

int ListBoxFindString(QWidget* control, const QString& text, int start, bool exact)
{
    QStringList items;
    if (auto* lb = qobject_cast<QListWidget*>(control)) {
        for (int i = 0; i < lb->count(); ++i)
            items << lb->item(i)->text();
    } else if (auto* cb = qobject_cast<QComboBox*>(control)) {
        for (int i = 0; i < cb->count(); ++i)
            items << cb->itemText(i);
    } else {
        return 0;
    }
    const int n = items.size();
    if (n == 0)
        return -1;
    // The search begins after start and wraps round to it, as the list controls do.
    const int first = (start < 0 || start >= n) ? 0 : start + 1;
    // With n = 4 and start = 2, i runs through 3, 0, 1, 2, so the start item itself is tried last.
    // With start = 3, first is 4 and wraps to 0.
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        const QString& item = items.at(i);
        const bool hit = exact ? item.compare(text, Qt::CaseInsensitive) == 0
                               : item.startsWith(text, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

void StatusBar_EmbedProgressBar(QStatusBar* bar, QProgressBar* progress, int panel1)
{
    QWidget* panel = bar->findChild<QWidget*>(QStringLiteral("panel%1").arg(panel1));
    if (!panel)
        return;
    progress->setParent(bar);
    // The bar is laid over the panel, not put inside it. The geometry is copied once, so a later
    // resize of the panel is not followed until the next call.
    progress->setGeometry(panel->geometry());
    progress->raise();
    progress->update();
}

void Admin_List_SaveColumnWidths()
{
    try {
        MainWindow* w = mainWindow();
        const QString name = listNameForView(currentView);
        // A view without a list name saves nothing; an empty name passed on would store the widths
        // under the list's object name.
        if (w && !name.isEmpty())
            Listview_SaveColumnWidths(w->mainList(), name);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Admin_List_SaveColumnWidths"), e, ui::Icon::Critical);
    }
}

ui::ListView* MainWindow_List()
{
    MainWindow* w = mainWindow();
    return w ? w->mainList() : nullptr;
}

QWidget* MainWindow_DialogParent()
{
    MainWindow* w = mainWindow();
    return w ? w->dialogParent() : nullptr;
}

ui::ListRow* MainWindow_SelectedRow()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return nullptr;
    // With several rows selected, the caller gets only the first one the list reports.
    const QList<ui::ListRow*> rows = list->selectedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

} // namespace qv::admin
