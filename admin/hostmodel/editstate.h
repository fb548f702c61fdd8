#pragma once
// What the recognition screen editor edits, without its window: the six working collections of
// one screen, the list it shows, the screen's cursor texts as typed and the host's screens. The
// editor window owns one; the element operations and the element check take it, so they run and
// are tested without the window. A plain struct: the editor adds what it needs.

#include "admin/hostmodel/recomodel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qv::admin {

struct ScreenEditState {
    // The element kind the list shows: "Strings", "Variables", "HostAPIs", "Responses",
    // "Modifiers" or "Reformatting".
    QString listMode = QStringLiteral("Strings");
    // The key of the list's selected row, empty when none: "KEY" + n for strings, host APIs,
    // auto-responses and input modifiers, the variable id for variables, the page key for pages.
    QString selectedKey;
    // The selected row's cells as the list shows them, its text first (the delete questions quote
    // them); empty when no row is selected.
    QStringList selectedRow;

    // The screen's cursor row and column boxes exactly as typed (the column may be a range
    // "10-20"); the element check compares element cursors against them.
    QString cursorRow = QStringLiteral("0");
    QString cursorCol = QStringLiteral("0");

    // The screen id as it was when the editor opened; empty for a new screen until first applied.
    QString originalID;
    // The screen id as typed in the editor now (the designer's caption names it).
    QString screenID;
    // The host entry's screens: the screen list's working copy, or the quick-access view's
    // screens of the host. Not owned; nullptr counts as a host without screens.
    const colRecoScreens* hostScreens = nullptr;
    // The host entry's emulation text ("5250", "3270", "VT220", "ZARN", ...): which key-mnemonic
    // table the element dialog offers.
    QString emulation;
    // The host entry's designer image folder, which "%networkimagepath%" stands for.
    QString imagePath;
    // The host entry's graphical settings by constant ("tapspots", "fieldsVT", "bgfilename", ...).
    QHash<QString, QString> guiSettings;

    // Whether the editor offers "Save All" (opened from the host's screen list; the quick-access
    // view saves one screen at a time), and with it the designer.
    bool saveAllShown = true;

    // Set by every element operation that changed something (and by the editor's own handlers).
    bool ChangesMade = false;

    // The working copies (deep copies of the stored screen's collections).
    colRecoStrings theseStrings;
    colRecoVars theseVariables;
    colRecoAPIs theseHostAPIs;
    colRecoAutoRsp theseResponses;
    colRecoInpMods theseInputMods;
    colRefScreens theseReformatScreens;

    // Called after every operation, whatever its outcome, so the editor refills its list
    // (ScreenRecoMaint_ListLoad); empty: nobody listens.
    std::function<void()> reloadList;
    void listChanged() const
    {
        if (reloadList)
            reloadList();
    }
};

// The paste buffer of one recognition host API: filled by the editor's Copy (a deep copy, so later
// edits do not reach it), read by the paste operations; alive until the program ends.
extern std::shared_ptr<clsRecoHostAPI> copiedHostAPI;

} // namespace qv::admin
