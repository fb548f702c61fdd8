/*
 * Shows the analytics menu and settings lists in the main window, edits the selected setting
 * through input boxes, and runs the agent dialog. The rows are built from the shared
 * serverSettings; the selected row's key decides which edit routine runs, and an accepted value
 * goes into serverSettings, is uploaded, and the list is rebuilt from memory. The agent dialog
 * works the same way on tamselAgentSettings, which has to be loaded before the dialog is filled
 * and stored before the file is written. The operations run inside guarded(), which turns an
 * exception into an error box.
 */
#include "admin/analytics/ui/analyticsviews.h"

#include "admin/admins/serversettings.h"
#include "admin/admins/settingstransfer.h"
#include "admin/analytics/agentsettings.h"
#include "admin/analytics/serveroptions.h"
#include "admin/analytics/ui/frmtamselagent.h"
#include "admin/core/addresses.h"
#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/readstate.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/modal.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/fetchedcopy.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "common/wire/requests.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/listview.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QLineEdit>

#include <exception>

namespace qv::admin {

// Key of the row to select when the settings list is next rebuilt; empty selects none. accept()
// sets it and deleting a recipient clears it.
QString tamselRememberedKey;

namespace {

const QColor kEntryColor(0, 98, 200);
const QString kCrLf = QStringLiteral("\r\n");

// The function-local static is constructed on first use, so an opener can be set at any point of
// startup. It is returned by reference so that the setter can assign through it.
std::function<void(const QString&)>& pageOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}


// The viewport's width leaves out the list's frame and scroll bar. It is converted to twips, the
// unit in which the column widths below are given.
double fullWidth(ui::ListView* list)
{
    return ui::pixelsToTwipsX(list->viewport()->width(), list);
}

// The error convention of the operations: the box titled with the operation's name.
template <typename F>
void guarded(const char* name, F&& body)
{
    try {
        // Only exceptions derived from std::exception are caught; anything else thrown passes on
        // to the caller.
        body();
    } catch (const std::exception& e) {
        // The body may have thrown while the hourglass was on, and its own switching off was then
        // skipped. It goes off before the box opens, since the user has to answer that box.
        ui::setHourglass(false);
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(name));
    }
}

ui::ListView* switchView(const char* view, const char* header)
{
    MainWindow* w = mainWindow();
    if (!w)
        return nullptr;
    // The widths are saved while the old view's name and columns are still in place; clearing the
    // columns below would lose them. Moving this line down would save nothing useful.
    Admin_List_SaveColumnWidths();
    currentView = QString::fromLatin1(view);
    w->setManageCaption(QString::fromLatin1(header));
    w->showViewHeader();
    ui::ListView* list = w->mainList();
    list->clearColumns();
    return list;
}

ui::ListRow* selectedRow()
{
    ui::ListView* list = MainWindow_List();
    if (!list)
        return nullptr;
    // A list can have a selected row without a current one, so the first selected row stands in.
    // The result is null when there is neither, and callers test for that.
    ui::ListRow* row = list->currentRow();
    if (!row && !list->selectedRows().isEmpty())
        row = list->selectedRows().constFirst();
    return row;
}

// An input box that comes back until its check passes or the user cancels; nullopt on Cancel.
// check: the value to store, or nullopt after its warning, with the text the box shows next.
std::optional<QString> askUntil(const QString& prompt, const QString& title, QString shown, const QString& field,
                                const std::function<std::optional<QString>(const QString& typed, QString& next)>& check)
{
    for (;;) {
        const std::optional<QString> typed = ui::prompter().input(prompt, title, shown);
        if (!typed)
            return std::nullopt;
        // A text refused here comes back unchanged and never reaches the check.
        if (!ansiInputOk(field, *typed)) {
            shown = *typed;
            continue;
        }
        // Starts out as the typed text, so a check that does not set next brings the user's own
        // entry back.
        QString next = *typed;
        // The condition asks whether there is a value, not whether it is empty. An empty string is
        // therefore a valid result, which editSmtpText needs for clearing a property.
        if (const std::optional<QString> value = check(*typed, next))
            return value;
        shown = next;
    }
}

