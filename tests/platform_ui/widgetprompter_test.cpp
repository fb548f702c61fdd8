/*
 * Drives real modal dialogs without a user. A prompt call blocks in the dialog's own event loop,
 * so a test first arms onModal() with an action and then makes the call; a timer fires inside that
 * loop and hands the open dialog to the action, which notes what it shows and answers or closes
 * it. The call then returns, and the test compares both the answer and the noted values. The last
 * test covers how the default prompter is installed and overridden.
 */
#include "platform/ui/widgetprompter.h"
#include "qtapp.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

using namespace qv::ui;

namespace {

// Runs act on the next modal dialog once it is up; a watchdog closes anything left open so
// a failing test never hangs.
void onModal(std::function<void(QWidget*)> act)
{
    // Shared by both timer callbacks, which run after onModal() has returned and so cannot refer
    // to a local of it.
    auto done = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act, done] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Stopped before act runs, because act may process events, and another timeout would
            // then run it a second time on the same dialog. The timer is the sender of the running
            // signal, so it is deleted later and not here.
            poll->stop();
            poll->deleteLater();
            *done = true;
            act(w);
        }
    });
    poll->start();
    QTimer::singleShot(5000, [done] {
        if (*done)
            return;
        while (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "dialog left open: " << qPrintable(w->windowTitle());
            w->close();
        }
    });
}

}  // namespace

TEST(WidgetPrompter, MessageBoxShowsTitleTextIconButtonsAndGivesTheClickedAnswer)
{
    using SB = QMessageBox::StandardButton;
    // Each row names a button set and icon to ask for, the buttons and icon the box must show, the
    // button to click and the answer that click must give. The last field is the button expected
    // as default.
    const struct {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButtons shown;
        SB click;
        Answer expected;
        QMessageBox::Icon boxIcon;
        SB first;
    } cases[] = {
        {Buttons::OK, Icon::None, SB::Ok, SB::Ok, Answer::OK, QMessageBox::NoIcon, SB::Ok},
        {Buttons::OKCancel, Icon::Critical, SB::Ok | SB::Cancel, SB::Cancel, Answer::Cancel, QMessageBox::Critical, SB::Ok},
        {Buttons::AbortRetryIgnore, Icon::Exclamation, SB::Abort | SB::Retry | SB::Ignore, SB::Ignore, Answer::Ignore,
         QMessageBox::Warning, SB::Abort},
        {Buttons::YesNoCancel, Icon::Question, SB::Yes | SB::No | SB::Cancel, SB::No, Answer::No, QMessageBox::Question,
         SB::Yes},
        {Buttons::YesNo, Icon::Information, SB::Yes | SB::No, SB::Yes, Answer::Yes, QMessageBox::Information, SB::Yes},
        {Buttons::RetryCancel, Icon::Critical, SB::Retry | SB::Cancel, SB::Retry, Answer::Retry, QMessageBox::Critical,
         SB::Retry},
    };
    WidgetPrompter p;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.buttons));
        // Filled by the action while message() blocks. Capturing them by reference works because
        // they outlive that call, and they are checked after it.
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons shown;
        SB defaultButton = SB::NoButton;
        onModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) {
                // Closing an unexpected dialog lets the blocked call return, so the checks below
                // fail instead of the test hanging.
                w->close();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            shown = box->standardButtons();
            // Turns the default push button back into its enum value, so that it can be compared
            // with the table.
            defaultButton = box->standardButton(box->defaultButton());
            box->button(c.click)->click();
        });
        const Answer a = p.message(QStringLiteral("Delete the server?"), c.buttons, c.icon, QStringLiteral("Confirm Delete"));
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(title, QStringLiteral("Confirm Delete"));
        EXPECT_EQ(text, QStringLiteral("Delete the server?"));
        EXPECT_EQ(icon, c.boxIcon);
        EXPECT_EQ(shown, c.shown);
        // The first button is the default one, as in the system's own boxes.
        EXPECT_EQ(defaultButton, c.first);
    }
}

TEST(WidgetPrompter, EscapeMeansCancelWhereThereIsOne)
{
    WidgetPrompter p;
    // These are the sets that contain a Cancel button. A set with OK alone is tried after the
    // loop.
    for (Buttons b : {Buttons::OKCancel, Buttons::YesNoCancel, Buttons::RetryCancel}) {
        onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        EXPECT_EQ(p.message(QStringLiteral("x"), b, Icon::None, QStringLiteral("t")), Answer::Cancel) << int(b);
    }
    onModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // With a single button, QMessageBox treats that button as the one Escape presses, so the
    // answer is OK although nothing was cancelled.
    EXPECT_EQ(p.message(QStringLiteral("x"), Buttons::OK, Icon::None, QStringLiteral("t")), Answer::OK);
}

