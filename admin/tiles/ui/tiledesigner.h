#pragma once
// The tile designer: the screen designer's window in its tile mode. A controller plugged into the
// window draws the collection's grid on the window's page canvas, puts the collection settings and
// the page list below it, shows the working page's buttons as controls over the grid and answers
// the window's File menu (Save Changes runs the collection check and the save itself and stays
// open with its changes when the upload fails; the Save All item exports).
//
// The designer works on the working collection it is given (a copy: the collection read stays as
// it was) and on a working page that holds buttons of its own, so a changed page is stored into
// the collection or thrown away as a whole.

#include "admin/tiles/tilemodel.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::admin {

class frmScreenDesigner;
class frmScreenRecoElement;
class TileDesigner;

// One `tileButton` control: a button of the working page drawn over its cells. Its tag is the
// button's row as two digits and column as three ("03012"); a hidden control with an empty tag is
// free for the next button shown.
class TileButtonControl : public QWidget {
public:
    TileButtonControl(TileDesigner& designer, int index, QWidget* parent);
    int index() const { return index_; }
    QString tag;
    int fontSize = 0;         // 2160: a fill caption still to be fitted by the painting
    QString fontName;
    bool highlighted = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TileDesigner& designer_;
    int index_;
};

class TileDesigner {
public:
    TileDesigner(frmScreenDesigner& window, std::shared_ptr<clsTileCol> collection,
                 std::shared_ptr<clsTilePage> page);
    ~TileDesigner();
    TileDesigner(const TileDesigner&) = delete;
    TileDesigner& operator=(const TileDesigner&) = delete;

    // The designer open now (tests reach it from the window's modal driver); null when none.
    static TileDesigner* current();
    // Tests pick a pop-up item here by its object name ("" closes the menu without a choice); the
    // menu holds every item, hidden or disabled as the context wants.
    static std::function<QString(QMenu&)>& menuDriver();

    frmScreenDesigner& window;
    // The collection changed (settings, pages, a stored page); the working page's pending changes
    // are the window's ChangesMade.
    bool tileChangesMade = false;
    bool editable = false;
    // The collection reached the server.
    bool saved = false;
    std::shared_ptr<clsTileElement> selectedTileElement;
    int popupCellIndex = 0;

    // The settings frame and the page list.
    QGroupBox* frTile = nullptr;
    QLabel* lblTileID = nullptr;
    QLineEdit* txtTileName = nullptr;
    QLineEdit* txtTileRows = nullptr;
    QLineEdit* txtTileCols = nullptr;
    QCheckBox* ckTileHUpscale = nullptr;
    QCheckBox* ckTileVUpscale = nullptr;
    QComboBox* cmbTileHAlign = nullptr;
    QComboBox* cmbTileVAlign = nullptr;
    QTreeWidget* lvPages = nullptr;
    QList<TileButtonControl*> tileButton;
    // The page grid's layers (the canvas reads them).
    QString textLayer, colourLayer, attributeLayer;

    // --- layout -----------------------------------------------------------------------------
    bool BrioPanels_Design_RenderDialog(bool fillSettings, bool loadPages);
    void BrioPanels_Design_SetupTiles();
    void BrioPanels_Design_RenderTiles();
    void BrioPanels_Design_RenderElements();

    // --- settings ---------------------------------------------------------------------------
    // Leaving the rows (rows true) or columns field.
    void sizeFieldLeft(bool rows);
    bool BrioPanels_ValidateSize();

