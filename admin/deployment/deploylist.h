#pragma once
// The deployment list's rows and the package editor's checks, without a window.

#include "admin/deployment/descriptors.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace qv::admin {

// The release date as the list and the editor show it: yyyymmdd laid out as a date in the
// system's short form; a text that is no such date is shown as it is stored.
QString Deployment_DateText(const QString& packageDate);

// The seven cells after the name: version, date, enabled, mandatory, "Deploy DM" (servers above
// build 140 with a second component, else "n/a"), low and high address.
QStringList Deployment_RowCells(const clsDescriptor& d, int serverBuild);

// The editor's address range, both boxes rewritten to their plain form when they pass.
// ValidateIP shows its own message; the rest give theirs here. The focus belongs to the low box
// (true) or the high box.
struct RangeFault {
    QString text;    // empty: ValidateIP has already spoken
    bool low = true;
};
std::optional<RangeFault> Deployment_CheckRange(QString& low, QString& high);

// "&Add Custom Device Type": the typed text trimmed and upper-cased into type; the refusal
// message, empty when it may be added (also empty, with type empty, for a blank answer).
QString Deployment_CustomTypeProblem(const QString& typed, const QStringList& existing, QString& type);

// The editor's third check box: only a package with the speech DLL shows it; any other keeps
// its stored second-component switch (the box is hidden, so nothing the user did changes it).
bool Deployment_DMEnabledAfterEdit(const clsDescriptor& d, bool boxChecked);

} // namespace qv::admin