// A value check of serveroptions: its warning, then the box comes back.
std::optional<QString> warnUnless(const TamselEntry& e, QString& next)
{
    if (e.ok)
        return e.value;
    ui::MsgBox(e.message, ui::Buttons::OK, ui::Icon::Exclamation, e.title);
    // For a name that is too long this is the shortened text, so the next box already shows an
    // entry of permitted length.
    next = e.retry;
    return std::nullopt;
}

ui::Answer question(const QString& text, const QString& title)
{
    return ui::MsgBox(text, ui::Buttons::YesNoCancel, ui::Icon::Question, title);
}

// The change is in serverSettings: the row stays selected, the file is written and uploaded (the
// reload request follows for newer servers), and the list is rebuilt from memory.
void accept(const QString& key)
{
    // Must be set before the list is rebuilt, because the rebuild looks for this key among the new
    // rows.
    tamselRememberedKey = key;
    TamselServer_SaveAndUpload(serverLink());
    // With true the settings would be loaded from the server again and the usage tracking question
    // would follow each edit.
    TamselServer_Settings_ListLoad(false);
}

void smtpUpdate(const QString& name, const QString& value)
{
    TamselServer_SmtpUpdate(serverSettings, name, value);
    // A mail property's name is also its row key. The update moves the property to the end of the
    // list, so its row moves too, and the key is what keeps it selected.
    accept(name);
}

void editName()
{
    ServerSettings& s = serverSettings;
    const auto v = askUntil(QStringLiteral("Enter the Quorvantis Tamsel Server Name.") + kCrLf + kCrLf
                                + QStringLiteral("This name will appear on the Quorvantis Tamsel Web Pages."),
                            QStringLiteral("Quorvantis Tamsel Server Name"), s.tamselServerName,
                            QStringLiteral("Tamsel Server Name"), [](const QString& t, QString& next) {
                                return warnUnless(TamselServer_CheckName(t), next);
                            });
    if (!v)
        return;
    s.tamselServerName = *v;
    accept(QStringLiteral("tamselServerName"));
}

void editIp()
{
    ServerSettings& s = serverSettings;
    const auto v = askUntil(
        QStringLiteral("Enter the Quorvantis Tamsel IP Address.") + kCrLf + kCrLf
            + QStringLiteral("Enter the IP Address to which the Tamsel Server will bind. This is the IP address that the "
                             "Tamsel Server will listen for connections. (*ALL to bind to all available IPs.)"),
        QStringLiteral("Quorvantis Tamsel Server IP Address"), s.tamselServerIP, QStringLiteral("Tamsel Server IP"),
        [&s](const QString& typed, QString& next) -> std::optional<QString> {
            // The box shows the stored address each time it comes back.
            next = s.tamselServerIP;
            const QString t = typed.trimmed();
            if (t.isEmpty()) {
                ui::MsgBox(QStringLiteral("You must enter a Server IP."), ui::Buttons::OK, ui::Icon::Exclamation,
                           QStringLiteral("Invalid Value"));
                return std::nullopt;
            }
            // Tested before the address check because "*ALL" is not an address. The case has to
            // match, as it does in TamselServer_LaunchAddress.
            if (t == QLatin1String("*ALL"))
                return t;
            double value = 0;
            if (!ValidateIP(t, value, false))
                return std::nullopt;
            // The cleaned form is stored, not the text as typed.
            return CleanIP(t, false);
        });
    if (!v)
        return;
    s.tamselServerIP = *v;
    accept(QStringLiteral("tamselServerIP"));
}

void editPort()
{
    ServerSettings& s = serverSettings;
    const auto v = askUntil(QStringLiteral("Enter the Quorvantis Tamsel Port.") + kCrLf + kCrLf
                                + QStringLiteral("Enter the Port to which the Tamsel Server will bind. This is the Port "
                                                 "that the Tamsel Server will listen for connections."),
                            QStringLiteral("Quorvantis Tamsel Server Port"), s.tamselServerPort,
                            QStringLiteral("Tamsel Server Port"), [](const QString& t, QString& next) {
                                return warnUnless(TamselServer_CheckPort(t), next);
                            });
    if (!v)
        return;
    s.tamselServerPort = *v;
    accept(QStringLiteral("tamselServerPort"));
}

