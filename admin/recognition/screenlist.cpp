/*
 * Keeps the working copy of a host's recognition screens and runs the list's commands on it. To
 * edit, a command fills a ScreenEditHandOff with copied collections, runEdit passes that to the
 * editor, and ScreenEdit_Store builds a fresh screen from it and adds it or puts it in place of
 * the old one. Order lives in each screen's screenIndex; rows is a display copy in that order, so
 * a change to theseScreens has to be followed by ListLoad before row positions are used again.
 * ChangesMade collects what Exit asks about.
 */
#include "admin/recognition/screenlist.h"

#include "admin/core/runerror.h"
#include "admin/recognition/screenmaps.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

// One clipboard for the whole program, so a screen copied from one host's list can be pasted into
// another's. It is empty until the first Copy.
std::shared_ptr<clsRecoScreen> copiedRecoScreen;

namespace {

using ui::Answer;
using ui::Buttons;
using ui::Icon;

QString flagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void fillCollections(ScreenEditHandOff& e, const clsRecoScreen& s)
{
    e.theseStrings = s.strings;
    e.theseVariables = s.variables;
    e.theseHostAPIs = s.hostAPIs;
    e.theseResponses = s.autoresponses;
    e.theseInputMods = s.inputModifiers;
    e.theseReformatScreens = s.reformatScreens;
    // The assignments above take the stored screen's own collections; cloning them keeps edits
    // that are cancelled later out of the screen.
    ScreenEdit_CloneCollections(e);
}

// The controls Edit and Paste fill alike from a screen.
void fillControls(ScreenEditHandOff& e, const clsRecoScreen& s, int build)
{
    e.txtScreenID = s.id;
    e.ckEnabled = s.screenEnabled;
    e.ckShow = s.screenShow;
    e.cmbShowScreenInstance = s.showInstance;
    e.ckAllowDups = s.allowDups;
    e.txtCursorRow = QString::number(s.cursor_row);
    e.txtCursorCol = s.cursor_col;
    e.eventStartPosEnabled = build > 142;
    e.txtEventStartPos = build > 142 ? QString::number(s.event_start_pos) : QStringLiteral("0");
    // Below build 146 these fields keep the hand-off's defaults, and ScreenEdit_Build stores those
    // defaults.
    if (build >= 146) {
        e.ckUpscaleAllowed = s.upscaleEnabled;
        e.ckUpscaleFullscreen = s.upscaleEnabled && s.upscaleFullScreen;
        e.upscaleFullscreenEnabled = s.upscaleEnabled;
        e.ckViewPortLocked = s.viewportLockedRow > 0 && s.viewportLockedCol > 0;
        e.tViewPortRow = QString::number(s.viewportLockedRow);
        e.tViewPortCol = QString::number(s.viewportLockedCol);
        e.tInactivityTimeout = QString::number(s.inactivityTimeout);
    }
}

Answer ask(const QString& text, const QString& title, Buttons buttons = Buttons::YesNo)
{
    return ui::MsgBox(text, buttons, Icon::Question, title);
}

void exclaim(const QString& text, const QString& title)
{
    ui::MsgBox(text, Buttons::OK, Icon::Exclamation, title);
}

} // namespace

void ScreenEdit_CloneCollections(ScreenEditHandOff& e)
{
    e.theseStrings = e.theseStrings.Clone();
    e.theseVariables = e.theseVariables.Clone();
    e.theseHostAPIs = e.theseHostAPIs.Clone();
    e.theseResponses = e.theseResponses.Clone();
    e.theseInputMods = e.theseInputMods.Clone();
    e.theseReformatScreens = e.theseReformatScreens.Clone();
}

ScreenEditHandOff ScreenEdit_ForAdd(int rowCount, int serverBuild)
{
    ScreenEditHandOff e;
    // Provisional: ScreenEdit_Store gives a screen without originalID the number after the last
    // one.
    e.screenIndex = qint16(rowCount);
    e.eventStartPosEnabled = serverBuild > 142;
    return e;
}

