/*
 * Forwards the screen editor's calls to features that install themselves at run time. Each slot is
 * a static inside an accessor function, and an entry point runs the installed command or, when the
 * slot is empty, records its name and the list mode. Loading tap spots is the exception and goes
 * straight to the loader.
 */
#include "admin/recognition/ui/editorlinks.h"

#include "admin/overlays/tapspots.h"

namespace qv::admin {

namespace {

void note(const char* name, const ScreenEditState& state)
{
    // Adding in mode "HostAPIs" without an installed command records "mHalcyraApi_Add HostAPIs".
    editorLinkCalls() << QString::fromLatin1(name) + QLatin1Char(' ') + state.listMode;
}

} // namespace

QStringList& editorLinkCalls()
{
    static QStringList calls;
    return calls;
}

HalcyraApiCommands& halcyraApiCommands()
{
    static HalcyraApiCommands commands;
    return commands;
}

void mHalcyraApi_Add(ScreenEditState& state)
{
    if (halcyraApiCommands().add)
        halcyraApiCommands().add(state);
    else
        note("mHalcyraApi_Add", state);
}
void mHalcyraApi_Update(ScreenEditState& state)
{
    if (halcyraApiCommands().update)
        halcyraApiCommands().update(state);
    else
        note("mHalcyraApi_Update", state);
}
void mHalcyraApi_Paste(ScreenEditState& state)
{
    if (halcyraApiCommands().paste)
        halcyraApiCommands().paste(state);
    else
        note("mHalcyraApi_Paste", state);
}
HalcyraApiCommands& tamselMessageCommands()
{
    // Same type as halcyraApiCommands() but a separate object, so installing one set leaves the
    // other unset.
    static HalcyraApiCommands commands;
    return commands;
}

void mTamselMessage_Add(ScreenEditState& state)
{
    if (tamselMessageCommands().add)
        tamselMessageCommands().add(state);
    else
        note("mTamselMessage_Add", state);
}
void mTamselMessage_Update(ScreenEditState& state)
{
    if (tamselMessageCommands().update)
        tamselMessageCommands().update(state);
    else
        note("mTamselMessage_Update", state);
}
void mTamselMessage_Paste(ScreenEditState& state)
{
    if (tamselMessageCommands().paste)
        tamselMessageCommands().paste(state);
    else
        note("mTamselMessage_Paste", state);
}

void Spots_Load(ServerLink& link, const QString& collection)
{
    // The name must be set before the call below, which is given only the link.
    spotCollectionName = Spots_StoredName(collection);
    Spots_Load(link);
}

std::function<PageDesignResult(ScreenEditState&, QString&, bool)>& screenDesigner()
{
    static std::function<PageDesignResult(ScreenEditState&, QString&, bool)> designer;
    return designer;
}

bool ScreenReco_Design(ScreenEditState& state, QString& mapFile, bool pageJustAdded)
{
    if (!screenDesigner()) {
        note("ScreenReco_Design", state);
        return false;
    }
    // Every result other than SaveAll answers false; the designer's edits still reach the caller
    // through the state and mapFile references.
    return screenDesigner()(state, mapFile, pageJustAdded) == PageDesignResult::SaveAll;
}

} // namespace qv::admin
