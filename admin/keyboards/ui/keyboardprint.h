#pragma once
// The printout of leftMap: a heading, then every key of a table mnemonic in table order with the
// mnemonic's description, then every other mapped key with its mnemonic's display form, each
// followed by dashes up to one column where the key combination stands.

#include <QList>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace qv::admin {

struct KeyboardPrintLine {
    QString left;     // description or mnemonic, with its dashes
    int column = 0;   // where right starts, device units; 0 = a heading line
    QString right;    // modifier + "-" + key name
};

// The lines for the painter's font and device: column = widest description of
// currentMnemonicTable + 100 twips at the device's resolution.
QList<KeyboardPrintLine> Keyboard_PrintLines(const QPainter& painter);
// Draws the lines from the page's top-left corner; gives them.
QList<KeyboardPrintLine> Keyboard_PrintPage(QPainter& painter);

// Prints leftMap through the print preview; "Printing Completed" only when it was printed.
void Keyboard_Print();
// Tests print here instead of the preview: the printer and the page's painting in, whether it
// printed out. Empty = the preview window.
using KeyboardPrintDriver = std::function<bool(QPrinter& printer, const std::function<void(QPrinter*)>& paint)>;
void setKeyboardPrintDriver(KeyboardPrintDriver driver);

} // namespace qv::admin
