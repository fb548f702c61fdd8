/*
 * Keeps characters that Windows-1252 lacks out of Qt text boxes by undoing the edit that brought
 * them in and naming the field in a message. The refuse functions all lead to watch, which
 * connects handlers whose remembered texts live in shared pointers held by the lambdas. An edit is
 * judged by whether the number of such characters grew, so a text that already holds some can
 * still be edited. ansiFieldName looks for a name when the caller gives none, while ansiInputOk
 * checks a text once and changes no box.
 */
#include "admin/core/ui/ansifields.h"

#include "admin/core/textroutines.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <memory>

namespace qv::admin {

namespace {

// Property that marks a box as connected; without it a second call would connect the handlers
// twice.
const char* const kWatched = "qvAnsiWatched";

// Trimmed again after the colons are cut, so "&Name :" gives "Name".
QString cleanLabel(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

// The label placed before w in layout (same grid row, the column before; form row label; the box
// layout's previous item), searched through nested layouts.
QLabel* labelBefore(QLayout* layout, QWidget* w)
{
    // The recursion below passes item->layout(), which is null for plain widgets and spacers.
    if (!layout)
        return nullptr;
    if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(w)))
            return l;
    }
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!item)
            continue;
        if (item->widget() == w) {
            if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                // Takes the nearest occupied cell to the left, skipping empty columns. If that
                // cell holds something other than a label the search ends with nullptr.
                for (int c = column - 1; c >= 0; --c)
                    if (QLayoutItem* left = grid->itemAtPosition(row, c))
                        return qobject_cast<QLabel*>(left->widget());
                return nullptr;
            }
            if (qobject_cast<QBoxLayout*>(layout) && i > 0 && layout->itemAt(i - 1))
                return qobject_cast<QLabel*>(layout->itemAt(i - 1)->widget());
            return nullptr;
        }
        if (QLabel* l = labelBefore(item->layout(), w))
            return l;
    }
    return nullptr;
}

void watch(QLineEdit* box, const QString& field)
{
    if (!box || box->property(kWatched).toBool())
        return;
    box->setProperty(kWatched, true);
    // The last two texts: whichever of textChanged and textEdited comes first, the text before
    // the edit is known.
    auto previous = std::make_shared<QString>(box->text());
    auto older = std::make_shared<QString>(box->text());
    QObject::connect(box, &QLineEdit::textChanged, box, [previous, older](const QString& text) {
        *older = *previous;
        *previous = text;
    });
    // textEdited is not sent for setText, so texts set by the program are not refused and the
    // restore below does not call this handler again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, field, previous, older](const QString& text) {
        // If textChanged came first, previous already equals the new text and the one before the
        // edit is in older.
        const QString before = *previous == text ? *older : *previous;
        if (qv::text::countNonAnsi(text) <= qv::text::countNonAnsi(before))
            return;
        // Moves the cursor back by the length that was added: in "abcd" with one character typed
        // after "ab" it stands at 3 and returns to 2. The limits cover edits that replaced a
        // selection.
        const int cursor = qMax(0, box->cursorPosition() - int(text.size() - before.size()));
        box->setText(before);
        box->setCursorPosition(qMin(cursor, int(before.size())));
        // Looked up only when a message is due, so labels changed since the box was connected are
        // taken into account.
        const QString name = field.isEmpty() ? ansiFieldName(box) : field;
        // The new characters: the first of them that cannot be carried is named.
        QString added = text;
        // Takes one occurrence out for each old character. If the box held one uncarriable
        // character and a second, different one is typed, the message names the new one.
        for (const QChar c : before)
            if (const qsizetype at = added.indexOf(c); at >= 0)
                added.remove(at, 1);
        ui::MsgBox(Text_AnsiProblem(name, added.isEmpty() ? text : added), ui::Buttons::OK, ui::Icon::Exclamation,
                   QString::fromLatin1(kAnsiProblemTitle));
    });
}

