#pragma once
// The screen designer window: a captured host screen and, for a reformatted page, the page with
// its element list, edited with the mouse, the element dialog and the context menu. It works on
// a copy of the page and hands it back to the screen editor's state on Save or Save All. The
// model (layers, look-ups, checks, bands, menus) is below in admin/designer; this window draws it.

#include "admin/designer/canvasedit.h"
#include "admin/designer/layers.h"
#include "admin/designer/validate.h"
#include "admin/designer/ui/cellgrid.h"
#include "admin/designer/ui/guicontrols.h"
#include "admin/hostmodel/editstate.h"
#include "admin/recognition/pages.h"

#include <QDialog>
#include <QTimer>

class QAction;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollArea;
class QLabel;
class QProgressBar;

namespace qv::admin {

class frmScreenRecoElement;
class URLDownload;

// What the window is opened for. The screen-map modes, the tap-spot preview and the tile designer
// open the same window and plug in where the mode is switched on.
enum class DesignerMode { Reformat, MapManage, MapSelect, Preview, Tile };

// The element copied with Copy (a reference, as the menu keeps it) and the remembered colours and
// attributes per kind: kept for the program run.
extern std::shared_ptr<clsRefElement> elementClipboard;
struct RememberedLook {
    QString attributes;
    int foreIndex = 0;
    int backIndex = 0;
};
RememberedLook& rememberedLook(const QString& kind);

class frmScreenDesigner : public QDialog {
public:
    frmScreenDesigner(ScreenEditState& state, QWidget* parent = nullptr);
    ~frmScreenDesigner() override;

    // --- public state ---
    DesignerMode mode = DesignerMode::Reformat;
    bool ChangesMade = false;
    bool Cancel = false;
    bool editable = false;   // the page may be changed (the Save item is offered)
    std::shared_ptr<clsRefElement> selectedReformatElement;
    QString currentBackgroundColor = QStringLiteral("black");
    int rememberRow = 0;
    int rememberCol = 0;
    int fieldStartPos = 0;
    int fieldEndPos = 0;
    int popupCellIndex = 0;

    // The model the grids show.
    HostScreen host;
    DesignPage page;

    // A mode set up from outside (the tile designer) answers the File menu and the layout itself.
    struct ModeHooks {
        std::function<void()> save, saveAll, exit;
        std::function<bool()> render;
    };
    ModeHooks modeHooks;
    // The scrolled canvas the grids and the element list sit on.
    QWidget* canvas() const { return canvas_; }
    // Sizes the window to the canvas within the screen and keeps it on the screen.
    void fitWindow();
    // Hides the window from code (Save, Exit): cancelled or not.
    void closeByCode(bool cancelled);

    // Opens on the editor's strings, variables or page (pageKey) with the map named mapFile; false
    // when the map is missing (after its message) or the page cannot be set up.
    bool open(const QString& mapFile, const QString& pageKey, bool pageJustAdded);
    // Lays the window out again from the model (font, orientation, refresh).
    bool RenderDialog();
    // Draws the host grid from the loaded map.
    void ScreenReco_Design_RenderHost();

    // File menu.
    void mnuFileSave_Click();
    void mnuFileSaveAll_Click();
    void mnuFileExit_Click();
    void mnuFileFont_Click();
    void setBackgroundColour(int index);
    // The warning that a plain background may clash with the host's graphical colours.
    void warnBackgroundConflict();
    void setOrientation(bool horizontal);
    bool horizontal() const { return horizontal_; }

    // Page elements.
    void Element_Add(const QString& kind, int cellIndex, const std::shared_ptr<clsRefElement>& templ = nullptr);
    void Element_Update();
    void Element_Remove();
    void InitialCursor_Click();
    void Highlight(const std::shared_ptr<clsRefElement>& element, bool on);
    void HighlightAll();

    // The context menu as the last opening showed it; opening it runs the command chosen.
    QMenu* popEditor = nullptr;
    QList<MenuEntry> menuShown;
    MenuContext menuContext = MenuContext::EmptyPageCell;
    // Tests pick the item here instead of a pop-up (nullopt: the menu is closed without a choice).
    static std::function<std::optional<MenuItem>(frmScreenDesigner&)>& menuDriver();

