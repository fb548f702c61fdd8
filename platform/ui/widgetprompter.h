#pragma once
// The real prompter: QMessageBox, QInputDialog, QFileDialog and QFontDialog.

#include "platform/ui/prompt.h"

namespace qv::ui {

class WidgetPrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> password(const QString& prompt, const QString& title) override;
    QString openFile(const QString& title, const QString& filter, const QString& startDir) override;
    QString saveFile(const QString& title, const QString& filter, const QString& startPath) override;
    QString folder(const QString& title, const QString& startDir) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;
};

// Makes the widget prompter the default (what prompter() gives when no test installed its own).
void installWidgetPrompter();

}  // namespace qv::ui
