/*
 * Turns a host entry's property collection into list rows and applies the edit behind one row; the
 * settings collection is the state both share. The row builder walks the setting definitions and
 * resolves each stored value to display text. The editor matches the row key against fixed names,
 * asks through a message box, an input box or the caller's picker, and writes the answer into the
 * same collection. An answer that means off or default overwrites an existing property but creates
 * none, so a missing property keeps standing for the default.
 */
#include "admin/hosts/guitelnet.h"

#include "admin/core/runerror.h"
#include "admin/hostmodel/guisettings.h"
#include "platform/ui/prompt.h"

namespace qv::admin {

namespace {

// The label of a stored value, the default's label when the value is none of the choices.
QString shownValue(const GuiSettingDef& d, const colProperties& settings)
{
    // The lookup gives an empty result when nothing is stored under the constant, so each read of
    // propertyValue below is guarded.
    const auto stored = settings.Item(QString::fromLatin1(d.constant));
    // A setting without choices is free text and shows its raw value. A stored empty string still
    // counts as stored, so it shows as empty and not as the default.
    if (d.values.isEmpty())
        return stored ? stored->propertyValue : QString::fromLatin1(d.defaultValue);
    const QString value = stored ? stored->propertyValue : QString::fromLatin1(d.defaultValue);
    // The comparison is case-sensitive: a stored "True" misses a choice "true" and ends up with
    // the default's label.
    for (const GuiSettingValue& v : d.values) {
        if (value == QLatin1String(v.value))
            return QString::fromLatin1(v.label);
    }
    for (const GuiSettingValue& v : d.values) {
        if (QLatin1String(v.value) == QLatin1String(d.defaultValue))
            return QString::fromLatin1(v.label);
    }
    // Reached when the default is not among the choices either; the row then shows blank text.
    return {};
}

// Updates the property in place or adds it. Used for answers that must be recorded even when
// nothing was stored before.
void setSetting(colProperties& settings, const QString& constant, const QString& value)
{
    if (const auto p = settings.Item(constant))
        p->propertyValue = value;
    else
        settings.Add(constant, value, constant);
}

// Counterpart of setSetting for off and default answers: a missing property stays missing.
// Answering No to tap spots with no "tapspots" property leaves the collection as it was.
void resetSetting(colProperties& settings, const QString& constant, const QString& value)
{
    if (const auto p = settings.Item(constant))
        p->propertyValue = value;
}

const QString kCrLf = QStringLiteral("\r\n");

// The leading number of an answer, 0 without one.
int answerNumber(const QString& text)
{
    // Absorbing the RunError sends unusable text down the same path as a typed 0, which the
    // callers treat as their fallback option.
    try {
        return readInt16(text);
    } catch (const RunError&) {
        return 0;
    }
}

} // namespace

QList<GuiTelnetRow> Hosts_GUITelnetRows(const colProperties& settings)
{
    // Exact match: with any other text the two colour rows are left out of the list.
    const bool gui = settings.valueOf(QStringLiteral("colorscheme")) == QLatin1String("gui");
    QList<GuiTelnetRow> rows;
    for (const GuiSettingDef& d : Hosts_GUISettingDefs()) {
        const QString key = QString::fromLatin1(d.rowKey);
        // A definition without a row key gets no line in the list, and an empty key would match no
        // branch of the editor either.
        if (key.isEmpty())
            continue;
        if (!gui && (key == QLatin1String("guiColorForeground") || key == QLatin1String("guiColorBackground")))
            continue;
        rows.append({key, QString::fromLatin1(d.caption), shownValue(d, settings)});
    }
    return rows;
}

// Dispatches on the row key. An unknown key falls through to the end and returns false with
// settings and changesMade untouched. changesMade is raised here but not cleared, so the caller
// must initialise it and can collect several edits in one flag.
bool Hosts_GUITelnetEditSetting(colProperties& settings, const QString& rowKey, const GuiColorPicker& picker,
                                bool& changesMade)
{
    // One yes/no setting: the row that triggers it, the property it writes and the texts of its
    // message box. Another setting of this kind needs just a table entry.
    struct Question {
        const char* row;
        const char* constant;
        const char* text;
        const char* title;
    };
    static const Question questions[] = {
        {"tapSpots", "tapspots", "Do you wish to enable Graphical Tap Spots for this host entry?", "Graphical Tap Spots"},
        {"fields5250", "fields5250", "Do you wish to enable Graphical Fields for 5250/ZARN emulation?",
         "Graphical Fields for 5250/ZARN"},
        {"oia", "oia", "Do you wish to enable the Graphical Operator Indicator Area (OIA)?", "Graphical OIA"},
    };
    for (const Question& q : questions) {
        if (rowKey != QLatin1String(q.row))
            continue;
        const ui::Answer a = ui::MsgBox(QString::fromLatin1(q.text), ui::Buttons::YesNoCancel, ui::Icon::Question,
                                        QString::fromLatin1(q.title));
        // Leaving before any write keeps both settings and changesMade as they were.
        if (a == ui::Answer::Cancel)
            return false;
        if (a == ui::Answer::Yes)
            setSetting(settings, QString::fromLatin1(q.constant), QStringLiteral("true"));
        else
            resetSetting(settings, QString::fromLatin1(q.constant), QStringLiteral("false"));
        changesMade = true;
        return false;
    }
    if (rowKey == QLatin1String("fieldsVT")) {
        const auto answer = ui::prompter().input(
            QStringLiteral("Enter your option for Graphical Virtual Fields for VT emulation:") + kCrLf + kCrLf +
                QStringLiteral("0 = Disabled") + kCrLf + QStringLiteral("1 = Underscore Characters") + kCrLf +
                QStringLiteral("2 = Underline Attributes") + kCrLf + QStringLiteral("3 = Asterisk Characters") + kCrLf +
                QStringLiteral("4 = Reverse Video Attributes"),
            QStringLiteral("Graphical Virtual Fields for VT"), settings.valueOf(QStringLiteral("fieldsVT"), QStringLiteral("0")));
        if (answer) {
            const int n = answerNumber(*answer);
            // Everything outside 1 to 4 becomes 0: an answer of 7 turns an existing property into
            // "0" and adds none when it is missing. Writing the parsed number instead of the typed
            // text keeps the stored value to a single digit.
            if (n >= 1 && n <= 4)
                setSetting(settings, QStringLiteral("fieldsVT"), QString::number(n));
            else
                resetSetting(settings, QStringLiteral("fieldsVT"), QStringLiteral("0"));
        }
        changesMade = true;
        return false;
    }
    if (rowKey == QLatin1String("guiColors")) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you wish to use the Graphical Color Scheme?") + kCrLf + kCrLf +
                                            QStringLiteral("Click Yes to display Graphical Foreground/Background Colors") +
                                            kCrLf + QStringLiteral("Click No to display Host Colors"),
                                        ui::Buttons::YesNoCancel, ui::Icon::Question,
                                        QStringLiteral("Graphical Color Scheme"));
        if (a == ui::Answer::Cancel)
            return false;
        if (a == ui::Answer::Yes)
            setSetting(settings, QStringLiteral("colorscheme"), QStringLiteral("gui"));
        else
            resetSetting(settings, QStringLiteral("colorscheme"), QStringLiteral("host"));
        changesMade = true;
        // The scheme decides whether the two colour rows are listed, so the caller must rebuild
        // the list. This is answered even when the chosen scheme is the one already set.
        return true;
    }
    if (rowKey == QLatin1String("guiColorForeground") || rowKey == QLatin1String("guiColorBackground")) {
        const bool fore = rowKey == QLatin1String("guiColorForeground");
        const QString constant = fore ? QStringLiteral("colorforeground") : QStringLiteral("colorbackground");
        const QString preset = settings.valueOf(constant, fore ? QStringLiteral("5FBA46") : QStringLiteral("5C5C5A"));
        const QString caption = fore ? QStringLiteral("Graphical Foreground Color Picker")
                                     : QStringLiteral("Graphical Background Color Picker");
        // Calling an empty std::function throws, so a missing picker is handled like a cancelled
        // one.
        const std::optional<QString> picked = picker ? picker(caption, preset) : std::nullopt;
        // Without a pick the preset itself is written, so the property exists after this step in
        // either case.
        setSetting(settings, constant, picked.value_or(preset));
        changesMade = true;
        return false;
    }
    if (rowKey == QLatin1String("guiBackgroundImage")) {
        const auto answer = ui::prompter().input(QStringLiteral("Enter the name of the background image (URL or File Name):"),
                                                 QStringLiteral("Graphical Background Image"),
                                                 settings.valueOf(QStringLiteral("bgfilename")));
        // A missing answer is not the same as an empty one: an empty text passes this test and
        // clears the stored image name.
        if (!answer)
            return false;
        setSetting(settings, QStringLiteral("bgfilename"), *answer);
        changesMade = true;
        return false;
    }
    if (rowKey == QLatin1String("guiBackgroundStyle")) {
        const auto answer = ui::prompter().input(
            QStringLiteral("Enter your option for background image style:") + kCrLf + kCrLf + QStringLiteral("0 = Center") +
                kCrLf + QStringLiteral("1 = Stretch") + kCrLf + QStringLiteral("2 = Tile"),
            QStringLiteral("Graphical Background Image Style"), settings.valueOf(QStringLiteral("bgstyle"), QStringLiteral("0")));
        if (answer) {
            const int n = answerNumber(*answer);
            // The same rule as for fieldsVT with a smaller range: 3 or plain text falls back to 0.
            if (n == 1 || n == 2)
                setSetting(settings, QStringLiteral("bgstyle"), QString::number(n));
            else
                resetSetting(settings, QStringLiteral("bgstyle"), QStringLiteral("0"));
        }
        changesMade = true;
        return false;
    }
    return false;
}

} // namespace qv::admin
