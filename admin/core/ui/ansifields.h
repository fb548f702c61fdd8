#pragma once
// Text boxes whose text goes to the wire or into a server file: a character Windows-1252 cannot
// carry is refused as it is typed or pasted, with the field named, and the box keeps its text
// from before. Text a box was given by code (a stored value) is left as it is.

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qv::admin {

// field: the name the message gives the box; "" names it by the label beside it.
void refuseNonAnsi(QLineEdit* box, const QString& field = {});
void refuseNonAnsi(QComboBox* box, const QString& field = {});   // an editable one
// Every text box below root (line edits, editable combo boxes, text areas that take input),
// each named by its label.
void refuseNonAnsiIn(QWidget* root);

// The name the message gives box: its own accessible name, else the text of the label that names
// it (its buddy, or the label before it in its row), without "&" and the closing ":".
QString ansiFieldName(QWidget* box);

// An answer typed into a prompt: false, after the message, when it holds such a character.
bool ansiInputOk(const QString& field, const QString& text);

} // namespace qv::admin