    CellGrid* hostGrid = nullptr;
    CellGrid* pageGrid = nullptr;
    QListWidget* lvElements = nullptr;
    QLabel* status = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAll = nullptr;
    QAction* mnuFileBackground = nullptr;
    QAction* mnuFileBackgroundGUIImage = nullptr;
    QAction* mnuFileFont = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuViewElements = nullptr;
    QAction* mnuViewOrientation = nullptr;
    QAction* mnuViewHorizontal = nullptr;
    QAction* mnuViewVertical = nullptr;
    QAction* mnuViewUnderlineInput = nullptr;
    QAction* mnuViewRefresh = nullptr;
    QAction* mnuVelmora = nullptr;
    QAction* mnuVelmoraLoadDynamic = nullptr;
    QAction* mnuBackgroundColor[8] = {};
    QMenu* mnuFile = nullptr;
    QMenu* mnuView = nullptr;
    QTimer tmrBlink;
    QTimer tmrPopup;

    // Preview mode: the map list's row choice (mouse or keys) and double click go to the preview;
    // the map chosen when a preview was last closed comes from the placement record.
    QString rememberedPreviewScreen;
    qint64 previewLoadTimestamp = 0;
    bool previewShowButtons = true;
    std::function<void(QListWidgetItem*)> previewMapClick;
    std::function<void(QListWidgetItem*)> previewDoubleClick;

    // The page being designed and its list mode.
    std::shared_ptr<clsRefScreen> thisRefScreen;
    bool pageDesign() const;
    int serverBuild() const;

    // The status line text for a cell of a grid of cols columns.
    void updateStatus(int index, int displayCols);

    // --- graphical elements ---
    // The control pools laid over the page grid.
    GuiPool* guiLabel = nullptr;
    GuiPool* guiButton = nullptr;
    GuiPool* guiCopyBlockButton = nullptr;
    GuiPool* guiField = nullptr;
    GuiPool* guiImage = nullptr;
    // Colour list indexes last used for a graphical label; -1 when the window opens on a page.
    int lastForeColorIndex = -1;
    int lastBackColorIndex = -1;
    // The picture download of graphical images and the background, and its two flags.
    URLDownload* urlDownload = nullptr;
    QProgressBar* pbarRenderStatus = nullptr;   // shown in the status bar's second panel while it runs
    bool DownloadComplete = false;
    bool DownloadFailed = false;
    // The local file of the graphical background being painted; cleared to fetch it again.
    QString guiBGFileName;
    // Tool tips of generated tap-spot buttons by element key.
    QHash<QString, QString> buttonTips;
    GuiControl* ScreenReco_Design_Element_NewGUILabel() { return guiLabel->take(); }
    GuiControl* ScreenReco_Design_Element_NewGUIButton() { return guiButton->take(); }
    GuiControl* ScreenReco_Design_Element_NewGUICopyBlockButton() { return guiCopyBlockButton->take(); }
    GuiControl* ScreenReco_Design_Element_NewGUIField() { return guiField->take(); }
    GuiControl* ScreenReco_Design_Element_NewGUIImage() { return guiImage->take(); }
    void ScreenReco_Design_Element_Configure_GUILabel(GuiControl* label, const clsRefElement& e);
    void ScreenReco_Design_Element_Configure_GUIButton(GuiControl* button, const clsRefElement& e);
    void ScreenReco_Design_Element_Configure_GUIField(GuiControl* field, const clsRefElement& e);
    void ScreenReco_Design_Element_Configure_GUICopyBlockButton(GuiControl* button, int col, int row, int width);
    void ScreenReco_Design_Element_Configure_GUIImage(GuiControl* box, clsRefElement& e);
    void ScreenReco_Design_Element_AddCopyBlockButtons(const clsRefElement& block);
    // The element a control shows (a copy-block button: its copy block), nullptr when none.
    std::shared_ptr<clsRefElement> ScreenReco_Design_GetGUIReformatElement(const GuiControl& control) const;
    // The control that shows an element, nullptr when none.
    GuiControl* controlOf(const clsRefElement& e) const;
    // The page's graphical background (a picture, a plain colour or none) behind the page grid.
    void ScreenReco_Design_PaintBackground();
    // Every graphical control released and bound again to the page's graphical elements.
    void ScreenReco_Design_RenderGraphics();
    // Dynamic content: the option window, then the generation (the page is emptied only once the
    // user confirmed).
    void ScreenReco_Design_LoadDynamicContentPreview();
    void ScreenReco_Design_LoadDynamicContentProcess(const QString& selection);
    // The program folder's images folder, ending in "/".
    static QString imagesFolder();

