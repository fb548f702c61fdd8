/*
 * Rewrites the encrypt mnemonics inside a script between a stored, scrambled form and an editable
 * form that shows asterisks, and checks the editable form. Decoding fills a stash with the
 * scrambled texts by index; validating and recoding read that same stash, so the order is decode,
 * edit, validate, recode. Decoding, masking and recoding share one walk over the text, while
 * validation does its own, stricter walk that stops at the first fault. The overloads taking a
 * stash number check it and forward to the ones taking an owner.
 */
#include "admin/core/scripttext.h"

#include "admin/core/fieldscrambler.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"

#include <QSet>

#include <array>
#include <optional>

namespace qv::admin {

namespace {

const QString kOpen = QStringLiteral("[encrypt ");
// Must equal the length of kOpen, trailing space included, since offsets into the content are
// counted with it.
constexpr int kOpenLength = 9;

// Slot 0 stays unused, so a stash number indexes the array directly.
std::array<ScriptSecrets, kScriptStashCount + 1> g_stash;

bool validStash(int stash, const char* routine)
{
    if (stash >= 1 && stash <= kScriptStashCount)
        return true;
    qv::ui::MsgBox(errorText(9, QStringLiteral("Subscript out of range")), qv::ui::Buttons::OK,
                   qv::ui::Icon::Critical, QString::fromLatin1(routine));
    return false;
}

// Rounds halves to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. A value beyond a
// billion either way gives -1, which keeps the conversion inside int and lies outside the index
// range.
int indexValue(const QString& text)
{
    const double v = leadingNumber(text);
    if (v < -1e9 || v > 1e9)
        return -1;
    return int(roundHalfEven(v));
}

// True for an empty text as well; through this Script_Recode treats an emptied text like an
// unchanged one.
bool asterisksOnly(const QString& text)
{
    for (QChar c : text) {
        if (c != u'*')
            return false;
    }
    return true;
}

// One mnemonic found by the walk: where it starts, where its "]" is, and its content split.
struct Mnemonic {
    qsizetype start = -1;
    qsizetype close = -1;   // -1: no closing bracket
    QStringList parts;      // content split at ","
};

Mnemonic findNext(const QString& text, qsizetype from)
{
    Mnemonic m;
    m.start = text.indexOf(kOpen, from);
    if (m.start < 0)
        return m;
    m.close = text.indexOf(QLatin1Char(']'), m.start + kOpenLength);
    // For "[encrypt 5,abc]" at 0 the bracket is at 14, so the 5 characters from 9 on, "5,abc",
    // split into two parts.
    if (m.close >= 0)
        m.parts = text.mid(m.start + kOpenLength, m.close - m.start - kOpenLength).split(QLatin1Char(','));
    return m;
}

QString mnemonicText(int index, const QString& text)
{
    return kOpen + QString::number(index) + QLatin1Char(',') + text + QLatin1Char(']');
}

// Walks the closed two-part mnemonics of text in order and puts what replace answers for each
// (its index and text, trimmed) in its place; no answer leaves that mnemonic as it is.
template <typename Replace>
QString rewriteMnemonics(QString text, Replace replace)
{
    qsizetype pos = 0;
    for (;;) {
        const Mnemonic m = findNext(text, pos);
        if (m.start < 0 || m.close < 0)
            break;
        pos = m.close + 1;
        if (m.parts.size() != 2)
            continue;
        const std::optional<QString> replacement = replace(indexValue(m.parts.at(0).trimmed()), m.parts.at(1).trimmed());
        if (!replacement)
            continue;
        text.replace(m.start, m.close - m.start + 1, *replacement);
        // Continues after the inserted text, whose length may differ from the old one, so a
        // replacement is never scanned again.
        pos = m.start + replacement->size();
    }
    return text;
}

void fault(const QString& message, const char* title)
{
    qv::ui::MsgBox(message, qv::ui::Buttons::OK, qv::ui::Icon::Exclamation, QString::fromLatin1(title));
}

QString maskedText(const QString& stored)
{
    // A stored text of 12 characters gives (12 - 2) / 2 = 5 asterisks; one of two characters or
    // fewer gives none.
    const qsizetype count = qMax<qsizetype>(0, roundHalfEven((stored.size() - 2) / 2.0));
    return QString(count, u'*');
}

// Masks every stored text; remember, when given, keeps each under its index.
QString decode(const QString& script, ScriptSecrets* remember)
{
    if (remember)
        remember->clear();
    return rewriteMnemonics(script, [remember](int index, const QString& stored) -> std::optional<QString> {
        if (index < 1 || index > kScriptIndexCount)
            return std::nullopt;
        // With a repeated index the last text wins here; Script_Validate rejects such a script.
        if (remember)
            remember->values[index] = stored;
        return mnemonicText(index, maskedText(stored));
    });
}

} // namespace

void ScriptSecrets::clear()
{
    for (QString& v : values)
        v.clear();
}

QString Script_Decode(ScriptSecrets& owner, const QString& script)
{
    return decode(script, &owner);
}

QString Script_Mask(const QString& script)
{
    return decode(script, nullptr);
}

QString Script_Recode(const ScriptSecrets& owner, const QString& script)
{
    return rewriteMnemonics(script, [&owner](int index, const QString& clear) -> std::optional<QString> {
        QString stored;
        if (asterisksOnly(clear)) {
            // Unchanged asterisks take back the scrambled text as kept, without scrambling it a
            // second time. An index out of range yields an empty text rather than a read beyond
            // the array.
            if (index >= 1 && index <= kScriptIndexCount)
                stored = owner.values[index];
        } else {
            // Never left in clear, whatever the index; validation refuses a bad index before.
            stored = XOR_Encrypt(clear, index & 0xFF);
        }
        return mnemonicText(index, stored);
    });
}

// Run it before Script_Recode, which passes over unclosed mnemonics and those without exactly two
// parts, leaving them as typed.
bool Script_Validate(const ScriptSecrets& owner, const QString& script)
{
    QSet<int> used;
    qsizetype pos = 0;
    for (;;) {
        const Mnemonic m = findNext(script, pos);
        if (m.start < 0)
            return true;
        // An opening bracket before the closing one means the bracket found belongs to a later
        // mnemonic: in "[encrypt 1,abc [enter]" it is the one of "[enter]". A text can therefore
        // hold no "[".
        const qsizetype nextOpen = script.indexOf(QLatin1Char('['), m.start + kOpenLength);
        if (m.close < 0 || (nextOpen >= 0 && nextOpen < m.close)) {
            fault(QString::fromLatin1(kEncryptBracketMessage), kEncryptSyntaxTitle);
            return false;
        }
        if (m.parts.size() != 2) {
            fault(QString::fromLatin1(kEncryptCommaMessage), kEncryptSyntaxTitle);
            return false;
        }
        const int index = indexValue(m.parts.at(0).trimmed());
        const QString text = m.parts.at(1).trimmed();
        const QString shown = QStringLiteral("The ") + mnemonicText(index, text);
        if (index < 1 || index > kScriptIndexCount) {
            fault(shown + QStringLiteral(" mnemonic index of ") + QString::number(index)
                      + QStringLiteral(" must be a value from 1 to 100"),
                  kEncryptIndexTitle);
            return false;
        }
        if (used.contains(index)) {
            fault(shown + QStringLiteral(" mnemonic index of ") + QString::number(index)
                      + QStringLiteral(" is already in use."),
                  kEncryptDuplicateTitle);
            return false;
        }
        used.insert(index);
        if (text.isEmpty()) {
            fault(QStringLiteral("The ") + kOpen + QString::number(index)
                      + QStringLiteral(",text] mnemonic text must be provided."),
                  kEncryptMissingTextTitle);
            return false;
        }
        // Without a kept text, Script_Recode would store an empty one for these asterisks.
        if (asterisksOnly(text) && owner.values[index].isEmpty()) {
            fault(shown + QStringLiteral(" mnemonic index ") + QString::number(index)
                      + QStringLiteral(" does not reference previously encrypted data."),
                  kEncryptIndexTitle);
            return false;
        }
        pos = m.close + 1;
    }
}

QString Script_Decode(int stash, const QString& script)
{
    if (!validStash(stash, "Script_Decode"))
        return QString();
    return Script_Decode(g_stash[stash], script);
}

QString Script_Recode(int stash, const QString& script)
{
    if (!validStash(stash, "Script_Recode"))
        return QString();
    return Script_Recode(g_stash[stash], script);
}

bool Script_Validate(int stash, const QString& script)
{
    if (!validStash(stash, "Script_Validate"))
        return false;
    return Script_Validate(g_stash[stash], script);
}

} // namespace qv::admin
