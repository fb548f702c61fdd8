#pragma once
// The list-editor window: one modal window with one list that several features reuse to keep or
// choose a short list (address translations, alternate keyboards, dynamic-screen settings,
// import previews). The window supplies the frame: its menus, the right-click pop-ups, check
// boxes with the red-row rule, the deferred Add/Delete verbs and the closing rules. What a mode
// does beyond that is its ListEditorMode, defined once beside the feature that opens it.
//
// A caller builds the window with its mode, sets caption, menus, columns and rows, calls
// showModal(), then reads ChangesMade and the list (or its own working copy) and deletes the
// window.

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QTimer;

namespace qv::ui {
class ListRow;
class ListView;
} // namespace qv::ui

namespace qv::admin {

class FrmNAT;

// Pure red marks a row that cannot be taken (or, in an import preview, a duplicate).
bool isRedRow(const ui::ListRow* row);
void setRowRed(ui::ListRow* row, bool red);

struct ListEditorMode {
    QString word;   // the mode word, also FrmNAT::formMode

    // What a right-click on the list opens.
    enum class RightClick {
        EditMenu,   // the "&Edit" pop-up, only with a selected row
        Editor,     // the pop-up editor (Add New / Delete ...), when editorAllowed says so
        None        // nothing
    };
    RightClick rightClick = RightClick::EditMenu;
    std::function<bool()> editorAllowed;   // unset: always

    // The pop-up editor's commands; Add New and Delete run deferred, after the menu closed.
    std::function<void(FrmNAT&)> add;
    std::function<void(FrmNAT&)> remove;
    std::function<void(FrmNAT&)> copy;
    std::function<void(FrmNAT&)> paste;

    // Double-click on a row. Unset: "&Select" in a mode with check boxes, else nothing.
    std::function<void(FrmNAT&, ui::ListRow*)> doubleClick;
    // A row was checked (by click or "&Select"). Unset: a red row is unchecked again at once.
    std::function<void(FrmNAT&, ui::ListRow*)> rowChecked;
    // "&Select" leaves a red row alone (its caption stays "&Select", disabled).
    bool redRowsLocked = false;

    // "Change Screen &Name" and "Change &Map Name" of the "&Edit" menu.
    std::function<void(FrmNAT&, ui::ListRow*)> changeScreenName;
    std::function<void(FrmNAT&, ui::ListRow*)> changeMapName;

    // "&Save Changes": false clears ChangesMade before the window hides.
    std::function<bool()> saveAllowed;
    // The list's column widths are kept under this name when the window goes; empty: not kept.
    QString columnWidthsName;
};

class FrmNAT : public QDialog {
public:
    explicit FrmNAT(ListEditorMode mode, QWidget* parent = nullptr);
    ~FrmNAT() override;

    const QString formMode;
    bool ChangesMade = false;

    ui::ListView* lvNAT = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveSep = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* popEditor = nullptr;      // "&NAT Entries"; callers may recaption it
    QAction* popAdd = nullptr;
    QAction* popDelete = nullptr;
    QAction* popSep = nullptr;
    QAction* popCopy = nullptr;
    QAction* popPaste = nullptr;
    QMenu* mnuProcess = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuCancel = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuSelect = nullptr;
    QAction* mnuEditSep = nullptr;
    QAction* mnuEditScreen = nullptr;
    QAction* mnuEditMap = nullptr;
    QTimer* tmrPopup = nullptr;

    // Shows or hides a whole menu in the bar.
    void showMenu(QMenu* menu, bool shown);
    // Shows the window modally (or hands it to the installed driver) until a command hides it.
    void showModal();

    // The user's actions, also for tests and drivers.
    void rightClick(ui::ListRow* row);          // row under the pointer, or nullptr
    void doubleClick();
    void select();                               // "&Select" on the selected row
    void checkRow(ui::ListRow* row, bool checked);   // a click on a check box
    void import();                               // "&Import"
    void cancel();                               // "&Cancel"
    void save();                                 // "&Save Changes"
    void exit();                                 // "E&xit"
    // The menu a right-click last opened; nullptr: none.
    QMenu* lastPopup() const { return lastPopup_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void prepareEditor();
    void prepareEdit();
    void runVerb();
    void afterCheck(ui::ListRow* row);
    void guarded(const char* procedure, const std::function<void()>& body);

    ListEditorMode mode_;
    QString verb_;
    QMenu* lastPopup_ = nullptr;
    bool inCheck_ = false;
};

// Tests and scripted runs take the place of the modal loop: the driver gets the window once it
// is set up and acts on it; it must leave it hidden. Unset: a real modal loop.
using ListEditorDriver = std::function<void(FrmNAT&)>;
void setListEditorDriver(ListEditorDriver driver);

} // namespace qv::admin
