/*
 * Runs the start-up sequence from the single-instance check to the open main window. Stages build
 * on global state left by earlier ones: the data path and settings come first, then the tables,
 * the main window, the server list and the current server. The splash is up while this work is
 * done and is held until its minimum time has passed. The outcome tells the caller whether the
 * event loop should go on, and a standard exception thrown on the way ends in one message box.
 */
#include "admin/app/startup.h"

#include "admin/analytics/ui/frmtamselmessagemaint.h"
#include "admin/app/neighbours.h"
#include "admin/core/addresses.h"
#include "admin/core/globals.h"
#include "admin/core/rights.h"
#include "admin/core/servers.h"
#include "admin/core/startup.h"
#include "admin/hosts/ui/frmhalcyraapimaint.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/frmsplash.h"
#include "common/placement_widget.h"
#include "common/serverversions.h"
#include "platform/ini/profile.h"
#include "platform/os/singleinstance.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QTime>

#include <exception>
#include <memory>

namespace qv::admin {

namespace {

// A function-local static, so the lock outlives Main and is held until releaseInstanceLock or the
// end of the process.
std::unique_ptr<os::SingleInstance>& instanceLock()
{
    static std::unique_ptr<os::SingleInstance> lock;
    return lock;
}

void step(const MainOptions& o, const QString& name)
{
    if (o.onStep)
        o.onStep(name);
}

} // namespace

double secondsSinceMidnightNow()
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

void releaseInstanceLock()
{
    // Resetting an empty pointer does nothing, so a call without a held lock, or a second call,
    // has no effect.
    instanceLock().reset();
}

MainOutcome Main(const MainOptions& o)
{
    // Declared outside the try block so that the handler can still reach the splash and take it
    // down.
    std::unique_ptr<FrmSplash> splash;
    try {
        adminBuild = buildFromComments(versionComments());

        // The lock stays local until it is acquired; a refused second instance returns with
        // instanceLock() untouched.
        auto lock = std::make_unique<os::SingleInstance>(o.instanceName);
        if (!lock->tryAcquire()) {
            ui::MsgBox(QStringLiteral("The Quorvantis Administrator is already running."), ui::Buttons::OK,
                       ui::Icon::Exclamation, QStringLiteral("Application is already running"));
            return MainOutcome::Ended;
        }
        instanceLock() = std::move(lock);

        // The first failure ends the test, so Initialize runs only once SetupDataPath has
        // succeeded. The lock is given up by hand because the static holder would keep it beyond
        // the return.
        if (!SetupDataPath() || !Initialize()) {
            releaseInstanceLock();
            return MainOutcome::Ended;
        }

        const auto clock = o.secondsSinceMidnight ? o.secondsSinceMidnight : secondsSinceMidnightNow;
        splashStart = clock();
        splash = std::make_unique<FrmSplash>();
        splash->show();
        splash->repaint();
        // The splash's pending window events are handled by hand here, since Main has not yet
        // returned to the event loop.
        QCoreApplication::processEvents();
        step(o, QStringLiteral("splash shown"));

        mruLoad();
        mHalcyraApi_mruLoad();
        HalcyraApi_InstallCommands();
        TamselMessage_InstallCommands();
        LoadLocalSubnets();
        common::Servers_VersionsLoad();
        code5250_Load();
        code3270_Load();
        codeVT_Load();
        codeZarn_Load();

        screenHeightTwips = common::Form_DesktopHeightTwips();
        screenWidthTwips = common::Form_DesktopWidthTwips();

        setRightsCheck(UserAdmin_IsAllowed);
        auto* main = new FrmAdmin();
        // Qt deletes the window once a close is accepted, so no smart pointer here may own it.
        main->setAttribute(Qt::WA_DeleteOnClose);

        // An empty list and a blank current server are in place before Servers_Load runs, so code
        // reached from there finds objects instead of null pointers.
        serverList = std::make_unique<colServers>();
        currentServer = std::make_shared<clsServer>();
        Servers_SetCurrentServer(std::make_shared<clsServer>());

        Servers_Load();

        const QString remembered = ini::getString(iniPath(), QStringLiteral("SYSTEM"),
                                                  QStringLiteral("current_server"), QString(), 100);
        if (!remembered.isEmpty()) {
            // "address:port"; an INI written before ports counted holds the address alone.
            std::shared_ptr<clsServer> entry = serverList->Item(remembered);
            // Positions count from 1. When several entries share the address and differ only in
            // the port, the first one wins.
            for (int i = 1; !entry && i <= serverList->Count(); ++i) {
                if (serverList->Item(i)->serverIP.trimmed() == remembered.trimmed())
                    entry = serverList->Item(i);
            }
            if (entry)
                Servers_SetCurrentServer(entry);
        }

        Servers_TreeLoad();
        Servers_ListSetup();
        Servers_ListLoad(true);

        // The splash stays its time, unless the clock went back past midnight meanwhile.
        const double minimum = o.splashMilliseconds / 1000.0;
        // Loading time counts toward the minimum: with 2000 ms and 1.4 s already spent, the loop
        // waits another 0.6 s. If the splash came up at 86399 s, the day's clock could never reach
        // 86401, so the test for a smaller value is what ends the wait after midnight.
        for (;;) {
            const double now = clock();
            if (now - splashStart >= minimum || now < splashStart)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }

        splash.reset();
        step(o, QStringLiteral("splash unloaded"));
        main->show();
        if (main->isMinimized())
            main->showNormal();
        step(o, QStringLiteral("main shown"));

        if (serverList->Count() >= 1) {
            Servers_QueryAll();
            return MainOutcome::Running;
        }
        const ui::Answer answer = ui::MsgBox(
            QStringLiteral("There are currently no Quorvantis Servers defined.\r\n\r\n"
                           "Would you like to define a server right now?"),
            ui::Buttons::YesNoCancel, ui::Icon::Question, QStringLiteral("No Servers Defined"));
        switch (answer) {
        case ui::Answer::Yes:
            Servers_Add();
            // The list was empty before the dialog, so a count of 1 means that a server was really
            // defined; it then becomes the current one.
            if (serverList->Count() == 1)
                Servers_SetCurrentServer(serverList->Item(1));
            return MainOutcome::Running;
        case ui::Answer::No:
            Servers_QueryAll();
            return MainOutcome::Running;
        // Any answer but Yes or No, Cancel among them, closes the window just shown and ends the
        // program.
        default:
            main->closeByCode();
            return MainOutcome::Ended;
        }
    } catch (const std::exception& e) {
        // The splash goes first so that it does not stay on screen beside the error message.
        splash.reset();
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Main"));
        ui::setHourglass(false);
        return frmAdmin() ? MainOutcome::Running : MainOutcome::Ended;
    }
}

} // namespace qv::admin
