/*
 * Runs the profile list in the main window and the add, edit and delete commands on it.
 * Marrowset_Configure picks the kind of profile, sets up the columns and loads the list; the
 * commands then work on the selected row and load the list again afterwards. The kind lives in the
 * shared currentView, which decides the rows shown, the wording and the right that is checked. The
 * name being worked on, the row to select again and the open profile's entries are shared globals
 * too, so they must be set before the calls that read them.
 */
#include "admin/profiles/ui/profilesview.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/devices/settingdefs.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/logon/authenticate.h"
#include "admin/profiles/barcodetext.h"
#include "admin/profiles/profiles.h"
#include "admin/profiles/ui/frmprofilesettings.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/serverlink/ui/uierrors.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

namespace qv::admin {

namespace {

// Reads the shared view, so the answer holds only after Marrowset_ListSetup has set the kind.
bool configure()
{
    return currentView == QLatin1String(kKindConfigure);
}

QString kindWord()
{
    return configure() ? QStringLiteral("Marrowset") : QStringLiteral("Marrowcall");
}

void reload()
{
    // Painting is held back while the rows are cleared and refilled, so the list does not flicker.
    ui::ListView* list = MainWindow_List();
    if (list)
        list->setUpdatesEnabled(false);
    // The rows are rebuilt only after a successful load; otherwise those on show stay as they are.
    if (Marrowset_Load(serverLink()))
        Marrowset_ListLoad();
    if (list)
        list->setUpdatesEnabled(true);
}

// Shows the prepared editor modally (the main window takes no input meanwhile) and discards it.
void runEditor(FrmProfileSettings& editor)
{
    editor.setWindowModality(Qt::ApplicationModal);
    showModal(editor);
}

} // namespace

void Marrowset_Configure(const QString& kind)
{
    // Does nothing while communication is in progress, before the user could be asked to log on.
    if (commsBusy)
        return;
    if (!Authenticate())
        return;
    try {
        ui::HourglassGuard busy;
        if (!DeviceSettingDefs_Load())
            return;
        Marrowset_Commands_LoadClientSide();
        Keyboard_SelectMnemonicTable(QStringLiteral("3270"));
        // Must come before reload, which keeps only the profiles whose type equals the currentView
        // set here.
        Marrowset_ListSetup(kind);
        // Starts from an empty collection, so profiles held from an earlier view are not carried
        // over.
        profileList = colProfiles();
        reload();
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_Configure", e);
    }
}

void Marrowset_ListSetup(const QString& kind)
{
    try {
        // Comes first, while the old columns and the old currentView are still in place;
        // afterwards the widths the user set would be gone.
        Admin_List_SaveColumnWidths();
        currentView = kind;
        MainWindow* w = mainWindow();
        if (!w)
            return;
        w->setManageCaption(kind == QLatin1String(kKindConfigure) ? QStringLiteral("Manage Marrowset Profiles")
                                                                  : QStringLiteral("Manage Marrowcall Profiles"));
        w->showViewHeader();
        ui::ListView* list = w->mainList();
        list->clearRows();
        list->clearColumns();
        // Each kind passes its own list name when the widths are looked up; the numbers 4000 and
        // 2000 are handed in with it for each column.
        QString listName = kind == QLatin1String(kKindConfigure) ? QStringLiteral("lvMarrowset") : QStringLiteral("lvMarrowcall");
        list->addColumn(QStringLiteral("Profile Name"), Listview_GetColumnWidth(list, 1, 4000, listName), Qt::AlignLeft,
                        QStringLiteral("name"));
        list->addColumn(QStringLiteral("Delimiter"), Listview_GetColumnWidth(list, 2, 2000, listName), Qt::AlignLeft,
                        QStringLiteral("delimiter"));
        list->addColumn(QStringLiteral("Symbology"), Listview_GetColumnWidth(list, 3, 2000, listName), Qt::AlignLeft,
                        QStringLiteral("symbology"));
        list->sortBy(0, Qt::AscendingOrder);
        ListView_IndicateSortColumn(list);
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_ListSetup", e);
    }
}

void Marrowset_ListLoad()
{
    try {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        list->clearRows();
        for (const auto& p : profileList) {
            // The collection can hold profiles of both kinds, and only those of the current view
            // get a row.
            if (p->profileType != currentView)
                continue;
            list->addRow(QStringLiteral("NAME") + p->profileName, p->profileName, {p->profileDelimiter, p->profileSymbology});
        }
        ui::ListRow* chosen = nullptr;
        for (ui::ListRow* r : list->rows()) {
            // The key is kept in lower case, so the row's text is lowered before comparing: after
            // Till 4 was edited the key is till 4, and that row is selected again.
            if (r->text(0).toLower() == selectedProfileKey) {
                chosen = r;
                break;
            }
        }
        // With no match, as after Add has cleared the key, the first row is selected; an empty
        // list is left without a selection.
        if (!chosen && list->rowCount() > 0)
            chosen = list->rowAt(0);
        if (chosen)
            list->setCurrentRow(chosen);
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_ListLoad", e);
    }
}

void Marrowset_Profile_Add()
{
    try {
        // An empty name means that no stored profile is open. Both names are cleared even when the
        // command stops below for want of an authenticated server.
        openedProfileName.clear();
        selectedProfileKey.clear();
        if (!currentServer || !currentServer->serverAuthenticated)
            return;
        {
            FrmProfileSettings editor(mainWindow() ? mainWindow()->dialogParent() : nullptr);
            editor.setWindowTitle(QStringLiteral("Add ") + kindWord() + QStringLiteral(" Profile"));
            editor.popEditor->setTitle(configure() ? QStringLiteral("&Settings") : QStringLiteral("&Commands"));
            editor.txtProfileName->clear();
            editor.lbSymbology->setCurrentIndex(editor.lbSymbology->findText(QStringLiteral("Code 128")));
            editor.profileDelimiter = QStringLiteral("!");
            editor.profileLineSpacing = kDefaultLineSpacing;
            // The entries are shared with the editor, so those of a profile opened earlier must go
            // before the list is filled.
            profileEntries = colProSettings();
            editor.Marrowset_Profile_ListSetup();
            editor.Marrowset_Profile_ListLoad();
            // Reset after the fields and the list are filled, so that preparing the editor does
            // not count as a change by the user.
            editor.ChangesMade = false;
            runEditor(editor);
        }
        reload();
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_Profile_Add", e);
    }
}

void Marrowset_Profile_Edit()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        openedProfileName = row->text(0);
        // Profiles are looked up by their name in lower case, while openedProfileName keeps the
        // spelling shown in the row.
        const auto profile = profileList.Item(openedProfileName.toLower());
        if (!profile) {
            ui::MsgBox(QStringLiteral("Unable to load selected Marrowset Profile."), ui::Buttons::OK, ui::Icon::Critical,
                       QStringLiteral("Edit Marrowset Profile"));
            return;
        }
        // Remembered for the reload after the editor closes, which then selects this profile
        // again.
        selectedProfileKey = openedProfileName.toLower();
        if (!currentServer || !currentServer->serverAuthenticated)
            return;
        {
            std::optional<ui::HourglassGuard> busy(std::in_place);
            FrmProfileSettings editor(mainWindow() ? mainWindow()->dialogParent() : nullptr);
            editor.setWindowTitle(QStringLiteral("Edit ") + kindWord() + QStringLiteral(" Profile"));
            editor.popEditor->setTitle(configure() ? QStringLiteral("&Settings") : QStringLiteral("&Commands"));
            const bool allowed = UserAdmin_IsAllowed(configure() ? RIGHT_MARROWSET_EDIT : RIGHT_MARROWCALL_EDIT);
            editor.txtProfileName->setText(openedProfileName);
            // A stored symbology that is not in the box gives index -1, so nothing is chosen. The
            // editor keeps the stored name separately, and it is not lost when the profile is
            // opened.
            editor.lbSymbology->setCurrentIndex(
                editor.lbSymbology->findText(profile->profileSymbology, Qt::MatchExactly | Qt::MatchCaseSensitive));
            editor.storedSymbology = profile->profileSymbology;
            editor.profileDelimiter = profile->profileDelimiter;
            editor.profileLineSpacing = profile->profileLineSpacing;
            profileEntries = colProSettings();
            // Loaded into the emptied shared entries before the editor fills its list.
            Marrowset_Load_Profile(openedProfileName);
            editor.Marrowset_Profile_ListSetup();
            editor.Marrowset_Profile_ListLoad();
            // Without the edit right for this kind the profile still opens, but only for viewing.
            editor.setEditable(allowed);
            editor.ChangesMade = false;
            // The hourglass must end before the modal editor starts, or it would stay on for as
            // long as the editor is open.
            busy.reset();
            runEditor(editor);
        }
        reload();
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_Profile_Edit", e);
    }
}

void Marrowset_Profile_Delete()
{
    try {
        ui::ListRow* row = MainWindow_SelectedRow();
        if (!row)
            return;
        const QString name = row->text(0);
        if (ui::MsgBox(QStringLiteral("Are you sure that you want to delete the '") + name + QStringLiteral("' ") + kindWord()
                           + QStringLiteral(" Profile?"),
                       ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Delete ") + kindWord() + QStringLiteral(" Profile"))
            != ui::Answer::Yes)
            return;
        // The header passed below is empty, so this shared name is what tells
        // Marrowset_Profile_Save which profile to delete. It is set only after the user has
        // answered Yes.
        openedProfileName = name;
        Marrowset_Profile_Save(serverLink(), ProfileHeader{}, true);
        reload();
    } catch (const std::exception& e) {
        reportUnexpected("Marrowset_Profile_Delete", e);
    }
}

} // namespace qv::admin
