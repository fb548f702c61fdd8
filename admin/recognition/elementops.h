#pragma once
// Adding, editing, pasting and deleting the elements of the screen the recognition screen editor
// holds (its ScreenEditState): each operation sets up the element dialog's form for the editor's
// list mode, shows the dialog once, and after OK with changes builds or updates the element in
// the working collections; it sets ChangesMade and asks the editor to reload its list.

#include "admin/hostmodel/editstate.h"
#include "admin/recognition/elementform.h"

#include <functional>
#include <memory>

namespace qv::admin {

// Shows the element dialog on form, modally; the user's edits, Cancel and ChangesMade are left in
// form. The dialog's library installs the real one; tests install their own. Without one the
// dialog counts as cancelled.
using ElementDialogRunner = std::function<void(ElementForm& form, const ScreenEditState& state)>;
void setElementDialogRunner(ElementDialogRunner runner);
void runElementDialog(ElementForm& form, const ScreenEditState& state);

// The scan-key mnemonics offered as scan prefixes and suffixes (description, mnemonic), loaded on
// first use.
MnemonicTable& elementScanKeys();

// Makes the key-mnemonic table of an emulation current: "VT..." counts as "VT", "ZARN" as "Zarn";
// any other emulation leaves the current table.
void ScreenRecoMaint_SelectKeyTable(const QString& emulation);

// row, col, text: the designer's selection (0, 0, "" from the editor).
void ScreenRecoMaint_Add(ScreenEditState& state, qint16 row, qint16 col, const QString& text);
// The designer's string or variable, else the selected row's element.
void ScreenRecoMaint_Update(ScreenEditState& state, const std::shared_ptr<clsRecoString>& recoString = {},
                            const std::shared_ptr<clsRecoVar>& recoVar = {});
void ScreenRecoMaint_Remove(ScreenEditState& state, const std::shared_ptr<clsRecoString>& recoString = {},
                            const std::shared_ptr<clsRecoVar>& recoVar = {});
// In "HostAPIs": a new host API from copiedHostAPI, through the dialog.
void ScreenRecoMaint_PasteHostAPI(ScreenEditState& state);

// Removes the page keyed pageKey and moves every later page of its device size down by one
// (number and key), so the pages of a size stay without gaps.
void ScreenRecoMaint_RemovePage(colRefScreens& pages, const QString& pageKey);

} // namespace qv::admin