TEST(WidgetPrompter, InputGivesTheTypedTextOrNothingOnCancel)
{
    WidgetPrompter p;
    QString label, title, initial;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        if (!d) {
            w->close();
            return;
        }
        label = d->labelText();
        title = d->windowTitle();
        // Read before the new text is set, or the check would see the typed text and not the
        // default.
        initial = d->textValue();
        d->setTextValue(QStringLiteral("Warehouse 2"));
        d->accept();
    });
    EXPECT_EQ(p.input(QStringLiteral("Group name:"), QStringLiteral("New Group"), QStringLiteral("Warehouse")),
              QStringLiteral("Warehouse 2"));
    EXPECT_EQ(label, QStringLiteral("Group name:"));
    EXPECT_EQ(title, QStringLiteral("New Group"));
    EXPECT_EQ(initial, QStringLiteral("Warehouse"));

    onModal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    // The default text is empty here, yet the result must be nullopt: cancelling is not the same
    // as confirming an empty text.
    EXPECT_EQ(p.input(QStringLiteral("Group name:"), QStringLiteral("New Group"), QString()), std::nullopt);
}

TEST(WidgetPrompter, PasswordEntryIsMaskedAndStartsEmpty)
{
    WidgetPrompter p;
    // Both variables start with values the test does not expect, so it fails if the action never
    // got to read the dialog.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString initial = QStringLiteral("unset");
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        if (!d) {
            w->close();
            return;
        }
        echo = d->textEchoMode();
        initial = d->textValue();
        d->setTextValue(QStringLiteral("s3cret"));
        d->accept();
    });
    EXPECT_EQ(p.password(QStringLiteral("Enter the Password."), QStringLiteral("Password")), QStringLiteral("s3cret"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(initial, QString());

    // The scripted prompter records the prompt, never the answer.
    ScriptedPrompter scripted;
    // One scripted answer serves one call. The second password() call below finds none left and
    // returns nullopt, as if the user had cancelled.
    scripted.inputs = {QStringLiteral("typed")};
    EXPECT_EQ(scripted.password(QStringLiteral("Enter the Password."), QStringLiteral("Password")), QStringLiteral("typed"));
    ASSERT_EQ(scripted.callsOf(QStringLiteral("password")).size(), 1);
    // The record has a field for extra details, and the typed password must not turn up there.
    EXPECT_EQ(scripted.calls.first().extra, QString());
    EXPECT_EQ(scripted.password(QStringLiteral("Again"), QStringLiteral("Password")), std::nullopt);
}

TEST(WidgetPrompter, ALongPromptWrapsWithinTheScreen)
{
    QString words;
    // Fourteen sentences of more than 60 characters make a prompt of nearly 900 characters, which
    // has to be broken into lines.
    for (int i = 0; i < 14; ++i)
        words += QStringLiteral("Enter the description of subnet 10.0.%1.000 for the dock doors. ").arg(i);
    words = words.trimmed();
    QString token;   // a 200-character name without a blank, as a pasted key or path gives
    // Each round adds a digit and a letter, as in 0A1B2C, so 100 rounds give exactly 200
    // characters, and with no blank there is no natural place to wrap.
    for (int i = 0; token.size() < 200; ++i)
        token += QString::number(i % 10) + QLatin1Char(char('A' + i % 26));
    token.truncate(200);
    // The second case passes the token as default text too, so that changes made to the label can
    // be told from changes made to the edit field.
    const struct {
        const char* what;
        QString prompt;
        QString defaultText;
    } cases[] = {
        {"words", words, QString()},
        {"one long token", QStringLiteral("The Screen Map Name '") + token + QStringLiteral("' already exists."), token},
    };
    WidgetPrompter p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString label, value;
        QRect frame;
        onModal([&](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            if (!d) {
                w->close();
                return;
            }
            label = d->labelText();
            value = d->textValue();
            // The frame must be read while the box is up, with its title bar and borders included.
            frame = d->frameGeometry();
            // A picture of the box when QV_SHOT_DIR names a folder (for looking at it).
            if (const QString dir = qEnvironmentVariable("QV_SHOT_DIR"); !dir.isEmpty())
                d->grab().save(dir + QStringLiteral("/input-prompt-") + QString::fromLatin1(c.what).replace(' ', '-')
                               + QStringLiteral(".png"));
            d->reject();
        });
        EXPECT_EQ(p.input(c.prompt, QStringLiteral("Subnet Description"), c.defaultText), std::nullopt);
        // Every character is kept; a long token only gets break opportunities of no width.
        EXPECT_EQ(QString(label).remove(QChar(0x200B)), c.prompt);
        // The default text must arrive without the zero-width break characters, since they would
        // come back as part of the user's input.
        EXPECT_EQ(value, c.defaultText);
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(frame.width(), screen.width());
        // Checks the position as well as the size: a box that is small enough could still hang
        // over an edge.
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}

// A name typed without an extension in a save dialog with a one-pattern filter gets the
// filter's extension, so that the file is found by the same filter when it is opened again.
TEST(WidgetPrompter, SaveFileAddsTheFiltersExtensionToABareName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a bare name is completed: dock becomes dock.map, while dock.txt keeps the ending that
    // was typed, although the filter names another. The pattern *.* offers no extension to add.
    const struct {
        const char* filter;
        const char* typed;
        const char* saved;
    } cases[] = {
        {"Screen Map Files (*.map)", "dock", "dock.map"},
        {"Screen Map Files (*.map)", "dock.map", "dock.map"},
        {"Screen Map Files (*.map)", "dock.txt", "dock.txt"},
        {"All Files (*.*)", "dock", "dock"},
    };
    WidgetPrompter p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter + std::string(" ") + c.typed);
        onModal([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d) {
                w->close();
                return;
            }
            // Replaces the proposed name that the dialog was opened with, as typing over it would.
            d->selectFile(dir.filePath(QString::fromLatin1(c.typed)));
            // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the
            // call through the base class still runs the file dialog's own version.
            static_cast<QDialog*>(d)->accept();
        });
        EXPECT_EQ(p.saveFile(QStringLiteral("Export Screen Map"), QString::fromLatin1(c.filter),
                             dir.filePath(QStringLiteral("proposed"))),
                  dir.filePath(QString::fromLatin1(c.saved)));
    }
}

