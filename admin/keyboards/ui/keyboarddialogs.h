#pragma once
// The dialogs of keyboard maps and barcode rules that other windows open: the key editor (keys,
// tap spots, emulation properties), the barcode rules dialog of a host entry or device group, the
// keyboard selection window in its alternate-keyboard mode, and the expression list editor that
// a barcode rule and a recognition input modifier embed. Each takes a typed set-up and gives a
// typed result; nobody reaches into their widgets. This is the one header of this folder that
// other subsystems include.

#include "admin/keyboards/barcodemaint.h"
#include "admin/keyboards/keymaint.h"
#include "admin/keyboards/regexlist.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace qv::admin {

// --- the key editor ----------------------------------------------------------------------------
// Shows the editor modally on the set-up; the result holds the boxes as they were at OK.
KeyMaintResult KeyMaint_Show(const KeyMaintSetup& setup, QWidget* parent = nullptr);
// Tests (and callers' tests) answer the editor here instead of a modal window; empty = the window.
using KeyMaintDriver = std::function<KeyMaintResult(const KeyMaintSetup&)>;
void setKeyMaintDriver(KeyMaintDriver driver);

// --- the barcode rules dialog ------------------------------------------------------------------
// Runs the dialog on a clone of owner's rules; Save writes the rules and the five values back
// into owner (ChangesMade only set, never cleared); Exit leaves owner untouched.
void Barcodes_Configure(BarcodeOwner& owner, QWidget* parent = nullptr);

// --- the keyboard selection window, alternate-keyboard mode --------------------------------------
struct AlternateKeyboardSetup {
    QString caption = QStringLiteral("Add an Alternate Keyboard Map");
    QStringList deviceTypes;     // the upper list ("Device Type:")
    QStringList keyboardMaps;    // the lower list ("Keyboard Map:")
    // The caller's check of OK: fills the four texts and answers true, or shows its own warning.
    std::function<bool(const QString& deviceType, const QString& keyboardMap, QString& fromDevice,
                       QString& fromEmulation, QString& toDevice, QString& toEmulation)>
        validate;
};
struct AlternateKeyboardResult {
    bool cancel = true;
    QString fromDevice, fromEmulation, toDevice, toEmulation;
};
AlternateKeyboardResult KeyboardSelect_ShowAlternate(const AlternateKeyboardSetup& setup, QWidget* parent = nullptr);

// --- the expression list editor ------------------------------------------------------------------
// The two-column list of expression pairs with its "&Regular Expression" menu (add, edit, copy,
// paste, delete, move, import, export, test). A host dialog embeds it and reads changed().
class RegExListEditor : public QWidget {
    Q_OBJECT
public:
    explicit RegExListEditor(QWidget* parent = nullptr);
    ~RegExListEditor() override;

    void setRows(const QList<RegExPair>& rows);
    QList<RegExPair> rows() const;
    // The list text (trimmed pairs joined by ";").
    QString text() const;
    // Off: pairs can be viewed and tested only (no right to edit).
    void setEditable(bool editable);
    bool editable() const;
    // The menu the host dialog shows in its menu bar; it is also the list's pop-up menu.
    class QMenu* menu() const;

signals:
    void changed();

public:
    struct Private;

private:
    Private* d;
};

} // namespace qv::admin
