#pragma once
// The rules of the element dialog's page-element and tile frames without a window: the linked
// host colour lists, the button colours and alignment with their defaults, the colour of the
// background-image text, the ghost-text limit, and what the colour sample shows.

#include <QString>
#include <QStringList>

namespace qv::admin {

// The host colour lists of frames 4-7: eight colours, "*HOST" ninth in frames 6 and 7.
QStringList GraphicFrames_HostColours(bool withHost);
inline constexpr int kHostColourIndex = 8;
inline constexpr int kBlackIndex = 0;
inline constexpr int kWhiteIndex = 7;

// Frames 6 and 7: the other list's index after one list was chosen (fore: the foreground list
// was chosen). "*HOST" in either makes both "*HOST"; a colour beside "*HOST" gives black behind
// or white in front.
int GraphicFrames_LinkedColour(bool foreChosen, int chosen, int other);

// The colours and caption alignment of a button, sample or graphical field.
struct ButtonLook {
    QString background = QStringLiteral("888888");
    QString caption = QStringLiteral("FFFFFF");
    QString border = QStringLiteral("FFFFFF");
    QString alignment = QStringLiteral("C");   // L, C, R, F
    bool operator==(const ButtonLook&) const = default;
};
// "&Restore Defaults": a graphical input field (frame 7) takes white, black, black, left.
ButtonLook GraphicFrames_Defaults(bool inputField);

// "[rgb " + six characters + "]": the six characters, else empty.
QString GraphicFrames_RgbOfImageText(const QString& text);
QString GraphicFrames_ImageTextOfRgb(const QString& rgb);

// The longest ghost text: the number the input length begins with, 50 when that is 0.
int GraphicFrames_GhostTextMax(const QString& inputLength);

// The text colour drawn on a fill: white on a dark fill (brightness below 130), else black.
QString GraphicFrames_TextColourOn(const QString& fill);

// The picker caption of a colour command ("Background", "Caption", "Border"); the caption colour
// of a graphical input field is its text colour.
QString GraphicFrames_PickerCaption(const QString& command, bool inputField);

// An image alignment of a stored field: "0" to "3", anything else "0".
QString GraphicFrames_ImageAlignment(const QString& stored);

} // namespace qv::admin
