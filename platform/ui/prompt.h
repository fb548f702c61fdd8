#pragma once
// The one seam every message box and common dialog goes through, so tests can answer them
// without a modal window.

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::ui {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { OK, OKCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) = 0;
    // nullopt when the user cancels
    virtual std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // A masked entry that starts empty; nullopt when the user cancels. What is typed is never
    // recorded or shown back.
    virtual std::optional<QString> password(const QString& prompt, const QString& title)
    {
        Q_UNUSED(prompt);
        Q_UNUSED(title);
        return std::nullopt;
    }
    // full path, empty on cancel; filter uses Qt's "Desc (*.x);;All (*)" form
    virtual QString openFile(const QString& title, const QString& filter, const QString& startDir) = 0;
    virtual QString saveFile(const QString& title, const QString& filter, const QString& startPath) = 0;
    virtual QString folder(const QString& title, const QString& startDir) = 0;
    virtual std::optional<QFont> font(const QFont& initial, const QString& title) = 0;
};

// The installed prompter. Until one is installed (installWidgetPrompter() or a test's own) a
// fallback answers every prompt with its first button / cancel, so nothing ever blocks.
Prompter& prompter();
void setPrompter(Prompter* p);   // not owned; nullptr restores the default

// The default prompter that setPrompter(nullptr) returns to (the widget prompter once
// installWidgetPrompter() ran). Not owned.
void setDefaultPrompter(Prompter* p);

// The answer a message box gives when dismissed by its first button.
Answer firstButton(Buttons buttons);

// The everyday call: the application title is the default title.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const QString& title = QStringLiteral("Quorvantis Administrator"));

// For tests: records every call and answers from scripted queues.
class ScriptedPrompter : public Prompter {
public:
    // text: the message, the input prompt, the file filter or the initial font;
    // extra: the input's default text or the dialog's start folder/path.
    struct Call { QString kind; QString title; QString text; Icon icon; Buttons buttons; QString extra = {}; };
    QList<Call> calls;                     // every prompt shown, in order
    QList<Answer> answers;                 // consumed front first; when empty: OK/Yes (first button)
    QList<std::optional<QString>> inputs;  // for input(); empty -> nullopt
    QStringList paths;                     // for openFile/saveFile/folder; empty -> ""
    QList<std::optional<QFont>> fonts;     // for font(); empty -> nullopt

    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    // Recorded as kind "password" (no default text); answered from inputs as input() is.
    std::optional<QString> password(const QString& prompt, const QString& title) override;
    QString openFile(const QString& title, const QString& filter, const QString& startDir) override;
    QString saveFile(const QString& title, const QString& filter, const QString& startPath) override;
    QString folder(const QString& title, const QString& startDir) override;
    std::optional<QFont> font(const QFont& initial, const QString& title) override;

    // Calls of one kind ("message", "input", "openFile", "saveFile", "folder", "font").
    QList<Call> callsOf(const QString& kind) const;
};

// RAII: installs a ScriptedPrompter for the scope of a test and restores the previous one.
class ScopedScriptedPrompter {
public:
    ScopedScriptedPrompter();
    ~ScopedScriptedPrompter();
    ScopedScriptedPrompter(const ScopedScriptedPrompter&) = delete;
    ScopedScriptedPrompter& operator=(const ScopedScriptedPrompter&) = delete;

private:
    ScriptedPrompter own_;
    Prompter* previous_;

public:
    ScriptedPrompter& p;
};

}  // namespace qv::ui
