/*
 * Sends message boxes and requests for text, files, folders and fonts to one current prompter: the
 * installed one, else the default, else a fallback that never blocks. MsgBox is the short way to
 * it. ScriptedPrompter records each call and answers from queues filled beforehand, and
 * ScopedScriptedPrompter installs such a prompter for its scope. The two pointers are borrowed,
 * not owned, so a prompter must be replaced before it is destroyed.
 */
#include "platform/ui/prompt.h"

#include <cstdio>

namespace qv::ui {

namespace {

// Used while nothing else is installed (a program without widgets, or before start-up installs
// the widget prompter): never blocks, answers like a user pressing the first button or Cancel,
// and leaves a trace on stderr so the prompt is not lost.
class FallbackPrompter : public Prompter {
public:
    Answer message(const QString& text, Buttons buttons, Icon, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return firstButton(buttons);
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString folder(const QString&, const QString&) override { return {}; }
    std::optional<QFont> font(const QFont&, const QString&) override { return std::nullopt; }
};

// A static object, so prompter can always return a reference, even when nothing has been set.
FallbackPrompter g_fallback;
Prompter* g_default = nullptr;
Prompter* g_installed = nullptr;

}  // namespace

Prompter& prompter()
{
    if (g_installed)
        return *g_installed;
    if (g_default)
        return *g_default;
    return g_fallback;
}

// Null uncovers the default prompter again.
void setPrompter(Prompter* p) { g_installed = p; }

void setDefaultPrompter(Prompter* p) { g_default = p; }

Answer firstButton(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK:
    case Buttons::OKCancel: return Answer::OK;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    case Buttons::YesNoCancel:
    case Buttons::YesNo: return Answer::Yes;
    case Buttons::RetryCancel: return Answer::Retry;
    }
    // Reached only by a value outside the enumeration. With no default label above, the compiler
    // can warn about a button set that has no case.
    return Answer::OK;
}

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    return prompter().message(text, buttons, icon, title);
}

Answer ScriptedPrompter::message(const QString& text, Buttons buttons, Icon icon, const QString& title)
{
    // Recorded before the answer is chosen, so the call is listed even when the queue has run out.
    calls.append({QStringLiteral("message"), title, text, icon, buttons});
    return answers.isEmpty() ? firstButton(buttons) : answers.takeFirst();
}

std::optional<QString> ScriptedPrompter::password(const QString& prompt, const QString& title)
{
    calls.append({QStringLiteral("password"), title, prompt, Icon::None, Buttons::OKCancel, QString()});
    // An empty queue acts as Cancel, and a queued nullopt cancels in mid-script. password and
    // input draw from the same queue, so it must be filled in the order the prompts come.
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title, const QString& defaultText)
{
    calls.append({QStringLiteral("input"), title, prompt, Icon::None, Buttons::OKCancel, defaultText});
    return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
}

QString ScriptedPrompter::openFile(const QString& title, const QString& filter, const QString& startDir)
{
    calls.append({QStringLiteral("openFile"), title, filter, Icon::None, Buttons::OKCancel, startDir});
    // openFile, saveFile and folder share this queue in call order; an empty path stands for
    // Cancel.
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString ScriptedPrompter::saveFile(const QString& title, const QString& filter, const QString& startPath)
{
    calls.append({QStringLiteral("saveFile"), title, filter, Icon::None, Buttons::OKCancel, startPath});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString ScriptedPrompter::folder(const QString& title, const QString& startDir)
{
    calls.append({QStringLiteral("folder"), title, QString(), Icon::None, Buttons::OKCancel, startDir});
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

std::optional<QFont> ScriptedPrompter::font(const QFont& initial, const QString& title)
{
    // The initial font is recorded in its string form, in the place where other prompts keep their
    // text.
    calls.append({QStringLiteral("font"), title, initial.toString(), Icon::None, Buttons::OKCancel, QString()});
    return fonts.isEmpty() ? std::nullopt : fonts.takeFirst();
}

// Returns copies in call order, so later prompts do not change a list already taken.
QList<ScriptedPrompter::Call> ScriptedPrompter::callsOf(const QString& kind) const
{
    QList<Call> out;
    for (const Call& c : calls)
        if (c.kind == kind)
            out.append(c);
    return out;
}

// Remembers what was installed, so scopes can nest. They must end in reverse order, or the
// prompter of a scope already ended would be put back.
ScopedScriptedPrompter::ScopedScriptedPrompter()
    : previous_(g_installed), p(own_)
{
    setPrompter(&own_);
}

// A null previous_ hands prompts back to the default or the fallback.
ScopedScriptedPrompter::~ScopedScriptedPrompter() { setPrompter(previous_); }

}  // namespace qv::ui
