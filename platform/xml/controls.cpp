/*
 * Swaps control bytes that XML 1.0 refuses for three-byte private-use characters before a parse,
 * and swaps them back in the written document. feed() holds the first bytes in head_ until the
 * encoding is settled, then either passes everything on untouched or sends each byte through
 * take(). That is a small markup scanner whose state lives in members, so a tag or "]]>" may be
 * split between pieces. One carrier serves one file: its pieces in order, then finish() for
 * whatever is still held. The QString functions make the same swap on decoded text.
 */
#include "platform/xml/controls.h"

#include <QRegularExpression>

#include <utility>

namespace qv::xml {

namespace {

// Controls XML 1.0 refuses wherever they stand (tab, LF and CR are allowed).
bool refused(unsigned char c)
{
    return c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D;
}

void putCarried(unsigned char code, QByteArray& out)
{
    // U+E000 + code in UTF-8.
    out.append(char(0xEE));
    out.append(char(0x80));
    // Codes 0 to 31 fit in the low bits of the last byte, so only that byte varies: CR (0x0D)
    // comes out as EE 80 8D.
    out.append(char(0x80 + code));
}

// Longest declaration looked at for its encoding; a longer one is taken as UTF-8.
constexpr qsizetype kDeclarationMax = 1024;

}  // namespace

// Wider than the byte scanner: tab, LF and CR are swapped wherever they stand, so a tab becomes
// U+E009.
QString carriedControls(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() < 32)
            c = QChar(char16_t(kCarriedControlBase + c.unicode()));
    }
    return out;
}

QString uncarriedControls(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= kCarriedControlBase && c.unicode() < kCarriedControlBase + 32)
            c = QChar(char16_t(c.unicode() - kCarriedControlBase));
    }
    return out;
}

QByteArray ControlCarrier::feed(const QByteArray& piece)
{
    QByteArray out;
    out.reserve(piece.size());
    if (state_ == State::Plain)
        return piece;
    if (state_ != State::Start) {
        for (char c : piece)
            take(c, out);
        return out;
    }
    head_ += piece;
    const QByteArray bom("\xEF\xBB\xBF");
    // An empty head_ counts as a prefix too, so past this check there is at least one byte, which
    // head_.at(0) below relies on.
    if (bom.startsWith(head_))
        return out;   // too little to tell
    const qsizetype at = head_.startsWith(bom) ? bom.size() : 0;
    // "<?x" could still grow into a declaration and waits; "<a/>" cannot, and goes on at once.
    if (head_.size() < at + 5 && QByteArray("<?xml").startsWith(head_.mid(at)))
        return out;
    // UTF-16 and UTF-32 begin with a zero or a byte-order mark of FE / FF.
    const unsigned char first = static_cast<unsigned char>(head_.at(0));
    if (first == 0x00 || first == 0xFE || first == 0xFF) {
        state_ = State::Plain;
        return std::exchange(head_, {});
    }
    if (head_.mid(at, 5) == "<?xml") {
        const qsizetype end = head_.indexOf("?>", at);
        // The wait is bounded: once 1024 bytes are held without a "?>", the search below runs over
        // all of them instead of the declaration alone.
        if (end < 0 && head_.size() < kDeclarationMax)
            return out;   // the declaration is not whole yet
        static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*["']([^"']*)["'])"));
        const auto m = encoding.match(QString::fromLatin1(head_.mid(at, end < 0 ? -1 : end - at)));
        if (m.hasMatch() && m.captured(1).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0
            && m.captured(1).compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0) {
            state_ = State::Plain;
            return std::exchange(head_, {});
        }
    }
    state_ = State::Text;
    // Emptying head_ here keeps finish() from giving the same bytes a second time.
    for (char c : std::exchange(head_, {}))
        take(c, out);
    return out;
}

QByteArray ControlCarrier::finish()
{
    // A file too short to tell its encoding: whatever it is, the parse judges it as it stands.
    if (state_ == State::Start)
        state_ = State::Plain;
    return std::exchange(head_, {});
}

