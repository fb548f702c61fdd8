/*
 * Holds the fixed choices of the element dialog and filters them by server build, so that the
 * lists offer what that build supports. Host APIs are known by the number in their row, modifier
 * types by their position in the type table and, once stored, by their type word. The functions
 * keep no state and return new lists; the element check uses the same type words, key patterns and
 * instance test.
 */
#include "admin/recognition/elementform.h"

namespace qv::admin {

namespace {

struct ApiRow {
    int number;
    const char* text;
    int fromBuild;   // offered from this build on (0 always)
};

// The order of rows is the order shown, and the number is what identifies an API, so 26 can stand
// right after 16. Rows can be moved, but changing a number changes which API a choice means.
const ApiRow kHostApis[] = {
    {4, "Send Message", 0},       {5, "Restart Client", 0},       {6, "Reboot Device", 0},
    {7, "Disconnect Device", 0},  {8, "Terminate Session", 0},    {9, "Display Radio Stats", 0},
    {10, "Run Echo Test", 0},     {11, "Reload Device Config", 0}, {12, "Run Remote Program/Command", 0},
    {13, "Scanner Control", 0},   {14, "Beeper Command", 0},      {16, "Update User Name", 0},
    {26, "Clear User Name", 146}, {17, "Scanner Soft-Trigger", 0}, {18, "Text-to-Speech", 0},
    {19, "Speech Recognition Rules", 0}, {20, "Set Reconnect Script", 0}, {21, "Update Device Name", 0},
    {22, "Set User Variable", 0}, {23, "Set TTS Language", 0},    {24, "Record Usage/Tamsel Activity", 0},
    {25, "SIP Control", 146},     {27, "Graphical Image Preview Dialog", 0}, {28, "Show BrioMenu", 151},
    {30, "Printing and Automation", 0}, {31, "BrioPanels Commands", 0}, {32, "Beacon Processing", 0},
};

struct TypeRow {
    const char* label;
    const char* word;
    int fromBuild;
};

// The index of a row is the type's position, also used by ElementForm_Selections. Rows must stay
// ordered by rising build: filtering then cuts off the end and list positions still match the
// table. Build 143 gets positions 0-6 and build 146 gets 0-8.
const TypeRow kTypes[] = {
    {"Allowed Input Type", "allowed_input", 0}, {"Case Modifier", "case_modifier", 0},
    {"Key Remapping", "key_translation", 0},    {"Scan Prefix", "scan_prefix", 0},
    {"Scan Suffix", "scan_suffix", 0},          {"Post Scan Delay", "post_scan_delay", 0},
    {"Regular Expressions", "regular_expressions", 143}, {"Clear Field On Data Entry", "clear_field", 146},
    {"Tap Spot", "tap_spot", 146},
};

// Numbers the texts consecutively from first, so their order sets the stored values: starting at
// 1, "Short Beep" is 1 and "Vibration" is 4.
QList<NumberedEntry> entries(std::initializer_list<const char*> texts, int first)
{
    QList<NumberedEntry> list;
    for (const char* t : texts)
        list.append({QString::fromLatin1(t), first++});
    return list;
}

} // namespace

QList<NumberedEntry> ElementForm_HostAPIs(int serverBuild)
{
    QList<NumberedEntry> list;
    for (const ApiRow& r : kHostApis) {
        if (serverBuild >= r.fromBuild)
            list.append({QString::fromLatin1(r.text), r.number});
    }
    return list;
}

// The build limits are exclusive: build 144 gets two scanner entries and 145 gets three, while the
// longer SIP list starts at 151.
QList<NumberedEntry> ElementForm_ApiArguments(int apiNumber, int serverBuild)
{
    switch (apiNumber) {
    case 13:
        return serverBuild > 144 ? entries({"Disable Scanner", "Enable Scanner", "Enable One-Shot Scan"}, 0)
                                 : entries({"Disable Scanner", "Enable Scanner"}, 0);
    case 14:
        return entries({"Short Beep", "Long Beep", "Double Beep", "Vibration"}, 1);
    case 25:
        return serverBuild > 150 ? entries({"Hide SIP", "Show Qwerty SIP", "Show NumberSymbol SIP", "Show Numpad SIP",
                                            "Show Function SIP", "Show Control SIP"},
                                           0)
                                 : entries({"Hide SIP", "Show SIP"}, 0);
    default:
        return {};
    }
}

bool ElementForm_ApiTakesNoArgument(int apiNumber)
{
    return (apiNumber >= 5 && apiNumber <= 11) || apiNumber == 17 || apiNumber == 28;
}

QStringList ElementForm_Instances(bool hostApis, int serverBuild)
{
    QStringList list{QStringLiteral("*ALL")};
    if (hostApis && serverBuild > 206)
        list << QStringLiteral("*EXIT");
    list << QStringLiteral("*ODD") << QStringLiteral("*EVEN");
    // The numbers end at 8 just in the list; the element check also accepts larger whole numbers.
    for (int n = 1; n <= 8; ++n)
        list << QString::number(n) << QStringLiteral(">") + QString::number(n);
    if (hostApis && serverBuild > 145) {
        for (int n = 1; n <= 10; ++n)
            list << QStringLiteral("*API") + QString::number(n);
    }
    return list;
}

QStringList ElementForm_ModifierTypeLabels(int serverBuild)
{
    QStringList list;
    for (const TypeRow& t : kTypes) {
        if (serverBuild >= t.fromBuild)
            list << QString::fromLatin1(t.label);
    }
    return list;
}

// A position outside the table gives an empty word, which matches none of the type rules in the
// check.
QString ElementForm_ModifierTypeWord(int position)
{
    if (position < 0 || position >= int(std::size(kTypes)))
        return {};
    return QString::fromLatin1(kTypes[position].word);
}

// Compares with regard to case, as the type tests in the check do.
int ElementForm_ModifierTypePosition(const QString& word)
{
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        if (word == QLatin1String(kTypes[i].word))
            return i;
    }
    return -1;
}

