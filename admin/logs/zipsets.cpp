/*
 * Collects the logs of a server, or of one session and its device, and packs them into a single
 * ZIP file at a path the user picks. The two public functions only build a list of items, each
 * pairing a label and a display name with a fetch function, and hand it to runZipSet. That asks
 * for the path, runs the fetches in list order, zips what arrived and names what did not.
 * Meanwhile a RunWindow stands in as the link's transfer window, so that one Cancel during the
 * fetches ends the whole run rather than a single transfer.
 */
#include "admin/logs/zipsets.h"

#include "admin/core/auditlog.h"
#include "admin/core/filedialogs.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/logs/logfetch.h"
#include "admin/logs/lognames.h"
#include "admin/serverlink/linkstate.h"
#include "admin/serverlink/request.h"
#include "admin/sessions/devicefiles.h"
#include "platform/ui/prompt.h"
#include "platform/zip/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv::admin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The texts that differ between the two sets.
struct SetTexts {
    // Both sets fill this struct by position and all six fields are QString, so changing their
    // order here without changing both initialisers would mix up the texts with no compile error.
    QString audit;          // "SERVER LOG ZIP: "
    QString filter;         // "Server Logs (*.zip)"
    // Also the title of the message boxes, with " Failed" or " Complete" added where the run ends
    // that way.
    QString caption;        // "ZIP Server Logs"
    QString cancelled;
    QString nothing;
    // Ends with an opening quote; runZipSet appends the path and the closing "'.".
    QString success;
};

// The run's transfer window as the fetches see it: the Cancel pressed at any time of the run
// stays pressed, although every transfer clears the flag as it begins.
class RunWindow : public TransferWindow {
public:
    // Takes ownership of the real window, which may be null, and puts itself in its place on the
    // link. The link must outlive this object, since the destructor uses it again.
    RunWindow(ServerLink& link, std::unique_ptr<TransferWindow> inner) : m_link(link), m_inner(std::move(inner))
    {
        m_link.setTransferWindow(this);
    }
    ~RunWindow() override
    {
        // Only takes itself off the link; a window that someone else has set in the meantime
        // stays. Without this the link would keep a pointer to a destroyed object.
        if (m_link.transferWindow() == this)
            m_link.setTransferWindow(nullptr);
    }
    QString caption() const override { return m_inner ? m_inner->caption() : QString(); }
    QString label() const override { return m_inner ? m_inner->label() : m_label; }
    void setLabel(const QString& text) override
    {
        // Kept here as well, so that label() still has an answer when there is no inner window.
        m_label = text;
        if (m_inner)
            m_inner->setLabel(text);
    }
    void setProgress(qint64 value, qint64 maximum) override
    {
        if (m_inner)
            m_inner->setProgress(value, maximum);
    }
    // Without an inner window this is false throughout, so the run then goes on to its end.
    bool cancelTransfer() const override { return m_inner && m_inner->cancelTransfer(); }
    void clearCancelTransfer() override {}

private:
    ServerLink& m_link;
    std::unique_ptr<TransferWindow> m_inner;
    QString m_label;
};

