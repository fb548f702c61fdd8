// Text boxes whose text goes to the server refuse, as it is typed or pasted, what Windows-1252
// cannot carry, and name the field; the text before stays, and text the code page has passes.

#include "admin/admins/ui/frmchgpw.h"
#include "admin/admins/ui/frmlogin.h"
#include "admin/admins/ui/frmuseradmin.h"
#include "admin/core/ui/ansifields.h"
#include "admin/settings/frmsettings.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qv::admin;

namespace {

// Typed the way an input method delivers a word: one key event carrying the whole text.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(box, &press);
}

// Pasted: inserted at the cursor as the user's edit.
void paste(QLineEdit* box, const QString& text)
{
    box->insert(text);
}

TEST(AnsiFields, RefusedWhereTypedWithTheFieldNamed)
{
    struct Field {
        const char* name;                               // as the message names it
        std::function<QLineEdit*(QWidget*&)> open;      // makes the dialog, gives the box
        bool typed;                                     // typed (else pasted: the box filters keys itself)
    };
    const Field fields[] = {
        {"User ID", [](QWidget*& d) { auto* w = new FrmLogin; d = w; return w->txtUserID; }, true},
        {"Password", [](QWidget*& d) { auto* w = new FrmLogin; d = w; return w->txtPassword; }, true},
        {"New Password", [](QWidget*& d) { auto* w = new FrmChgPW; d = w; return w->txtNewPW1; }, false},
        {"Confirm New Password", [](QWidget*& d) { auto* w = new FrmChgPW; d = w; return w->txtNewPW2; }, false},
        {"Description", [](QWidget*& d) { auto* w = new FrmUserAdmin; d = w; return w->txtUserDescription; }, true},
        {"JRE Encoding",
         [](QWidget*& d) { auto* w = new FrmSettings(210); d = w; return w->cmbJREEncoding->lineEdit(); }, true},
    };
    struct Text {
        QString text;
        const char* refused;   // the character named ("" when the text is taken)
    };
    const Text texts[] = {
        {QStringLiteral("\u0141\u00f3d\u017a"), "\u0141"},           // "Łódź"
        {QStringLiteral("\u03a9"), "\u03a9"},                          // "Ω"
        {QString::fromUcs4(U"ok\U0001F600"), "\U0001F600"},            // an emoji
        {QStringLiteral("Caf\u00e9 \u20ac"), ""},                      // 1252 has é and €
    };
    for (const Field& f : fields) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(f.name) + ": " + t.text.toStdString());
            qv::ui::ScopedScriptedPrompter prompts;
            QWidget* dialog = nullptr;
            QLineEdit* box = f.open(dialog);
            std::unique_ptr<QWidget> owner(dialog);
            box->setText(QStringLiteral("ab"));
            box->setCursorPosition(2);
            if (f.typed)
                type(box, t.text);
            else
                paste(box, t.text);
            if (*t.refused) {
                EXPECT_EQ(box->text(), QStringLiteral("ab"));
                ASSERT_EQ(prompts.p.calls.size(), 1);
                EXPECT_EQ(prompts.p.calls[0].title, QStringLiteral("Invalid Character"));
                EXPECT_EQ(prompts.p.calls[0].text,
                          QStringLiteral("The %1 cannot hold the character '%2': the server's code page (Windows-1252) "
                                         "does not have it.")
                              .arg(QString::fromLatin1(f.name), QString::fromUtf8(t.refused)));
            } else {
                EXPECT_EQ(box->text(), QStringLiteral("ab") + t.text);
                EXPECT_TRUE(prompts.p.calls.isEmpty());
            }
        }
    }
}

// A stored value the code page cannot carry is shown and may be edited; only new such characters
// are refused.
TEST(AnsiFields, StoredTextStaysEditable)
{
    qv::ui::ScopedScriptedPrompter prompts;
    FrmUserAdmin dialog;
    QLineEdit* box = dialog.txtUserDescription;
    box->setText(QStringLiteral("\u0141ine"));
    box->setCursorPosition(box->text().size());
    type(box, QStringLiteral("s"));
    EXPECT_EQ(box->text(), QStringLiteral("\u0141ines"));
    type(box, QStringLiteral("\u03a9"));
    EXPECT_EQ(box->text(), QStringLiteral("\u0141ines"));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_TRUE(prompts.p.calls[0].text.contains(QStringLiteral("'\u03a9'"))) << prompts.p.calls[0].text.toStdString();
}

// Answers typed into a prompt (a new user id or group name) are checked before they are sent.
TEST(AnsiFields, PromptAnswers)
{
    qv::ui::ScopedScriptedPrompter prompts;
    EXPECT_FALSE(ansiInputOk(QStringLiteral("User ID"), QStringLiteral("\u0141\u00f3d\u017a")));
    EXPECT_TRUE(ansiInputOk(QStringLiteral("User ID"), QStringLiteral("J\u00fcrgen")));
    ASSERT_EQ(prompts.p.calls.size(), 1);
    EXPECT_TRUE(prompts.p.calls[0].text.startsWith(QStringLiteral("The User ID cannot hold the character '\u0141'")));
}

} // namespace