ScreenEditHandOff ScreenEdit_ForEdit(const clsRecoScreen& screen, int serverBuild)
{
    ScreenEditHandOff e;
    e.originalID = screen.id;
    e.screenIndex = screen.screenIndex;
    fillCollections(e, screen);
    fillControls(e, screen, serverBuild);
    e.mapFile = screen.mapFile;
    const QString name = screen.mapFile.trimmed();
    // Only a read of the server's maps tells that a map is gone; after a failed fetch the name stays.
    if (!name.isEmpty() && screenMapsRead && !screenMaps.Exists(name)) {
        ui::MsgBox(QStringLiteral("Could not locate the Screen Map '") + name + QStringLiteral("'."), Buttons::OK,
                   Icon::Critical, QStringLiteral("Screen Map Not Found"));
        e.mapFile.clear();
    }
    return e;
}

// The copied id comes along, so ScreenRecoMaint_Validate refuses it in the same host until the
// user types another one.
ScreenEditHandOff ScreenEdit_ForPaste(const clsRecoScreen& copied, int rowCount, int serverBuild)
{
    ScreenEditHandOff e;
    e.screenIndex = qint16(rowCount);
    fillCollections(e, copied);
    fillControls(e, copied, serverBuild);
    e.mapFile = copied.mapFile;
    // A paste counts as a change from the start; otherwise runEdit would drop a pasted screen that
    // the user accepted without editing.
    e.ChangesMade = true;
    return e;
}

// Converts without checking, so the limits of ScreenRecoMaint_Validate are what make the numbers
// fit: the event position ends at 3564, within 16 bits, while a timeout up to 2073600 needs 32.
clsRecoScreen ScreenEdit_Build(const ScreenEditHandOff& e)
{
    clsRecoScreen s;
    s.screenIndex = e.screenIndex;
    s.id = e.txtScreenID.trimmed();
    s.screenEnabled = e.ckEnabled;
    s.screenShow = e.ckShow;
    s.allowDups = e.ckAllowDups;
    s.upscaleEnabled = e.ckUpscaleAllowed;
    s.upscaleFullScreen = e.ckUpscaleFullscreen;
    s.showInstance = e.cmbShowScreenInstance;
    s.cursor_row = readInt16(e.txtCursorRow);
    s.cursor_col = e.txtCursorCol;
    s.event_start_pos = readInt16(e.txtEventStartPos);
    s.viewportLockedRow = readInt16(e.tViewPortRow);
    s.viewportLockedCol = readInt16(e.tViewPortCol);
    s.inactivityTimeout = readInt32(e.tInactivityTimeout);
    s.strings = e.theseStrings;
    s.variables = e.theseVariables;
    s.hostAPIs = e.theseHostAPIs;
    s.autoresponses = e.theseResponses;
    s.inputModifiers = e.theseInputMods;
    s.reformatScreens = e.theseReformatScreens;
    s.mapFile = e.mapFile;
    return s;
}

// The old screen is taken out under its original id before the new one goes in under its own,
// which covers a rename and an unchanged id alike. A replaced screen keeps the screenIndex of the
// hand-off and so its place; an added one gets Count plus 1, 5 after 4 screens.
std::shared_ptr<clsRecoScreen> ScreenEdit_Store(colRecoScreens& screens, const ScreenEditHandOff& edit)
{
    clsRecoScreen s = ScreenEdit_Build(edit);
    if (edit.originalID.trimmed().isEmpty()) {
        s.screenIndex = qint16(screens.Count() + 1);
    } else {
        screens.Remove(edit.originalID);
    }
    return screens.Add(s, s.id);
}

std::function<void(ScreenEditHandOff&)>& screenRecoEditor()
{
    static std::function<void(ScreenEditHandOff&)> editor;
    return editor;
}

std::function<QString(bool, const QString&, qint16, bool)>& screenMapsBrowser()
{
    static std::function<QString(bool, const QString&, qint16, bool)> browser;
    return browser;
}

