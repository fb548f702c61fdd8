#pragma once
// The parts of the list helpers that need no widget: the INI keys of a list's column widths and
// positions, the stored sort setting and the value conversions of hexadecimal and time cells.

#include <QString>
#include <QtGlobal>

namespace qv::admin {

// "View_" + the list name without its first two characters ("lvServers" -> "View_Servers").
QString listSection(const QString& listName);
// "ColumnWidth" / "ColumnPosition" + the 1-based column index.
QString columnWidthKey(int index1);
QString columnPositionKey(int index1);
// List name under which the main list keeps its columns for a view; empty = nothing is kept.
QString listNameForView(const QString& view);
// Lists whose column order is kept: lvConnections, lvManagedDevices and every lvUsage* list.
bool listKeepsPositions(const QString& listName);

// Stored width of a column (twips), or defaultWidth when the key is absent; a stored text that is
// not a number gives 0.
double storedColumnWidth(const QString& iniFile, const QString& listName, int index1, double defaultWidth);
// True when the current width differs from the stored one once both are rounded to whole twips.
bool widthNeedsSaving(double currentWidth, double storedWidth);

// A stored sort setting "column" or "column~order"; empty = column 1 ascending.
struct SortSetting {
    int column = 1;   // 0-based sort key
    int order = 0;    // 0 ascending, 1 descending
};
SortSetting parseSortSetting(const QString& text);
QString formatSortSetting(int column, int order);

// Hexadecimal text ("&hFF", "0x100", "1F") as exact decimal digits; more than 23 characters
// (after the prefix) gives "0"; characters that are not hex digits count as 0.
QString Hex2Dec(const QString& text);
// "h:mm:ss.mmm" as seconds; the last three characters are the milliseconds.
double Time2Dec(const QString& text);

// Removes one trailing "*" (the sort mark) from a header text.
QString headerWithoutMark(const QString& header);

} // namespace qv::admin