// A text area has no signal for the user's edits alone: any change that adds such a character is
// taken back.
void watch(QPlainTextEdit* box, const QString& field)
{
    if (!box || box->property(kWatched).toBool())
        return;
    box->setProperty(kWatched, true);
    auto previous = std::make_shared<QString>(box->toPlainText());
    auto restoring = std::make_shared<bool>(false);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, field, previous, restoring] {
        const QString text = box->toPlainText();
        // setPlainText below sends textChanged again; with the flag set that nested call only
        // records the text.
        if (*restoring || qv::text::countNonAnsi(text) <= qv::text::countNonAnsi(*previous)) {
            *previous = text;
            return;
        }
        *restoring = true;
        box->setPlainText(*previous);
        // setPlainText puts the cursor at the start, so it is moved to the end, where typing can
        // go on.
        box->moveCursor(QTextCursor::End);
        *restoring = false;
        ui::MsgBox(Text_AnsiProblem(field.isEmpty() ? ansiFieldName(box) : field, text), ui::Buttons::OK,
                   ui::Icon::Exclamation, QString::fromLatin1(kAnsiProblemTitle));
    });
}

} // namespace

// Tries the accessible name, a buddy label, the label beside the box, the group title and the
// placeholder, in that order, and takes the first that is not empty or a general term at last.
QString ansiFieldName(QWidget* box)
{
    if (!box)
        return {};
    QWidget* named = box;
    // The line edit inside an editable combo box sits in no layout of its own; labels belong to
    // the combo box.
    if (auto* edit = qobject_cast<QLineEdit*>(box); edit && qobject_cast<QComboBox*>(edit->parentWidget()))
        named = edit->parentWidget();
    if (!named->accessibleName().isEmpty())
        return named->accessibleName();
    if (QWidget* top = named->window())
        for (QLabel* l : top->findChildren<QLabel*>())
            if (l->buddy() == named)
                return cleanLabel(l->text());
    for (QWidget* p = named->parentWidget(); p; p = p->parentWidget()) {
        if (QLabel* l = labelBefore(p->layout(), named); l && !cleanLabel(l->text()).isEmpty())
            return cleanLabel(l->text());
        // A widget sits in one layout at a time, so once that layout has been searched, outer ones
        // have nothing to add.
        if (p->layout() && p->layout()->indexOf(named) >= 0)
            break;
    }
    if (auto* group = qobject_cast<QGroupBox*>(named->parentWidget()); group && !group->title().isEmpty())
        return cleanLabel(group->title());
    if (auto* edit = qobject_cast<QLineEdit*>(box); edit && !edit->placeholderText().isEmpty())
        return edit->placeholderText();
    if (auto* area = qobject_cast<QPlainTextEdit*>(box); area && !area->placeholderText().isEmpty())
        return area->placeholderText();
    return QStringLiteral("text box");
}

void refuseNonAnsi(QLineEdit* box, const QString& field)
{
    watch(box, field);
}

void refuseNonAnsi(QComboBox* box, const QString& field)
{
    // A combo box that is not editable has no line edit to watch.
    if (box && box->isEditable())
        watch(box->lineEdit(), field.isEmpty() ? ansiFieldName(box) : field);
}

void refuseNonAnsiIn(QWidget* root)
{
    if (!root)
        return;
    // Boxes already watched are skipped, so a field name given earlier through refuseNonAnsi
    // stays. Boxes created after this call are not covered, so the panel must be complete first.
    for (QLineEdit* box : root->findChildren<QLineEdit*>())
        watch(box, {});
    for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
        if (!box->isReadOnly())
            watch(box, {});
}

bool ansiInputOk(const QString& field, const QString& text)
{
    const QString problem = Text_AnsiProblem(field, text);
    if (problem.isEmpty())
        return true;
    // The message is shown here, so a caller that gets false only has to stop.
    ui::MsgBox(problem, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(kAnsiProblemTitle));
    return false;
}

} // namespace qv::admin
