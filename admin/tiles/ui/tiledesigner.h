#pragma once
// The way into the tile designer (the screen designer's tile mode). The designer edits the
// working collection it is given (a copy: the collection read stays as it was) starting on the
// working page, runs the collection check and the save itself on Save Changes, and stays open
// with its changes when the upload fails. It answers whether the collection was saved.

#include "admin/tiles/tilemodel.h"

#include <memory>

namespace qv::admin {

// changesMade: the collection counts as changed from the start (a pasted collection).
// Not built yet: notes its call in designerCalls() as
// "BrioPanels_DesignWindow(id,rows,cols,pages,changed)" and answers false (nothing saved).
bool BrioPanels_DesignWindow(const std::shared_ptr<clsTileCol>& working, const std::shared_ptr<clsTilePage>& page,
                             bool changesMade);

} // namespace qv::admin
