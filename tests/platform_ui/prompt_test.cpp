/*
 * Checks that MsgBox and the other dialogs go through one replaceable prompter, so tests can
 * answer them without a window. ScopedScriptedPrompter installs its member p, which takes answers
 * from queues the test fills and records each call; when the scope ends, the prompter that was
 * active before is back. A queue that has run out answers with the first button for a message and
 * as cancelled for the other dialogs.
 */
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

using namespace qv::ui;

TEST(PromptSeam, UnscriptedMessageAnswersTheFirstButton)
{
    // The first button is the one named first in the set, which can be Abort: it is not always the
    // agreeing answer.
    const struct { Buttons buttons; Answer expected; } cases[] = {
        {Buttons::OK, Answer::OK},
        {Buttons::OKCancel, Answer::OK},
        {Buttons::AbortRetryIgnore, Answer::Abort},
        {Buttons::YesNoCancel, Answer::Yes},
        {Buttons::YesNo, Answer::Yes},
        {Buttons::RetryCancel, Answer::Retry},
    };
    ScopedScriptedPrompter s;
    for (const auto& c : cases)
        EXPECT_EQ(MsgBox(QStringLiteral("x"), c.buttons), c.expected) << int(c.buttons);
    // Without any prompter installed nothing blocks either: the fallback answers the same way.
    setPrompter(nullptr);
    for (const auto& c : cases)
        EXPECT_EQ(MsgBox(QStringLiteral("fallback"), c.buttons), c.expected) << int(c.buttons);
    // Puts the scripted prompter back, so that its scope ends with itself installed, as it began.
    setPrompter(&s.p);
}

TEST(PromptSeam, ScriptedAnswersAreUsedInOrderAndEveryCallIsRecorded)
{
    ScopedScriptedPrompter s;
    // Two answers for three messages: the third finds the queue empty and gets its first button,
    // OK.
    s.p.answers = {Answer::No, Answer::Cancel};
    EXPECT_EQ(MsgBox(QStringLiteral("Save?"), Buttons::YesNoCancel, Icon::Question, QStringLiteral("Save")), Answer::No);
    EXPECT_EQ(MsgBox(QStringLiteral("Again?"), Buttons::YesNoCancel, Icon::Question), Answer::Cancel);
    EXPECT_EQ(MsgBox(QStringLiteral("Done"), Buttons::OK, Icon::Information), Answer::OK);   // queue empty

    ASSERT_EQ(s.p.calls.size(), 3);
    const auto& first = s.p.calls[0];
    EXPECT_EQ(first.kind, QStringLiteral("message"));
    EXPECT_EQ(first.title, QStringLiteral("Save"));
    EXPECT_EQ(first.text, QStringLiteral("Save?"));
    EXPECT_EQ(first.icon, Icon::Question);
    EXPECT_EQ(first.buttons, Buttons::YesNoCancel);
    // The application title is the default title.
    EXPECT_EQ(s.p.calls[1].title, QStringLiteral("Quorvantis Administrator"));
    EXPECT_EQ(s.p.calls[2].icon, Icon::Information);
    EXPECT_TRUE(s.p.answers.isEmpty());
}

TEST(PromptSeam, DialogsTakeScriptedInputsPathsAndFonts)
{
    ScopedScriptedPrompter s;
    // The nullopt entry scripts a cancelled dialog and takes its place in the queue like a typed
    // text.
    s.p.inputs = {QStringLiteral("typed"), std::nullopt};
    // One queue serves openFile, saveFile and folder alike, so the paths must stand in the order
    // of the calls, whatever their kind.
    s.p.paths = {QStringLiteral("/tmp/a.xml"), QStringLiteral("/tmp/b.xml"), QStringLiteral("/tmp/dir")};
    QFont f(QStringLiteral("Courier"), 11);
    s.p.fonts = {f};

    Prompter& p = prompter();
    EXPECT_EQ(p.input(QStringLiteral("Name:"), QStringLiteral("Rename"), QStringLiteral("old")), QStringLiteral("typed"));
    EXPECT_EQ(p.input(QStringLiteral("Name:"), QStringLiteral("Rename"), QString()), std::nullopt);   // cancelled
    EXPECT_EQ(p.input(QStringLiteral("Name:"), QStringLiteral("Rename"), QString()), std::nullopt);   // queue empty
    EXPECT_EQ(p.openFile(QStringLiteral("Open"), QStringLiteral("XML (*.xml);;All (*)"), QStringLiteral("/tmp")),
              QStringLiteral("/tmp/a.xml"));
    EXPECT_EQ(p.saveFile(QStringLiteral("Save"), QStringLiteral("XML (*.xml)"), QStringLiteral("/tmp/x.xml")),
              QStringLiteral("/tmp/b.xml"));
    EXPECT_EQ(p.folder(QStringLiteral("Pick"), QStringLiteral("/")), QStringLiteral("/tmp/dir"));
    EXPECT_EQ(p.openFile(QStringLiteral("Open"), QString(), QString()), QString());   // queue empty = cancel
    EXPECT_EQ(p.font(QFont(), QStringLiteral("Font")), std::optional<QFont>(f));
    EXPECT_EQ(p.font(QFont(), QStringLiteral("Font")), std::nullopt);

    const auto inputs = s.p.callsOf(QStringLiteral("input"));
    // Cancelled inputs are recorded too, one by script and one by the empty queue.
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(inputs[0].text, QStringLiteral("Name:"));
    EXPECT_EQ(inputs[0].title, QStringLiteral("Rename"));
    EXPECT_EQ(inputs[0].extra, QStringLiteral("old"));
    const auto opens = s.p.callsOf(QStringLiteral("openFile"));
    ASSERT_EQ(opens.size(), 2);
    EXPECT_EQ(opens[0].text, QStringLiteral("XML (*.xml);;All (*)"));
    EXPECT_EQ(opens[0].extra, QStringLiteral("/tmp"));
    // value(0) gives a default record if there is none, so a missing call fails the comparison
    // instead of indexing past the end.
    EXPECT_EQ(s.p.callsOf(QStringLiteral("saveFile")).value(0).extra, QStringLiteral("/tmp/x.xml"));
    EXPECT_EQ(s.p.callsOf(QStringLiteral("folder")).size(), 1);
    EXPECT_EQ(s.p.callsOf(QStringLiteral("font")).size(), 2);
    // 3 inputs + 2 openFile + 1 saveFile + 1 folder + 2 fonts = 9, so nothing else was recorded.
    EXPECT_EQ(s.p.calls.size(), 9);
}

TEST(PromptSeam, ScopesNestAndRestoreThePreviousPrompter)
{
    ScopedScriptedPrompter outer;
    {
        ScopedScriptedPrompter inner;
        MsgBox(QStringLiteral("inner"));
        EXPECT_EQ(&prompter(), &inner.p);
        EXPECT_EQ(inner.p.calls.size(), 1);
    }
    EXPECT_EQ(&prompter(), &outer.p);
    MsgBox(QStringLiteral("outer"));
    // Just one call: the message shown in the inner scope did not reach the outer prompter.
    ASSERT_EQ(outer.p.calls.size(), 1);
    EXPECT_EQ(outer.p.calls[0].text, QStringLiteral("outer"));
}
