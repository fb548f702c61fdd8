#pragma once
// The About box of the Help menu: version, build, storage mode and the dates of the program
// folder's definition files; system information and the data folder.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv::admin {

class FrmAboutBox : public QDialog {
public:
    explicit FrmAboutBox(QWidget* parent = nullptr);
    ~FrmAboutBox() override;

    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* cOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
    QPushButton* cmdOpenFolder = nullptr;

    void cmdOpenFolder_Click();
};

// The version text of the box, line by line (reads the four definition files).
QString Admin_AboutText();
// Shows the facts of this machine the system information tool would start with.
void StartSysInfo();
// Shows the box modally.
void Admin_ShowAbout();

} // namespace qv::admin