void editActivity(const QString& key)
{
    ServerSettings& s = serverSettings;
    // The key's last character picks the field: "tamselActivity2" gives "2". Anything other than
    // "1" or "2" ends at the third name.
    const QString n = key.right(1);
    // A reference into serverSettings, so the assignment at the end changes the setting itself.
    QString& name = n == QLatin1String("1") ? s.tamselActivity1 : n == QLatin1String("2") ? s.tamselActivity2
                                                                                          : s.tamselActivity3;
    const auto v = askUntil(QStringLiteral("Enter the name that you would like to use for Tamsel Activity Stream ") + n
                                + QStringLiteral(".") + kCrLf + kCrLf
                                + QStringLiteral("This name will be displayed in Quorvantis Tamsel."),
                            QStringLiteral("Quorvantis Tamsel Activity Stream Name"), name,
                            QStringLiteral("Tamsel Activity Stream Name"), [](const QString& t, QString& next) {
                                return warnUnless(TamselServer_CheckActivity(t), next);
                            });
    if (!v)
        return;
    name = *v;
    accept(key);
}

void editFlag(bool& flag, const QString& key, const QString& text, const QString& title)
{
    const ui::Answer a = question(text, title);
    if (a == ui::Answer::Cancel)
        return;
    // flag refers to the field in serverSettings. No is an answer like Yes and is saved and
    // uploaded; only Cancel leaves the setting alone.
    flag = a == ui::Answer::Yes;
    accept(key);
}

void editLogging()
{
    ServerSettings& s = serverSettings;
    const auto typed = ui::prompter().input(QStringLiteral("Enter your option for Tamsel Server Logging:") + kCrLf + kCrLf
                                                + QStringLiteral("0 = Minimum") + kCrLf + QStringLiteral("1 = Requests")
                                                + kCrLf + QStringLiteral("2 = Requests and Queries"),
                                            QStringLiteral("Quorvantis Tamsel Server Logging"),
                                            QString::number(s.tamselLogging));
    if (!typed)
        return;
    // There is no second try here, since any text maps to a level: "5" or an empty box stores 0.
    // Only Cancel keeps the old level.
    s.tamselLogging = TamselServer_LoggingFrom(*typed);
    accept(QStringLiteral("tamselLogging"));
}

void editExpiration()
{
    ServerSettings& s = serverSettings;
    const auto typed = ui::prompter().input(
        QStringLiteral("Enter the number of seconds of inactivity before the session expires:") + kCrLf + kCrLf
            + QStringLiteral("0 = Expires when browser is closed") + kCrLf
            + QStringLiteral("60 to 86400 = Seconds of inactivity"),
        QStringLiteral("Quorvantis Tamsel Server Session Expires"), QString::number(s.tamselSessionExpiration));
    if (!typed)
        return;
    // Three outcomes: no number at all gives the type mismatch box, a number out of range gives
    // the entry's own warning, and both end the edit without asking again.
    const std::optional<TamselEntry> e = TamselServer_CheckExpiration(*typed);
    if (!e) {
        ui::MsgBox(errorText(13, QStringLiteral("Type mismatch")), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("TamselServer_Setting_Edit"));
        return;
    }
    if (!e->ok) {
        ui::MsgBox(e->message, ui::Buttons::OK, ui::Icon::Exclamation, e->title);
        return;
    }
    // The text was made from a qint32 by the check, so this conversion cannot fail.
    s.tamselSessionExpiration = e->value.toInt();
    accept(QStringLiteral("tamselSessionExpiration"));
}

void editSmtpFlag(const QString& name, const QString& text, const QString& title)
{
    const ui::Answer a = question(text, title);
    if (a == ui::Answer::Cancel)
        return;
    // Mail flags are stored as the texts "true" and "false", the form the settings rows compare
    // against to show Enabled or Disabled.
    smtpUpdate(name, a == ui::Answer::Yes ? QStringLiteral("true") : QStringLiteral("false"));
}

