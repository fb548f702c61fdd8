#pragma once
// The profile views of the main window ("marrowset" configure profiles, "marrowcall" command
// profiles) and the profile commands Add, Edit and Delete.

#include <QString>

namespace qv::admin {

void Marrowset_Configure(const QString& kind);
void Marrowset_ListSetup(const QString& kind);
void Marrowset_ListLoad();
void Marrowset_Profile_Add();
void Marrowset_Profile_Edit();
void Marrowset_Profile_Delete();

} // namespace qv::admin