QString ElementForm_ModifierTypeLabel(const QString& word)
{
    const int i = ElementForm_ModifierTypePosition(word);
    return i < 0 ? word : QString::fromLatin1(kTypes[i].label);
}

// The number of patterns matters to ElementForm_KeyOf, which uses it to tell a pattern's index
// from typed text.
QStringList ElementForm_KeyPatterns(int serverBuild)
{
    if (serverBuild <= 146)
        return {};
    return {QStringLiteral("[*alpha]"), QStringLiteral("[*numeric]"), QStringLiteral("[*cursor]"),
            QStringLiteral("[*all]")};
}

// The cases are positions in kTypes: 0 allowed input, 1 case modifier, 7 clear field.
QStringList ElementForm_Selections(int position)
{
    switch (position) {
    case 0: return {QStringLiteral("*KEYONLY"), QStringLiteral("*SCANONLY"), QStringLiteral("*VOICEONLY")};
    case 1: return {QStringLiteral("*ORIGINAL"), QStringLiteral("*UPPER"), QStringLiteral("*LOWER")};
    case 7: return {QStringLiteral("*HOSTENTRY"), QStringLiteral("*YES"), QStringLiteral("*NO")};
    default: return {};
    }
}

// Looks at the first four characters, so "*API10" and "*api3" both match and the number after them
// is not examined.
bool ElementForm_IsApiInstance(const QString& instance)
{
    return instance.left(4).compare(QLatin1String("*API"), Qt::CaseInsensitive) == 0;
}

QString ElementForm::modifierWord() const
{
    // The stored type must win when updating: modifierType starts at 2, so a stored scan prefix
    // could otherwise be checked as a key remapping.
    return storedType.isEmpty() ? ElementForm_ModifierTypeWord(modifierType) : storedType;
}

} // namespace qv::admin
