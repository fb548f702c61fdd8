#pragma once
// Printing a profile sheet: straight to the printer ("&Print") or in the print preview ("Print
// P&review"), whose print button prints it or writes a PDF file.

#include "admin/profiles/ui/profilesheet.h"

class QWidget;

namespace qv::admin {

// False when nothing was printed (refused, cancelled or failed; the reason has been shown).
bool Marrowset_Profile_PrintPreview(const SheetInput& in, bool printDirectly, QWidget* parent);

} // namespace qv::admin
