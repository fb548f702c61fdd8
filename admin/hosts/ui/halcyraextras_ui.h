#pragma once
// The Host API dialog's parameter commands: a double-click on a parameter opens the editor its
// value type asks for; "+" adds a user parameter through the text editor.

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmHalcyraApiMaint;

// The editor of the selected row of one of the dialog's parameter lists (required, optional).
void mHalcyraApi_Extra_Edit(FrmHalcyraApiMaint& dialog, ui::ListView* list);
// The text editor of the selected user parameter.
void mHalcyraApi_Extra_EditText(FrmHalcyraApiMaint& dialog, ui::ListView* list);
// A new user parameter.
void mHalcyraApi_Extra_AddUser(FrmHalcyraApiMaint& dialog);

} // namespace qv::admin
