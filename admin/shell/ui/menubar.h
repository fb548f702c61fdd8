#pragma once
// The commands of the main window's menu bar: File, Servers, View, Manage, Logs and Help.

namespace qv::admin {

class FrmAdmin;

// Connects the menu bar's entries (created by the window) to their commands.
void wireMenuBar(FrmAdmin& w);

// Servers > Log Off / Log On.
void mnuServerLogOff_Click();
// Logs > one log: fetch it from the current server and show it.
void Admin_ViewServerLog(const char* fileName, const char* title, bool logOnFirst);

} // namespace qv::admin
