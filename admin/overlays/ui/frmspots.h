#pragma once
// The tap-spot collection editor: the collection's name, its four settings and its spots, with the
// spot commands of its "&Spots Entries" menu (each through the key editor in its tap-spot modes).
// It works on the shared state of admin/overlays/tapspots.h and saves through Spots_Save.

#include "admin/keyboards/ui/dialogsupport.h"

#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTimer;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmSpots : public CommandDialog {
public:
    explicit FrmSpots(QWidget* parent = nullptr);
    ~FrmSpots() override;

    QString Mode = QStringLiteral("Add");   // "Add" (new or pasted) or "Update"
    bool ChangesMade = false;
    QString copyBackgroundColor, copyCaptionColor, copyBorderColor, copyCaptionAlignment;
    bool reservedName = false;               // the name box shows a reserved collection

    QGroupBox* frSpotCollection = nullptr;
    QLineEdit* tCollectionName = nullptr;
    QGroupBox* frSpotSettings = nullptr;
    QLineEdit* tDelimiters = nullptr;
    QComboBox* cmbFillShortNumbers = nullptr;
    QCheckBox* ckTapNumbers = nullptr;
    QCheckBox* ckAllowMouseMove = nullptr;
    ui::ListView* lvSpots = nullptr;
    QTimer* tmrPopup = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveSeparator = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuPreview = nullptr;
    QAction* mnuPreviewSeparator = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* popEditor = nullptr;
    QAction* popAdd = nullptr;
    QAction* popEdit = nullptr;
    QAction* popDelete = nullptr;
    QAction* popCopySpot = nullptr;
    QAction* popPasteSpot = nullptr;
    QAction* popCopyAttributes = nullptr;
    QAction* popPasteAttributes = nullptr;
    QAction* popLoadDefaults = nullptr;

    // The settings shown from the shared state; enabled only with editable.
    void showSettings(bool editable);
    // Menus by mode and rights; run once the opening state is set.
    void Form_Load();
    bool editingAllowed() const;
    bool graphical() const;   // the delimiters box is empty
    // The stored name the default rows and the mnemonic table go by.
    QString storedName() const;

    void Spots_ListSetup();
    void Spots_ListLoad();
    bool Spots_Validate();

    void mnuSave_Click();
    void mnuExit_Click();
    void mnuExport_Click();
    void mnuPreview_Click();
    void tDelimiters_Change();
    // Enables the pop-up's items for the current selection (what a right click does before showing it).
    void preparePopup();
    // Stores a deferred verb and starts tmrPopup; tmrPopup_Timer runs it.
    void runDeferred(const QString& verb);
    void tmrPopup_Timer();
    void lvSpots_DblClick();
    void copySpot();

protected:
    void closeRequested() override { mnuExit_Click(); }

private:
    void resizeEvent(QResizeEvent* e) override;
    void popupRequested(const QPoint& pos);
    QString spotsPopMode;
    bool saving_ = false;
};

// The preview of the open collection over the server's screen maps, installed by the designer; unset,
// the editor offers no "&Preview".
std::function<void(const QString& collectionName)>& spotsPreviewer();

// The spot commands of the editor's menu (the spot dialog through KeyMaint_Show).
void SpotMaint_Add(FrmSpots& editor);
void SpotMaint_Update(FrmSpots& editor);
void SpotMaint_Paste(FrmSpots& editor);
void SpotMaint_Remove(FrmSpots& editor);
void SpotMaint_ColorsCopy(FrmSpots& editor);
void SpotMaint_ColorsPaste(FrmSpots& editor);
void SpotMaint_LoadDefaults(FrmSpots& editor);

} // namespace qv::admin
