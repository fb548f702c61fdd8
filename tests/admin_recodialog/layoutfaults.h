#pragma once
// What a user would see wrong in a shown dialog: two visible controls over each other, a control
// cut off by the window's edge, a multi-line box too short for three lines.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace qv::admin::test {

inline QString controlName(const QWidget* w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return QStringLiteral("label \"%1\"").arg(l->text());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return QStringLiteral("button \"%1\"").arg(b->text());
    return QString::fromLatin1(w->metaObject()->className());
}

inline QStringList layoutFaults(const QWidget& dialog)
{
    // Controls are what the dialog and its frames hold; the parts inside a control are its own.
    QList<const QWidget*> controls;
    for (const QWidget* w : dialog.findChildren<QWidget*>()) {
        const QWidget* holder = w->parentWidget();
        if (w->isVisible() && !qobject_cast<const QGroupBox*>(w) && (holder == &dialog || qobject_cast<const QGroupBox*>(holder)))
            controls << w;
    }
    const auto area = [&](const QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    QStringList faults;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (!dialog.rect().contains(area(controls[i])))
            faults << controlName(controls[i]) + QStringLiteral(" is cut off");
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            if (area(controls[i]).intersects(area(controls[j])))
                faults << controlName(controls[i]) + QStringLiteral(" overlaps ") + controlName(controls[j]);
        }
    }
    for (const QPlainTextEdit* box : dialog.findChildren<QPlainTextEdit*>()) {
        const double text = box->viewport()->height() - 2 * box->document()->documentMargin();
        if (box->isVisible() && text < 3 * box->fontMetrics().lineSpacing())
            faults << controlName(box) + QStringLiteral(" shows fewer than three lines");
    }
    return faults;
}

} // namespace qv::admin::test