    void setMapFile(const QString& mapFile) { mapFile_ = mapFile; }
    // Shows the window modally until Save, Save All or Exit hides it (tests drive it instead).
    void showModal();
    static std::function<void(frmScreenDesigner&)>& modalDriver();
    // Keeps the placement with the orientation as its extra text.
    void saveLayout();
    bool savedAll() const { return saveAll_; }

    // Mouse handlers, public so that tests drive them as the grids would.
    void hostPress(int cell, Qt::MouseButton button);
    void hostMove(int cell, QPoint pos, bool leftHeld);
    void hostRelease(int cell);
    void hostDoubleClick(int cell);
    void pagePress(int cell, Qt::MouseButton button, QPoint pos);
    void pageMove(int cell, QPoint pos);
    void pageRelease(QPoint pos);
    void pageDoubleClick(int cell);
    void listPress(QListWidgetItem* item, Qt::MouseButton button);

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void build();
    void layoutGrids();
    void loadFont();
    void ListLoad();
    void openMenu(MenuContext context, const std::shared_ptr<clsRefElement>& element);
    void runMenu(MenuItem item);
    void deferred(const QString& word);
    void runPending();
    void blinkTick();
    void restorePopupCell();
    void drawElement(const clsRefElement& e, bool remove);
    void storePage();
    bool storeNew(const clsRefElement& fresh, const std::shared_ptr<clsRefElement>& replaced);
    bool hostDesignStrings() const;
    QString emulation() const;
    bool vtHost() const;
    bool dialogCheck();
    void readBack(frmScreenRecoElement& d, const QString& kind, qint16 row, qint16 col, clsRefElement& e, bool update);
    void buildGraphics();
    void graphicalAdd(const QString& kind, int cellIndex, const std::shared_ptr<clsRefElement>& templ);
    void graphicalUpdate(const std::shared_ptr<clsRefElement>& old);
    void setUpGraphical(frmScreenRecoElement& d, const QString& kind, const QString& caption, int row, int col,
                        const clsRefElement* from, bool update);
    void readBackGraphical(frmScreenRecoElement& d, const QString& kind, clsRefElement& e);
    void guiPress(GuiControl& c, QMouseEvent* e);
    void guiMove(GuiControl& c, QMouseEvent* e);
    void guiRelease(GuiControl& c, QMouseEvent* e);
    void guiDoubleClick(GuiControl& c);
    // Waits for the running download; false when it did not complete (timedOut tells why).
    bool waitForDownload(const QString& url, const QString& file, bool* timedOut = nullptr);
    frmScreenRecoElement* dialog_ = nullptr;
    std::shared_ptr<clsRefElement> updating_;   // the element the open dialog updates
    QString mapFile_;
    bool saveAll_ = false;

    ScreenEditState& state_;
    QScrollArea* scroll_ = nullptr;
    QWidget* canvas_ = nullptr;
    bool horizontal_ = false;
    bool closingByCode_ = false;
    QFont cellFont_;
    QString pendingCommand_;
    // Host-grid band.
    bool selecting_ = false;
    bool selectionMoved_ = false;
    int anchorCell_ = -1;
    int bandEnd_ = -1;
    // The marked page cell while its menu is open.
    bool popupMarked_ = false;
    std::shared_ptr<clsRecoString> popupRecoString_;
    std::shared_ptr<clsRecoVar> popupRecoVariable_;
    // Drag of a page element.
    bool dragArmed_ = false;
    bool dragging_ = false;
    std::shared_ptr<clsRefElement> dragElement_;
    QPoint dragOffset_;
    int dragCols_ = 1;
    int dragRows_ = 1;
    DragCell dragCell_;
};

// Opens the designer on the editor's state as the screen editor's "Design" and its new-page
// command do; mapFile may be chosen on the way (blank or unknown). pageKey: the page to design
// (Reformatting), empty for strings and variables.
PageDesignResult ScreenReco_Design_Open(ScreenEditState& state, QString& mapFile, bool pageJustAdded,
                                        const QString& pageKey);

// The font list editor of a graphical label or tile button ("guilabel_fonts"): true when the
// list was changed (fonts then holds it).
bool Design_SelectFonts(QString& fonts);

// Makes this window the one the screen editor opens.
void installScreenDesigner();

} // namespace qv::admin
