/*
 * Keeps a non-owning pointer to the registered main window and passes menu refreshes on to it.
 */
#include "admin/core/mainwindow.h"

namespace qv::admin {

QString currentView;

namespace {

MainWindow* g_mainWindow = nullptr;

} // namespace

MainWindow* mainWindow()
{
    return g_mainWindow;
}

void registerMainWindow(MainWindow* window)
{
    g_mainWindow = window;
}

void unregisterMainWindow(MainWindow* window)
{
    // A window that goes after another has registered must not clear the newer one's pointer.
    if (g_mainWindow == window)
        g_mainWindow = nullptr;
}

void Admin_SetMenuAccess()
{
    if (MainWindow* w = mainWindow())
        w->setMenuAccess();
}

} // namespace qv::admin