// The device files of a session set, in quiet mode: reported with "will not be zipped.".
bool fetchDeviceFile(ServerLink& link, clsServer& server, const QString& sessionId, const QString& suffix,
                     const QString& extension, QString& path)
{
    // Serves as the local file name and in the message: suffix "ab" with extension "ini" gives
    // "quorvant.ab.ini". The device is asked for plain "quorvant" plus the extension.
    const QString name = QStringLiteral("quorvant.") + suffix.trimmed() + QLatin1Char('.') + extension;
    const QString title = QStringLiteral("ZIP Session Logs");
    const QString notZipped = QStringLiteral("The '") + name + QStringLiteral("' file will not be zipped.");
    if (link.transferWindow())
        link.transferWindow()->setLabel(QStringLiteral("Requesting file from Session ") + sessionId + QStringLiteral("..."));
    QString error;
    const DeviceFileOutcome r = DeviceFileGetAs(link, server, sessionId, QStringLiteral("quorvant"), extension, name,
                                                filesFolderPath(), &error);
    switch (r) {
    case DeviceFileOutcome::Done:
        path = filesFolderPath() + QLatin1Char('/') + name;
        return true;
    case DeviceFileOutcome::BadAddress:
        ui::MsgBox(QStringLiteral("The session's log suffix is not a plain name.") + kCrLf + kCrLf + notZipped,
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    case DeviceFileOutcome::NoSession:
        ui::MsgBox(QStringLiteral("Device session is no longer available.") + kCrLf + kCrLf + notZipped, ui::Buttons::OK,
                   ui::Icon::Exclamation, title);
        return false;
    case DeviceFileOutcome::Failed:
    case DeviceFileOutcome::LocalError:
        // The reason comes from two places: a failed transfer leaves it in transferFailReason, a
        // local error in the string passed to DeviceFileGetAs.
        ui::MsgBox(QStringLiteral("Transfer ended with error: ") + kCrLf + kCrLf
                       + (r == DeviceFileOutcome::Failed ? transferFailReason : error) + kCrLf + kCrLf + notZipped,
                   ui::Buttons::OK, ui::Icon::Exclamation, title);
        return false;
    default:
        return false;   // cancelled (the run ends after it), or a silent server (reported)
    }
}

// One file of a set. The fetch returns true when the file is there and path names the local copy;
// on false runZipSet ignores path and puts display in the left-out note.
struct Item {
    QString label;
    QString display;   // the file's name in the left-out note
    std::function<bool(QString& path)> fetch;
};

// Runs a whole set on the calling thread, from the save dialog to the final message. Each return
// path calls focusBack itself, so a new early return must do so too.
void runZipSet(ServerLink& link, const SetTexts& t, const QString& defaultName, const QList<Item>& items,
               const ZipSetLinks& links)
{
    const auto focusBack = [&links] {
        if (links.focusBack)
            links.focusBack();
    };
    // Clears the flag on whichever return is taken. It is declared ahead of the window and the
    // pointer guard, so it is destroyed after them and the flag still holds while the message
    // boxes are open and focusBack runs.
    struct ZipRunning {
        ~ZipRunning() { logZipRunning = false; }
    } clearOnEveryEnd;
    QString name = defaultName;
    WriteAuditLog(t.audit + QStringLiteral("Displaying the Browse to Save File dialog with a default file name of '")
                  + name + QLatin1Char('\''));
    const QString path = BrowseSaveFile(QString(), name, t.filter);
    // Nothing has been opened or fetched yet, so a cancelled dialog needs only the focus back.
    if (path.isEmpty()) {
        WriteAuditLog(t.audit + QStringLiteral("Browse to Save File dialog was cancelled."));
        focusBack();
        return;
    }
    WriteAuditLog(t.audit + QStringLiteral("Log zipping is beginning, writing configuration to '") + path + QLatin1Char('\''));
    MainWindow* w = mainWindow();
    if (w)
        w->setHourglass(true);
    // Puts the normal pointer back on each return below; w may be null when there is no main
    // window.
    struct Pointer {
        MainWindow* w;
        ~Pointer()
        {
            if (w)
                w->setHourglass(false);
        }
    } pointer{w};
    auto window = std::make_unique<RunWindow>(link, link.openTransferWindow(t.caption));
    window->setProgress(0, 0);
    // Set only after the dialog, so the flag does not cover the time the user spends choosing a
    // path.
    logZipRunning = true;

    QStringList files;
    QStringList leftOut;
    for (const Item& item : items) {
        window->setLabel(item.label);
        QString local;
        // A failed fetch does not stop the run: of seven items with two failures, five are zipped
        // and two are listed in the final message.
        if (item.fetch(local)) {
            files << local;
            WriteAuditLog(t.audit + QStringLiteral("Adding '") + local + QStringLiteral("' to the list of logs to be zipped."));
        } else {
            leftOut << item.display;
        }
        // Looked at after each item, the last one included, whether its fetch succeeded or not.
        // Files already fetched stay in their folders, but no archive is written.
        if (window->cancelTransfer()) {
            window.reset();
            ui::MsgBox(t.cancelled, ui::Buttons::OK, ui::Icon::None, t.caption);
            focusBack();
            return;
        }
    }
    if (files.isEmpty()) {
        WriteAuditLog(t.audit + QStringLiteral("Zero log files collected for zipping."));
        // Closes the window and takes it off the link before the message box opens; the same order
        // is kept at each end of the run.
        window.reset();
        ui::MsgBox(t.nothing, ui::Buttons::OK, ui::Icon::Critical, t.caption + QStringLiteral(" Failed"));
        focusBack();
        return;
    }
    window->setLabel(QStringLiteral("Zipping Log Files"));
    // The old archive is deleted only now, so a run that was cancelled or collected nothing leaves
    // it as it was.
    if (QFileInfo::exists(path)) {
        WriteAuditLog(t.audit + QStringLiteral("Deleting existing ZIP file: ") + path);
        QFile::remove(path);
    }
    WriteAuditLog(t.audit + QStringLiteral("Zipping ") + QString::number(files.size()) + QStringLiteral(" log files out to: ") + path);
    // Counts the callback's calls against the number of files to be packed, which excludes those
    // left out.
    qint64 packed = 0;
    const int result = zip::ZipIt(files, path, 9, false, [&] { window->setProgress(++packed, files.size()); });
    window.reset();
    if (result != 0) {
        WriteAuditLog(t.audit + QStringLiteral("Zip Error #") + QString::number(result));
        ui::MsgBox(QStringLiteral("Error ") + QString::number(result)
                       + QStringLiteral(" when attempting to package log files into the zip file named '") + path
                       + QStringLiteral("'."),
                   ui::Buttons::OK, ui::Icon::Critical, t.caption + QStringLiteral(" Failed"));
    } else {
        WriteAuditLog(t.audit + QStringLiteral("Zip Successful."));
        QString text = t.success + path + QStringLiteral("'.");
        // A partial set still counts as a success; the missing files are named both in the audit
        // log and in the message.
        if (!leftOut.isEmpty()) {
            WriteAuditLog(t.audit + QStringLiteral("Left out: ") + leftOut.join(QStringLiteral(", ")));
            text += kCrLf + kCrLf + QStringLiteral("These files could not be fetched and are not in the archive: ")
                    + leftOut.join(QStringLiteral(", ")) + QLatin1Char('.');
        }
        ui::MsgBox(text, ui::Buttons::OK, ui::Icon::Information, t.caption + QStringLiteral(" Complete"));
        if (links.reveal)
            links.reveal(path);
    }
    focusBack();
}

std::function<bool(QString&)> logFetch(ServerLink& link, clsServer& server, const QString& name)
{
    // The link and the server are captured by reference, which holds because runZipSet calls the
    // fetches before the function that built them returns. The name is captured by value, as the
    // caller's string may be a loop variable.
    return [&link, &server, name](QString& path) {
        // Each call works on its own copy, so the captured name stays unchanged.
        QString n = name;
        const LogFetch f = fetchLog(link, server, n, QString());
        path = f.localPath;
        return f.received;
    };
}

} // namespace

