/*
 * Connects the shell's navigation hooks and named procedures to the server and logon functions, so
 * the shell can call them by name with text arguments.
 */
#include "admin/app/navigation.h"

#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/logon/serverpasswords.h"
#include "admin/serverlink/request.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/shell/dispatch.h"
#include "admin/shell/features.h"
#include "admin/shell/ui/frmadmin.h"
#include "admin/shell/ui/treenav.h"

namespace qv::admin {

// Must run before the shell uses these hooks or names.
void installShellNavigation()
{
    navHooks().authenticate = [](bool reconfirm) { return Authenticate(reconfirm); };
    navHooks().setCurrentServer = [](const std::shared_ptr<clsServer>& server) { Servers_SetCurrentServer(server); };
    setProcedure(QStringLiteral("Servers_ListSetup"), [](const QStringList&) { Servers_ListSetup(); });
    // A missing argument reads as empty text and so as false.
    setProcedure(QStringLiteral("Servers_ListLoad"),
                 [](const QStringList& args) { Servers_ListLoad(args.value(0) == QLatin1String("true")); });
    // Without a server list, the request is ignored.
    setProcedure(QStringLiteral("Servers_TreeBuildNodes"), [](const QStringList& args) {
        if (serverList)
            Servers_TreeBuildNodes(serverList->Item(args.value(0)));
    });
    // toInt gives 0 for a missing or non-numeric argument.
    setProcedure(QStringLiteral("Servers_ChangePassword_Click"),
                 [](const QStringList& args) { Servers_ChangePassword_Click(args.value(0).toInt()); });
    // Looks the key up in the current connections at call time.
    dispatchHooks().findSession = [](const QString& key) { return serverLink().currentConnections.Item(key); };
}

} // namespace qv::admin
