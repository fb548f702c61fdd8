/*
 * Converts barcode rules between the XML of their owner and a keyed collection. Barcodes_GetKey
 * packs the symbology and an exact length into barType, and reading and cloning both build the
 * collection key from that number. Reading empties the target first and derives barType from the
 * type and length attributes. Writing unpacks the symbology again and leaves the length to its own
 * two attributes.
 */
#include "admin/keyboards/barcodes.h"

#include "admin/core/runerror.h"
#include "platform/xml/appendtext.h"

namespace qv::admin {

namespace {

// The reader compares with exactly "true", so another spelling such as "True" or "1" would read
// back as false.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

qint32 Barcodes_GetKey(qint16 symbology, qint16 minLength, qint16 maxLength)
{
    const qint32 base = qint32(symbology) * 1000;
    // An exact length of 1000 or more would spill into the symbology: such a rule is general.
    if (minLength > 0 && minLength == maxLength && minLength < kBarcodeMaxExactLength)
        return base + minLength;
    // Symbology 3 with lengths 12 and 12 gives 3012, with 8 and 12 it gives 3000. Length 1000
    // would give 4000, the key of symbology 4's general rule, so it also ends here as 3000.
    return base;
}

QString Barcodes_CollectionKey(qint32 key)
{
    return QStringLiteral("CODE-") + QString::number(key);
}

std::shared_ptr<clsBarcode> colBarcodes::Add(const clsBarcode& values, const QString& key)
{
    auto added = addItem(std::make_shared<clsBarcode>(values), key);
    if (!added)
        ShowRunError(duplicateKeyError(), QStringLiteral("Add"));
    return added;
}

bool colBarcodes::Remove(int position)
{
    // The base class is named because an unqualified call would enter this same overload again
    // without end.
    if (KeyedCollection::Remove(position))
        return true;
    ShowRunError(invalidCallError(), QStringLiteral("Remove"));
    return false;
}

bool colBarcodes::Remove(const QString& key)
{
    if (KeyedCollection::Remove(key))
        return true;
    ShowRunError(invalidCallError(), QStringLiteral("Remove"));
    return false;
}

colBarcodes colBarcodes::Clone() const
{
    colBarcodes copy;
    // Each rule is copied into a new object, so edits to the clone do not reach the source.
    // barType must be unique in the source, since Add shows its error box for a repeated key.
    for (const auto& rule : *this)
        copy.Add(*rule, Barcodes_CollectionKey(rule->barType));
    return copy;
}

void Barcodes_Read(const xml::Element& owner, BarcodeFile file, colBarcodes& rules, bool& enableUndefined)
{
    // Cleared before the child is looked for, so an owner without one ends with no rules instead
    // of the previous contents.
    rules.Clear();
    const xml::Element barcodes = owner.firstChildElement(QStringLiteral("barcodes"));
    if (barcodes.isNull())
        return;
    if (barcodes.hasAttribute(QStringLiteral("enable_undefined")))
        enableUndefined = barcodes.attribute(QStringLiteral("enable_undefined")) == QLatin1String("true");
    const bool trimSubs = file == BarcodeFile::Hosts;
    for (const xml::Element& e : barcodes.childElements()) {
        clsBarcode r;
        const auto attr = [&e](const char* name) { return e.attribute(QString::fromLatin1(name)); };
        // Kept at 32 bits until the range check below: narrowing 70000 at once would give 4464 and
        // file the rule under another symbology.
        const qint32 type = readInt32(attr("type"));
        r.expand = attr("expand") == QLatin1String("true");
        r.decode = attr("decode") == QLatin1String("true");
        r.minLength = readInt16(attr("minlength"));
        r.MaxLength = readInt16(attr("maxlength"));
        r.trimBegin = readInt16(attr("trimbegin"));
        r.trimEnd = readInt16(attr("trimend"));
        r.useFirst = readInt16(attr("usefirst"));
        r.prefix = attr("prefix").trimmed();
        r.suffix = attr("suffix").trimmed();
        // A subfrom of a single space survives from devices.xml, but from hosts.xml it trims to
        // empty, which means no substitution.
        r.subFrom = trimSubs ? attr("subfrom").trimmed() : attr("subfrom");
        r.subTo = trimSubs ? attr("subto").trimmed() : attr("subto");
        r.ctlTo = attr("ctlto").trimmed();
        if (e.hasAttribute(QStringLiteral("trimspaces")))
            r.trimSpaces = attr("trimspaces").trimmed();
        r.regEx = e.firstText().trimmed();
        r.notes = e.firstChildElement(QStringLiteral("notes")).ownText();
        if (type < -32768 || type > 32767)
            throw overflowError();
        r.barType = Barcodes_GetKey(qint16(type), r.minLength, r.MaxLength);
        const QString key = Barcodes_CollectionKey(r.barType);
        // Checked here because Add would show an error box for a duplicate; the first rule in the
        // file wins silently.
        if (!rules.Exists(key))
            rules.Add(r, key);
    }
}

void Barcodes_Write(xml::Element owner, const colBarcodes& rules, bool enableUndefined, bool writeNotes)
{
    xml::Document doc = owner.ownerDocument();
    xml::Element barcodes = doc.createElement(QStringLiteral("barcodes"));
    barcodes.setAttribute(QStringLiteral("enable_undefined"), flag(enableUndefined));
    // Attached before it is filled, so a throw from xmlChecked leaves a partial element in owner.
    owner.appendChild(barcodes);
    for (const auto& r : rules) {
        xml::Element e = doc.createElement(QStringLiteral("barcode"));
        // The division drops the exact length: 3012 is written as type 3, and equal minlength and
        // maxlength of 12 restore 3012 on reading.
        e.setAttribute(QStringLiteral("type"), QString::number(r->barType / 1000));
        e.setAttribute(QStringLiteral("expand"), flag(r->expand));
        e.setAttribute(QStringLiteral("decode"), flag(r->decode));
        e.setAttribute(QStringLiteral("minlength"), QString::number(r->minLength));
        e.setAttribute(QStringLiteral("maxlength"), QString::number(r->MaxLength));
        e.setAttribute(QStringLiteral("trimbegin"), QString::number(r->trimBegin));
        e.setAttribute(QStringLiteral("trimend"), QString::number(r->trimEnd));
        e.setAttribute(QStringLiteral("usefirst"), QString::number(r->useFirst));
        e.setAttribute(QStringLiteral("prefix"), xmlChecked(r->prefix));
        e.setAttribute(QStringLiteral("suffix"), xmlChecked(r->suffix));
        e.setAttribute(QStringLiteral("subfrom"), xmlChecked(r->subFrom));
        e.setAttribute(QStringLiteral("subto"), xmlChecked(r->subTo));
        e.setAttribute(QStringLiteral("ctlto"), xmlChecked(r->ctlTo));
        e.setAttribute(QStringLiteral("trimspaces"), xmlChecked(r->trimSpaces));
        // The text goes in ahead of the notes child, and the reader takes it back with firstText.
        xml::AppendText(e, xmlChecked(r->regEx));
        const QString notes = r->notes.trimmed();
        if (writeNotes && !notes.isEmpty()) {
            xml::Element n = doc.createElement(QStringLiteral("notes"));
            xml::AppendText(n, xmlChecked(notes));
            e.appendChild(n);
        }
        barcodes.appendChild(e);
    }
}

} // namespace qv::admin
