#pragma once
// The preview of a recognition import in the shared list-editor window, mode "reco_import": one
// row per screen of the file with its check mark, duplicates red, maps green (new to the server)
// or gold (the server has one of that name); screens and maps renamed from the "&Edit" menu.

#include "admin/core/ui/listeditor.h"
#include "admin/recognition/recoexport.h"

namespace qv::admin {

// The mode's rules against the list's working copy.
ListEditorMode ScreenReco_ImportMode(const colRecoScreens& theseScreens);

// Shows the preview modally; the rows' checks and names come back into preview. True for
// "&Import".
bool ScreenReco_ShowImportPreview(RecoImportPreview& preview, const colRecoScreens& theseScreens);

} // namespace qv::admin
