#pragma once
// The recognition screen list of one host entry, without its window: the working copy of the
// screens, the rows the list shows in screen order, and the commands (add, edit, copy, paste,
// delete, move, drag and drop, find, image paths, save and exit). The window draws `rows` and
// calls these; the screen editor is reached through `runEditor`, which fills and reads a
// ScreenEditHandOff.

#include "admin/hostmodel/recomodel.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::admin {

// What the list (or the quick-access view) hands the screen editor and reads back: the editor's
// public fields and the values of its controls.
struct ScreenEditHandOff {
    QString listMode = QStringLiteral("Strings");
    QString originalID;
    qint16 screenIndex = 0;
    colRecoStrings theseStrings;
    colRecoVars theseVariables;
    colRecoAPIs theseHostAPIs;
    colRecoAutoRsp theseResponses;
    colRecoInpMods theseInputMods;
    colRefScreens theseReformatScreens;
    QString mapFile;
    QString txtScreenID;
    bool ckEnabled = true;
    // The host entry's designer image folder (for the designer's "%networkimagepath%").
    QString imagePath;
    QHash<QString, QString> guiSettings;
    bool ckShow = true;
    QString cmbShowScreenInstance = QStringLiteral("*ALL");
    bool ckAllowDups = false;
    QString txtCursorRow = QStringLiteral("0");
    QString txtCursorCol = QStringLiteral("0");
    QString txtEventStartPos = QStringLiteral("0");
    bool eventStartPosEnabled = false;
    bool ckUpscaleAllowed = false;
    bool ckUpscaleFullscreen = false;
    bool upscaleFullscreenEnabled = false;
    bool ckViewPortLocked = false;
    QString tViewPortRow = QStringLiteral("0");
    QString tViewPortCol = QStringLiteral("0");
    QString tInactivityTimeout = QStringLiteral("0");
    bool ChangesMade = false;
    bool Cancel = true;
    bool SaveAllChanges = false;
    // Without the editing right every field is locked and nothing can be saved.
    bool editable = true;
    // "Save &All" only when the list opened the editor, not the quick-access view.
    bool saveAllShown = true;
    // The host entry's working screens: the editor refuses an id another of them holds, and
    // may store the screen there itself while it is open.
    colRecoScreens* hostScreens = nullptr;
    QString hostEmulation;
};

// The editor filled for a new screen (Add), from a stored screen (Edit: its map name emptied when
// no such map is known) or from the paste buffer, at the given server build.
ScreenEditHandOff ScreenEdit_ForAdd(int rowCount, int serverBuild);
ScreenEditHandOff ScreenEdit_ForEdit(const clsRecoScreen& screen, int serverBuild);
ScreenEditHandOff ScreenEdit_ForPaste(const clsRecoScreen& copied, int rowCount, int serverBuild);
// Replaces each of the editor's six collections by a deep copy of itself.
void ScreenEdit_CloneCollections(ScreenEditHandOff& edit);
// The screen the editor's fields describe (screenIndex left to the caller).
clsRecoScreen ScreenEdit_Build(const ScreenEditHandOff& edit);
// After the editor came back saved: the screen stored under originalID goes and the built one
// takes the editor's index (also when the id changed). Answers the stored screen.
std::shared_ptr<clsRecoScreen> ScreenEdit_Store(colRecoScreens& screens, const ScreenEditHandOff& edit);

// Opens the screen editor modally on a hand-off: the program installs its editor window, a test a
// fake. While none is installed nothing is edited (the hand-off comes back cancelled).
std::function<void(ScreenEditHandOff&)>& screenRecoEditor();

// Edits the screen id of screens in the editor with the given right (the quick-access road, whose
// editor offers no "Save &All"). True when the editor came back saved and the screen was stored;
// storedId is then its trimmed new id. "Could not access Screen." when screens has no such screen.
// guiSettings: the host entry's graphical settings (the designer's dynamic content, background and
// "%networkimagepath%").
bool ScreenReco_UpdateScreen(colRecoScreens& screens, const QString& id, const QString& hostEmulation,
                             int serverBuild, bool editable, QString& storedId,
                             const QHash<QString, QString>& guiSettings = {});

// The screen-map manager of the designer (manage mode, current map, tell that the screen has no
// map, whether maps may be changed); answers the chosen map. Installed by the designer; while none
// is, the list's "&Manage Screen Maps" does nothing.
std::function<QString(bool manage, const QString& mapName, qint16 check, bool editable)>& screenMapsBrowser();

// The paste buffer of one screen, alive until the program ends.
extern std::shared_ptr<clsRecoScreen> copiedRecoScreen;

class ScreenRecoList {
public:
    struct Row {
        QString key;       // "ID:" + id
        QStringList texts; // id, enabled, show, cursor row, cursor column, map
    };

    colRecoScreens theseScreens;
    bool recoEnabled = false;
    QString imageNetworkPathServer;
    QString imageNetworkPathDesigner;
    QHash<QString, QString> hostGuiSettings;   // the host entry's graphical settings by constant
    bool ChangesMade = false;
    bool Cancel = false;
    bool SaveAllChanges = false;
    QString popMode;
    QString hostName;        // for the caption
    QString hostEmulation;   // the import admits VT inputs without host position
    bool editable = true;    // RIGHT_HOSTS_EDIT: the Screens menu and the save commands shown
    bool enabled = true;     // false while an import runs: saving does nothing
    int serverBuild = 0;

    // The rows in screen order and the selected one (0-based, -1: none).
    QList<Row> rows;
    int selected = -1;
    QString caption;

    // Opens the editor modally on the hand-off; empty: screenRecoEditor().
    std::function<void(ScreenEditHandOff&)> runEditor;
    // The window's redraw of the rows, run by every reload: a reload made while another window is
    // on top (the editor applying a screen on a tab change) shows at once. Empty without a window.
    std::function<void()> redraw;

    // Rebuilds the rows from theseScreens, keeping the selected key (else the first row), and
    // redraws them; a map name that names no known map is cleared, but only when the server's maps
    // were read.
    void ListLoad();
    QString selectedId() const;
    void selectKey(const QString& key);

    // Screens menu.
    void Add();
    void Update();   // Edit of the selected row
    void Copy();
    void Paste();
    void Remove();
    void RemoveAll();
    bool MoveTop();
    bool MoveUp();
    bool MoveDown();
    bool MoveBottom();
    // A row dragged from sourcePosition (1-based) and dropped on row target (0-based, -1: no
    // row under the pointer). True when it moved.
    bool Drop(int sourcePosition, int target);
    void Find();
    void FindNext();
    // Runs the deferred verb of popMode ("Add", "Edit", "Copy", "Paste"). True when the editor's
    // "Save &All" asks the list to save and close too.
    bool RunPopup();

    struct MenuState {
        bool edit, copy, remove, paste, moveUp, moveDown;
    };
    MenuState menuState() const;

    // File menu.
    void ToggleRecognition();
    void AskServerPath();
    void AskDesignerPath();
    // "&Save Changes": false while disabled (nothing happens). "Save &All". "E&xit": false when
    // the dialog stays open.
    bool SaveChanges();
    bool SaveAll();
    bool Exit();

    // Sets every screen's index to its row position.
    void renumber(const QList<std::shared_ptr<clsRecoScreen>>& order);

private:
    QList<std::shared_ptr<clsRecoScreen>> ordered() const;
    bool moveTo(int from, int to);
    bool findFrom(int first);
    void runEdit(ScreenEditHandOff& edit, bool isEdit);
    QString m_search;
};

} // namespace qv::admin
