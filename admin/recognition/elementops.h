#pragma once
// The element operations of the screen editor (add, edit, delete, paste a host API). Until the
// element dialog and its operations are built, these entry points only note their calls, with
// the same names and arguments, so the editor's commands can be followed.

#include "admin/recognition/editstate.h"

#include <QStringList>

#include <memory>

namespace qv::admin {

// row, col, text: the designer's selection (0, 0, "" from the editor).
void ScreenRecoMaint_Add(ScreenEditState& state, qint16 row, qint16 col, const QString& text);
// The designer's string or variable, else the selected row's element.
void ScreenRecoMaint_Update(ScreenEditState& state, const std::shared_ptr<clsRecoString>& recoString = {},
                            const std::shared_ptr<clsRecoVar>& recoVar = {});
void ScreenRecoMaint_Remove(ScreenEditState& state, const std::shared_ptr<clsRecoString>& recoString = {},
                            const std::shared_ptr<clsRecoVar>& recoVar = {});
// In "HostAPIs": a new host API from copiedHostAPI, through the dialog.
void ScreenRecoMaint_PasteHostAPI(ScreenEditState& state);

// The calls noted so far ("ScreenRecoMaint_Add Strings", ...), for tests.
QStringList& ScreenRecoMaint_NotedCalls();

} // namespace qv::admin
