#pragma once
// The recognition windows other windows reach: "Manage Screen Recognition" for a host entry (the
// host entry dialog opens it) and the hook through which the web-service host API dialog, which
// sits above the screen editor, installs its commands. Typed set-up in, result out; nobody reaches
// into the windows. This is the one header of recognition that other subsystems include.

#include "admin/hostmodel/editstate.h"
#include "admin/hostmodel/hostmodel.h"

#include <QString>

#include <functional>

class QWidget;

namespace qv::admin {

class ServerLink;

// What the host entry dialog lends the list and takes back.
struct ScreenRecoHostEntry {
    QString txtHostName;
    QString hostEmulation;
    // The entry's tap-spot collection as its box shows it, and whether it is a graphical one
    // (listed as the name followed by " (Velmora)").
    QString tapSpotsEntry;
    bool tapSpotsGraphical = false;
    colRecoScreens recoScreens;
    bool recoEnabled = false;
    colProperties guiSettings;
    bool editable = true;          // the host list's editing menu is shown
    bool ChangesMade = false;
    bool SaveAllChanges = false;
};

// Opens the list modally for the host entry and hands the result back after a save.
void ScreenReco_Configure(ScreenRecoHostEntry& host, ServerLink& link, QWidget* parent = nullptr);

// The web-service host API dialog sits above the screen editor: the program installs its three
// commands here; unset, each only notes its call.
struct HalcyraApiCommands {
    std::function<void(ScreenEditState&)> add;
    std::function<void(ScreenEditState&)> update;
    std::function<void(ScreenEditState&)> paste;
};
HalcyraApiCommands& halcyraApiCommands();

} // namespace qv::admin