void editSmtpText(const QString& name, const QString& prompt, const QString& title, const QString& field)
{
    // Apart from the ansiInputOk test in askUntil, any text is taken as it is, without trimming.
    // An empty entry is stored too and so clears the property.
    const auto v = askUntil(prompt, title, TamselServer_SmtpValue(serverSettings, name), field,
                            [](const QString& t, QString&) -> std::optional<QString> { return t; });
    if (v)
        smtpUpdate(name, *v);
}

void editFromAddress()
{
    const QString title = QStringLiteral("Quorvantis Tamsel SMTP From Address");
    QString shown = TamselServer_SmtpValue(serverSettings, QStringLiteral("smtp_fromaddress"));
    for (;;) {
        const auto typed = ui::prompter().input(QStringLiteral("Enter the 'From' email address."), title, shown);
        // An emptied box counts as Cancel, so the stored address cannot be removed this way.
        if (!typed || typed->trimmed().isEmpty())
            return;
        const QString t = typed->trimmed();
        // No ansiInputOk call is needed in this loop, because a valid address consists of ASCII
        // characters only.
        if (Settings_IsValidEmail(t)) {
            smtpUpdate(QStringLiteral("smtp_fromaddress"), t);
            return;
        }
        ui::MsgBox(QStringLiteral("Invalid 'From Address'"), ui::Buttons::OK, ui::Icon::Exclamation,
                   QStringLiteral("From Address"));
        // The untrimmed entry comes back so that the user can correct it.
        shown = *typed;
    }
}

// The masked entry never shows the stored password. An empty entry keeps it (a password is easily
// lost to an OK pressed too soon); clearing it takes a No to a question of its own.
void editPassword()
{
    const QString name = QStringLiteral("smtp_password");
    const QString title = QStringLiteral("Quorvantis Tamsel SMTP Password");
    std::optional<QString> typed;
    for (;;) {
        typed = ui::prompter().password(QStringLiteral("Enter the Password for authenticated SMTP server access."), title);
        if (!typed)
            return;
        // A refused password is asked for again without being shown; the loop ends only with an
        // acceptable entry or Cancel.
        if (ansiInputOk(QStringLiteral("SMTP Password"), *typed))
            break;
    }
    // The password is not trimmed, so blanks at its ends are kept and an entry of blanks alone
    // counts as a password.
    if (!typed->isEmpty()) {
        smtpUpdate(name, *typed);
        return;
    }
    // Nothing was typed and nothing is stored, so there is nothing to ask about or to save.
    if (TamselServer_SmtpValue(serverSettings, name).isEmpty())
        return;
    const ui::Answer keep = ui::MsgBox(QStringLiteral("No password was entered, so the stored SMTP password stays as it is.")
                                           + kCrLf + kCrLf
                                           + QStringLiteral("Do you want to keep the stored password? (No clears it.)"),
                                       ui::Buttons::YesNo, ui::Icon::Question, title);
    if (keep == ui::Answer::No)
        smtpUpdate(name, QString());
}

} // namespace

void setTamselPageOpener(std::function<void(const QString&)> opener)
{
    // An empty function brings back the default, as TamselServer_Launch then falls back to
    // SendUserToPage.
    pageOpener() = std::move(opener);
}

void TamselServer_ListSetup()
{
    guarded("TamselServer_ListSetup", [] {
        ui::ListView* list = switchView("tamsel_server", "Quorvantis Tamsel");
        if (!list)
            return;
        list->clearRows();
        list->setColumnTag(list->addColumn(QStringLiteral("Quorvantis Tamsel Options"), fullWidth(list)),
                           QStringLiteral("tamselserver"));
        // Keeps the entries in the order in which they are added.
        list->setSorted(false);
    });
}

void TamselServer_ListLoad()
{
    guarded("TamselServer_ListLoad", [] {
        ui::ListView* list = MainWindow_List();
        if (!list)
            return;
        // Painting is held back while the rows are replaced and must be switched on again below,
        // or the list would stay frozen.
        list->setUpdatesEnabled(false);
        list->clearRows();
        // Each entry depends on a right of its own, so a user with neither right gets an empty
        // list.
        if (UserAdmin_IsAllowed(RIGHT_TAMSEL_VIEW))
            list->addRow(QStringLiteral("tamsel_launch"), QStringLiteral("Launch"))->setForeColor(kEntryColor);
        if (UserAdmin_IsAllowed(RIGHT_TAMSEL_SETTINGS))
            list->addRow(QStringLiteral("tamsel_settings"), QStringLiteral("Change Settings"))->setForeColor(kEntryColor);
        list->setUpdatesEnabled(true);
    });
}

