#pragma once
// Raw control characters in a server's XML file. Some servers write text whose characters are
// codes of their own (a screen's colour and attribute codes, one character per cell) straight
// into the file, codes below 32 included. XML 1.0 cannot hold most of those, and a parse would
// turn CR into LF, so libxml2 refuses such a file or changes it.
//
// A file of that kind is carried around the parser: before the parse each such byte becomes the
// private-use character U+E000 + its code (every control XML refuses, wherever it stands; CR only
// in character data inside the root element, where the parse would change it), and after the
// document is written each of those characters becomes the raw byte again. In between the text
// holds the private-use characters; uncarriedControls() gives the codes back, carriedControls()
// makes codes storable.
// Only UTF-8 files (no declaration, or one naming UTF-8) are carried; other files pass unchanged.

#include <QByteArray>
#include <QString>

namespace qv::xml {

enum class Controls {
    Refused,   // plain XML 1.0: a raw control is a parse error
    Carried,   // raw controls carried around the parser as described above
};

// The code points that stand for the control codes 0-31 inside a carried document.
inline constexpr char16_t kCarriedControlBase = 0xE000;

// text with every code below 32 turned into U+E000 + code.
QString carriedControls(const QString& text);
// text with every U+E000..U+E01F turned back into its code.
QString uncarriedControls(const QString& text);

// Turns the raw controls of a file, fed in pieces as it is read, into their carried characters.
// Only the XML declaration is held back (until its encoding is known), so it can stand before a
// stream parser; finish() gives what is still held at the end of the file.
class ControlCarrier {
public:
    QByteArray feed(const QByteArray& piece);
    QByteArray finish();

private:
    enum class State { Start, Text, Open, Bang, Tag, Comment, Pi, CData, Decl, Plain };
    void take(char c, QByteArray& out);

    State state_ = State::Start;
    QByteArray head_;         // the first bytes, until the encoding is known
    QByteArray bang_;         // what follows "<!" until it tells comment, CDATA or declaration
    char quote_ = 0;          // the quote a tag or declaration is inside, else 0
    bool endTag_ = false;     // the tag being read closes an element
    int elements_ = 0;        // elements open around the text being read
    int depth_ = 0;           // brackets open in a declaration
    char last_[2] = {0, 0};   // the two bytes before, for the ends "-->", "?>", "]]>"
};

// The whole file at once.
QByteArray carryControls(const QByteArray& bytes);
// A written UTF-8 document with every U+E000..U+E01F back as its raw byte.
QByteArray rawControls(const QByteArray& utf8);

}  // namespace qv::xml
