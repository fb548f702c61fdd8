#pragma once
// The windows of expression lists: the pair editor with its live result, and the test window
// that runs a whole list on sample data.

#include "admin/keyboards/regexlist.h"

#include "admin/keyboards/ui/dialogsupport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv::ui {
class ListView;
}

namespace qv::admin {

class FrmRegExMaint : public CommandDialog {
    Q_OBJECT
public:
    explicit FrmRegExMaint(QWidget* parent = nullptr);
    ~FrmRegExMaint() override;

    bool Cancel = true;
    bool ChangesMade = false;
    QPlainTextEdit* txtExpression = nullptr;
    QPlainTextEdit* txtReplacement = nullptr;
    QPlainTextEdit* txtSample = nullptr;
    QPlainTextEdit* txtResults = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void setLocked(bool locked);
    void refreshResult();
    void cmdOK_Click();
    void cmdCancel_Click();
    void showModal();

protected:
    void closeRequested() override { cmdCancel_Click(); }

private:
    void finish(bool cancelled);
};

class FrmRegExTest : public QDialog {
    Q_OBJECT
public:
    explicit FrmRegExTest(const QList<RegExPair>& rows, QWidget* parent = nullptr);
    ~FrmRegExTest() override;

    QPlainTextEdit* txtSample = nullptr;
    ui::ListView* lvRegEx = nullptr;
    void processSample();
    void showModal();
    void unload();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<RegExPair> rows_;
    bool resizing_ = false;
};

// Tests act on the loaded windows here instead of a modal loop; empty = the modal loop.
void setRegExMaintDriver(std::function<void(FrmRegExMaint&)> driver);
void setRegExTestDriver(std::function<void(FrmRegExTest&)> driver);

} // namespace qv::admin
