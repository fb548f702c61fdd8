#pragma once
// What the screen editor's element list shows in each list mode: its list name, columns and rows
// (in the order the list keeps them), the pop-up menu's items, and the reordering of host APIs
// and auto-responses whose row order is the order the client runs them.

#include "admin/hostmodel/editstate.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

struct ElementColumn {
    QString key;
    QString heading;
    double width;   // default, twips
    bool right;     // right-aligned
};
struct ElementRow {
    QString key;
    QStringList texts;   // the row's text first
};

// "lvElements_Strings", ... "lvElements_Reformat".
QString ScreenRecoMaint_ListName(const QString& listMode);
QList<ElementColumn> ScreenRecoMaint_Columns(const QString& listMode);
QList<ElementRow> ScreenRecoMaint_Rows(const ScreenEditState& state, int serverBuild);

// The Host API and Arguments columns of a host API row.
void ScreenRecoMaint_HostAPIColumns(const clsRecoHostAPI& api, int serverBuild, QString& apiColumn, QString& arguments);

// The items of the pop-up menu for a list mode, a selected row (rowIndex, -1: none) of rowCount.
struct ElementMenuState {
    bool copyPage = false, copyPageEnabled = false;
    bool copyPageTo = false;
    bool movePage = false;
    bool moveUpDown = false, moveUpEnabled = false, moveDownEnabled = false;
    bool copyPaste = false, copyEnabled = false, pasteEnabled = false;
    bool separator0 = false;
    bool editEnabled = false;   // Edit and Delete
    bool designEnabled = false;
};
ElementMenuState ScreenRecoMaint_MenuState(const QString& listMode, int rowIndex, int rowCount, bool copyPageToKnown);

// Moves the host API or auto-response at row from (0-based) to row to and renumbers every
// element's index to its row; true when something moved (ChangesMade set).
bool ScreenRecoMaint_MoveElement(ScreenEditState& state, int from, int to);
// A row dragged from sourcePosition (1-based) and dropped on row target (0-based, -1: none): it
// ends directly before the row it was dropped on.
bool ScreenRecoMaint_DropElement(ScreenEditState& state, int sourcePosition, int target);

} // namespace qv::admin
