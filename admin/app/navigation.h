#pragma once
// Connects the main window's tree clicks, deferred commands and menu access to the procedures of
// the server link and the log-on road, which live above the shell.

namespace qv::admin {

// Installs the hooks and named procedures the shell's navigation calls; once, after the main
// window exists.
void installShellNavigation();

} // namespace qv::admin