void TamselServer_Launch()
{
    guarded("TamselServer_Launch", [] {
        if (!currentServer)
            return;
        // Asked for before the address is built, because the address comes from the IP, port and
        // SSL flag in serverSettings.
        TamselServer_GetSettings();
        const QString address = TamselServer_LaunchAddress(serverSettings, currentServer->serverIP);
        if (pageOpener())
            pageOpener()(address);
        else
            SendUserToPage(address);
    });
}

void TamselServer_Settings_ListSetup()
{
    guarded("TamselServer_Settings_ListSetup", [] {
        ui::ListView* list = switchView("tamsel_settings", "Manage Quorvantis Tamsel Tech Preview Settings");
        if (!list)
            return;
        list->clearRows();
        // Two columns of half the viewport each fill the list exactly.
        const double half = fullWidth(list) / 2;
        list->setColumnTag(list->addColumn(QStringLiteral("Setting"), half), QStringLiteral("setting"));
        list->setColumnTag(list->addColumn(QStringLiteral("Value"), half), QStringLiteral("value"));
        list->setSorted(false);
    });
}

void TamselServer_Settings_ListLoad(bool reload)
{
    guarded("TamselServer_Settings_ListLoad", [reload] {
        if (!currentServer)
            return;
        // When loading fails, the view stays as it was; neither its columns nor its rows have been
        // touched yet.
        if (reload && !Settings_Load(serverLink()))
            return;
        ui::setHourglass(true);
        // This call has a guarded() of its own, so an error in it shows its box there and the code
        // here carries on.
        TamselServer_Settings_ListSetup();
        ui::ListView* list = MainWindow_List();
        if (!list) {
            // guarded() switches the hourglass off only after an exception, so an early return has
            // to do it itself.
            ui::setHourglass(false);
            return;
        }
        list->setUpdatesEnabled(false);
        list->clearRows();
        ui::ListRow* chosen = nullptr;
        for (const TamselSettingRow& r : TamselServer_SettingRows(serverSettings)) {
            ui::ListRow* row = list->addRow(r.key, r.label, {r.shown});
            row->setTag(r.raw);
            if (r.bold)
                row->setBold(true);
            // The row may be missing: a remembered mail property, for instance, has no row once
            // alert e-mails are off. chosen then stays null and the selection is cleared.
            if (!tamselRememberedKey.isEmpty() && r.key == tamselRememberedKey)
                chosen = row;
        }
        list->setUpdatesEnabled(true);
        if (chosen)
            list->setCurrentRow(chosen);
        else
            list->clearSelectedRows();
        // Asked only after a real load, and after the rows are in place, so the question appears
        // over a finished list.
        if (reload)
            TamselServer_UsageTrackingWarning();
        ui::setHourglass(false);
    });
}

