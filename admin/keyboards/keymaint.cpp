/*
 * Decides whether the key editor's OK may go through, working only on the texts handed in.
 * KeyMaint_Validate clears the focus, works out the mapping once and branches on the mode to the
 * spot, key or property checks. Each check stops at its first fault, which has shown exactly one
 * box by then, and passes the focus back through an optional pointer. The mapping of a chosen row
 * comes from the shared currentMnemonicTable, so that table must still be the one the dialog's
 * list was filled from.
 */
#include "admin/keyboards/keymaint.h"

#include "admin/core/startup.h"
#include "admin/keyboards/mnemonics.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// Compared exactly with the property's name, so it must be spelled as in the property definitions.
const QString kTimeoutProperty = QStringLiteral("Telnet Session Inactivity Timeout");

// The answer is false in every case, so that a check can show its box, set the focus and refuse in
// a single return statement.
bool warn(const QString& text, const QString& title, KeyMaintFocus where, KeyMaintFocus* focus)
{
    qv::ui::MsgBox(text, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
    if (focus)
        *focus = where;
    return false;
}

// The counterpart of warn for checks that show their own box (KeyMaint_ValidateCode,
// Script_Validate): it only sets the focus, as a second box would repeat the refusal.
bool failed(KeyMaintFocus where, KeyMaintFocus* focus)
{
    if (focus)
        *focus = where;
    return false;
}

// A button caption's length as the device counts it: an "[rgb ...]" colour prefix is not shown.
qsizetype countedCaptionLength(const QString& caption)
{
    if (caption.startsWith(QLatin1String("[rgb "))) {
        const qsizetype close = caption.indexOf(QLatin1Char(']'));
        // The prefix takes up positions 0 to 4, so a closing bracket is at 5 or later, and -1
        // (none) leaves the caption counted in full. "[rgb FF0000]Help" has 16 characters with the
        // bracket at 11, so 16 - 12 = 4 are counted.
        if (close >= 5)
            return caption.size() - (close + 1);
    }
    return caption.size();
}

bool checkRows(const KeyMaintFields& f, KeyMaintFocus* focus)
{
    const double from = leadingNumber(f.fromRow);
    const double to = leadingNumber(f.toRow);
    const QString fromTitle = QStringLiteral("Invalid From Row Value");
    if (from < 0 || from > 27)
        return warn(QStringLiteral("The 'From Row' value must be between 0 and 27."), fromTitle, KeyMaintFocus::FromRow,
                    focus);
    if (to < 0 || to > 27)
        return warn(QStringLiteral("The 'To Row' value must be between 0 and 27."),
                    QStringLiteral("Invalid To Row Value"), KeyMaintFocus::ToRow, focus);
    if (to < from)
        return warn(QStringLiteral("The 'From Row' value must be less than or equal to the 'To Row' value."), fromTitle,
                    KeyMaintFocus::FromRow, focus);
    // 0 and 0 together pass. The test before has already refused 5 to 0, so this one catches a
    // range such as 0 to 5, whose start is no real row.
    if (from == 0 && to > 0)
        return warn(QStringLiteral("The 'From Row' value must be greater than 0."), fromTitle, KeyMaintFocus::FromRow,
                    focus);
    return true;
}

// Runs in the order text, duplicate, caption length, mapping, rows. The row check comes last and
// only when the row boxes are shown, so hidden boxes cannot refuse an OK.
bool checkSpot(KeyMaintMode mode, const KeyMaintFields& f, const KeyMaintContext& c, const QString& mapping,
               KeyMaintFocus* focus)
{
    if (mode == KeyMaintMode::SpotAdd) {
        const QString text = f.tapText.trimmed();
        if (text.isEmpty())
            return warn(QStringLiteral("You must provide text to be tapped."), QStringLiteral("Tap Text Required"),
                        KeyMaintFocus::TapText, focus);
    }
    // The text asked about is the one the spot is stored under: as typed, blanks included. An
    // update asks only about an expression's new text (the caller leaves out the spot edited),
    // so that a clash is refused while both spots still stand.
    const bool askExists = mode == KeyMaintMode::SpotAdd || (!f.comboVisible && !f.tapText.trimmed().isEmpty());
    // spotExists is optional: it is tested first because calling an empty std::function throws.
    if (askExists && c.spotExists && c.spotExists(f.tapText))
        return warn(QStringLiteral("This spot text is already defined, please provide different spot text."),
                    QStringLiteral("Spot Text Already Exists"), KeyMaintFocus::TapText, focus);
    // An expression whose text box was emptied keeps its text (the caller hands it in comboCaption).
    const bool keepsText = mode == KeyMaintMode::SpotUpdate && f.tapText.trimmed().isEmpty();
    const QString spotText = f.comboVisible || keepsText ? f.comboCaption : f.tapText;
    const QString caption = f.keyName.trimmed();
    // A pattern's length says nothing about the text it will match, so "[regex]" spots skip the
    // length test. Otherwise the text "PF3" allows a caption of up to 3 counted characters: "Hlp"
    // passes, "Help" is refused. An empty caption always passes.
    if (!caption.isEmpty() && !spotText.startsWith(QLatin1String("[regex]"))
        && spotText.size() < countedCaptionLength(caption))
        return warn(QStringLiteral("The length of the Velmora button caption cannot be longer than the text to be "
                                   "tapped."),
                    QStringLiteral("Velmora Button Caption Too Long"), KeyMaintFocus::Caption, focus);
    // Only a collection without delimiters (a graphical one) must have a mapping; with delimiters
    // an empty mapping goes straight on to the row check.
    if (!c.spotDelimiters.isEmpty() || !mapping.trimmed().isEmpty())
        return !f.rowsVisible || checkRows(f, focus);
    return warn(QStringLiteral("You must provide a mnemonic or script for this Velmora Button"),
                QStringLiteral("Velmora Button Mapping Required"), KeyMaintFocus::Mapping, focus);
}

bool checkProperty(const KeyMaintFields& f, KeyMaintFocus* focus)
{
    if (f.propListVisible && f.propText.isEmpty())
        return warn(QStringLiteral("You must select an Emulation Property."),
                    QStringLiteral("Emulation Property Required"), KeyMaintFocus::PropList, focus);
    const QString title = QStringLiteral("Invalid Property Value");
    // The name is in propText when it was chosen from the list and in comboCaption when the label
    // shows it, so both are compared.
    if (f.propText == kTimeoutProperty || f.comboCaption == kTimeoutProperty) {
        const double seconds = leadingNumber(f.alphaText.trimmed());
        // 0 is let through as a value of its own, outside the range: 0, 60 and 2073600 pass, 59
        // and 2073601 are refused.
        if (seconds > 0 && (seconds < 60 || seconds > 2073600))
            return warn(QStringLiteral("You must provide a valid timeout value between 60 seconds and 2073600 "
                                       "seconds or 0 seconds."),
                        QStringLiteral("Invalid Timeout Value"), KeyMaintFocus::Alpha, focus);
        return true;
    }
    // Entries in the mapping list mean that the value is chosen there; with none, the free-text
    // box holds it. The focus goes to whichever box was read.
    if (f.mappingCount > 0) {
        if (f.mappingText.trimmed().isEmpty())
            return warn(QStringLiteral("You must select a value for this Emulation Property."), title,
                        KeyMaintFocus::Mapping, focus);
    } else if (f.alphaText.trimmed().isEmpty()) {
        return warn(QStringLiteral("You must provide a value for this Emulation Property."), title,
                    KeyMaintFocus::Alpha, focus);
    }
    return true;
}

} // namespace