// Edits one screen outside the list window: no rows are reloaded and no list flag is set, so the
// caller learns of a stored change from the true answer and the id, perhaps renamed, in storedId.
bool ScreenReco_UpdateScreen(colRecoScreens& screens, const QString& id, const QString& hostEmulation, int serverBuild,
                             bool editable, QString& storedId, const QHash<QString, QString>& guiSettings)
{
    const auto screen = screens.Item(id);
    if (!screen) {
        exclaim(QStringLiteral("Could not access Screen."), QStringLiteral("Selection Error"));
        return false;
    }
    ScreenEditHandOff edit = ScreenEdit_ForEdit(*screen, serverBuild);
    edit.hostScreens = &screens;
    edit.hostEmulation = hostEmulation;
    edit.guiSettings = guiSettings;
    edit.imagePath = guiSettings.value(QStringLiteral("networkimagepathdesigner")).trimmed();
    edit.editable = editable;
    edit.saveAllShown = false;
    if (screenRecoEditor())
        screenRecoEditor()(edit);
    // The order matters: the store runs as the last condition, so a cancelled or unchanged edit
    // leaves the collection alone.
    if (edit.Cancel || !edit.ChangesMade || !ScreenEdit_Store(screens, edit))
        return false;
    storedId = edit.txtScreenID.trimmed();
    return true;
}

// --- the list --------------------------------------------------------------------------------

QList<std::shared_ptr<clsRecoScreen>> ScreenRecoList::ordered() const
{
    return ItemsByIndex(theseScreens, &clsRecoScreen::screenIndex);
}

// Positions start at 1 without gaps. The pointers are the collection's own screens, so the new
// numbers take effect there at once.
void ScreenRecoList::renumber(const QList<std::shared_ptr<clsRecoScreen>>& order)
{
    qint16 n = 0;
    for (const auto& s : order)
        s->screenIndex = ++n;
}

void ScreenRecoList::ListLoad()
{
    // The selection is remembered by key because positions shift; if the key is gone, after a
    // delete or a rename, the first row is selected below.
    const QString keep = selected >= 0 && selected < rows.size() ? rows.at(selected).key : QString();
    rows.clear();
    selected = -1;
    const auto order = ordered();
    rows.reserve(order.size());
    for (const auto& s : order) {
        const QString map = s->mapFile.trimmed();
        // This changes the working copy, not just the row: a map the server lacks is dropped from
        // the screen, but not when the server's maps could not be read.
        if (!map.isEmpty() && screenMapsRead && !screenMaps.Exists(map))
            s->mapFile.clear();
        const QString key = QStringLiteral("ID:") + s->id;
        if (key == keep)
            selected = int(rows.size());
        // Column positions matter: selectedId reads text 0, and the search reads texts 0 and 5.
        rows.append({key,
                     {s->id, flagText(s->screenEnabled),
                      flagText(s->screenShow) + QStringLiteral(" (") + s->showInstance + QLatin1Char(')'),
                      QString::number(s->cursor_row), s->cursor_col,
                      s->mapFile.trimmed().isEmpty() ? QStringLiteral("{n/a}") : s->mapFile}});
    }
    if (selected < 0 && !rows.isEmpty())
        selected = 0;
    caption = QStringLiteral("Manage Screen Recognition for Telnet Host: ") + hostName + QStringLiteral(" (")
              + QString::number(rows.size()) + QStringLiteral(" screens)");
    if (redraw)
        redraw();
}

QString ScreenRecoList::selectedId() const
{
    return selected >= 0 && selected < rows.size() ? rows.at(selected).texts.value(0) : QString();
}

void ScreenRecoList::selectKey(const QString& key)
{
    selected = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).key == key) {
            selected = i;
            return;
        }
    }
}

void ScreenRecoList::runEdit(ScreenEditHandOff& edit, bool isEdit)
{
    edit.hostScreens = &theseScreens;
    edit.hostEmulation = hostEmulation;
    edit.imagePath = imageNetworkPathDesigner;
    edit.guiSettings = hostGuiSettings;
    edit.editable = isEdit ? editable : true;
    edit.saveAllShown = true;
    if (runEditor)
        runEditor(edit);
    else if (screenRecoEditor())
        screenRecoEditor()(edit);
    // Changes applied earlier by a tab change stay in the list even when the editor is then
    // cancelled.
    if (edit.Cancel || !edit.ChangesMade)
        return;
    ScreenEdit_Store(theseScreens, edit);
    ChangesMade = true;
    ListLoad();
    // ListLoad looks for the old key; a new or renamed screen has to be selected by its new one.
    selectKey(QStringLiteral("ID:") + edit.txtScreenID.trimmed());
    if (edit.SaveAllChanges)
        SaveAllChanges = true;
}

void ScreenRecoList::Add()
{
    ScreenEditHandOff edit = ScreenEdit_ForAdd(int(rows.size()), serverBuild);
    runEdit(edit, false);
}

