#pragma once
// The administration section of the server settings as the administration settings view shows
// and edits it: the six rows, and the prompts, limits and messages of editing one value.

#include <QList>
#include <QString>

namespace qv::admin {

struct ServerSettings;

struct AdminSettingRow {
    QString key;     // "adminMaxAttempts", ...
    QString text;    // "Maximum Log On Attempts Allowed", ...
    QString value;   // as shown
};
// The six rows in their order.
QList<AdminSettingRow> UserAdmin_Settings_Rows(const ServerSettings& s);

// A number setting: its prompt, title and range; nullptr for a key that is not one.
struct AdminNumberSetting {
    const char* key;
    const char* prompt;
    const char* title;
    const char* rangeMessage;
    int minimum;
    int maximum;
};
const AdminNumberSetting* UserAdmin_NumberSetting(const QString& key);
// The stored value of a number setting.
int UserAdmin_NumberValue(const ServerSettings& s, const QString& key);

// One answer to the number prompt.
struct AdminNumberCheck {
    enum Outcome { Accepted, AskAgain, NotANumber } outcome = NotANumber;
    int value = 0;
    QString message;   // AskAgain: the range or relation message (title "Invalid Value")
};
AdminNumberCheck UserAdmin_CheckNumber(const ServerSettings& s, const QString& key, const QString& answer);
// Stores an accepted number.
void UserAdmin_SetNumber(ServerSettings& s, const QString& key, int value);

} // namespace qv::admin
