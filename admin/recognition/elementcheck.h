#pragma once
// The check the element dialog's OK runs on its values before they are stored: the first fault
// (message, title, control to focus), the warnings shown before it, and the texts rewritten into
// their normal form (kept in the form even when a later rule fails).

#include "admin/hostmodel/editstate.h"
#include "admin/recognition/elementform.h"

#include <QList>
#include <QString>

namespace qv::admin {

struct ElementBox {
    QString text;
    QString title;
    bool operator==(const ElementBox&) const = default;
};

struct ElementCheck {
    bool ok = true;
    QList<ElementBox> boxes;   // in the order shown: warnings, then the fault when !ok
    QString focus;             // control name to focus after a fault; empty: focus unchanged
};

// The key a key remapping's From (or a tap spot's To) choice stores: the mnemonic of the chosen
// row of table, a pattern entry's own text past the table's end, or the typed text trimmed and
// recoded with the box's own secrets.
QString ElementForm_KeyOf(const KeyChoice& choice, const MnemonicTable& table, const QStringList& patterns,
                          const ScriptSecrets& owner);

// The rules of the editor's list mode, first fault first. Rewrites texts in form. keys: the
// key-mnemonic table of the host's emulation (key remapping duplicates).
ElementCheck ScreenRecoMaintElement_Check(ElementForm& form, const ScreenEditState& state, const MnemonicTable& keys);

// The check as OK runs it: every box shown through the prompt seam (exclamation icon); in
// "Reformatting" the designer's own check. focus: where the caller puts the focus on failure.
bool ScreenRecoMaintElement_Validate(ElementForm& form, const ScreenEditState& state, const MnemonicTable& keys,
                                     QString* focus = nullptr);

} // namespace qv::admin
