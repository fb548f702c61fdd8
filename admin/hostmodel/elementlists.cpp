/*
 * Answers the screen editor's lookups over its working collections and the host's stored screens,
 * without changing either. The variable functions turn on one rule: an id ending in "$" is
 * gathered from other screens too, while a plain id counts only for the screen being edited. The
 * lookup by name searches the array that the load function builds, so both give the edited
 * screen's own variables precedence. Ids and mode names are compared exactly, case included.
 */
#include "admin/hostmodel/elementlists.h"

#include <QSet>

namespace qv::admin {

namespace {

bool shared(const QString& id)
{
    return id.endsWith(QLatin1Char('$'));
}

} // namespace

int ScreenRecoMaint_GetNextElementIndex(const QString& listMode, const clsRecoScreen& screen)
{
    if (listMode == QLatin1String("Strings"))
        return RecoElement_NextIndex(screen.strings);
    if (listMode == QLatin1String("HostAPIs"))
        return RecoElement_NextIndex(screen.hostAPIs);
    if (listMode == QLatin1String("Responses"))
        return RecoElement_NextIndex(screen.autoresponses);
    if (listMode == QLatin1String("Modifiers"))
        return RecoElement_NextIndex(screen.inputModifiers);
    // Real indexes start at 1, so 0 cannot be mistaken for a free number.
    return 0;
}

QString ScreenRecoMaint_GetHostAPIDescription(qint16 number)
{
    // Indexed by number - 4, so 13 reads entry 9, "Scanner Control". The null entry holds the
    // place of 15; without it every later name would shift by one.
    static const char* const kNames[] = {
        "Send Message",                  // 4
        "Restart Client",                // 5
        "Reboot Device",                 // 6
        "Disconnect Device",             // 7
        "Terminate Session",             // 8
        "Display Radio Stats",           // 9
        "Run Echo Test",                 // 10
        "Reload Device Config",          // 11
        "Run Remote Program/Command",    // 12
        "Scanner Control",               // 13
        "Beeper Command",                // 14
        nullptr,                         // 15
        "Update User Name",              // 16
        "Scanner Soft-Trigger",          // 17
        "Text-to-Speech",                // 18
        "Speech Recognition Rules",      // 19
        "Set Reconnect Script",          // 20
        "Update Device Name",            // 21
        "Set User Variable",             // 22
        "Set TTS Language",              // 23
        "Record Usage/Tamsel Activity",  // 24
        "SIP Control",                   // 25
        "Clear User Name",               // 26
        "Graphical Image Preview Dialog",// 27
        "Show BrioMenu",                 // 28
        "Quorvantis Tamsel Message",     // 29
        "Printing and Automation",       // 30
        "BrioPanels Commands",           // 31
        "Beacon Processing",             // 32
    };
    // The bounds must move together with the table. Number 15 passes them but has no name, so it
    // becomes "Host API #15", as do numbers outside the range with their own digits.
    if (number >= 4 && number <= 32 && kNames[number - 4])
        return QString::fromLatin1(kNames[number - 4]);
    return QStringLiteral("Host API #") + QString::number(number);
}

QStringList ScreenRecoMaint_ScreenChoices(const colRecoScreens& hostScreens, const QString& transitionScreenID,
                                          int& selected)
{
    QStringList choices{QStringLiteral("*ANY"), QStringLiteral("*UNRECOGNIZED")};
    selected = transitionScreenID == QLatin1String("*UNRECOGNIZED") ? 1 : 0;
    for (const auto& s : hostScreens) {
        // The size is read before the id is appended, so it is the index this id is about to get:
        // the first host screen gets 2. Without a match the earlier choice of 0 or 1 stands.
        if (s->id == transitionScreenID)
            selected = int(choices.size());
        choices << s->id;
    }
    return choices;
}

QList<std::shared_ptr<clsRecoVar>> ScreenRecoMaint_LoadVariableArray(const colRecoVars& theseVariables,
                                                                    const colRecoScreens& hostScreens,
                                                                    const QString& originalID)
{
    QList<std::shared_ptr<clsRecoVar>> vars;
    QSet<QString> ids;
    // The array holds the same variable objects as the collections, not copies, so a change made
    // through it reaches them.
    for (const auto& v : theseVariables) {
        vars << v;
        ids.insert(v->variableID);
    }
    for (const auto& s : hostScreens) {
        // The working copy already stands for the edited screen. Reading its stored form as well
        // would bring back a "$" variable just deleted or renamed in the editor.
        if (s->id == originalID)
            continue;
        for (const auto& v : s->variables) {
            if (shared(v->variableID) && !ids.contains(v->variableID)) {
                vars << v;
                ids.insert(v->variableID);
            }
        }
    }
    return vars;
}

QStringList ScreenRecoMaint_VariableChoices(const colRecoVars& theseVariables, const colRecoScreens& hostScreens)
{
    QStringList ids;
    for (const auto& v : theseVariables) {
        // Own "$" ids are left out here and come only from the stored screens below, so one that
        // exists just in the working copy is not offered yet.
        if (!shared(v->variableID))
            ids << v->variableID;
    }
    for (const auto& s : hostScreens) {
        for (const auto& v : s->variables) {
            if (shared(v->variableID) && !ids.contains(v->variableID))
                ids << v->variableID;
        }
    }
    return ids;
}

std::shared_ptr<clsRecoVar> ScreenRecoMaint_GetVariableByName(const QString& name, const colRecoVars& theseVariables,
                                                              const colRecoScreens& hostScreens,
                                                              const QString& originalID)
{
    for (const auto& v : ScreenRecoMaint_LoadVariableArray(theseVariables, hostScreens, originalID)) {
        if (v->variableID == name)
            return v;
    }
    return nullptr;
}

} // namespace qv::admin
