/*
 * Checks how [encrypt index,text] mnemonics in scripts travel between storage and an editor.
 * Script_Decode replaces the scrambled hex by asterisks and remembers the hex in a numbered slot
 * or a ScriptSecrets object; Script_Recode puts it back where asterisks remain and scrambles newly
 * typed text. Script_Validate checks an edited script against the same memory and shows a box for
 * the first fault, while Script_Mask just hides the hex. Decoding must therefore come first, with
 * the same slot or object as the later calls.
 */
#include "admin/core/fieldscrambler.h"
#include "admin/core/scripttext.h"

#include "support.h"

#include <QRegularExpression>

using namespace qv::admin;
using qv::admin::test::ModelTest;

namespace {

class ScriptText : public ModelTest {
protected:
    // "secret" scrambled for field 3 with the default key table.
    const QString stored = QStringLiteral("[encrypt 3,42076B13071200]");
};

// Captures what follows the comma, up to the next closing bracket, in the first mnemonic; no match
// gives a null string, which then fails the size check in the caller.
QString scrambledPart(const QString& mnemonic)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("\\[encrypt (\\d+),([^\\]]*)\\]")).match(mnemonic);
    return m.hasMatch() ? m.captured(2) : QString();
}

} // namespace

TEST_F(ScriptText, DecodeHidesAndRecodeRestoresUnchangedSecrets)
{
    const QString script = QStringLiteral("[tab]user") + stored + QStringLiteral("[enter][encrypt 7, 0A1B ]x");
    const QString editable = Script_Decode(1, script);
    // There is one asterisk per text byte: 14 hex digits are 7 bytes, less the leading r leaves 6,
    // and 0A1B leaves 1. Blanks around the hex are dropped, so the second mnemonic comes back
    // without them.
    EXPECT_EQ(editable, QStringLiteral("[tab]user[encrypt 3,******][enter][encrypt 7,*]x"));
    EXPECT_EQ(Script_Recode(1, editable), QStringLiteral("[tab]user") + stored + QStringLiteral("[enter][encrypt 7,0A1B]x"));
    EXPECT_TRUE(Script_Validate(1, editable));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(ScriptText, EachOwnerKeepsItsOwnSecretsAndMaskingKeepsNone)
{
    // A host's start-up script open beneath a recognition auto-response: both use index 3.
    ScriptSecrets hostScript, response;
    const QString hostEditable = Script_Decode(hostScript, stored);
    const QString otherStored = QStringLiteral("[encrypt 3,0A0B0C]");
    EXPECT_EQ(Script_Decode(response, otherStored), QStringLiteral("[encrypt 3,**]"));
    EXPECT_EQ(Script_Recode(hostScript, hostEditable), stored);
    EXPECT_EQ(Script_Recode(response, QStringLiteral("[encrypt 3,**]")), otherStored);

    // A list shows the masked form without touching any owner's or slot's secrets.
    Script_Decode(1, stored);
    EXPECT_EQ(Script_Mask(otherStored + QStringLiteral("[enter]")), QStringLiteral("[encrypt 3,**][enter]"));
    // Slot 1 still returns its own hex for index 3; had Script_Mask stored what it saw, 0A0B0C
    // would come back here.
    EXPECT_EQ(Script_Recode(1, QStringLiteral("[encrypt 3,******]")), stored);
    ScriptSecrets fresh;
    EXPECT_FALSE(Script_Validate(fresh, QStringLiteral("[encrypt 3,**]")));
    EXPECT_TRUE(Script_Validate(response, QStringLiteral("[encrypt 3,**]")));
}

TEST_F(ScriptText, NewTextIsScrambledFreshlyWithTheIndexAsFieldNumber)
{
    Script_Decode(1, stored);
    QSet<QString> results;
    for (int i = 0; i < 5; ++i) {
        // Slot 1 holds a secret for index 3, but text other than asterisks replaces it. The blanks
        // around hunter2 are trimmed, so 7 characters plus r make 16 digits.
        const QString out = Script_Recode(1, QStringLiteral("a[encrypt 3, hunter2 ]b"));
        ASSERT_TRUE(out.startsWith(QStringLiteral("a[encrypt 3,")) && out.endsWith(QStringLiteral("]b"))) << out.toStdString();
        const QString hex = scrambledPart(out);
        EXPECT_EQ(hex.size(), 2 * (7 + 1));
        EXPECT_EQ(XOR_Decrypt(hex, 3), QStringLiteral("hunter2"));
        results.insert(out);
    }
    EXPECT_GT(results.size(), 1);   // a different random first byte each time
}

TEST_F(ScriptText, MalformedMnemonicsStayAsWritten)
{
    struct Case { const char* script; };
    const Case cases[] = {
        {"[encrypt 2,a,b] tail"},           // two commas
        {"[encrypt 2] tail"},               // no comma
        {"head [encrypt 2,abc"},            // no closing bracket: the rest stays
        {"[Encrypt 2,abc]"},                // not the mnemonic (case-sensitive)
        {"no mnemonic at all ~ [enter]"},
    };
    for (const Case& c : cases) {
        const QString script = QString::fromLatin1(c.script);
        // Neither direction alters or drops such text, so what the user typed is still there for
        // Script_Validate to report.
        EXPECT_EQ(Script_Decode(2, script), script) << c.script;
        EXPECT_EQ(Script_Recode(2, script), script) << c.script;
    }
    // A stored index outside 1..100 is left for validation to report.
    EXPECT_EQ(Script_Decode(2, QStringLiteral("[encrypt 101,0A1B]")), QStringLiteral("[encrypt 101,0A1B]"));
}

TEST_F(ScriptText, ValidateNamesTheFirstFault)
{
    Script_Decode(3, stored);   // stash 3 now holds index 3
    struct Case { const char* script; bool ok; const char* message; const char* title; };
    // The number of asterisks is not compared with the stored text: three pass for a six-character
    // secret. The bracket of [enter] does not close an open [encrypt, and in the last case the
    // index fault wins because its mnemonic stands first.
    const Case cases[] = {
        {"[encrypt 3,***]", true, nullptr, nullptr},
        {"[encrypt 4,clear][encrypt 5,other]", true, nullptr, nullptr},
        {"no mnemonics", true, nullptr, nullptr},
        {"[encrypt 0,abc]", false, "The [encrypt 0,abc] mnemonic index of 0 must be a value from 1 to 100",
         kEncryptIndexTitle},
        {"[encrypt 101,abc]", false, "The [encrypt 101,abc] mnemonic index of 101 must be a value from 1 to 100",
         kEncryptIndexTitle},
        {"[encrypt 2,a,b]", false, kEncryptCommaMessage, kEncryptSyntaxTitle},
        {"[encrypt 2 abc]", false, kEncryptCommaMessage, kEncryptSyntaxTitle},
        {"[encrypt 2,abc", false, kEncryptBracketMessage, kEncryptSyntaxTitle},
        {"[encrypt 2,abc[enter]", false, kEncryptBracketMessage, kEncryptSyntaxTitle},
        {"[encrypt 5,a][encrypt 5,b]", false, "The [encrypt 5,b] mnemonic index of 5 is already in use.",
         kEncryptDuplicateTitle},
        {"[encrypt 6, ]", false, "The [encrypt 6,text] mnemonic text must be provided.", kEncryptMissingTextTitle},
        {"[encrypt 4,****]", false,
         "The [encrypt 4,****] mnemonic index 4 does not reference previously encrypted data.", kEncryptIndexTitle},
        {"[encrypt 0,a][encrypt 2,a,b]", false, "The [encrypt 0,a] mnemonic index of 0 must be a value from 1 to 100",
         kEncryptIndexTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The recorder keeps earlier calls, so it is emptied to let shown hold the box of this
        // case alone.
        prompts.p.calls.clear();
        EXPECT_EQ(Script_Validate(3, QString::fromLatin1(c.script)), c.ok);
        const auto shown = boxes();
        if (c.ok) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(shown[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(shown[0].icon, qv::ui::Icon::Exclamation);
    }
    // Asterisks are accepted only from the stash the same editor decoded into.
    Script_Decode(2, QStringLiteral("nothing stored"));
    prompts.p.calls.clear();
    // Slot 2 was last decoded from a script without mnemonics, so it has no index 3 to refer to;
    // slot 3 still has the one stored at the top of the test.
    EXPECT_FALSE(Script_Validate(2, QStringLiteral("[encrypt 3,***]")));
    EXPECT_TRUE(Script_Validate(3, QStringLiteral("[encrypt 3,***]")));
}

TEST_F(ScriptText, StashNumberOutsideOneToThreeIsRefused)
{
    // A refused slot gives an empty script or false, plus one box titled with the function's name;
    // the boxes are recorded in call order.
    EXPECT_EQ(Script_Decode(4, stored), QString());
    EXPECT_EQ(Script_Recode(0, stored), QString());
    EXPECT_FALSE(Script_Validate(4, stored));
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("Script_Decode"));
    EXPECT_EQ(boxes()[1].title, QStringLiteral("Script_Recode"));
    EXPECT_EQ(boxes()[2].title, QStringLiteral("Script_Validate"));
}
