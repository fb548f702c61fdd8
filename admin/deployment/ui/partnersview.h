/*
 * Offers the modal editor for one partnership, and the calls that build the list view and open
 * that editor from it.
 */
#pragma once
// The session partnerships view of the main window and the dialog frmPartnerMaint.

#include "admin/core/ui/guardeddialog.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv::admin {

// Callers fill the public fields before exec and read them back afterwards; the widgets belong to
// the dialog as its Qt children.
class FrmPartnerMaint : public GuardedDialog {
public:
    explicit FrmPartnerMaint(QWidget* parent = nullptr);
    ~FrmPartnerMaint() override;

    QLineEdit* tPartnerDescription = nullptr;
    QCheckBox* ckPartnerEnabled = nullptr;
    QCheckBox* ckPartnerOptional = nullptr;
    QLineEdit* tPartnerOneMAC = nullptr;
    QRadioButton* obPrinting1 = nullptr;
    QRadioButton* obHostAPI1 = nullptr;
    QLineEdit* tPartnerTwoMAC = nullptr;
    QRadioButton* obPrinting2 = nullptr;
    QRadioButton* obHostAPI2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    // The description before editing; empty for a new partnership.
    QString OriginalDescription;
    // Stays true until OK passes the check.
    bool Cancel = true;
    bool ChangesMade = false;

    void OKButton_Click();
    void CancelButton_Click();

protected:
    void cancelCommand() override { CancelButton_Click(); }
};

void Partners_Configure();
void Partners_ListSetup();
void Partners_ListLoad();
void Partner_Add(const QString& first, const QString& second);
void Partner_Update();
void Partner_Delete();

} // namespace qv::admin
