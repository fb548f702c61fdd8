#pragma once
// Windows-1252 ("ANSI") text conversion with our own table, so that INI files, wire texts and
// logs read and write the same bytes as the Windows programs they talk to.
#include <QByteArray>
#include <QString>

namespace qv::text {

// Windows-1252 -> Unicode. Every byte maps to one character; the five bytes Windows leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081, U+008D, U+008F, U+0090, U+009D.
QString fromAnsi(const QByteArray& bytes);

// Unicode -> Windows-1252. A character without a Windows-1252 byte becomes '?' (one '?' per
// code point, so a surrogate pair gives one '?').
QByteArray toAnsi(const QString& text);

// Position (in UTF-16 units) of the first character of text that Windows-1252 cannot carry, the
// one toAnsi would turn into '?'; -1 when every character has its byte.
qsizetype firstNonAnsi(const QString& text);
// The number of such characters (a surrogate pair counts once).
qsizetype countNonAnsi(const QString& text);

}  // namespace qv::text
