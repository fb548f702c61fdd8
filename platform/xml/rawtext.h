#pragma once
// Files written by other programs may hold control characters (codes below 32) as raw characters
// in the text of some elements, which XML 1.0 does not allow. In memory each of them is carried as
// the private-use character U+E000 + code, which XML can hold; written back they are raw again.
// Tab, line feed and carriage return count too: a parser would turn a raw carriage return into a
// line feed.
//
// Only the character data of the named elements (text up to the element's next tag) changes; the
// rest of the file stays byte for byte. The file must use an ASCII-compatible encoding.

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv::xml {

inline constexpr char16_t kCarriedControlBase = 0xE000;

// Every raw control character in the text of the elements becomes a character reference to its
// carried form, so the file parses whatever its declared encoding.
QByteArray CarryRawControls(const QByteArray& file, const QList<QByteArray>& elements);
// Every carried control character (as UTF-8, the way the writer saves) in the text of the elements
// becomes the raw character again.
QByteArray RestoreRawControls(const QByteArray& xml, const QList<QByteArray>& elements);

}  // namespace qv::xml
