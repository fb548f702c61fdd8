#pragma once
// The recognition screen editor's rules without its window: the check of the screen settings
// before they are stored, the tab change that may apply the screen to the list early, and what
// the window shows for a tab and a server build. The editor's controls are the fields of a
// ScreenEditHandOff; the window mirrors them.

#include "admin/recognition/screenlist.h"

#include <QString>

namespace qv::admin {

// Checks and normalises the settings; on the first rule that fails shows its message and answers
// false with the control to focus in focus (empty: the focus stays). Sets ChangesMade once the id
// passes.
bool ScreenRecoMaint_Validate(ScreenEditHandOff& edit, int serverBuild, QString* focus = nullptr);

// The list modes by tab position (1-based) and back; the Zarn host entry has no sixth tab.
QString ScreenRecoMaint_ModeOfTab(int tab);
int ScreenRecoMaint_TabCount(const QString& hostEmulation);

// What the window shows for a list mode.
struct ScreenEditorView {
    QString listMode;
    QString caption;
    bool designShown = false;
    QString designCaption;
    QString addCaption = QStringLiteral("&Add");
    bool webServiceAddsShown = false;   // "Add Halcyra API", "Add Quorvantis Tamsel Message"
};
ScreenEditorView ScreenRecoMaint_View(const QString& listMode, bool editing, int serverBuild);

// The settings the build and the emulation offer.
struct ScreenEditorLayout {
    int cursorColLength = 3;
    bool eventStartPosShown = false;
    bool viewportShown = false;       // locked box, row, column
    bool upscaleShown = false;
    bool inactivityShown = false;
    int tabs = 6;
};
ScreenEditorLayout ScreenRecoMaint_Layout(int serverBuild, const QString& hostEmulation);

// A tab change to tab (1-based). From the screen list (list given) with changes pending it asks
// whether to apply them; on Yes and a passing check the screen is stored in the list's working
// copy as a copy of the editor's collections (later edits stay the editor's until it is saved),
// originalID follows the id and the list reloads. Answers the view of the new tab.
ScreenEditorView ScreenRecoMaint_TabChange(ScreenEditHandOff& edit, int tab, ScreenRecoList* list, int serverBuild);

} // namespace qv::admin