void ControlCarrier::take(char ch, QByteArray& out)
{
    // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 could be negative and
    // pass for a code below 0x20.
    const unsigned char c = static_cast<unsigned char>(ch);
    // A CR is carried only where it is character data (inside the root element); elsewhere it is
    // white space of the markup, before or after the root too.
    if (refused(c) || (c == 0x0D && ((state_ == State::Text && elements_ > 0) || state_ == State::CData)))
        putCarried(c, out);
    else
        out.append(ch);

    const auto ends = [&](char a, char b) { return last_[0] == a && last_[1] == b && ch == '>'; };
    // The byte has been written under the state it arrived in; the switch only sets the state for
    // the next one.
    switch (state_) {
    case State::Start:
    case State::Plain:
        break;
    case State::Text:
        if (ch == '<')
            state_ = State::Open;
        break;
    case State::Open:
        if (ch == '!') {
            state_ = State::Bang;
            bang_.clear();
        } else if (ch == '?') {
            state_ = State::Pi;
            last_[0] = last_[1] = 0;
        } else {
            state_ = State::Tag;
            quote_ = 0;
            endTag_ = ch == '/';
            if (ch == '>')
                state_ = State::Text;
        }
        break;
    case State::Bang: {
        bang_ += ch;
        static const QByteArray comment("--"), cdata("[CDATA[");
        if (bang_ == comment) {
            state_ = State::Comment;
            // Cleared, and kept clear by the early return, so the opening dashes cannot serve as
            // closing ones: "<!-->" does not end the comment.
            last_[0] = last_[1] = 0;
            return;
        }
        if (bang_ == cdata) {
            state_ = State::CData;
            last_[0] = last_[1] = 0;
            return;
        }
        if (comment.startsWith(bang_) || cdata.startsWith(bang_))
            break;
        // A declaration (DOCTYPE and the like): what came after "<!" counts there.
        state_ = State::Decl;
        quote_ = 0;
        depth_ = 0;
        // The bytes held in bang_ have not been counted yet. For "<![X" the held "[" must raise
        // depth_ to 1, or a later "]" would take it below zero.
        for (char b : std::exchange(bang_, {})) {
            if (quote_) {
                if (b == quote_)
                    quote_ = 0;
            } else if (b == '"' || b == '\'') {
                quote_ = b;
            } else if (b == '[') {
                ++depth_;
            } else if (b == ']') {
                --depth_;
            } else if (b == '>' && depth_ <= 0) {
                state_ = State::Text;
            }
        }
        break;
    }
    case State::Comment:
        if (ends('-', '-'))
            state_ = State::Text;
        break;
    case State::Pi:
        if (last_[1] == '?' && ch == '>')
            state_ = State::Text;
        break;
    case State::CData:
        if (ends(']', ']'))
            state_ = State::Text;
        break;
    case State::Tag:
        if (quote_) {
            if (ch == quote_)
                quote_ = 0;
        } else if (ch == '"' || ch == '\'') {
            quote_ = ch;
        } else if (ch == '>') {
            // last_[1] is still the byte before ">", which tells "<b/>" from "<b>". Over
            // "<a><b/></a>" elements_ goes 1, 1, 0.
            state_ = State::Text;
            if (endTag_)
                --elements_;
            else if (last_[1] != '/')
                ++elements_;
        }
        break;
    case State::Decl:
        if (quote_) {
            if (ch == quote_)
                quote_ = 0;
        } else if (ch == '"' || ch == '\'') {
            quote_ = ch;
        } else if (ch == '[') {
            ++depth_;
        } else if (ch == ']') {
            --depth_;
        } else if (ch == '>' && depth_ <= 0) {
            // A ">" inside the brackets does not end the declaration: in <!DOCTYPE a [<!ENTITY b
            // "c">]> depth_ is 1 at the first ">" and 0 at the last.
            state_ = State::Text;
        }
        break;
    }
    last_[0] = last_[1];
    last_[1] = ch;
}

QByteArray carryControls(const QByteArray& bytes)
{
    ControlCarrier carrier;
    QByteArray out = carrier.feed(bytes);
    // Input that ends while still held, such as a lone "<?xml", comes out only here.
    out += carrier.finish();
    return out;
}

QByteArray rawControls(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.at(i));
        // 0xEE only ever starts a three-byte sequence, so this is U+E000..U+E01F and nothing else.
        if (c == 0xEE && i + 2 < n && static_cast<unsigned char>(utf8.at(i + 1)) == 0x80) {
            const unsigned char low = static_cast<unsigned char>(utf8.at(i + 2));
            // The range covers just the 32 carried codes: EE 80 8D becomes 0D, while EE 80 A0
            // (U+E020) is copied as it is.
            if (low >= 0x80 && low < 0xA0) {
                out.append(char(low - 0x80));
                i += 2;
                continue;
            }
        }
        out.append(char(c));
    }
    return out;
}

}  // namespace qv::xml
