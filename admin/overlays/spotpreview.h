#pragma once
// Where the tap spots of a collection are found on a captured host screen and the buttons they
// give: the preview lays them over the screen, on a page as large as the screen, each button at
// the place of its text. Plain spots are found exactly and case-sensitively; a "[regex]" spot's
// expression runs case-insensitively through the expression layer, within its limit and deadline.

#include "admin/overlays/tapspots.h"

#include <QList>
#include <QString>

namespace qv::admin {

// One button, as the page element it stands for.
struct SpotButton {
    int row = 0;            // page row and column, from 1
    int col = 0;
    int width = 0;
    int hostRow = 0;        // an expression's match: host row and column; 0 for a plain spot
    int hostCol = 0;
    int length = 0;         // an expression's: the larger of width and match length; 0 for a plain spot
    QString value;          // the caption the button keeps (a plain spot without caption: its text)
    QString script;         // the mnemonic sent
    QString inputFormat;    // an expression spot's pattern
    QString text;           // the text that decided the width
    QString tooltip;
};

struct SpotPreview {
    QList<SpotButton> buttons;        // in the order they were placed
    QStringList invalidExpressions;   // spot texts whose expression does not compile (no buttons)
    QString error;                    // set when generating stopped; the buttons before it stay
};

// The buttons of spots over a host screen of rows x cols whose characters, row after row, are
// hostText. A cell holds at most one button: the first placed there.
// Takes a leading "[caption n]" or "[caption offset,n]" off a spot's caption text into fixed (and
// offset); false when the tag is not closed (the text is then left as it was).
bool Spots_CaptionWidth(QString& captionText, int& offset, int& fixed);

SpotPreview Spots_PreviewButtons(const colSpots& spots, const QString& hostText, int rows, int cols);

} // namespace qv::admin