void ScreenRecoList::Paste()
{
    if (!copiedRecoScreen)
        return;
    ScreenEditHandOff edit = ScreenEdit_ForPaste(*copiedRecoScreen, int(rows.size()), serverBuild);
    runEdit(edit, false);
}

void ScreenRecoList::Update()
{
    if (selected < 0)
        return;
    const auto screen = theseScreens.Item(selectedId());
    if (!screen) {
        exclaim(QStringLiteral("Could not access Screen."), QStringLiteral("Selection Error"));
        return;
    }
    ScreenEditHandOff edit = ScreenEdit_ForEdit(*screen, serverBuild);
    runEdit(edit, true);
}

void ScreenRecoList::Copy()
{
    // Keeps the list's own screen, not a clone. An edit stores a new object, so the copied one
    // survives both that and a delete, and Paste clones its collections.
    if (selected >= 0)
        copiedRecoScreen = theseScreens.Item(selectedId());
}

void ScreenRecoList::Remove()
{
    if (selected < 0) {
        exclaim(QStringLiteral("There is nothing to delete."), QStringLiteral("Screen not selected."));
        return;
    }
    const QString id = selectedId();
    if (ask(QStringLiteral("Are you sure that you want to delete screen '") + id + QStringLiteral("'?"),
            QStringLiteral("Delete Screen"))
        != Answer::Yes)
        return;
    ChangesMade = true;
    // The key minus its three-character prefix is the id. The screen is fetched before it leaves
    // the collection, since it is taken out of order by pointer.
    const auto gone = theseScreens.Item(rows.at(selected).key.mid(3));
    auto order = ordered();
    order.removeAll(gone);
    theseScreens.Remove(rows.at(selected).key.mid(3));
    renumber(order);
    ListLoad();
}

void ScreenRecoList::RemoveAll()
{
    if (rows.isEmpty()) {
        exclaim(QStringLiteral("There is nothing to delete."), QStringLiteral("Screen not selected."));
        return;
    }
    if (ask(QStringLiteral("Are you sure that you want to delete all of the recognition screens for this host entry?"),
            QStringLiteral("Delete All Screens"))
            != Answer::Yes
        || ask(QStringLiteral("Are you ABSOLUTELY SURE that you want to delete all of the recognition screens for this "
                              "host entry?"),
               QStringLiteral("Last Chance Before Delete All Screens"))
               != Answer::Yes)
        return;
    ChangesMade = true;
    theseScreens.Clear();
    ListLoad();
}

// Both positions count from 0, and to is the place after the move: A B C D moved from 0 to 2 gives
// B C A D. False means nothing changed.
bool ScreenRecoList::moveTo(int from, int to)
{
    auto order = ordered();
    if (from < 0 || from >= order.size() || to < 0 || to >= order.size() || from == to)
        return false;
    order.move(from, to);
    renumber(order);
    ListLoad();
    // Set after the reload, which would keep the selection on the row selected before; a dropped
    // row need not be that one.
    selected = to;
    ChangesMade = true;
    return true;
}

bool ScreenRecoList::MoveTop()
{
    return selected > 0 && moveTo(selected, 0);
}

bool ScreenRecoList::MoveUp()
{
    return selected > 0 && moveTo(selected, selected - 1);
}

bool ScreenRecoList::MoveDown()
{
    return selected >= 0 && selected < rows.size() - 1 && moveTo(selected, selected + 1);
}

bool ScreenRecoList::MoveBottom()
{
    return selected >= 0 && selected < rows.size() - 1 && moveTo(selected, int(rows.size()) - 1);
}

bool ScreenRecoList::Drop(int sourcePosition, int target)
{
    // The source position counts from 1, the target from 0.
    const int source = sourcePosition - 1;
    if (source < 0 || source >= rows.size())
        return false;
    if (target < 0 || target >= rows.size() || target == source) {
        ListLoad();
        selected = source;
        return false;
    }
    // The dragged row ends directly above the row it was dropped on.
    const int to = source < target ? target - 1 : target;
    // Moving down, the rows between shift up: row 0 dropped on row 3 goes to 2. Dropped on the row
    // just below it, 1 on 2, it gives 1 and stays where it is.
    if (to == source) {
        ListLoad();
        selected = source;
        return false;
    }
    return moveTo(source, to);
}

