#pragma once
// Protected texts in scripts and key texts: the author writes "[encrypt " + index + "," + text +
// "]" (index 1 to 100); the stored form keeps the mnemonic with the text scrambled (field number =
// index). Editors never show a stored secret: Script_Decode replaces each stored text by as many
// asterisks as it has characters and keeps the scrambled text in a stash; Script_Recode puts the
// kept text back where the asterisks are unchanged and scrambles any new text.

#include <QString>

#include <array>

namespace qv::admin {

// Stash numbers 1 to 3, so several scripts open together keep their secrets apart; indices 1-100.
inline constexpr int kScriptStashCount = 3;
inline constexpr int kScriptIndexCount = 100;

// The stored texts one script box remembers while its script is edited. Each box that decodes a
// script for editing owns one, so that two boxes open at once (a host's start-up script and a
// recognition auto-response above it) never take each other's secrets.
class ScriptSecrets {
public:
    std::array<QString, kScriptIndexCount + 1> values;   // by index, 1-100
    void clear();
};

inline constexpr const char* kEncryptBracketMessage =
    "The [encrypt #,%%] mnemonic is missing a closing square bracket.";
inline constexpr const char* kEncryptCommaMessage =
    "The [encrypt #,%%] mnemonic requires one comma separating the index from the text.";
inline constexpr const char* kEncryptSyntaxTitle = "Invalid [encrypt] mnemonic syntax";
inline constexpr const char* kEncryptIndexTitle = "Invalid [encrypt] mnemonic index";
inline constexpr const char* kEncryptDuplicateTitle = "Duplicate [encrypt] mnemonic index";
inline constexpr const char* kEncryptMissingTextTitle = "Missing [encrypt] mnemonic text";

// The same three operations for one owner's secrets.
QString Script_Decode(ScriptSecrets& owner, const QString& script);
QString Script_Recode(const ScriptSecrets& owner, const QString& script);
bool Script_Validate(const ScriptSecrets& owner, const QString& script);

// Stored form -> the form shown in a list: every stored text masked as Script_Decode masks it,
// nothing remembered anywhere.
QString Script_Mask(const QString& script);

// Stored form -> editable form. Empties the stash first. A mnemonic whose index lies outside
// 1..100 stays as stored (Script_Validate reports it). Stash number outside 1..3: error box titled
// "Script_Decode" and an empty text.
QString Script_Decode(int stash, const QString& script);
// Editable form -> stored form. Asterisks only (or nothing) take the kept text of the index; any
// other text is scrambled afresh. Stash number outside 1..3: error box, empty text.
QString Script_Recode(int stash, const QString& script);
// True when every mnemonic is well formed; else shows the first fault (exclamation icon).
bool Script_Validate(int stash, const QString& script);

} // namespace qv::admin
