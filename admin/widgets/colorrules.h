#pragma once
// The colour picker's rules without a window: the six-digit colour text (red first), the text of
// one component in the chosen base, the key filter and range rule of the component boxes, and the
// text the picker keeps between uses (the last accepted colour and the base).

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace qv::admin {

struct PickerRgb {
    int r = 255;
    int g = 255;
    int b = 255;
    bool operator==(const PickerRgb&) const = default;
};

// Six characters read as three hexadecimal pairs; each pair up to its first non-hex character
// (none: 0). Any other length gives nothing.
std::optional<PickerRgb> ColorPicker_ParseRGB(const QString& value);
// Two upper-case hexadecimal digits per component: 10, 0, 255 give "0A00FF".
QString ColorPicker_FormatRGB(const PickerRgb& rgb);

// One value with red in the lowest byte, green next, blue third, and back (the three lowest
// bytes).
quint32 ColorPicker_ColorValue(const PickerRgb& rgb);
PickerRgb ColorPicker_FromColorValue(quint32 value);

// A component as the boxes show it: decimal digits, or upper-case hex without a leading zero.
QString ColorPicker_ComponentText(int value, bool hex);

// A typed character as the box takes it: letters in upper case, digits always, A-F only in hex;
// a null QChar drops the key. Only typed characters come here: editing keys always pass.
QChar ColorPicker_FilterKey(QChar typed, bool hex);

// The range rule run on every text of a component box. A value above 255 is refused: the message
// box text, and the text the box is cut to (its first two characters).
struct ComponentCheck {
    int value = 0;                 // the component (0 for an empty or unreadable text)
    bool refused = false;
    QString message;               // "Invalid value. Range must be within (0-255)." / "(0-FF)."
    QString cutText;
};
ComponentCheck ColorPicker_CheckComponent(const QString& text, bool hex);
// "Can't Set Red", "Can't Set Green", "Can't Set Blue" for components 0, 1, 2.
QString ColorPicker_RangeTitle(int component);

// The kept text: six hex digits of the last accepted colour and "True" for the decimal base or
// "False" for hex. Reading: more than 5 trimmed characters give the colour, more than 6 the base
// ("True" decimal, anything else hex); less leaves white and the decimal base.
struct PickerMemory {
    PickerRgb last;
    bool decimal = true;
};
PickerMemory ColorPicker_ReadMemory(const QString& extra);
QString ColorPicker_MemoryText(const PickerRgb& accepted, bool decimal);

} // namespace qv::admin
