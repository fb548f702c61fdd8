#pragma once
// Barcode rules: how the device client treats scans of one symbology (optionally of one exact
// length). Every telnet host entry and every device group carries an ordered, keyed collection of
// rules and a flag allowing symbologies without a rule; both files store them as one `barcodes`
// element, one `barcode` child per rule.

#include "admin/core/keyedcollection.h"
#include "platform/xml/dom.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace qv::admin {

class clsBarcode {
public:
    qint32 barType = 0;      // symbology * 1000, plus the exact length of a one-length rule
    bool expand = false;
    bool decode = false;
    qint16 minLength = 0;    // 0 = no minimum
    qint16 MaxLength = 0;    // 0 = no maximum
    qint16 trimBegin = 0;    // 9999 = "to fit Field"
    qint16 trimEnd = 0;
    qint16 useFirst = 0;     // 0 = the whole barcode
    QString prefix;
    QString suffix;
    QString subFrom;         // "0xHH" or a string; "" = no substitution
    QString subTo;
    QString ctlTo;           // "0xHH" replacing every control code; "" = none
    QString trimSpaces = QStringLiteral("n");   // n, l, r or b
    QString regEx;           // the rule's regular-expression list text
    QString notes;

    qint32 symbology() const { return barType / 1000; }

    bool operator==(const clsBarcode&) const = default;
};

// Lengths at or above this cannot be carried in a rule key.
inline constexpr int kBarcodeMaxExactLength = 1000;

// symbology * 1000 + minLength when 0 < minLength == maxLength < 1000, else symbology * 1000
// (32-bit arithmetic).
qint32 Barcodes_GetKey(qint16 symbology, qint16 minLength, qint16 maxLength);
// "CODE-" + the key.
QString Barcodes_CollectionKey(qint32 key);

class colBarcodes : public KeyedCollection<clsBarcode> {
public:
    // Builds a rule from the fields of values and appends it under key (none when empty). A key
    // already present shows the error box titled "Add" and adds nothing (nullptr).
    std::shared_ptr<clsBarcode> Add(const clsBarcode& values, const QString& key);
    // A missing index or key shows the error box titled "Remove".
    bool Remove(int position);
    bool Remove(const QString& key);
    // Field-by-field copy in the same order, each keyed "CODE-" + its barType.
    colBarcodes Clone() const;
};

// Which file a `barcodes` element belongs to: hosts.xml trims subfrom and subto on reading,
// devices.xml takes them as stored.
enum class BarcodeFile { Hosts, Devices };

// Reads the `barcodes` child of owner into rules (emptied first). enableUndefined becomes the
// enable_undefined attribute ("true" exactly); it keeps the caller's value when the child or the
// attribute is missing. A duplicate key drops the rule; a type beyond 16 bits throws
// overflowError() (the owner's reading fails).
void Barcodes_Read(const xml::Element& owner, BarcodeFile file, colBarcodes& rules, bool& enableUndefined);

// Appends a `barcodes` element to owner with enable_undefined and one `barcode` per rule;
// writeNotes lets the `notes` children through (hosts.xml always; devices.xml above build 144).
// A text that cannot stand in XML throws invalidCallError() (the owner's writing fails).
void Barcodes_Write(xml::Element owner, const colBarcodes& rules, bool enableUndefined, bool writeNotes);

} // namespace qv::admin
