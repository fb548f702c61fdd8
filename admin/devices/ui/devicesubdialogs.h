#pragma once
// The device-group dialog's sub-editors: program calls, screen printing, start-up scripts,
// barcode rules (the barcode editor of the keyboards subsystem) and alternate keyboards. Each
// reads the dialog's members when it opens and writes them back, setting its ChangesMade, only
// when accepted; while the dialog is read-only they only show the values.

#include <QString>

namespace qv::admin {

class FrmDeviceMaint;

void Devices_PgmCallMaint(FrmDeviceMaint& dialog);
void Devices_PrintMaint(FrmDeviceMaint& dialog);
void Devices_ScriptMaint(FrmDeviceMaint& dialog);
void Devices_BarcodeMaint(FrmDeviceMaint& dialog);
void Devices_KeyboardMaint(FrmDeviceMaint& dialog);

// The printing dialog's reading of a number box: the number the text begins with, rounded (0
// when it begins with none).
qint64 Devices_PrintNumber(const QString& text);

} // namespace qv::admin
