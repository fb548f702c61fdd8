#pragma once
// What each printed barcode of a profile carries: "D" + id or "C" + key with "=" and the value
// for a client setting, "M" + mnemonic for a client command, each framed by the profile's
// delimiter; a host key mnemonic alone. Configure profiles on two-dimensional sheets join their
// entries into symbols of at most 440 characters, the inner frames turned into "~".

#include "admin/profiles/profiles.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

class colSettingDefs;

struct ClientCommand {
    QString mnemonic;
    QString description;
};
// Filled by Marrowset_Commands_LoadClientSide each time a profile view opens.
extern QList<ClientCommand> clientCommands;
void Marrowset_Commands_LoadClientSide();
// The description of the client command mnemonic (exact), else mnemonic itself.
QString Marrowset_Commands_GetClientMnemonicDescription(const QString& mnemonic);
// A client command: a mnemonic of clientCommands, or any text beginning "[key=".
bool Marrowset_IsClientCommand(const QString& command);

inline constexpr const char* kKindConfigure = "marrowset";
inline constexpr const char* kKindCommand = "marrowcall";

// The five symbologies in the editor's order, with the codes the sheets know them by.
struct Symbology {
    QString name;
    int code;
};
const QList<Symbology>& Profile_Symbologies();
// 0 for a name that is none of the five.
int Profile_SymbologyCode(const QString& name);
inline bool Profile_IsTwoDimensional(int code) { return code >= 22; }
inline constexpr int kJoinedLimit = 440;

// What the text of an entry depends on besides the entry.
struct BarcodeContext {
    QString kind;            // "marrowset" or "marrowcall"
    QString delimiter;
    int symbologyCode = 0;   // 0: none chosen
    const colSettingDefs* defs = nullptr;
};

// The text of one entry. Throws RunError for a configure entry without id while no symbology is
// chosen (its text depends on the symbology).
QString Marrowset_Profile_GetBarcodeData(const clsProSetting& entry, const BarcodeContext& context);
// The texts of the joined symbols of texts (each framed by delimiter), in order.
QStringList Marrowset_Profile_JoinTexts(const QStringList& texts, const QString& delimiter);
// The texts of every symbol of the sheet, in print order: joined for a configure profile in a
// two-dimensional symbology, else one per entry.
QStringList Marrowset_Profile_SheetTexts(const colProSettings& entries, const BarcodeContext& context);

// --- the delimiter ---------------------------------------------------------------------------------
// Whether c may frame the barcode texts.
bool Profile_DelimiterAllowed(QChar c);
// The answer to "Enter New Delimiter Character:": empty after trimming spaces keeps the old
// delimiter (Keep); a refused answer carries its message.
struct DelimiterAnswer {
    enum Outcome { Keep, Accept, Refuse } outcome = Keep;
    QString message;
};
DelimiterAnswer Profile_CheckDelimiter(const QString& answer);

// Why an entry's text would not survive on the sheet: a value or command that holds the delimiter
// (it would end the text early), or "~" in a configure value of a two-dimensional sheet (it
// separates the joined entries). "" when the text is sound. what names the entry for the message.
QString Profile_EntryTextProblem(const QString& kind, const QString& delimiter, bool twoDimensional,
                                 const QString& command, const QString& value);
// The first entry of entries whose text would not survive, as a message naming it; "" when none.
QString Profile_EntriesTextProblem(const colProSettings& entries, const QString& kind, const QString& delimiter,
                                   bool twoDimensional);

} // namespace qv::admin