TEST(WidgetPrompter, OpenFileGivesTheChosenPathOrEmptyOnCancel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("hosts.xml"));
    {
        // The file has to exist before an open dialog can pick it. The block closes it before the
        // dialog starts.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    WidgetPrompter p;
    QString title;
    onModal([&](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            w->close();
            return;
        }
        title = d->windowTitle();
        d->selectFile(file);
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(p.openFile(QStringLiteral("Import Hosts"), QStringLiteral("XML (*.xml);;All (*)"), dir.path()), file);
    EXPECT_EQ(title, QStringLiteral("Import Hosts"));

    onModal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    // On cancel the result is an empty string, and the proposed path x.xml must not come back in
    // its place.
    EXPECT_EQ(p.saveFile(QStringLiteral("Export"), QStringLiteral("XML (*.xml)"), dir.filePath(QStringLiteral("x.xml"))),
              QString());
}

TEST(WidgetPrompter, FontGivesTheChosenFontOrNothingOnCancel)
{
    WidgetPrompter p;
    onModal([](QWidget* w) {
        if (auto* d = qobject_cast<QFontDialog*>(w))
            d->accept();
        else
            w->close();
    });
    QFont initial = QApplication::font();
    // The dialog is accepted untouched, so a returned size of 14 shows that it started from the
    // font passed in and gave that font back.
    initial.setPointSize(14);
    const auto chosen = p.font(initial, QStringLiteral("Designer Font"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->pointSize(), 14);

    onModal([](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
    });
    EXPECT_EQ(p.font(initial, QStringLiteral("Designer Font")), std::nullopt);
}

TEST(WidgetPrompter, InstalledAsTheDefaultAndOverriddenByATestPrompter)
{
    installWidgetPrompter();
    // The pointer form of dynamic_cast gives null for another type, so this checks which kind of
    // prompter is active.
    EXPECT_NE(dynamic_cast<WidgetPrompter*>(&prompter()), nullptr);
    {
        // Takes over as the current prompter for this block only; once it is destroyed, the
        // installed default must be back.
        ScopedScriptedPrompter s;
        EXPECT_EQ(&prompter(), &s.p);
    }
    EXPECT_NE(dynamic_cast<WidgetPrompter*>(&prompter()), nullptr);
    // The default outlives a single test, so it is taken away again before other tests in the
    // program run.
    setDefaultPrompter(nullptr);
}
