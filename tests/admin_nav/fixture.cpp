/*
 * Puts the program's global state into a known condition before a test and takes it down
 * afterwards. SetUp moves the data folder into a temporary directory, installs drivers that leave
 * or cancel modal windows at once, lists two servers and creates the main window last, so the
 * window is built on globals that are already set. TearDown empties the drivers, some of which
 * capture the fixture, then deletes the window and resets the globals. A derived fixture has to
 * call this SetUp before its own work and this TearDown after it.
 */
#include "fixture.h"

#include "admin/core/globals.h"
#include "admin/core/mainwindow.h"
#include "admin/core/servers.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/keyboards/ui/frmkeyboardcreate.h"
#include "admin/keyboards/ui/frmkeyboardselect.h"
#include "admin/logon/authenticate.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/treenav.h"
#include "tests/support/application.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace qv::admin {
extern bool commsBusy;
}

namespace {

// Registered while the program's globals are initialised, so no test has to create the application
// object itself.
const auto* g_env = qv::test::addApplicationEnvironment<QApplication>("admin_nav_test");

} // namespace

namespace qv::admin::test {

FeatureCall call(const char* name, QStringList args)
{
    return FeatureCall{QString::fromLatin1(name), args};
}

void NavFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    qputenv("XDG_DATA_HOME", (tmp_.path() + QStringLiteral("/xdg")).toUtf8());
    resetGlobals();
    currentView = QStringLiteral("servers");
    commsBusy = false;
    // A command that opens the tile designer finds it left at once by Exit (nothing changed).
    frmScreenDesigner::modalDriver() = [](frmScreenDesigner& w) { w.mnuFileExit_Click(); };
    dataPath = tmp_.path() + QStringLiteral("/data");
    QDir().mkpath(dataPath);
    QFile ini(dataPath + QStringLiteral("/QUORVANTISADMIN.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The INI holds a bare section: the file can be opened, but no setting in it has a value yet.
    ini.write("[SYSTEM]\r\n");
    ini.close();
    prompts_ = std::make_unique<ui::ScopedScriptedPrompter>();

    featureCalls().clear();
    setFeatureCallObserver({});
    copiedTileCol.reset();
    setRightsCheck({});
    // This callback and the keyboard drivers below capture the fixture, so TearDown has to replace
    // them before the fixture object goes away.
    setLogOnDialog([this](const LogOnPrompt& p) {
        logOnPrompts.append(p);
        LogOnAnswer cancel;
        cancel.cancelled = true;
        return cancel;
    });

    keyboardWindows.clear();
    setKeyboardSelectDriver([this](FrmKeyboardSelect& w) {
        keyboardWindows << w.windowTitle();
        w.cmdCancel_Click();
    });
    setKeyboardCreateDriver([this](FrmKeyboardCreate& w) {
        keyboardWindows << w.windowTitle();
        w.cmdCancel_Click();
    });

    serverList = std::make_unique<colServers>();
    serverA = serverList->Add(QStringLiteral("Alpha"), QStringLiteral("10.0.0.1"), QStringLiteral("3006"), 150, {}, {}, {},
                              {}, {}, 0, true, {}, {}, {}, 1, false, false, QStringLiteral("10.0.0.1:3006"));
    serverB = serverList->Add(QStringLiteral("Beta"), QStringLiteral("10.0.0.2"), QStringLiteral("3006"), 150, {}, {}, {},
                              {}, {}, 0, true, {}, {}, {}, 1, false, false, QStringLiteral("10.0.0.2:3006"));
    ASSERT_TRUE(serverA && serverB);
    currentServer = serverA;
    window = new FrmAdmin();
}

void NavFixture::shortLinkWaits()
{
    LinkTimings t;
    t.ordinaryWaitMs = 30;
    t.crcWaitMs = 30;
    t.queryWaitMs = 30;
    t.connectWaitMs = 30;
    serverLink().timings = t;
}

void NavFixture::TearDown()
{
    frmScreenDesigner::modalDriver() = {};
    setKeyboardSelectDriver({});
    setKeyboardCreateDriver({});
    // The window goes while the scripted prompter is still installed, so a question raised during
    // its destruction would still be answered by the script.
    delete window;
    window = nullptr;
    setLogOnDialog({});
    setFeatureCallObserver({});
    featureCalls().clear();
    copiedTileCol.reset();
    setRightsCheck({});
    commsBusy = false;
    prompts_.reset();
    resetGlobals();
}

} // namespace qv::admin::test
