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

std::optional<QString> WidgetPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    QInputDialog box(dialogParent());
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // A long prompt wraps, so the box stays within the screen.
    if (auto* label = box.findChild<QLabel*>())
        label->setWordWrap(true);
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
    box.setLabelText(prompt);
    if (auto* label = box.findChild<QLabel*>())
        label->setWordWrap(true);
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
    return QFileDialog::getSaveFileName(dialogParent(), title, startPath, f, nullptr, options);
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
