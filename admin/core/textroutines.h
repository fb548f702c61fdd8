#pragma once
// Small shared text routines: a growing byte buffer for long texts, text/bytes/hexadecimal
// conversions (the field scrambler writes its bytes with EnHex and reads them with DeHex), colour
// values and their six-digit RRGGBB texts, perceived brightness, and the "[rgb ...]" caption tag
// that carries a button's colours and alignment in front of its caption.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace qv::admin {

// --- text builder: one shared buffer -------------------------------------------------------
inline constexpr int kStrBuilderStep = 1024;

// Used length 0, capacity 1024.
// The number a text begins with, after leading blanks: an optional sign, digits and one decimal
// point ("10s" is 10, "6.02.1" is 6.02); 0 when it begins with none.
double Val(const QString& text);

void StrBuilder_Reset();
// Appends the first length bytes of the text's Windows-1252 form (length below 1: all of it),
// growing the capacity in steps of 1024 bytes.
void StrBuilder_Append(const QString& text, int length = 0);
// The used bytes as text.
QString StrBuilder_Text();
// Current capacity in bytes (always a multiple of 1024).
int StrBuilder_Capacity();

// --- hexadecimal --------------------------------------------------------------------------
// Two upper-case hexadecimal digits per Windows-1252 byte of text ("A1" -> "4131").
QString StrToHex(const QString& text);
// Two upper-case digits per byte for every byte except the last: its callers keep one spare
// element at the end (01 AB 00 -> "01AB").
QString EnHex(const QByteArray& bytes);
// Bytes from pairs of hexadecimal digits (either case); round(length / 2 - 1, half to even) + 1
// of them, so an odd length drops or reads alone its last digit. A text that is not hexadecimal shows the error box titled "DeHex(" + text + ")"
// and gives an empty array; an empty text gives an empty array.
QByteArray DeHex(const QString& hex);
// The same without any box; *ok tells whether the text was hexadecimal.
QByteArray DeHexQuiet(const QString& hex, bool* ok);

// A NUL-terminated Windows-1252 string as text (nullptr gives empty text).
QString StrFromPointer(const char* p);

// The value of a check box for a flag: 1 or 0.
int BoolToCheckValue(bool value);

// --- colours: red in the low byte, green in the second, blue in the third ------------------
// "RRGGBB" of a colour value; a value outside 0..0xFFFFFF shows the error box titled
// "ColortoRGB(" + value + ")" and gives "FF0000".
QString ColortoRGB(qint32 colour);
// The colour value of "RRGGBB". A blue part that is not hexadecimal counts as 0; when the red or
// green part is not hexadecimal the colour cannot be composed and the result is 255 (pure red).
qint32 RGBtoColor(const QString& text);
// sqrt(0.241 r^2 + 0.691 g^2 + 0.068 b^2), rounded; arguments outside 0..255 show the error box
// titled "getBrightness" and give 0.
int getBrightness(int red, int green, int blue);

// --- caption tags --------------------------------------------------------------------------
// Puts "[rgb background,caption colour,border colour,alignment]" in front of caption, leaving
// out items equal to their defaults ("888888", "FFFFFF", "FFFFFF", "C") and trailing empty
// items; removes an earlier tag first. Servers of build 150 know only the background item.
// serverBuild is the current server's build.
QString Caption_AddRgbTag(const QString& background, const QString& captionColour,
                          const QString& borderColour, const QString& alignment,
                          const QString& caption, int serverBuild);
// The same using currentServer's build.
QString Caption_AddRgbTag(const QString& background, const QString& captionColour,
                          const QString& borderColour, const QString& alignment,
                          const QString& caption);
// Three items (defaults "FFFFFF", "000000", "000000"), no removal and no build rule.
QString Caption_AddRgbTag3(const QString& background, const QString& captionColour,
                           const QString& borderColour, const QString& caption);

// Text for the wire or a server file travels in Windows-1252. The message that refuses text of
// the field named that holds a character the code page cannot carry; "" when it has none.
QString Text_AnsiProblem(const QString& field, const QString& text);
inline constexpr const char* kAnsiProblemTitle = "Invalid Character";

} // namespace qv::admin
