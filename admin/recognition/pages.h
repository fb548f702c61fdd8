#pragma once
// The commands of the screen editor's page tab: add a page (after making sure the screen has a
// map), edit its description, copy it to a new device size or to the size copied last, and move
// it to another page number. Each works on the selected page of the editor's state, sets
// ChangesMade when it changed something and asks the editor to reload its list.

#include "admin/hostmodel/editstate.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace qv::admin {

// The device size of the last copy, 0 until one; kept for the rest of the run.
extern qint16 copyPageToRows;
extern qint16 copyPageToCols;

// How a design in the screen designer ended: the window did not open, the user left with "No",
// Save, or Save All (the editor then saves the whole screen).
enum class PageDesignResult { NotShown, Cancelled, Saved, SaveAll };

// Opens the designer on the page keyed pageKey just added. The designer installs it; while none
// is, a new page stays as added.
std::function<PageDesignResult(ScreenEditState& state, QString& mapFile, const QString& pageKey)>& screenRecoPageDesigner();

// mapFile: the screen's map, chosen first when it is blank or unknown. True when the designer of
// the new page asked for Save All.
bool ScreenRecoMaint_Reformat_Add(ScreenEditState& state, QString& mapFile);
void ScreenRecoMaint_Reformat_Edit(ScreenEditState& state);
void ScreenRecoMaint_Reformat_Copy(ScreenEditState& state);
void ScreenRecoMaint_Reformat_CopyTo(ScreenEditState& state);
void ScreenRecoMaint_Reformat_Move(ScreenEditState& state);

// "Copy Page to New Size" once a size is remembered, else "&Copy Page"; the second item's caption
// ("Copy Page to " + rows + "x" + cols), empty while no size is remembered.
QString ScreenRecoMaint_CopyPageCaption();
QString ScreenRecoMaint_CopyPageToCaption();

} // namespace qv::admin