QString KeyMaint_ModeName(KeyMaintMode mode)
{
    switch (mode) {
    case KeyMaintMode::KeyAdd: return QStringLiteral("KeyAdd");
    case KeyMaintMode::KeyUpdate: return QStringLiteral("KeyUpdate");
    case KeyMaintMode::SpotAdd: return QStringLiteral("SpotAdd");
    case KeyMaintMode::SpotUpdate: return QStringLiteral("SpotUpdate");
    case KeyMaintMode::PropAdd: return QStringLiteral("PropAdd");
    case KeyMaintMode::PropUpdate: return QStringLiteral("PropUpdate");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so that
    // compilers can warn when a new mode is not handled.
    return {};
}

bool KeyMaint_IsKeyMode(KeyMaintMode mode)
{
    return mode == KeyMaintMode::KeyAdd || mode == KeyMaintMode::KeyUpdate;
}

bool KeyMaint_IsSpotMode(KeyMaintMode mode)
{
    return mode == KeyMaintMode::SpotAdd || mode == KeyMaintMode::SpotUpdate;
}

bool KeyMaint_IsPropMode(KeyMaintMode mode)
{
    return mode == KeyMaintMode::PropAdd || mode == KeyMaintMode::PropUpdate;
}

QString KeyMaint_Mapping(const KeyMaintFields& fields)
{
    // The row is an index into the table, so -1 (typed text) and a row past its end both fall back
    // to the typed text.
    if (fields.mappingRow >= 0 && fields.mappingRow < currentMnemonicTable.count())
        return currentMnemonicTable.mnemonic(fields.mappingRow);
    return fields.mappingText.trimmed();
}

// Shows its own box on a fault, so callers need only set the focus. The caller must trim the code
// itself before storing it, as only the copy checked here is trimmed.
bool KeyMaint_ValidateCode(const QString& code, const QSet<QString>& leftCodes)
{
    const QString title = QStringLiteral("Invalid Key Code");
    const QString c = code.trimmed();
    const auto refuse = [&title](const char* text) {
        qv::ui::MsgBox(QString::fromLatin1(text), qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, title);
        return false;
    };
    if (c.size() != 6)
        return refuse("New Key Code must be exactly six characters");
    for (const QChar ch : c) {
        // Lower-case digits are refused, not converted: "00001C" passes, "00001c" does not. As the
        // lookup in leftCodes is exact, this keeps one code from being entered in two spellings.
        if (!((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'))))
            return refuse("New Key Code may only contain Hexadecimal Digits (0-9, A-F)");
    }
    if (leftCodes.contains(c))
        return refuse("New Key Code is already in the map. The new code must be unique");
    return true;
}

bool KeyMaint_Validate(KeyMaintMode mode, const KeyMaintFields& fields, const KeyMaintContext& context,
                       const ScriptSecrets& secrets, KeyMaintFocus* focus)
{
    if (focus)
        *focus = KeyMaintFocus::None;
    const QString mapping = KeyMaint_Mapping(fields);
    switch (mode) {
    case KeyMaintMode::SpotAdd:
    case KeyMaintMode::SpotUpdate:
        return checkSpot(mode, fields, context, mapping, focus);
    case KeyMaintMode::KeyAdd: {
        const QString code = fields.tapText.trimmed();
        if (code.isEmpty())
            return warn(QStringLiteral("You must provide a key code."), QStringLiteral("Key Code Required"),
                        KeyMaintFocus::TapText, focus);
        if (mapping.isEmpty())
            return warn(QStringLiteral("You must provide a mnemonic or script for this key."),
                        QStringLiteral("Mnemonic Required"), KeyMaintFocus::Mapping, focus);
        // The empty code and empty mapping were refused above with clearer boxes; what remains is
        // the form and uniqueness of the code, then the script.
        if (!KeyMaint_ValidateCode(code, context.leftCodes))
            return failed(KeyMaintFocus::TapText, focus);
        if (!Script_Validate(secrets, mapping))
            return failed(KeyMaintFocus::Mapping, focus);
        return true;
    }
    case KeyMaintMode::KeyUpdate: {
        // Unlike KeyAdd, an update reads the typed text and not the mapping worked out above, and
        // accepts it empty, which leaves the key without a mapping. The code is not checked, as an
        // update does not change it.
        const QString typed = fields.mappingText.trimmed();
        if (!typed.isEmpty() && !Script_Validate(secrets, typed))
            return failed(KeyMaintFocus::Mapping, focus);
        return true;
    }
    case KeyMaintMode::PropAdd:
    case KeyMaintMode::PropUpdate:
        return checkProperty(fields, focus);
    }
    return true;
}

// The answer points into the caller's list, so it is valid only while that list exists and is not
// changed. Of several properties with the same name the first is found.
const KeyMaintProperty* KeyMaint_FindProperty(const QList<KeyMaintProperty>& properties, const QString& name)
{
    for (const KeyMaintProperty& p : properties) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

} // namespace qv::admin
