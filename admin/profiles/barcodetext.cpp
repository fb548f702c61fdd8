/*
 * Builds the text that each printed barcode carries and checks beforehand whether entries and
 * delimiters suit it. Marrowset_Profile_SheetTexts takes the entries in print order, turns each
 * into text with Marrowset_Profile_GetBarcodeData and, for configure profiles in a two-dimensional
 * symbology, packs the texts into larger symbols. Command texts depend on the shared
 * clientCommands, so that list must be loaded first, or most client commands would be taken for
 * host mnemonics.
 */
#include "admin/profiles/barcodetext.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "admin/devices/settingdefs.h"

namespace qv::admin {

QList<ClientCommand> clientCommands;

void Marrowset_Commands_LoadClientSide()
{
    // Assigning the whole list makes repeated calls harmless: entries are replaced, not added
    // twice.
    clientCommands = {
        {QStringLiteral("[toggle_sip]"), QStringLiteral("Toggle SIP")},
        {QStringLiteral("[switch_session]"), QStringLiteral("Switch Sessions")},
        {QStringLiteral("[execute_program]"), QStringLiteral("Execute Program")},
        {QStringLiteral("[decrease_font]"), QStringLiteral("Decrease Font")},
        {QStringLiteral("[increase_font]"), QStringLiteral("Increase Font")},
        {QStringLiteral("[key=xxxxxx]"), QStringLiteral("Press Key x")},
        {QStringLiteral("[disconnect_device]"), QStringLiteral("Disconnect from Session")},
        {QStringLiteral("[minimize_client]"), QStringLiteral("Minimize Client")},
        {QStringLiteral("[exit_client]"), QStringLiteral("Exit Client")},
        {QStringLiteral("[restart]"), QStringLiteral("Restart Client")},
        {QStringLiteral("[reboot]"), QStringLiteral("Reboot Device")},
        {QStringLiteral("[reset_uid]"), QStringLiteral("Reset Device UID")},
        {QStringLiteral("[random_uid]"), QStringLiteral("Randomize Device UID")},
        {QStringLiteral("[save_to_flash]"), QStringLiteral("Save to Flash (Telxon and Symbol DOS only)")},
    };
}

QString Marrowset_Commands_GetClientMnemonicDescription(const QString& mnemonic)
{
    for (const ClientCommand& c : clientCommands) {
        if (c.mnemonic == mnemonic)
            return c.description;
    }
    // A concrete key command such as "[key=F1]" is not in the table, which holds only the pattern
    // "[key=xxxxxx]", so it is described by its own text.
    return mnemonic;
}

bool Marrowset_IsClientCommand(const QString& command)
{
    // Keys are recognised by prefix because their names vary; this works even while clientCommands
    // is empty.
    if (command.startsWith(QLatin1String("[key=")))
        return true;
    for (const ClientCommand& c : clientCommands) {
        if (c.mnemonic == command)
            return true;
    }
    return false;
}

const QList<Symbology>& Profile_Symbologies()
{
    // Built on the first call and kept, so the returned reference stays valid. The codes 4 and 6
    // lie below the limit of 22 in Profile_IsTwoDimensional; the other three reach it.
    static const QList<Symbology> list{{QStringLiteral("Code 39 Full ASCII"), 4},
                                       {QStringLiteral("Code 128"), 6},
                                       {QStringLiteral("PDF 417"), 22},
                                       {QStringLiteral("QR Code"), 25},
                                       {QStringLiteral("DataMatrix"), 24}};
    return list;
}

int Profile_SymbologyCode(const QString& name)
{
    for (const Symbology& s : Profile_Symbologies()) {
        if (s.name == name)
            return s.code;
    }
    // The same 0 means "none chosen" in BarcodeContext, so an unknown name makes
    // Marrowset_Profile_GetBarcodeData throw for configure entries without an id.
    return 0;
}

QString Marrowset_Profile_GetBarcodeData(const clsProSetting& entry, const BarcodeContext& context)
{
    const QString& d = context.delimiter;
    // With "!" as delimiter, the client command "[reboot]" becomes "!M[reboot]!", while a host
    // mnemonic is returned without a frame.
    if (context.kind == QLatin1String(kKindCommand)) {
        if (Marrowset_IsClientCommand(entry.settingName))
            return d + QLatin1Char('M') + entry.settingName + d;
        return entry.settingName;
    }
    // The number only selects the form; the text uses the id as stored. Id "12" with value "5"
    // gives "!D12=5!".
    const qint64 id = roundHalfEven(leadingNumber(entry.settingID));
    // This id marks a command inside a configure profile: the name is written in the "M" form and
    // the value is left out.
    if (id == 1000)
        return d + QLatin1Char('M') + entry.settingName + d;
    if (id != 0)
        return d + QLatin1Char('D') + entry.settingID + QLatin1Char('=') + entry.settingValue + d;
    if (context.symbologyCode == 0)
        throw invalidCallError();
    // A two-dimensional sheet writes the definition's number in place of the key. Without
    // definitions or a match, the entry falls through to the "C" form below.
    if (Profile_IsTwoDimensional(context.symbologyCode) && context.defs) {
        for (const auto& def : *context.defs) {
            if (def->defKey == entry.settingName)
                return d + QLatin1Char('D') + QString::number(def->defID) + QLatin1Char('=') + entry.settingValue + d;
        }
    }
    return d + QLatin1Char('C') + entry.settingName + QLatin1Char('=') + entry.settingValue + d;
}

QStringList Marrowset_Profile_JoinTexts(const QStringList& texts, const QString& delimiter)
{
    QStringList symbols;
    const QString pair = delimiter + delimiter;
    // Where two framed texts meet, the delimiter stands twice: "!D1=a!" and "!D2=b!" join to
    // "!D1=a!!D2=b!", which becomes "!D1=a~D2=b!". The outer frame stays.
    auto complete = [&](const QString& collected) {
        QString text = collected;
        // An empty search text would match at every position and scatter "~" through the symbol.
        if (!pair.isEmpty())
            text.replace(pair, QStringLiteral("~"));
        // An empty collection (an over-long first entry, a profile without entries) is no symbol.
        if (!text.isEmpty())
            symbols.append(text);
    };
    QString collected;
    for (const QString& t : texts) {
        // Lengths are counted before the pairs shrink. With 430 characters collected, a text of 10
        // still fits at exactly 440, while one of 11 starts the next symbol; a text is not split
        // between two.
        if (collected.size() + t.size() > kJoinedLimit) {
            complete(collected);
            collected.clear();
        }
        collected += t;
    }
    // The last collection has not met the limit, so it is completed here.
    complete(collected);
    return symbols;
}

QStringList Marrowset_Profile_SheetTexts(const colProSettings& entries, const BarcodeContext& context)
{
    QStringList texts;
    for (const auto& s : entries.inOrder())
        texts.append(Marrowset_Profile_GetBarcodeData(*s, context));
    if (context.kind == QLatin1String(kKindConfigure) && Profile_IsTwoDimensional(context.symbologyCode))
        return Marrowset_Profile_JoinTexts(texts, context.delimiter);
    return texts;
}

bool Profile_DelimiterAllowed(QChar c)
{
    const ushort u = c.unicode();
    // Left out are the quotation mark (34), the slash and digits (47 to 57), letters, square
    // brackets with the backslash, the underscore and "~" (126), which joins entries.
    return u == 33 || (u >= 35 && u <= 46) || (u >= 58 && u <= 64) || u == 94 || u == 96 || (u >= 123 && u <= 125);
}

DelimiterAnswer Profile_CheckDelimiter(const QString& answer)
{
    QString trimmed = answer;
    // Only spaces are stripped. A tab remains and is then refused by Profile_DelimiterAllowed.
    while (trimmed.startsWith(QLatin1Char(' ')))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return {};
    if (trimmed.size() >= 2)
        return {DelimiterAnswer::Refuse, QStringLiteral("Barcode Delimiter can be only one character.")};
    if (!Profile_DelimiterAllowed(trimmed.at(0)))
        return {DelimiterAnswer::Refuse, trimmed + QStringLiteral(" is an invalid character for the Barcode Delimiter.")};
    // On acceptance, message carries the new delimiter itself, not a text for the user.
    return {DelimiterAnswer::Accept, trimmed};
}

QString Profile_EntryTextProblem(const QString& kind, const QString& delimiter, bool twoDimensional,
                                 const QString& command, const QString& value)
{
    const bool configure = kind == QLatin1String(kKindConfigure);
    // A configure barcode is checked by its value, a command barcode by its command.
    const QString& text = configure ? value : command;
    const QString what = configure ? QStringLiteral("value") : QStringLiteral("command");
    // With delimiter "!", the value "a!b" would give "!D12=a!b!", closed after the "a".
    if (!delimiter.isEmpty() && text.contains(delimiter))
        return QStringLiteral("The ") + what + QStringLiteral(" holds the barcode delimiter ") + delimiter
               + QStringLiteral(", which would end the barcode's text early.");
    if (configure && twoDimensional && text.contains(QLatin1Char('~')))
        return QStringLiteral("The value holds \"~\", which separates the settings joined into one "
                              "two-dimensional barcode.");
    return QString();
}

QString Profile_EntriesTextProblem(const colProSettings& entries, const QString& kind, const QString& delimiter,
                                   bool twoDimensional)
{
    for (const auto& s : entries.inOrder()) {
        // Entries are checked in print order and the first problem ends the search, so the user
        // sees one at a time.
        const QString problem = Profile_EntryTextProblem(kind, delimiter, twoDimensional, s->settingName, s->settingValue);
        if (!problem.isEmpty())
            return QStringLiteral("The entry '") + s->settingCaption + QStringLiteral("' (") + s->settingName
                   + QStringLiteral(") cannot be printed as it stands.\r\n\r\n") + problem;
    }
    return QString();
}

} // namespace qv::admin
