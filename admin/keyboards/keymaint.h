#pragma once
// The key editor's model: one small dialog edits a key of a keyboard map, a tap spot of a tap-spot
// collection or an emulation property of a host entry. Each caller hands in a typed set-up (the
// mode, the texts it shows, the lists it offers and everything the checks read) and gets a typed
// result back; the checks of every mode live here, on the texts the dialog holds, so they run
// without a window.

#include "admin/core/scripttext.h"
#include "admin/devices/propvalues.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::admin {

enum class KeyMaintMode { KeyAdd, KeyUpdate, SpotAdd, SpotUpdate, PropAdd, PropUpdate };
// "KeyAdd", "KeyUpdate", ...
QString KeyMaint_ModeName(KeyMaintMode mode);
bool KeyMaint_IsKeyMode(KeyMaintMode mode);
bool KeyMaint_IsSpotMode(KeyMaintMode mode);
bool KeyMaint_IsPropMode(KeyMaintMode mode);

// One emulation property a host entry may carry: its name, description and selection values (a
// first value "%ALPHA%" means free text).
struct KeyMaintProperty {
    QString name;
    QString description;
    QList<clsPropValue> values;
    bool freeText() const { return !values.isEmpty() && values.first().valueData == QLatin1String("%ALPHA%"); }
};

// What the checks read besides the dialog's own boxes.
struct KeyMaintContext {
    QSet<QString> leftCodes;      // codes of the map editor's left list (new key codes must be new)
    QString spotDelimiters;       // the tap-spot collection's delimiters; empty = graphical
    // True when the collection already has a spot with this exact text (a spot add must be new; an
    // update whose text box holds a new text asks it leaving out the spot being edited).
    std::function<bool(const QString& spotText)> spotExists;
    int serverBuild = 0;
};

// The texts of the dialog's boxes as the checks read them.
struct KeyMaintFields {
    QString tapText;             // new key code or spot text
    bool comboVisible = false;   // the read-only value label is shown
    QString comboCaption;        // key combination, key code, spot text or property name (an
                                 // editable expression spot's text as it was, also while hidden)
    int mappingRow = -1;         // chosen row of the mapping list; -1 = typed text
    QString mappingText;         // the mapping list's text
    int mappingCount = 0;        // entries of the mapping list (property values)
    QString modifier;
    QString keyName;             // key name, or a graphical spot's button caption
    bool rowsVisible = false;
    QString fromRow = QStringLiteral("0");
    QString toRow = QStringLiteral("0");
    bool propListVisible = false;
    QString propText;            // chosen property
    QString alphaText;           // free-text property value
    QString notes;
};

// Where a failed check puts the focus.
enum class KeyMaintFocus { None, TapText, Mapping, Caption, FromRow, ToRow, PropList, Alpha };

// The mapping as the checks read it: the mnemonic of the chosen row of currentMnemonicTable, or
// the trimmed typed text when no row is chosen.
QString KeyMaint_Mapping(const KeyMaintFields& fields);

// The check of OK for the mode, first fault first; shows its warning box (or Script_Validate's)
// and answers false with the focus to give. secrets: the kept texts of the mapping's protected
// values.
bool KeyMaint_Validate(KeyMaintMode mode, const KeyMaintFields& fields, const KeyMaintContext& context,
                       const ScriptSecrets& secrets, KeyMaintFocus* focus = nullptr);
// A new key code for the left list: exactly six characters 0-9 A-F (trimmed) and not in leftCodes.
bool KeyMaint_ValidateCode(const QString& code, const QSet<QString>& leftCodes);

// The whole set-up one caller prepares: what is shown, what the lists offer, what is chosen.
struct KeyMaintSetup {
    KeyMaintMode mode = KeyMaintMode::KeyAdd;
    QString caption;
    QString frameCaption = QStringLiteral("Key Mapping Information");
    QString keyLabel = QStringLiteral("Key Combo:");
    QString mapLabel = QStringLiteral("Mapping:");
    KeyMaintFields fields;       // initial texts (comboVisible, rowsVisible... included)
    QStringList mappingList;     // descriptions offered (mnemonics or property values)
    QStringList modifierList = {QStringLiteral("None"), QStringLiteral("Shift"), QStringLiteral("Ctl"),
                                QStringLiteral("Alt"), QStringLiteral("Func")};
    bool showModifierAndKey = false;   // a key added by hand: modifier and key name editable
    bool showTapText = false;          // the code / spot text box
    bool showCaption = false;          // graphical spot: the key-name box becomes "Caption:"
    bool showNotes = false;
    bool showSample = false;           // graphical spot: the sample button
    QList<KeyMaintProperty> properties;   // the property modes' definitions
    QStringList offeredProperties;         // PropAdd: the names the entry does not have yet
    bool changesMade = false;
    KeyMaintContext context;
    ScriptSecrets secrets;
    QString buttonBackgroundColor = QStringLiteral("888888");
    QString buttonCaptionColor = QStringLiteral("FFFFFF");
    QString buttonBorderColor = QStringLiteral("FFFFFF");
    QString buttonCaptionAlignment = QStringLiteral("C");
};

// What the caller reads back after the dialog closed.
struct KeyMaintResult {
    bool cancel = true;
    bool changesMade = false;
    KeyMaintFields fields;
    QString mapping;             // KeyMaint_Mapping of the fields at OK
    QString buttonBackgroundColor;
    QString buttonCaptionColor;
    QString buttonBorderColor;
    QString buttonCaptionAlignment;
};

// The property of that name among the definitions, nullptr when none.
const KeyMaintProperty* KeyMaint_FindProperty(const QList<KeyMaintProperty>& properties, const QString& name);

} // namespace qv::admin
