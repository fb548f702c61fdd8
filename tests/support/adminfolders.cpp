/*
 * Gives a test of the administrator its own folder tree: SetUp points environment variables and
 * the program folder into it and resets the globals, and TearDown closes the windows before it
 * clears that state.
 */
#include "tests/support/adminfolders.h"

#include "admin/app/startup.h"
#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/shell/ui/adminviews.h"
#include "admin/shell/ui/frmadmin.h"

#include <QApplication>
#include <QDir>

namespace qv::admin::test {

void AdminFolderFixture::SetUp()
{
    ASSERT_TRUE(tmp_.isValid());
    QDir().mkpath(programDir());
    qputenv("XDG_DATA_HOME", userBase().toUtf8());
    qputenv("QV_COMMON_DATA_DIR", commonBase().toUtf8());
    qputenv("XDG_CONFIG_HOME", (tmp_.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (tmp_.path() + QStringLiteral("/run")).toUtf8());
    qputenv("QV_KEY_FILE", (tmp_.path() + QStringLiteral("/config/autologon.key")).toUtf8());
    QDir().mkpath(tmp_.path() + QStringLiteral("/run"));
    setProgramFolder(programDir());
    resetGlobals();
    currentView.clear();
    prompts_ = std::make_unique<ui::ScopedScriptedPrompter>();
}

void AdminFolderFixture::TearDown()
{
    // Windows close while the prompter still exists, so a question asked on closing can get a
    // scripted answer.
    closeWindows();
    setRightsCheck({});
    prompts_.reset();
    setProgramFolder(QString());
    resetGlobals();
    currentView.clear();
}

void AdminFolderFixture::closeWindows()
{
    if (FrmAdmin* w = frmAdmin()) {
        w->closeByCode();
        // Asks frmAdmin() again: if closing already cleared that pointer, delete gets null and
        // does nothing.
        delete frmAdmin();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            w->close();
    }
    // Carries out pending deleteLater calls now, before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    releaseInstanceLock();
}

} // namespace qv::admin::test
