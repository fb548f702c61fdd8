#pragma once
// The graphical elements of a page as data: where a control stands, what a graphical button,
// copy-block button, label and field show (colours, captions, the button's expression run over
// the host screen), the font list of a label, and how a picture is found and fitted into its box.
// The window's controls paint what these return and nothing else.

#include "admin/designer/layers.h"
#include "admin/hostmodel/recomodel.h"

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace qv::admin {

class clsSpot;

// The box of a graphical element at row, col (1-based), widthCells x heightCells, on a grid whose
// cell 0 is cell0 (every cell as large).
QRect Design_ControlRect(const QRect& cell0, int row, int col, int widthCells, int heightCells);

// "[caption length]" or "[caption offset,length]" at the start of a caption: found only when the
// text has at least eleven characters and a "]" from its ninth on; rest is what follows the "]".
struct CaptionDirective {
    bool found = false;
    int offset = 0;
    int length = 0;
    QString rest;
};
CaptionDirective Design_CaptionDirective(const QString& text);

// What a button shows.
struct ButtonFace {
    QString background = QStringLiteral("888888");
    QString captionColour = QStringLiteral("FFFFFF");
    QString border = QStringLiteral("FFFFFF");
    QString alignment = QStringLiteral("C");
    QString caption;        // trimmed
    QString toolTip;        // "(NO MATCHES)", "(TOO MANY MATCHES)" or empty
    bool noMatch = false;   // drawn as a red crossed box without caption
    bool iconFont = false;  // a character of U+F000..U+F8FF: drawn in "FontAwesome"
};
// A graphical button: its colour tag, Unicode tags, caption directive, and its expression run
// over the host text from its host position to the row's last column but one. ownMatch: the
// button stands for the match at its host position (a tap-spot button, one per match), so later
// matches on the row are not "too many".
ButtonFace Design_GUIButtonFace(const clsRefElement& button, const HostScreen& host, bool ownMatch = false);
// A copy-block button from its control tag: the colour tag of the caption after the five-character
// position, nothing else resolved.
ButtonFace Design_CopyBlockButtonFace(const QString& controlTag);
// Whether a text holds a character drawn in the icon font.
bool Design_HasIconCharacter(const QString& text);

// One tap-spot button inside a graphical copy block.
struct CopyBlockButton {
    int row = 0;
    int col = 0;
    int width = 0;
    QString caption;   // with its colour tag when it has one: the control's tag after the position
    bool operator==(const CopyBlockButton&) const = default;
};
// The buttons of a graphical copy block over the page text (block written into it). error gets
// the text of a fault that stops the search (a caption offset before the line's start); a spot
// whose expression the engine rejects gives no buttons.
QList<CopyBlockButton> Design_CopyBlockButtons(const clsRefElement& block, const QString& pageText, int pageCols,
                                               const QList<std::shared_ptr<clsSpot>>& spots, QString* error = nullptr);

// A graphical label's caption colour tag: "[rgb RRGGBB]" in front of a longer caption.
struct LabelCaption {
    QString colour;   // "RRGGBB", empty: none
    QString caption;
};
LabelCaption Design_LabelCaption(const QString& value);
// The font the designer draws a label in: "[designer]" (any case) wins and ends the search, "*"
// entries otherwise, the last one winning; entries without exactly one "~" do not count. Empty:
// keep the control's font.
QString Design_LabelFont(const QString& fontList);
// A label's colours from its stored fore (list index + 1) and back (list index) and the caption
// colour of its tag; a transparent back has no back colour.
struct LabelColours {
    bool transparent = false;
    quint32 back = 0xFFFFFF;
    quint32 fore = 0;
};
LabelColours ScreenReco_Design_GUILabel_Colours(const QString& fore, const QString& back, const QString& captionColour);
// The system's grey-text colour as the designer draws it.
inline constexpr quint32 kGreyText = 0x808080;

// The font list as the list editor shows it: one row per "device~font" entry; a list without "|"
// and "~" is one row for "*". False when a device type is listed twice (duplicate gets it).
struct FontRow {
    QString deviceType;
    QString fontName;
    bool operator==(const FontRow&) const = default;
};
bool Design_FontRows(const QString& fontList, QList<FontRow>& rows, QString* duplicate = nullptr);
QString Design_FontListJoin(const QList<FontRow>& rows);

// A graphical input field's look.
struct FieldFace {
    QString back = QStringLiteral("FFFFFF");
    QString fore = QStringLiteral("000000");
    QString ghost;
    QString text;         // the host text, "_" as blanks
    bool showGhost = false;
    double pointSize = 9;
    int widthCells = 0;   // length x height
    int heightCells = 1;
};
FieldFace Design_GUIFieldFace(const clsRefElement& field, const HostScreen& host);

// --- pictures ---------------------------------------------------------------------------------
// Where a graphical image's picture comes from: a URL to download or a file.
struct ImageSource {
    bool url = false;
    QString file;   // the local file: given path, images folder + name, or the download target
};
// source: the element's value with its variables substituted; imagesFolder ends with "/".
// A download target keeps the URL's text without "/", ":" and "\" and never leaves the folder.
ImageSource Design_ImageSource(const QString& source, const QString& imagesFolder);
// The background's download target: "tempBGImage." + the URL's extension ("jpg" without one).
QString Design_BackgroundDownloadFile(const QString& url, const QString& imagesFolder);
// The rectangle the picture (sw x sh) is painted into in a box of W x H, by the horizontal code
// ("0" fill, "1" left, "2" right, other centre) and vertical code ("0" fill, "1" top, "2"
// bottom, other centre); the bad image always fills the box.
QRect Design_ImageFit(const QString& horizontal, const QString& vertical, bool goodPicture, int sw, int sh, int W,
                      int H);
// The frame colour of a border index (0: none).
std::optional<quint32> Design_ImageBorderColour(int index);
// The colour an image box's uncovered parts show.
quint32 Design_ImageBackColour(const QString& dynamicBackgroundFile, const QString& currentBackgroundColor);

} // namespace qv::admin