// Searches the id and the map column without wrapping round. A miss leaves the selection alone.
// The map column is matched as shown, so n/a finds screens without a map.
bool ScreenRecoList::findFrom(int first)
{
    for (int i = qMax(0, first); i < rows.size(); ++i) {
        const QStringList& t = rows.at(i).texts;
        if (t.value(0).contains(m_search, Qt::CaseInsensitive) || t.value(5).contains(m_search, Qt::CaseInsensitive)) {
            selected = i;
            return true;
        }
    }
    return false;
}

void ScreenRecoList::Find()
{
    if (rows.isEmpty()) {
        exclaim(QStringLiteral("No screens to find..."), QStringLiteral("Find Screens"));
        return;
    }
    const auto word = ui::prompter().input(QStringLiteral("Enter a search word."), QStringLiteral("Find Screens"), m_search);
    if (!word || word->isEmpty())
        return;
    m_search = *word;
    findFrom(0);
}

void ScreenRecoList::FindNext()
{
    if (rows.isEmpty()) {
        exclaim(QStringLiteral("No screens to find..."), QStringLiteral("Find Screens"));
        return;
    }
    if (m_search.isEmpty()) {
        Find();
        return;
    }
    findFrom(selected + 1);
}

bool ScreenRecoList::RunPopup()
{
    const QString verb = popMode;
    popMode.clear();
    if (verb == QLatin1String("Add"))
        Add();
    else if (verb == QLatin1String("Edit"))
        Update();
    else if (verb == QLatin1String("Copy"))
        Copy();
    else if (verb == QLatin1String("Paste"))
        Paste();
    else
        return false;
    // True after Add, Edit or Paste when a save of everything has been asked for and SaveChanges
    // agrees. Copy changes nothing and so does not lead to a save.
    return verb != QLatin1String("Copy") && SaveAllChanges && SaveChanges();
}

ScreenRecoList::MenuState ScreenRecoList::menuState() const
{
    const bool row = selected >= 0;
    // Paste depends on the copied screen alone, so it is offered in an empty list too; the last
    // two flags repeat the guards of MoveUp and MoveDown.
    return {row, row, row, copiedRecoScreen != nullptr, row && selected > 0, row && selected < rows.size() - 1};
}

void ScreenRecoList::ToggleRecognition()
{
    recoEnabled = !recoEnabled;
    ChangesMade = true;
}

namespace {

void askPath(QString& path, const QString& whose, const QString& asked, bool& changed)
{
    const auto answer = ui::prompter().input(
        QStringLiteral("For Graphical Backgrounds and Images, you can define a network path for the ") + whose
            + QStringLiteral(" to use and refer to that path using the variable %networkimagepath%.\r\n\r\n") + asked,
        QStringLiteral("Server Network Image Path"), path);
    if (!answer || *answer == path)
        return;
    path = answer->trimmed();
    changed = true;
}

} // namespace

void ScreenRecoList::AskServerPath()
{
    askPath(imageNetworkPathServer, QStringLiteral("Server"), QStringLiteral("Enter the server network image path:"),
            ChangesMade);
}

void ScreenRecoList::AskDesignerPath()
{
    askPath(imageNetworkPathDesigner, QStringLiteral("Screen Designer"),
            QStringLiteral("Enter the screen designer network image path:"), ChangesMade);
}

// Stores nothing itself: clearing Cancel and answering true is the whole result.
bool ScreenRecoList::SaveChanges()
{
    if (!enabled)
        return false;
    Cancel = false;
    return true;
}

bool ScreenRecoList::SaveAll()
{
    ChangesMade = true;
    SaveAllChanges = true;
    return SaveChanges();
}

// True lets the list close. Yes follows SaveChanges, which may refuse; No closes with Cancel set;
// any other answer keeps the list open with its changes. A list that is not editable closes
// without asking.
bool ScreenRecoList::Exit()
{
    if (ChangesMade && editable) {
        switch (ui::MsgBox(QStringLiteral("Do you want to save your changes?"), Buttons::YesNoCancel, Icon::Question,
                           QStringLiteral("Changes Pending"))) {
        case Answer::Yes:
            return SaveChanges();
        case Answer::No:
            Cancel = true;
            return true;
        default:
            return false;
        }
    }
    Cancel = false;
    return true;
}

} // namespace qv::admin
