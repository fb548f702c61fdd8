#pragma once
// The checks that keep a page's elements inside the page, on the host screen where they must be
// and apart from each other: the element dialog's check on OK (its fields as typed, normalised in
// place) and the check of an element moved on the canvas. Each stops at the first rule that
// fails and says which message to show and which field to focus.

#include "admin/designer/layers.h"

#include <QString>

namespace qv::admin {

// The element dialog's reformat frames, as the check reads them. Which field a member stands for
// depends on the frame (4 constant, 5 variable, 6 copy block, 7 input field, 9 background image,
// 10 label or image, 11 button); focus names are the dialog's control names.
struct ReformatFields {
    int frame = 4;
    bool image = false;        // frame 10 captioned "Graphical Image"
    QString row, col;          // normalised in place
    QString height, width;     // copy block, label, image, button (normalised)
    QString hostRow, hostCol;  // copy block, input field, button (normalised)
    QString length;            // input field: "n" or "digits,decimals"
    QString value;             // constant text, variable id, file, label caption, button caption
    QString script;            // label tap script, button script
    QString regex;             // button expression
    QString opacity;           // image opacity (normalised)
    int fieldHeightIndex = 0;  // input: lbFieldHeight
    bool guiField = false;     // input: ckGUIField
    QString foreText, backText;   // the colour lists' texts of the frame
};

struct DesignCheck {
    bool ok = true;
    QString text;
    QString title;
    QString focus;   // control name; empty: focus unchanged
};

// What the checks know of the page: its size and elements, the host screen, the host's
// emulation and the server build, the selected element (the one being updated).
struct CheckContext {
    const DesignPage* page = nullptr;
    const HostScreen* host = nullptr;
    const clsRefElement* selected = nullptr;
};

// The dialog check (every rule, first fault wins); rewrites the numeric fields normalised.
DesignCheck ScreenReco_Design_Element_Check(ReformatFields& fields, const CheckContext& context);
// May element stand at (newRow, newCol) without overlapping another element of the page?
DesignCheck ScreenReco_Design_Element_ValidateClass(int newRow, int newCol, const clsRefElement& element,
                                                    const CheckContext& context);

} // namespace qv::admin
