#pragma once
// What the screen editor reaches of features not built yet: the web-service host API dialog, the
// analytics message dialog and the screen designer. Each entry point only notes its call (name
// and list mode) until its feature replaces it with the same name and arguments. The tap spots
// are loaded for real.

#include "admin/hostmodel/editstate.h"
#include "admin/recognition/pages.h"
#include "admin/recognition/ui/recognitiondialogs.h"

#include <QStringList>

#include <functional>

namespace qv::admin {

class ServerLink;

// The analytics message dialog sits above the screen editor too: the program installs its three
// commands here; unset, each only notes its call.
HalcyraApiCommands& tamselMessageCommands();

void mHalcyraApi_Add(ScreenEditState& state);
void mHalcyraApi_Update(ScreenEditState& state);
void mHalcyraApi_Paste(ScreenEditState& state);
void mTamselMessage_Add(ScreenEditState& state);
void mTamselMessage_Update(ScreenEditState& state);
void mTamselMessage_Paste(ScreenEditState& state);
// The designer over the editor's strings, variables or selected page; mapFile as the editor
// holds it. True when the designer's Save All asks the editor to save everything. The designer
// installs itself in screenDesigner(); while none is, the call is only noted.
bool ScreenReco_Design(ScreenEditState& state, QString& mapFile, bool pageJustAdded);
std::function<PageDesignResult(ScreenEditState& state, QString& mapFile, bool pageJustAdded)>& screenDesigner();
// Loads the tap spots of a graphical tap-spot collection (as listed or as stored) into tapSpots for
// the designer.
void Spots_Load(ServerLink& link, const QString& collection);

QStringList& editorLinkCalls();

} // namespace qv::admin
