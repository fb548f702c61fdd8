#pragma once
// What both grids of the designer share: the sixteen-colour table, colour codes (fore + 16 x back)
// and their names, attribute bytes and the four-character storage codes of elements, the caption
// tags of graphical elements, and the cell under a point.

#include <QString>
#include <QtGlobal>

namespace qv::admin {

// 0xRRGGBB of a colour value of the table; values outside 0-15 give white.
quint32 Design_ColourRgb(int value);

struct CellColours {
    quint32 fore = 0xFFFFFF;
    quint32 back = 0;
};
// The colours of a colour code character: its code written in hexadecimal, one digit being the
// fore colour on black, else the first digit the back and the last the fore; 7 and values that are
// not in the table give white.
CellColours ScreenReco_Design_Label_Colours(int code);

// Attribute bits of a cell.
inline constexpr int kAttrBlink = 1;
inline constexpr int kAttrItalic = 2;
inline constexpr int kAttrBold = 4;
inline constexpr int kAttrUnderline = 8;
// The attribute byte of an element without attributes.
inline constexpr int kAttrNone = 240;

// Fore and back colour names to a code; names compare exactly, unknown names give 0 ("gray" is a
// back colour only).
int ScreenReco_Design_Color_GetCode(const QString& fore, const QString& back);
// The name of the fore (wantFore) or back half of a code: 8 gives "*HOST", values outside 0-6 "white".
QString ScreenReco_Design_Color_GetColorfromCode(int code, bool wantFore);
// Colour list index (0 "black" ... 7 "white", 8 "*HOST") and back; unknown names give 7.
QString ScreenReco_Design_Color_GetColorfromIndex(int index);
int ScreenReco_Design_Color_GetIndexfromColor(const QString& name);

// "HOST", or "0"/"1" for bold, underline, blink, italic.
QString ScreenReco_Design_Attribute_GetStorageCode(bool bold, bool underline, bool blink, bool italic, bool host);
// 240 plus the bits of a four-character storage code; any other code gives 240.
int ScreenReco_Design_Attribute_GetLayerCode(const QString& storageCode);

// The parts of a button's colour tag "[rgb back,caption,border,align]"; a part is taken only when
// it has the right length (six, six, six, one).
struct CaptionTag {
    bool found = false;
    QString background, caption, border, alignment;
};
// The caption without its leading colour tag; tag (optional) receives the tag's parts.
QString ScreenReco_Design_Element_ParseCaption(const QString& value, CaptionTag* tag = nullptr);
// Every "[uni XXXX...]" replaced by its characters.
QString ScreenReco_Design_ParseUnicode(QString text);

// The cell under a point of a grid of cols columns and count cells whose cell 0 has its top left
// corner at the origin: cell edges are exact borders; a point left of or above the grid gives the
// first column or row, one right of or below it the last.
int Design_CellAt(int x, int y, int cellWidth, int cellHeight, int cols, int count);

// "Row 05 Col 012" from 0-based cell index and columns.
QString Design_KeyOfCell(int cellIndex, int cols);
// The position tag of a graphical control: row as two digits, column as three ("05012").
QString Design_PositionTag(int row, int col);

// Rounded to the nearest integer, halves to the even one.
qint64 Design_RoundEven(double v);

} // namespace qv::admin