    // --- pages ------------------------------------------------------------------------------
    void BrioPanels_Design_Pages_ListSetup();
    void BrioPanels_Design_Pages_ListLoad();
    // A click on a row of the page list: the page switch.
    void lvPages_Click();
    void lvPages_LostFocus();
    // A mouse press on the page list at row (null: empty space).
    void lvPages_MouseDown(QTreeWidgetItem* row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void BrioPanels_Design_Page_Add(const clsTilePage* source);
    void BrioPanels_Design_Page_Edit();
    void BrioPanels_Design_Page_Remove();
    void popPageMove_Click(int step);
    void pageCopy();
    void pagePaste();
    bool BrioPanels_ValidatePasteSize();
    // Drag and drop in the page list: whether a drag may start (false once after the question of
    // a page switch), and a drop of row source on row target (1-based; 0: no row there).
    bool lvPages_OLEStartDrag();
    void lvPages_OLEDragDrop(int source, int target);

    // --- buttons ----------------------------------------------------------------------------
    void BrioPanels_Design_Element_Configure_TileButton(TileButtonControl* control, const clsTileElement& button);
    TileButtonControl* BrioPanels_Design_Element_NewTileButton();
    void ScreenTiles_Design_Element_Render(const std::shared_ptr<clsTileElement>& button, bool remove);
    void BrioPanels_Design_Element_Highlight(const std::shared_ptr<clsTileElement>& button, bool on);
    std::shared_ptr<clsTileElement> BrioPanels_Design_GetTileElement(const QString& type, int index) const;
    void BrioPanels_Design_Element_Add(const QString& type, int cellIndex, const clsTileElement* source);
    void BrioPanels_Design_Element_Update();
    bool BrioPanels_Design_Element_Validate();
    bool BrioPanels_Design_Element_ValidateClass(int row, int col, const clsTileElement& button);
    void BrioPanels_Design_Element_Remove();
    void BrioPanels_Design_Elements_RemoveAll();
    void BrioPanels_Design_Elements_ListSetup();
    void BrioPanels_Design_Elements_ListLoad();
    // The control shown for a button (null when none).
    TileButtonControl* controlOf(const clsTileElement& button) const;
    void paintButton(TileButtonControl& control);

    // Mouse on the grid, the buttons and the element list (positions in the control's pixels).
    void gridPress(int cell, Qt::MouseButton button);
    void tileButton_MouseDown(TileButtonControl& control, Qt::MouseButton button, QPoint pos,
                              Qt::KeyboardModifiers modifiers);
    void tileButton_MouseMove(TileButtonControl& control, QPoint pos, bool leftHeld);
    void tileButton_MouseUp(TileButtonControl& control, QPoint pos);
    void tileButton_DblClick(TileButtonControl& control);
    void elementsPress(QListWidgetItem* item, Qt::MouseButton button);

    // --- the window's File menu -------------------------------------------------------------
    void save();
    void exportCollection();
    void exit();

    // The deferred command waiting for the timer, run now (tests).
    void runPending();

private:
    void build();
    void deferred(const QString& word);
    QString popup(const QStringList& shown, const QStringList& enabled);
    void buttonMenu();
    void addMenu();
    bool askPending();
    void storeButton(const clsTileElement& fresh);
    clsTileElement readDialog() const;
    void fillDialog(frmScreenRecoElement& d, const QString& title, const clsTileElement& from, int row, int col);
    void settingChanged();
    QTreeWidgetItem* pageRow(const QString& key) const;
    void renumberRows();

    std::shared_ptr<clsTileCol> col_;
    QTimer tmrPopup_;
    QString pending_;
    frmScreenRecoElement* dialog_ = nullptr;
    std::shared_ptr<clsTileElement> updating_;
    bool refuseDrag_ = false;
    bool filling_ = false;
    // A press on a button control arms its drag.
    QPointer<TileButtonControl> pressed_;
    bool dragging_ = false;
    QPoint grab_;
    int dragRow_ = 1;
    int dragCol_ = 1;
};

// Opens the designer on working (page: its working page) and runs it until it is left.
// changesMade: the collection counts as changed from the start (a pasted collection). True when
// the collection was saved to the server.
bool BrioPanels_DesignWindow(const std::shared_ptr<clsTileCol>& working, const std::shared_ptr<clsTilePage>& page,
                             bool changesMade);

} // namespace qv::admin
