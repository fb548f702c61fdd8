#pragma once
// The preview of a recognition import in the list-editor form: one row per screen of the file
// with its check box, the screen and map names editable in place, duplicates red and maps green
// (new to the server) or amber (the server has one of that name); "&Import" or "&Cancel".

#include "admin/recognition/recoexport.h"

#include <QDialog>

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmRecoImportPreview : public QDialog {
public:
    explicit FrmRecoImportPreview(RecoImportPreview& preview, QWidget* parent = nullptr);
    ui::ListView* list() const { return list_; }
    // Takes the rows' checks and names back into the preview.
    void takeRows();
    // "&Import".
    void importClicked();

private:
    RecoImportPreview& preview_;
    ui::ListView* list_ = nullptr;
};

// Shows the window modally; true for "&Import".
bool ScreenReco_ShowImportPreview(RecoImportPreview& preview);

} // namespace qv::admin
