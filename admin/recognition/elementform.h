#pragma once
// The element dialog's recognition frames without a window: every value the element operations
// put into the dialog and read back, and that the element check reads and rewrites. The dialog
// shows a form, lets the user edit it and hands it back; the operations and the check are tested
// on forms alone. Also the build-dependent choices the dialog offers (host APIs, instances,
// argument lists, input modifier types).

#include "admin/core/scripttext.h"
#include "admin/keyboards/mnemonics.h"
#include "admin/keyboards/regexlist.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

// Frames of the element dialog (index of frElement).
enum ElementFrame : int {
    FrameString = 0,
    FrameVariable = 1,
    FrameResponse = 2,
    FrameHostAPI = 3,
    FrameModifier = 8,
};

// One entry of a list whose entries carry a number (host APIs, fixed arguments).
struct NumberedEntry {
    QString text;
    int number = 0;
    bool operator==(const NumberedEntry&) const = default;
};

// The host API list of a server build, in display order ("Send Tamsel Message" never: analytics
// messages have their own dialog).
QList<NumberedEntry> ElementForm_HostAPIs(int serverBuild);
// The fixed arguments of host API 13, 14 or 25 at a build (empty for other numbers). The value
// stored is the entry's number as text.
QList<NumberedEntry> ElementForm_ApiArguments(int apiNumber, int serverBuild);
// Host APIs 5-11, 17 and 28 take no argument.
bool ElementForm_ApiTakesNoArgument(int apiNumber);
// The screen instances of the host API list: "*ALL", "*EXIT" (HostAPIs above build 206), "*ODD",
// "*EVEN", "1", ">1" ... "8", ">8", then "*API1" ... "*API10" (HostAPIs above build 145).
QStringList ElementForm_Instances(bool hostApis, int serverBuild);
// Input modifier types offered at a build, by position: labels and the stored type words.
QStringList ElementForm_ModifierTypeLabels(int serverBuild);
QString ElementForm_ModifierTypeWord(int position);      // "" outside 0-8
int ElementForm_ModifierTypePosition(const QString& word);   // -1 when unknown
QString ElementForm_ModifierTypeLabel(const QString& word);  // the word itself when unknown
// The pattern entries after the key table in a key remapping's From list (above build 146).
QStringList ElementForm_KeyPatterns(int serverBuild);
// The selection list of types 0, 1 and 7.
QStringList ElementForm_Selections(int position);
// True for "*API1"... in any case: the element does not wait for a screen event.
bool ElementForm_IsApiInstance(const QString& instance);

// A combo that offers table entries and takes typed text: index -1 means the text was typed (it
// differs from the entry at the current index).
struct KeyChoice {
    int index = -1;
    QString text;
    bool operator==(const KeyChoice&) const = default;
};

struct ElementForm {
    // Set up by the operation.
    QString caption;
    int frame = FrameString;
    int heightTwips = 2010;
    int serverBuild = 0;
    bool ChangesMade = false;
    bool Cancel = false;   // true only after "No" to the pending-changes question

    // Insert-variable list, shown with the response script and the host API text argument.
    bool variablesShown = false;
    QStringList variableChoices;

    // Host cursor boxes of the frame shown (frames 1, 2, 3, 8); below build 146 "n/a", disabled.
    QString hostCursorRow = QStringLiteral("0");
    QString hostCursorCol = QStringLiteral("0");
    bool cursorEnabled = true;

    // Frame 0.
    QString stringRow, stringCol, stringData;
    bool caseSensitive = false, notMatch = false;

    // Frame 1.
    QString variableID, variableRow, variableCol, variableLength, variableValue;
    bool variableIDLocked = false;

    // Frames 2 and 3: instance text, full-screen-only, transition choices.
    QString instance;
    bool fullScreenOnly = false;
    bool fullScreenEnabled = true;
    bool transitionShown = true;
    QStringList transitionChoices;
    QString transition;   // the transition combo's text

    // Frame 2.
    QString responseScript;
    ScriptSecrets responseSecrets;   // what the script box decoded, for its recode

    // Frame 3.
    int apiNumber = -1;              // the chosen host API's number; -1 none chosen
    QString apiData;
    bool apiDataLocked = true;
    QStringList activityNames;       // "(none)" and three names, above build 148
    int activity = 0;                // 0 "(none)", 1-3
    int originalIndex = -1;          // position of the element's host API in the list
    QString originalSetting;

    // Frame 8.
    int modifierType = 2;            // position when adding
    QString storedType;              // type word of an updated modifier; empty when adding
    KeyChoice from, to;
    ScriptSecrets fromSecrets, toSecrets;   // each box decodes and recodes as its own owner
    QString selection;               // lbModifierSelection
    QList<RegExPair> regex;
    QString originalFromMapping;
    QString originalCursorRow = QStringLiteral("0");
    QString originalCursorCol = QStringLiteral("0");

    // The modifier type word in effect: the stored type when updating, else the chosen position's.
    QString modifierWord() const;
};

} // namespace qv::admin