void zipServerLogs(ServerLink& link, clsServer& server, const ZipSetLinks& links)
{
    const SetTexts t{QStringLiteral("SERVER LOG ZIP: "),
                     QStringLiteral("Server Logs (*.zip)"),
                     QStringLiteral("ZIP Server Logs"),
                     QStringLiteral("Server Log zipping is cancelled."),
                     QStringLiteral("Unable to collect any log files from the server. Server log zipping is not possible."),
                     QStringLiteral("The server log files have been zipped to '")};
    QList<Item> items;
    // The items keep the order of serverLogs(), which is thus also the order of fetching and of
    // the files handed to the zip.
    for (const LogName& l : serverLogs())
        items.append({l.zipLabel, l.name, logFetch(link, server, l.name)});
    runZipSet(link, t, serverZipName(server.serverName), items, links);
}

void zipSessionLogs(ServerLink& link, clsServer& server, const QString& logFileSuffix, const QString& sessionId,
                    const ZipSetLinks& links)
{
    const SetTexts t{QStringLiteral("SESSION LOG ZIP: "),
                     QStringLiteral("Session Logs (*.zip)"),
                     QStringLiteral("ZIP Session Logs"),
                     QStringLiteral("Session Log zipping is cancelled."),
                     QStringLiteral("Unable to collect any log files from the server. Session log zipping is not possible."),
                     QStringLiteral("The session log files has been zipped to '")};
    // Trimmed once here, so the file names, the device files and the proposed archive name share
    // the same suffix.
    const QString suffix = logFileSuffix.trimmed();
    QList<Item> items;
    for (const LogName& k : sessionLogKinds()) {
        const QString name = sessionLogFile(k.name, suffix);
        // No file name could be formed from this suffix. The item stays in the list with a fetch
        // that just fails, so the log shows up among the files left out instead of vanishing
        // silently.
        if (name.isEmpty()) {
            items.append({k.zipLabel, k.name + QLatin1Char('.') + suffix + QStringLiteral(".log"), [](QString&) { return false; }});
            continue;
        }
        items.append({k.zipLabel, name, logFetch(link, server, name)});
    }
    // The client's own two files come last and are fetched from the device, so they can fail for a
    // closed session while the server's logs still arrive.
    for (const char* ext : {"log", "ini"}) {
        const QString extension = QString::fromLatin1(ext);
        items.append({QStringLiteral("Requesting file from Session ") + sessionId + QStringLiteral("..."),
                      QStringLiteral("quorvant.") + suffix + QLatin1Char('.') + extension,
                      [&link, &server, sessionId, suffix, extension](QString& path) {
                          return fetchDeviceFile(link, server, sessionId, suffix, extension, path);
                      }});
    }
    runZipSet(link, t, sessionZipName(suffix), items, links);
}

} // namespace qv::admin
