#include "platform/ui/widgetprompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace qv::ui {

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Buttons in the order they are shown; the first is the default.
QList<QMessageBox::StandardButton> boxButtons(Buttons b)
{
    switch (b) {
    case Buttons::OK: return {QMessageBox::Ok};
    case Buttons::OKCancel: return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::AbortRetryIgnore: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case Buttons::YesNoCancel: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case Buttons::YesNo: return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::RetryCancel: return {QMessageBox::Retry, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok};
}

Answer toAnswer(int button, Buttons buttons)
{
    switch (button) {
    case QMessageBox::Ok: return Answer::OK;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Abort: return Answer::Abort;
    case QMessageBox::Retry: return Answer::Retry;
    case QMessageBox::Ignore: return Answer::Ignore;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: break;
    }
    // Closed without a button (only possible where there is no Cancel/escape button).
    return firstButton(buttons);
}

WidgetPrompter g_widgetPrompter;

}  // namespace

Answer WidgetPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::NoButton, dialogParent());
    const auto list = boxButtons(buttons);
    for (QMessageBox::StandardButton b : list)
        box.addButton(b);
    box.setDefaultButton(list.first());
    if (list.contains(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (list.size() == 1)
        box.setEscapeButton(list.first());
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return toAnswer(clicked ? box.standardButton(clicked) : QMessageBox::NoButton, buttons);
}

namespace {

// A word wraps only at its blanks: every kLongRun characters of a longer run get a break
// opportunity of no width, so that a long token (a path, a key) wraps too.
constexpr int kLongRun = 40;

QString breakableText(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / kLongRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (++run > kLongRun) {
            out += QChar(0x200B);
            run = 1;
        }
        out += c;
    }
    return out;
}

// A long prompt wraps, so the box stays within the screen.
void wrapPrompt(QInputDialog& box, const QString& prompt)
{
    box.setLabelText(breakableText(prompt));
    if (auto* label = box.findChild<QLabel*>())
        label->setWordWrap(true);
}

} // namespace

std::optional<QString> WidgetPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog box(dialogParent());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    wrapPrompt(box, prompt);
    box.setTextValue(defaultText);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

std::optional<QString> WidgetPrompter::password(const QString& prompt, const QString& title)
{
    QInputDialog box(dialogParent());
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setWindowTitle(title);
    wrapPrompt(box, prompt);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

namespace {

// "*.*" would miss names without a dot here: such a filter keeps its text and matches "*".
QString dialogFilter(const QString& filter, QFileDialog::Options& options)
{
    if (!filter.endsWith(QLatin1String("(*.*)")))
        return filter;
    options |= QFileDialog::HideNameFilterDetails;
    return filter + QStringLiteral(" (*)");
}

// The extension of a filter of one pattern "*.ext" ("Screen Map Files (*.map)" gives "map"); empty
// for several patterns or "*.*".
QString filterExtension(const QString& filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    if (open < 0 || !filter.endsWith(QLatin1Char(')')) || filter.contains(QLatin1String(";;")))
        return {};
    const QString pattern = filter.mid(open + 1, filter.size() - open - 2).trimmed();
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3)
        return {};
    const QString extension = pattern.mid(2);
    for (const QChar c : extension)
        if (!c.isLetterOrNumber())
            return {};
    return extension;
}

} // namespace

QString WidgetPrompter::openFile(const QString& title, const QString& filter, const QString& startDir)
{
    QFileDialog::Options options;
    const QString f = dialogFilter(filter, options);
    return QFileDialog::getOpenFileName(dialogParent(), title, startDir, f, nullptr, options);
}

QString WidgetPrompter::saveFile(const QString& title, const QString& filter, const QString& startPath)
{
    QFileDialog::Options options;
    const QString f = dialogFilter(filter, options);
    QFileDialog box(dialogParent(), title, startPath, f);
    box.setOptions(options);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets the filter's, as the file is meant to be found by it.
    box.setDefaultSuffix(filterExtension(filter));
    if (box.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = box.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString WidgetPrompter::folder(const QString& title, const QString& startDir)
{
    return QFileDialog::getExistingDirectory(dialogParent(), title, startDir);
}

std::optional<QFont> WidgetPrompter::font(const QFont& initial, const QString& title)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, initial, dialogParent(), title);
    if (!ok)
        return std::nullopt;
    return f;
}

void installWidgetPrompter() { setDefaultPrompter(&g_widgetPrompter); }

}  // namespace qv::ui
