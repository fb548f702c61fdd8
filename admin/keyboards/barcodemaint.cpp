/*
 * Contains the editing logic for barcode rules, working on plain field values instead of controls.
 * BarcodeMaint_NewFields or BarcodeMaint_FieldsOf supplies the fields, BarcodeMaint_Validate
 * checks and normalises them in place, and BarcodeMaint_Read writes them to a rule. Read checks
 * nothing itself, so Validate has to come first. The server build decides which features are
 * offered and how they are stored. Two shared tables, for symbologies and mnemonics, are filled on
 * first use.
 */
#include "admin/keyboards/barcodemaint.h"

#include "admin/core/rights.h"
#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

// Empty until Barcodes_GetDescription first needs it. The number is what a rule's key holds in its
// thousands.
QList<BarTypeRow> barTypes;
// barMnemonics_Descriptions returns its texts in this order, so a position in that list is also a
// position here.
QList<BarMnemonic> barMnemonics;

namespace {

// The position is the trimSpaces value of the fields, and the first letter in lower case is what
// BarcodeMaint_Read stores: n, l, r or b. Rewording an entry so that it starts with another letter
// changes the stored data, which BarcodeMaint_FieldsOf then no longer recognises.
const char* const kTrimSpaceNames[] = {"Neither Side", "Left Side Only", "Right Side Only", "Both Sides"};

// The result is false in every case, so a check can report and fail in a single return statement.
// focus may be null, in which case only the message is shown.
bool warn(const QString& text, const QString& title, BarcodeMaintFocus where, BarcodeMaintFocus* focus)
{
    qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
    if (focus)
        *focus = where;
    return false;
}

// A typed hexadecimal character as the editor stores it: "0x" and upper-case digits.
QString normalisedHex(const QString& text)
{
    // toUpper also changes the prefix, so the X is turned back afterwards: " 0x1f " becomes
    // "0x1F".
    QString t = text.trimmed().toUpper();
    t.replace(QLatin1Char('X'), QLatin1Char('x'));
    return t;
}

// Checks one side of the substitution and normalises a character there.
bool checkSubstitution(int kind, QString& value, bool target, BarcodeMaintFocus* focus)
{
    const QString title = QStringLiteral("Invalid Substitution Value");
    const BarcodeMaintFocus where = target ? BarcodeMaintFocus::SubTo : BarcodeMaintFocus::SubFrom;
    // Kind 1 is a string; every other kind reaching this point is handled as a single character.
    if (kind == 1) {
        if (value.trimmed().isEmpty())
            return warn(target ? QStringLiteral("The Substitute With String value cannot be blank.")
                               : QStringLiteral("The Substitute String value cannot be blank."),
                        title, where, focus);
        // The kind is not stored with the rule; BarcodeMaint_FieldsOf derives it from the text. A
        // string such as "0x41" would come back as a character, so it is refused here.
        if (BarcodeMaint_Validate_Char_Substitution(value))
            return warn(QStringLiteral("The format of the String Substitution Value cannot be hexadecimal (0x00)."),
                        title, where, focus);
        return true;
    }
    value = normalisedHex(value);
    // An empty value fails as well. Since the caller has already dealt with two empty sides, this
    // means that a character on one side needs a partner on the other.
    if (!BarcodeMaint_Validate_Char_Substitution(value))
        return warn(QStringLiteral("The format of the Character Substitution Value must be hexadecimal (0x00)."),
                    title, where, focus);
    return true;
}

// 9999 is the stored form of the to-fit choice. With toFit false it is shown as the plain number.
QString trimText(qint16 value, bool toFit)
{
    return (toFit && value == 9999) ? QString::fromLatin1(kToFitField) : QString::number(value);
}

// The reverse of trimText. Below build 140 the to-fit text has no special meaning and is read like
// any other typed number.
qint16 trimValue(const QString& text, int serverBuild)
{
    if (serverBuild >= 140 && text == QLatin1String(kToFitField))
        return 9999;
    return readInt16(text);
}

QString blankAsOne(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

} // namespace

void Load_BarTypes()
{
    // The whole table is assigned, so loading it again does not double the rows.
    barTypes = {{8, QStringLiteral("MSI/Plessey")},        {9, QStringLiteral("Alpha Plessey")},
                {10, QStringLiteral("ISBN Plessey")},      {11, QStringLiteral("Pure Plessey")},
                {12, QStringLiteral("Sains. Plessey")},    {15, QStringLiteral("UCC/EAN 128")},
                {16, QStringLiteral("UPC A/E")},           {17, QStringLiteral("EAN 8/13")},
                {18, QStringLiteral("UPC/EAN")},           {32, QStringLiteral("Codabar")},
                {40, QStringLiteral("Code 3 of 9")},       {41, QStringLiteral("Trioptic 39")},
                {48, QStringLiteral("All Code 2 of 5")},   {49, QStringLiteral("Discrete 2 of 5")},
                {50, QStringLiteral("Inter. 2 of 5")},     {51, QStringLiteral("Indus. 2 of 5")},
                {52, QStringLiteral("Matrix 2 of 5")},     {53, QStringLiteral("IATA 2 of 5")},
                {56, QStringLiteral("Code 11")},           {64, QStringLiteral("Code 128")},
                {76, QStringLiteral("RSS-14")},            {77, QStringLiteral("RSS-14 Limited")},
                {78, QStringLiteral("RSS-14 Expanded")},   {80, QStringLiteral("Code 93")},
                {82, QStringLiteral("Code 49")},           {88, QStringLiteral("AMES Code")},
                {128, QStringLiteral("PDF417")},           {129, QStringLiteral("MicroPDF417")},
                {130, QStringLiteral("MacroPDF417")},      {131, QStringLiteral("MacroMicroPDF417")},
                {132, QStringLiteral("MaxiCode")},         {133, QStringLiteral("Data Matrix")},
                {134, QStringLiteral("QR Code")},          {135, QStringLiteral("Micro QR Code")},
                {136, QStringLiteral("Aztec Code")},       {137, QStringLiteral("Multi-Dimensional")},
                {138, QStringLiteral("Code 32")},          {139, QStringLiteral("Imager")},
                {140, QStringLiteral("Signature")},        {141, QStringLiteral("Web Code")},
                {142, QStringLiteral("Cue Code")},         {143, QStringLiteral("Composite AB")},
                {144, QStringLiteral("Composite C")},      {145, QStringLiteral("TLC 39")},
                {146, QStringLiteral("USPost Net")},       {147, QStringLiteral("US Planet")},
                {148, QStringLiteral("UK Postal")},        {149, QStringLiteral("Japan Postal")},
                {150, QStringLiteral("Australian Postal")}, {151, QStringLiteral("Dutch Postal")},
                {152, QStringLiteral("Canada Postal")},    {153, QStringLiteral("Chinese 2of5")},
                {154, QStringLiteral("Bookland")},         {155, QStringLiteral("Coupon")},
                {156, QStringLiteral("Korean 3of5")},      {157, QStringLiteral("US4 State")},
                {158, QStringLiteral("US4 State FICS")},   {252, QStringLiteral("Scale Data")},
                {253, QStringLiteral("Mag Stripe")},       {254, QStringLiteral("RFID")},
                {0, QStringLiteral("Unknown Symbology")}};
}

QString Barcodes_GetDescription(qint32 key)
{
    if (barTypes.isEmpty())
        Load_BarTypes();
    // The symbology is the key without its last three digits: 64014 / 1000 gives 64, "Code 128".
    // Keys below 1000, negative ones too, count as 0, "Unknown Symbology". A number missing from
    // the table is named in the answer: 200000 gives "(Unknown Type: 200)".
    const qint32 symbology = key < 1000 ? 0 : key / 1000;
    for (const BarTypeRow& row : barTypes) {
        if (row.number == symbology)
            return row.name;
    }
    return QStringLiteral("(Unknown Type: ") + QString::number(symbology) + QLatin1Char(')');
}

void barMnemonics_Load()
{
    // This assignment replaces any earlier content, so the appends below do not pile up when the
    // function is called again.
    barMnemonics = {{QStringLiteral("[backtab]"), QStringLiteral("Backtab")},
                    {QStringLiteral("[bof]"), QStringLiteral("Begin of Field")},
                    {QStringLiteral("[down]"), QStringLiteral("Down")},
                    {QStringLiteral("[left]"), QStringLiteral("Left")},
                    {QStringLiteral("[right]"), QStringLiteral("Right")},
                    {QStringLiteral("[up]"), QStringLiteral("Up")},
                    {QStringLiteral("[enter]"), QStringLiteral("Enter")},
                    {QStringLiteral("[erasefld]"), QStringLiteral("Erase Field")},
                    {QStringLiteral("[eraseeof]"), QStringLiteral("Erase EOF")},
                    {QStringLiteral("[eof]"), QStringLiteral("End of Field")},
                    {QStringLiteral("[fldext]"), QStringLiteral("Field Exit")},
                    {QStringLiteral("[fieldmark]"), QStringLiteral("Field Mark")},
                    {QStringLiteral("[field+]"), QStringLiteral("Field+")},
                    {QStringLiteral("[field-]"), QStringLiteral("Field-")}};
    // Adds the 24 function keys, for example "[pf3]" described as "F3".
    for (int n = 1; n <= 24; ++n)
        barMnemonics.append({QStringLiteral("[pf%1]").arg(n), QStringLiteral("F%1").arg(n)});
    barMnemonics.append({QStringLiteral("[home]"), QStringLiteral("Home")});
    barMnemonics.append({QStringLiteral("[reset]"), QStringLiteral("Reset")});
    barMnemonics.append({QStringLiteral("[tab]"), QStringLiteral("Tab")});
}

QStringList barMnemonics_Descriptions()
{
    if (barMnemonics.isEmpty())
        barMnemonics_Load();
    QStringList out;
    for (const BarMnemonic& m : barMnemonics)
        out << m.description;
    return out;
}

// The prefix may be in either case, but the digits must be upper case: "0X1F" passes and "0x1f"
// does not. That is why typed characters go through normalisedHex before they are checked.
bool BarcodeMaint_Validate_Char_Substitution(const QString& text)
{
    if (text.size() != 4 || text.left(2).compare(QLatin1String("0x"), Qt::CaseInsensitive) != 0)
        return false;
    for (int i = 2; i < 4; ++i) {
        const QChar c = text.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return true;
}

BarcodeMaintFields BarcodeMaint_NewFields(int serverBuild)
{
    BarcodeMaintFields f;
    f.trimListsOffered = serverBuild >= 140;
    // Notes need build 145 or later. Below that the field is disabled and shows a fixed text in
    // place of notes, which BarcodeMaint_Read takes care not to store.
    if (serverBuild < 145) {
        f.notesEnabled = false;
        f.notes = QString::fromLatin1(kNotesUnavailable);
    }
    return f;
}

BarcodeMaintFields BarcodeMaint_FieldsOf(const clsBarcode& rule, BarcodeMaintMode mode, bool copy, int serverBuild)
{
    BarcodeMaintFields f;
    // A key below 1000 names no symbology. The field becomes -1 for "none chosen", which
    // BarcodeMaint_Validate refuses except when deleting.
    f.symbology = rule.barType < 1000 ? -1 : rule.symbology();
    f.decode = rule.decode;
    f.expand = rule.expand;
    f.minLength = QString::number(rule.minLength);
    f.maxLength = QString::number(rule.MaxLength);
    // Equal lengths above 0 make a rule for one specific length, and those lengths are locked. A
    // rule of 12 to 12 is locked; 0 to 0 and 5 to 20 stay open. A copy becomes a new rule, so its
    // lengths can be changed.
    f.lengthsEnabled = copy || !(rule.minLength > 0 && rule.minLength == rule.MaxLength);
    // Delete shows a stored 9999 as the to-fit text at any build. The other modes do so from build
    // 140, the same limit from which trimValue turns the text back into 9999.
    const bool toFit = mode == BarcodeMaintMode::Delete || serverBuild >= 140;
    f.trimListsOffered = serverBuild >= 140;
    f.trimBegin = trimText(rule.trimBegin, toFit);
    f.trimEnd = trimText(rule.trimEnd, toFit);
    f.useFirst = QString::number(rule.useFirst);
    f.prefix = rule.prefix;
    f.suffix = rule.suffix;
    f.ctlTo = rule.ctlTo;
    const QString t = rule.trimSpaces;
    // The reverse of the letter that BarcodeMaint_Read stores; "n", an empty value or any other
    // text gives 0, neither side.
    f.trimSpaces = t == QLatin1String("l") ? 1 : t == QLatin1String("r") ? 2 : t == QLatin1String("b") ? 3 : 0;
    // Derives the kind from the stored text: "0x0D" or nothing gives 0, a character, and "AB"
    // gives 1, a string.
    const auto kind = [](const QString& v) {
        return (v.isEmpty() || BarcodeMaint_Validate_Char_Substitution(v)) ? 0 : 1;
    };
    f.subFromKind = kind(rule.subFrom);
    f.subFrom = rule.subFrom;
    f.subToKind = kind(rule.subTo);
    f.subTo = rule.subTo;
    f.notesEnabled = serverBuild >= 145;
    f.notes = f.notesEnabled ? rule.notes : QString::fromLatin1(kNotesUnavailable);
    f.regEx = BarcodeRegEx_Split(rule.regEx);
    return f;
}

qint32 BarcodeMaint_NewKey(const BarcodeMaintFields& fields, int serverBuild)
{
    // Below build 129 the typed lengths are left out, so a symbology has the same key whatever
    // they are. From 129 on they are passed along, and rules for different lengths can have
    // different keys.
    if (serverBuild < 129)
        return Barcodes_GetKey(qint16(fields.symbology), 0, 0);
    return Barcodes_GetKey(qint16(fields.symbology), readInt16(fields.minLength), readInt16(fields.maxLength));
}

// The checks stop at the first failure, so at most one message appears, and focus names the field
// to return to. f is changed on the way: hexadecimal values are normalised and an incomplete
// substitution is cleared, so the caller should go on with the same object. Fields may already be
// altered when the result is false.
bool BarcodeMaint_Validate(BarcodeMaintMode mode, BarcodeMaintFields& f, const colBarcodes& rules, int serverBuild,
                           BarcodeMaintFocus* focus)
{
    if (focus)
        *focus = BarcodeMaintFocus::None;
    if (mode == BarcodeMaintMode::Delete)
        return true;
    if (f.symbology < 0)
        return warn(QStringLiteral("You must select a valid barcode type."), QStringLiteral("Invalid Barcode Type"),
                    BarcodeMaintFocus::Type, focus);
    const QString duplicateTitle = QStringLiteral("Duplicate Barcode Type");
    if (mode != BarcodeMaintMode::Add) {
        // An existing rule may not be turned into one for a specific length, because
        // BarcodeMaint_Read does not touch the rule's key. With the lengths open, 12 and 12 are
        // refused; a rule that was specific from the start has them locked and passes.
        const double minimum = leadingNumber(f.minLength);
        if (f.lengthsEnabled && minimum > 0 && minimum == leadingNumber(f.maxLength))
            return warn(QStringLiteral("To create an entry for a specific barcode length, you must add a new barcode "
                                       "entry."),
                        QStringLiteral("Default Barcode Entry"), BarcodeMaintFocus::MinLength, focus);
    } else if (serverBuild < 129) {
        // Old servers know one rule per symbology, whatever length a stored rule's key carries.
        for (const auto& rule : rules) {
            if (rule->symbology() == f.symbology)
                return warn(QStringLiteral("Duplicate Barcode Type. Please select a different symbology."),
                            duplicateTitle, BarcodeMaintFocus::Type, focus);
        }
    } else if (rules.Item(Barcodes_CollectionKey(BarcodeMaint_NewKey(f, serverBuild)))) {
        // The key covers the lengths here, so a second rule for the same symbology is accepted as
        // long as its key differs.
        return warn(QStringLiteral("Duplicate Barcode Type/Length. Please select a different type or specific length."),
                    duplicateTitle, BarcodeMaintFocus::Type, focus);
    }
    // Substitution is optional, but only as a whole. If either side has no kind, or both texts are
    // empty, both sides are reset, so text on one side is dropped when the other has no kind.
    if (f.subFromKind < 0 || f.subToKind < 0 || (f.subFrom.isEmpty() && f.subTo.isEmpty())) {
        f.subFromKind = f.subToKind = -1;
        f.subFrom.clear();
        f.subTo.clear();
    } else if (!checkSubstitution(f.subFromKind, f.subFrom, false, focus)
               || !checkSubstitution(f.subToKind, f.subTo, true, focus)) {
        return false;
    }
    if (!f.ctlTo.trimmed().isEmpty()) {
        const QString title = QStringLiteral("Invalid Substitution Value");
        f.ctlTo = normalisedHex(f.ctlTo);
        if (!BarcodeMaint_Validate_Char_Substitution(f.ctlTo))
            return warn(QStringLiteral("The format of the Control Code Substitution Value must be hexadecimal (0x00)."),
                        title, BarcodeMaintFocus::CtlTo, focus);
        // 0x00 has to be handled before the next condition, which would otherwise refuse it as a
        // control code. It is accepted from build 145 on.
        if (f.ctlTo == QLatin1String("0x00")) {
            if (serverBuild <= 144)
                return warn(QStringLiteral("The Control Code Substitution Value of 0x00 (null) is not supported for "
                                           "this Server Version and Build."),
                            QStringLiteral("Substitution Value Not Supported"), BarcodeMaintFocus::CtlTo, focus);
        } else if (f.ctlTo.startsWith(QLatin1String("0x0")) || f.ctlTo.startsWith(QLatin1String("0x1"))) {
            // The two prefixes cover 0x01 to 0x1F, so apart from 0x00 the lowest value that passes
            // is 0x20.
            return warn(QStringLiteral("The value must be greater than 0x1F.\r\n\r\nThe Control Code Substitution Value "
                                       "must not itself be a Control Code."),
                        title, BarcodeMaintFocus::CtlTo, focus);
        }
    }
    // At most one end can be cut to fit; with both, it would be open how much to take from each.
    if (f.trimBegin == QLatin1String(kToFitField) && f.trimEnd == QLatin1String(kToFitField))
        return warn(QStringLiteral("The 'to fit Field' option cannot be selected for both 'Trim from Beginning' and "
                                   "'Trim from End'."),
                    QStringLiteral("Duplicate Option"), BarcodeMaintFocus::TrimBegin, focus);
    return true;
}

void BarcodeMaint_Read(const BarcodeMaintFields& f, bool update, int serverBuild, clsBarcode& rule)
{
    rule.decode = f.decode;
    rule.expand = f.expand;
    rule.minLength = readInt16(f.minLength);
    rule.MaxLength = readInt16(f.maxLength);
    rule.useFirst = readInt16(f.useFirst);
    rule.trimBegin = trimValue(f.trimBegin, serverBuild);
    rule.trimEnd = trimValue(f.trimEnd, serverBuild);
    rule.prefix = f.prefix.trimmed();
    rule.suffix = f.suffix.trimmed();
    rule.ctlTo = f.ctlTo.trimmed();
    // Unlike prefix and suffix, the substitution texts are not trimmed, so leading and trailing
    // spaces in a string are kept.
    rule.subFrom = f.subFrom;
    rule.subTo = f.subTo;
    // Position 2, "Right Side Only", is stored as "r". qBound keeps the position inside the table,
    // so a value of -1 is stored as "n".
    rule.trimSpaces = QString::fromLatin1(kTrimSpaceNames[qBound(0, f.trimSpaces, 3)]).left(1).toLower();
    rule.regEx = BarcodeRegEx_Join(f.regEx);
    // Below build 145 the notes field holds only the text saying that notes are unavailable, which
    // must not end up in the rule. An update therefore leaves the stored notes as they are, and a
    // new rule gets none.
    if (serverBuild >= 145)
        rule.notes = f.notes.trimmed();
    else if (!update)
        rule.notes.clear();
}

// The right depends on both owner and mode. Only the exact text "Add" asks for an add right, and
// any owner other than a device group is checked against the host rights.
int Barcodes_EditRight(const BarcodeOwner& owner)
{
    const bool adding = owner.Mode == QLatin1String("Add");
    if (owner.kind == BarcodeOwnerKind::DeviceGroup)
        return adding ? RIGHT_DEVGROUPS_ADD : RIGHT_DEVGROUPS_EDIT;
    return adding ? RIGHT_HOSTS_ADD : RIGHT_HOSTS_EDIT;
}

QString Barcodes_Caption(const BarcodeOwner& owner)
{
    return (owner.kind == BarcodeOwnerKind::DeviceGroup ? QStringLiteral("Manage Barcodes for Device Group: ")
                                                        : QStringLiteral("Manage Barcodes for Telnet Host: "))
           + owner.name;
}

// The first caption belongs to a row's text, the other nine to its subItems in Barcodes_ListRows,
// in the same order. Barcodes_ColumnWidths has one width for each, so a new column must be put at
// the same place in all three.
QStringList Barcodes_ColumnCaptions()
{
    return {QStringLiteral("Type"),     QStringLiteral("Decode"),    QStringLiteral("Min Length"),
            QStringLiteral("Max Length"), QStringLiteral("Trim Begin"), QStringLiteral("Trim End"),
            QStringLiteral("Use First"), QStringLiteral("Prefix"),    QStringLiteral("Suffix"),
            QStringLiteral("Notes")};
}

QList<double> Barcodes_ColumnWidths()
{
    return {2000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 3000};
}

QList<BarcodeListRow> Barcodes_ListRows(const colBarcodes& rules)
{
    QList<BarcodeListRow> rows;
    for (const auto& r : rules) {
        BarcodeListRow row;
        // The row carries the key of its rule in the collection, so a selected row leads back to
        // the rule.
        row.key = Barcodes_CollectionKey(r->barType);
        row.text = Barcodes_GetDescription(r->barType);
        // The to-fit text is shown for 9999 whatever the server build, and a blank prefix or
        // suffix becomes a single space.
        row.subItems = {r->decode ? QStringLiteral("True") : QStringLiteral("False"),
                        QString::number(r->minLength),
                        QString::number(r->MaxLength),
                        trimText(r->trimBegin, true),
                        trimText(r->trimEnd, true),
                        QString::number(r->useFirst),
                        blankAsOne(r->prefix),
                        blankAsOne(r->suffix),
                        r->notes.trimmed()};
        rows.append(row);
    }
    return rows;
}

} // namespace qv::admin
