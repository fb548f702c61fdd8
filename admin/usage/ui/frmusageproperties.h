#pragma once
// The tracked properties of one device (country, division, location, asset tag): a modal dialog
// with the session details' "Properties" page alone. The drop-down lists offer the names the
// server already knows; what is typed may not hold "|", control characters or characters the
// code page cannot carry.

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qv::admin {

class FrmUsageProperties : public QDialog {
public:
    explicit FrmUsageProperties(const QString& uniqueId, QWidget* parent = nullptr);
    ~FrmUsageProperties() override;

    // The dialog being prepared, which the name lists of the server fill (null without one).
    static FrmUsageProperties* current();
    // kind: "list_country", "list_division" or "list_location".
    void addNames(const QString& kind, const QStringList& names);

    void setCountry(const QString& text);
    void setDivision(const QString& text);
    void setLocation(const QString& text);
    void setAssetTag(const QString& text);
    QString country() const;
    QString division() const;
    QString location() const;
    QString assetTag() const;

    // Shows it modally (through the modal seam).
    void run();

    bool ChangesMade = false;
    bool Cancel = true;

    QTabWidget* tabs = nullptr;
    QComboBox* cbCountry = nullptr;
    QComboBox* cbDivision = nullptr;
    QComboBox* cbLocation = nullptr;
    QLineEdit* txtAssetTag = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // OK and Cancel as the buttons run them.
    void ok();
    void cancel();

protected:
    void reject() override { cancel(); }

private:
    QComboBox* combo(const QString& tip);
};

} // namespace qv::admin
