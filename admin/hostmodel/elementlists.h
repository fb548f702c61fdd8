#pragma once
// Helpers of the recognition screen editor's element lists: the next free element key, the names
// of the host API numbers, the transition-screen choices, and the screen variables shared between
// the screens of one host (an id ending with "$").

#include "admin/hostmodel/recomodel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::admin {

// The number of the next element key of a collection keyed "KEY" + n: the smallest free n from 1
// to 999, and once those are all taken the smallest free n above 999 (element keys are never
// written to hosts.xml, so any free number serves and a new element never meets a taken key).
// Every adder of strings, host APIs, auto-responses and input modifiers takes its key here.
template <typename T>
int RecoElement_NextIndex(const KeyedCollection<T>& items)
{
    // One pass over the keys marks the numbers in use (keys compare without case); a number is
    // read as written, so "KEY07" is no "KEY7".
    std::vector<bool> used(size_t(items.Count()) + 2, false);
    for (int i = 1; i <= items.Count(); ++i) {
        const QString key = items.keyAt(i);
        const QStringView digits = QStringView(key).mid(3);
        if (digits.isEmpty() || digits.front() == u'0' || !key.startsWith(QLatin1String("KEY"), Qt::CaseInsensitive))
            continue;
        size_t n = 0;
        for (QChar c : digits) {
            if (c < u'0' || c > u'9' || n >= used.size()) {
                n = 0;
                break;
            }
            n = n * 10 + size_t(c.unicode() - u'0');
        }
        if (n > 0 && n < used.size())
            used[n] = true;
    }
    int n = 1;
    while (used[size_t(n)])
        ++n;
    return n;
}
template <typename T>
QString RecoElement_NextKey(const KeyedCollection<T>& items)
{
    return QStringLiteral("KEY") + QString::number(RecoElement_NextIndex(items));
}

// RecoElement_NextIndex of the working collection of listMode ("Strings", "HostAPIs",
// "Responses", "Modifiers") of screen; 0 in the other modes.
int ScreenRecoMaint_GetNextElementIndex(const QString& listMode, const clsRecoScreen& screen);

// "Send Message", "Scanner Control", ... or "Host API #" + number.
QString ScreenRecoMaint_GetHostAPIDescription(qint16 number);

// The transition-screen choices: "*ANY", "*UNRECOGNIZED", then the id of every screen of the host
// in order. selected: the index of transitionScreenID (exact) among them, "*ANY" when none.
QStringList ScreenRecoMaint_ScreenChoices(const colRecoScreens& hostScreens, const QString& transitionScreenID,
                                          int& selected);

// The edited screen's own variables, then the "$" variables of the host's other screens (ids not
// originalID) whose id is not there yet (exact).
QList<std::shared_ptr<clsRecoVar>> ScreenRecoMaint_LoadVariableArray(const colRecoVars& theseVariables,
                                                                    const colRecoScreens& hostScreens,
                                                                    const QString& originalID);
// The ids a script may insert: the edited screen's own variables without "$", then every "$"
// variable of the host's stored screens (the edited screen's stored form included), each once.
QStringList ScreenRecoMaint_VariableChoices(const colRecoVars& theseVariables, const colRecoScreens& hostScreens);
// The first variable of the array named name (exact), nullptr when none.
std::shared_ptr<clsRecoVar> ScreenRecoMaint_GetVariableByName(const QString& name, const colRecoVars& theseVariables,
                                                              const colRecoScreens& hostScreens,
                                                              const QString& originalID);

} // namespace qv::admin
