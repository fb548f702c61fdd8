#pragma once
// The analytics entries of the main window: the options view ("tamsel_server"), the settings view
// ("tamsel_settings") with its editors, recipients and test e-mail, the analytics web pages, and
// the agent dialog's whole edit.

#include <QString>

#include <functional>

namespace qv::admin {

void TamselServer_ListSetup();
void TamselServer_ListLoad();
void TamselServer_Launch();
void TamselServer_Settings_ListSetup();
// reload: fetch kvradmin.xml again first and offer the usage-tracking warning afterwards.
void TamselServer_Settings_ListLoad(bool reload);
void TamselServer_Setting_Edit();
void TamselServer_Recipient_Add();
void TamselServer_Recipient_Delete();
void TamselServer_Test_Email();
void TamselServer_UsageTrackingWarning();

// The row the settings view selects after it is rebuilt ("" after a recipient was deleted).
extern QString tamselRememberedKey;

// What opens the analytics web pages (SendUserToPage unless a test puts its own).
void setTamselPageOpener(std::function<void(const QString& address)> opener);

void TamselAgent_Configure();

} // namespace qv::admin
