#pragma once
// The barcode rule editor's model: the symbology table and the scan prefix/suffix mnemonics the
// barcode dialogs offer, the editor's fields as texts, how a rule fills them per mode, the check of
// OK (which normalises the hexadecimal boxes it accepts) and how the fields become a rule again.
// Also the typed set-up and result of the barcode rules dialog, which host entries and device
// groups open on their own working values.

#include "admin/keyboards/barcodes.h"
#include "admin/keyboards/regexlist.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::admin {

struct BarTypeRow {
    int number;
    QString name;
};
// The 61 symbologies in table order ("0 Unknown Symbology" last); filled by Load_BarTypes.
extern QList<BarTypeRow> barTypes;
void Load_BarTypes();
// The name of the symbology of a rule key (key / 1000; 0 below 1000), else
// "(Unknown Type: " + symbology + ")".
QString Barcodes_GetDescription(qint32 key);

// The 41 host-key mnemonics offered as scan prefixes and suffixes; filled by barMnemonics_Load.
struct BarMnemonic {
    QString mnemonic;
    QString description;
};
extern QList<BarMnemonic> barMnemonics;
void barMnemonics_Load();
QStringList barMnemonics_Descriptions();

// Four characters: "0x" (either case) and two of 0-9 A-F.
bool BarcodeMaint_Validate_Char_Substitution(const QString& text);

enum class BarcodeMaintMode { Add, Update, Delete };
inline constexpr const char* kToFitField = "to fit Field";

// The editor's boxes as texts.
struct BarcodeMaintFields {
    int symbology = -1;          // item data of the chosen type; -1 = none chosen
    bool decode = true;
    bool expand = false;
    QString minLength;
    QString maxLength;
    bool lengthsEnabled = true;  // off for a rule of one exact length being updated
    int trimSpaces = 0;          // 0 Neither Side, 1 Left Side Only, 2 Right Side Only, 3 Both Sides
    int subFromKind = 0;         // -1 no choice, 0 character, 1 string
    QString subFrom;
    int subToKind = 0;
    QString subTo;
    QString ctlTo;
    QString trimBegin = QStringLiteral("0");
    QString trimEnd = QStringLiteral("0");
    bool trimListsOffered = true;   // "to fit Field" in the trim lists (from build 140)
    QString useFirst;
    QString prefix;
    QString suffix;
    QString notes;
    bool notesEnabled = true;       // off below build 145: "{n/a}" shown
    QList<RegExPair> regEx;
};

inline constexpr const char* kNotesUnavailable = "{n/a}";

// The fields for a new rule (Add), or from a rule (Copy, Update, Delete) at the server build.
BarcodeMaintFields BarcodeMaint_NewFields(int serverBuild);
BarcodeMaintFields BarcodeMaint_FieldsOf(const clsBarcode& rule, BarcodeMaintMode mode, bool copy, int serverBuild);

// Where a failed check puts the focus.
enum class BarcodeMaintFocus { None, Type, MinLength, SubFrom, SubTo, CtlTo, TrimBegin };

// The key a new rule of these fields gets; below build 129 it never carries a length.
qint32 BarcodeMaint_NewKey(const BarcodeMaintFields& fields, int serverBuild);

// The check of OK, first fault first (exclamation box). Accepted hexadecimal characters are
// written back normalised ("0x" + upper-case digits); an incomplete substitution is cleared.
// rules: the working collection a new rule joins.
bool BarcodeMaint_Validate(BarcodeMaintMode mode, BarcodeMaintFields& fields, const colBarcodes& rules,
                           int serverBuild, BarcodeMaintFocus* focus = nullptr);

// Writes the fields into rule (Add, Copy and Update; barType is the caller's). Below build 145 the
// notes are kept for an update and empty for a new rule.
void BarcodeMaint_Read(const BarcodeMaintFields& fields, bool update, int serverBuild, clsBarcode& rule);

// --- the barcode rules dialog: what its caller hands in and gets back ------------------------------
enum class BarcodeOwnerKind { HostEntry, DeviceGroup };

struct BarcodeOwner {
    BarcodeOwnerKind kind = BarcodeOwnerKind::HostEntry;
    QString Mode;                 // "Add" while the host entry or device group is being added
    QString name;                 // host name text or device group description (the caption)
    colBarcodes barCodes;
    bool scanUndefinedBarcodes = true;
    bool fillShortScan = false;
    bool lastFieldEnter = false;
    QString barcodePrefix;
    QString barcodeSuffix;
    bool ChangesMade = false;
};

// The right that grants editing: add or edit of host entries or device groups.
int Barcodes_EditRight(const BarcodeOwner& owner);
// "Manage Barcodes for Telnet Host: " + name, or "... for Device Group: " + name.
QString Barcodes_Caption(const BarcodeOwner& owner);

// One row of the rules list: key "CODE-" + barType, the description and the nine other columns.
struct BarcodeListRow {
    QString key;
    QString text;
    QStringList subItems;
};
QList<BarcodeListRow> Barcodes_ListRows(const colBarcodes& rules);
QStringList Barcodes_ColumnCaptions();
QList<double> Barcodes_ColumnWidths();

} // namespace qv::admin