void TamselServer_Setting_Edit()
{
    guarded("TamselServer_Setting_Edit", [] {
        ui::ListRow* row = selectedRow();
        if (!row || !currentServer)
            return;
        // A copy, because accept() rebuilds the list and the row no longer exists afterwards. For
        // the same reason row must not be used after any of the edits below.
        const QString key = row->key();
        ServerSettings& s = serverSettings;
        if (key == QLatin1String("tamselServerEnabled")) {
            const ui::Answer a = question(QStringLiteral("Do you wish to run the Quorvantis Tamsel Server?"),
                                          QStringLiteral("Quorvantis Tamsel Server Enabled?"));
            if (a == ui::Answer::Cancel)
                return;
            s.tamselServerEnabled = a == ui::Answer::Yes;
            accept(key);
            // Follows accept(), so the server setting is already saved whatever the user answers
            // about usage tracking. The question makes sense only after a Yes.
            if (s.tamselServerEnabled)
                TamselServer_UsageTrackingWarning();
        } else if (key == QLatin1String("tamselServerName")) {
            editName();
        } else if (key == QLatin1String("tamselServerIP")) {
            editIp();
        } else if (key == QLatin1String("tamselServerPort")) {
            editPort();
        } else if (key == QLatin1String("tamselSSLEnabled")) {
            editFlag(s.tamselSSLEnabled, key, QStringLiteral("Do you wish to enable SSL for the Quorvantis Tamsel Server?"),
                     QStringLiteral("Quorvantis Tamsel SSL Enabled?"));
        } else if (key.startsWith(QLatin1String("tamselActivity"))) {
            editActivity(key);
        } else if (key == QLatin1String("tamselEmailAlerts")) {
            editFlag(s.tamselEmailAlerts, key, QStringLiteral("Do you wish to send emails when Tamsel Alerts are detected?"),
                     QStringLiteral("Quorvantis Tamsel Email Alerts?"));
        } else if (key == QLatin1String("tamselLogging")) {
            editLogging();
        } else if (key == QLatin1String("tamselSessionExpiration")) {
            editExpiration();
        } else if (key == QLatin1String("smtp_auth")) {
            editSmtpFlag(key, QStringLiteral("Select whether the SMTP Server requires authenticated access?"),
                         QStringLiteral("Quorvantis Tamsel SMTP Authenticated Access?"));
        } else if (key == QLatin1String("smtp_debug")) {
            editSmtpFlag(key, QStringLiteral("Select whether to enabled debug logging of the SMTP transactions?"),
                         QStringLiteral("Quorvantis Tamsel SMTP Debugging"));
        } else if (key == QLatin1String("smtp_fromaddress")) {
            editFromAddress();
        } else if (key == QLatin1String("smtp_host")) {
            editSmtpText(key, QStringLiteral("Enter the SMTP Server Host Name or IP Address."),
                         QStringLiteral("Quorvantis Tamsel SMTP Host"), QStringLiteral("SMTP Host Address"));
        } else if (key == QLatin1String("smtp_user")) {
            editSmtpText(key, QStringLiteral("Enter the User Name for authenticated SMTP server access."),
                         QStringLiteral("Quorvantis Tamsel SMTP User Name"), QStringLiteral("SMTP User Name"));
        } else if (key == QLatin1String("smtp_password")) {
            editPassword();
        } else if (row->text(0) == QLatin1String("Tamsel Alert Recipient")) {
            // A recipient's key is the address itself, so these rows are recognised by their
            // label, which must stay the same text as in TamselServer_SettingRows. The routine
            // called reads the selected row again.
            TamselServer_Recipient_Delete();
        }
    });
}

void TamselServer_Recipient_Add()
{
    guarded("TamselServer_Recipient_Add", [] {
        if (!currentServer)
            return;
        ServerSettings& s = serverSettings;
        const QString title = QStringLiteral("Quorvantis Tamsel Alert Email Recipient");
        QString shown;
        for (;;) {
            const auto typed = ui::prompter().input(QStringLiteral("Enter Email Address for Alert Recipient."), title, shown);
            if (!typed || typed->trimmed().isEmpty())
                return;
            // Kept before trimming, so either refusal below brings the box back with exactly what
            // was typed.
            shown = *typed;
            const QString address = typed->trimmed();
            if (!Settings_IsValidEmail(address)) {
                ui::MsgBox(QStringLiteral("The email address '") + address + QStringLiteral("' is not valid."),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Invalid Email Address"));
                continue;
            }
            // Case is ignored, as it is when deleting, so two entries that differ only in case
            // cannot both be added here.
            if (s.alertRecipients.contains(address, Qt::CaseInsensitive)) {
                ui::MsgBox(QStringLiteral("This email address:") + kCrLf + address + kCrLf
                               + QStringLiteral("is already in the Alert Recipient list."),
                           ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Alert Recipient Already Exists"));
                continue;
            }
            s.alertRecipients.append(address);
            // The address is the new row's key, so the added recipient ends up selected.
            accept(address);
            return;
        }
    });
}

void TamselServer_Recipient_Delete()
{
    guarded("TamselServer_Recipient_Delete", [] {
        ui::ListRow* row = selectedRow();
        if (!row || !currentServer)
            return;
        // Copied before the question and the rebuild; for a recipient row the key is the address.
        const QString key = row->key();
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you wish to delete this email address:") + kCrLf + kCrLf + key
                                            + kCrLf + kCrLf + QStringLiteral("from the Alert Recipients listing?"),
                                        ui::Buttons::YesNo, ui::Icon::Question,
                                        QStringLiteral("Quorvantis Tamsel Delete Email Alert Recipient"));
        if (a != ui::Answer::Yes)
            return;
        QStringList& list = serverSettings.alertRecipients;
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list.at(i).compare(key, Qt::CaseInsensitive) == 0) {
                list.removeAt(i);
                // Leaves the loop after the first match, so the shifted indexes after the removal
                // do not matter.
                break;
            }
        // The deleted row cannot be selected again. This is also why the steps of accept() are
        // written out here: accept() would remember a key.
        tamselRememberedKey.clear();
        TamselServer_SaveAndUpload(serverLink());
        TamselServer_Settings_ListLoad(false);
    });
}

