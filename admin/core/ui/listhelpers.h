#pragma once
// Helpers every list of the administrator shares: column widths and positions kept in the INI
// file, the stored sort setting and the star on the sorted column, the typed sort, selection
// counting, the right-click rule, finding a string in a list or combo box, and a progress bar
// placed inside a status-bar panel.

#include <QPoint>
#include <QtCore/qnamespace.h>
#include <QString>
#include <initializer_list>
#include <optional>

class QProgressBar;
class QStatusBar;
class QWidget;

namespace qv::ui {
class ListRow;
class ListView;
}

namespace qv::admin {

// The main window's list and the parent of the dialogs its views open (null without a main
// window), and the first selected row of that list (null without one).
ui::ListView* MainWindow_List();
QWidget* MainWindow_DialogParent();
ui::ListRow* MainWindow_SelectedRow();

// Stored width (twips) of the 1-based column, else defaultWidth. An empty listName is replaced,
// in the caller's variable too, by the list's object name.
double Listview_GetColumnWidth(ui::ListView* list, int index1, double defaultWidth, QString& listName);
// One column a view adds: its header, default width (twips), the tag its sort and rows read, and
// its alignment.
struct ListColumn {
    const char* header;
    double width;
    const char* tag;
    Qt::Alignment align = Qt::AlignLeft;
};
// Adds a column at the width stored for it under listName; without one at defaultWidth (twips),
// widened where its header (with the sort mark) would not show whole. Gives its index.
int Listview_AddColumn(ui::ListView* list, const QString& header, double defaultWidth, Qt::Alignment align,
                       const QString& tag, QString& listName);
// Adds the columns in order, each as Listview_AddColumn does.
void Listview_AddColumns(ui::ListView* list, QString listName, std::initializer_list<ListColumn> columns);
// Stores the widths (and, for the lists that keep it, the order) of the list's columns.
void Listview_SaveColumnWidths(ui::ListView* list, QString listName);
// The same for the main list under the name of currentView, before a view rebuilds it.
void Admin_List_SaveColumnWidths();
// Applies "column" or "column~order" (empty = column 1 ascending) and marks the header.
void ListView_SetSortAndOrder(ui::ListView* list, const QString& setting);
// One "*" behind the header of the sorted column, none behind the others.
void ListView_IndicateSortColumn(ui::ListView* list);
// Sorts by the 1-based header index with the type named by the header's tag, toggling the order
// unless toggle is given and false.
void ListView_SuperSort(ui::ListView* list, int headerIndex1, std::optional<bool> toggle = std::nullopt);
int mListview_CountSelections(ui::ListView* list);
// A right click on an unselected row or on empty space clears the selection; on a selected row
// it keeps the (multiple) selection.
void ListView_ProcessRightClick(ui::ListView* list, const QPoint& viewportPos);
// Index of the first item from after start (wrapping; -1 = from the top) whose text begins with
// (or, exact, equals) text, ignoring case; -1 when none; 0 for a control that is neither a list
// box nor a combo box.
int ListBoxFindString(QWidget* control, const QString& text, int start, bool exact);
// Puts the progress bar over the 1-based panel of the status bar.
void StatusBar_EmbedProgressBar(QStatusBar* bar, QProgressBar* progress, int panel1);

} // namespace qv::admin