void TamselServer_Test_Email()
{
    guarded("TamselServer_Test_Email", [] {
        if (!currentServer)
            return;
        const QString title = QStringLiteral("Quorvantis Tamsel Alert Email Test");
        if (ui::MsgBox(QStringLiteral("Do you want to send a test alert email?"), ui::Buttons::YesNo, ui::Icon::Question,
                       title)
            != ui::Answer::Yes)
            return;
        ServerLink& link = serverLink();
        // Without a bound socket nothing is sent, and the confirmation below must not appear.
        if (!link.udp_Bind(*currentServer))
            return;
        // No reply is read here, so the box can only say that the request went out, not that a
        // mail arrived.
        link.sendOnce(wire::Req_TestMail());
        ui::MsgBox(QStringLiteral("The Quorvantis Tamsel Server has been instructed to send a test alert email."),
                   ui::Buttons::OK, ui::Icon::None, title);
    });
}

void TamselServer_UsageTrackingWarning()
{
    guarded("TamselServer_UsageTrackingWarning", [] {
        ServerSettings& s = serverSettings;
        // Both tracking features have to be on for the question to be skipped; usage tracking
        // without session tracking still asks. With the analytics server off there is nothing to
        // ask.
        if (!s.tamselServerEnabled || (s.usageTrackingEnabled && s.usageSessionEnabled))
            return;
        const ui::Answer a = ui::MsgBox(
            QStringLiteral("The Quorvantis Tamsel Server is enabled, but your Usage Tracking configuration does not allow "
                           "collection of data for some Tamsel metrics.")
                + kCrLf + kCrLf
                + QStringLiteral("Would you like to have Usage Tracking and Session Tracking enabled so that you can see "
                                 "the metrics in Quorvantis Tamsel?"),
            ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Configure Usage Tracking for Tamsel Server?"));
        if (a != ui::Answer::Yes)
            return;
        s.usageTrackingEnabled = true;
        s.usageSessionEnabled = true;
        // The two flags belong to the usage tracking settings, which have their own save and
        // upload, separate from the one in accept().
        UsageTracking_SaveAndUpload(serverLink());
        ui::MsgBox(QStringLiteral("The Usage Tracking and Session Tracking features have been enabled.") + kCrLf + kCrLf
                       + QStringLiteral("Please review the 'Session Tracking Data Age before Export/Cleanup' setting and "
                                        "make sure to keep at least 25 hours of session tracking data."),
                   ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Usage Tracking has been Configured"));
    });
}

namespace {

void fillAgentDialog(FrmTamselAgent& d)
{
    const TamselAgentSettings& s = tamselAgentSettings;
    // Only the exact text "Y" ticks a box; an attribute missing from the file reads as empty and
    // leaves it clear.
    d.ckAgentEnabled->setChecked(s.enabled == QLatin1String("Y"));
    d.ckUseSSL->setChecked(s.ssl == QLatin1String("Y"));
    d.ckBackupLogs->setChecked(s.backup == QLatin1String("Y"));
    // The box shows only whether the level is above 0, so levels "1" and "2" both tick it.
    d.ckLogEnabled->setChecked(TamselAgent_NumberText(s.level).toLongLong() > 0);
    d.tTamselServerIP->setText(s.ip.trimmed());
    d.tTamselServerPort->setText(TamselAgent_NumberText(s.port));
    d.tHTTPTimeout->setText(TamselAgent_NumberText(s.timeout));
    d.tLogSize->setText(TamselAgent_NumberText(s.maxsize));
    d.tBackupsToKeep->setText(TamselAgent_NumberText(s.backupcount));
    // Reset last, so that filling the boxes does not count as a change made by the user.
    d.ChangesMade = false;
}

void storeAgentDialog(const FrmTamselAgent& d)
{
    TamselAgentSettings& s = tamselAgentSettings;
    const auto yn = [](bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); };
    s.enabled = yn(d.ckAgentEnabled->isChecked());
    s.ssl = yn(d.ckUseSSL->isChecked());
    s.backup = yn(d.ckBackupLogs->isChecked());
    // The old level goes in because the box cannot express it: a stored "2" stays "2" while
    // ticked, "0" becomes "1" when ticked, and clearing the box gives "0".
    s.level = TamselAgent_LevelFor(d.ckLogEnabled->isChecked(), s.level);
    s.ip = d.tTamselServerIP->text().trimmed();
    s.port = d.tTamselServerPort->text().trimmed();
    s.timeout = d.tHTTPTimeout->text().trimmed();
    s.maxsize = d.tLogSize->text().trimmed();
    s.backupcount = d.tBackupsToKeep->text().trimmed();
}

void saveAgentSettings()
{
    const QString name = QString::fromLatin1(kAgentFileName);
    const QString title = QStringLiteral("Save Tamsel Agent Settings File");
    // Relies on the read state recorded when the file was loaded. It keeps a file that was not
    // fetched whole, or did not parse, from being overwritten with defaults.
    if (!ServerFile_MayWrite(name, title))
        return;
    const QString local = ConfigFile_LocalPath(*currentServer, name);
    // Has to be created before TamselAgent_SaveSettings overwrites the local file, since it stands
    // for the content to go back to.
    FetchedCopy before(local);
    // Restoring the file alone would leave the refused values in tamselAgentSettings, so they are
    // read again from the restored copy. The path is captured by value.
    before.onRestore([local] { TamselAgent_GetSettings(local); });
    if (!TamselAgent_SaveSettings(local)) {
        ui::MsgBox(errorText(75, QStringLiteral("Path/File access error")), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("TamselAgent_SaveSettings"));
        return;
    }
    ServerLink& link = serverLink();
    if (!ConfigFilePut(link, name)) {
        // The upload failed, so the local file and the settings in memory return to the earlier
        // state instead of showing values the server did not get.
        before.restore();
        ui::MsgBox(QStringLiteral("Unable to save settings to server.\r\nMake sure the server is running and that a valid IP "
                                  "route exists."),
                   ui::Buttons::OK, ui::Icon::Critical, title);
        return;
    }
    // Builds up to 148 get the file without a reload request; from 149 on the request follows the
    // upload.
    if (currentServer && currentServer->serverBuild > 148)
        Administration_RequestReload(link);
}

} // namespace

void TamselAgent_Configure()
{
    guarded("TamselAgent_Configure", [] {
        // The user must pass authentication before the file is fetched or the dialog appears.
        if (!currentServer || !Authenticate(false))
            return;
        ui::setHourglass(true);
        // A false result means the file may not be written back, so the dialog is not offered at
        // all.
        if (!TamselAgent_LoadSettings(serverLink())) {
            ui::setHourglass(false);
            return;
        }
        FrmTamselAgent dialog(mainWindow() ? mainWindow()->dialogParent() : nullptr);
        fillAgentDialog(dialog);
        // Off while the dialog waits for the user; it comes on again only for the saving.
        ui::setHourglass(false);
        showModal(dialog);
        // Closing with OK but without a change uploads nothing.
        if (!dialog.Cancel && dialog.ChangesMade) {
            ui::setHourglass(true);
            // Must come before the save, which writes tamselAgentSettings and knows nothing of the
            // dialog.
            storeAgentDialog(dialog);
            saveAgentSettings();
        }
        ui::setHourglass(false);
    });
}

} // namespace qv::admin
