#pragma once
// frmConnectionDetails: one modeless window per live session with its record (Details page) and
// its user variables (User Variables page); F5 or a page change asks the server again.

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;

namespace qv::admin {

class clsConnection;
class clsServer;

// Where the window's buttons lead: the device group and the keyboard map of the session. The
// shell sets them to its features' entry points.
struct DetailsLinks {
    std::function<void(const QString& group)> deviceGroup;
    std::function<void(const QString& deviceType, const QString& emulation, bool addMap)> keyboardMap;
};
void setDetailsLinks(DetailsLinks links);

// Opens (or brings forward and reloads) the window of the selected row's session.
void Connections_Details();

class FrmConnectionDetails : public QWidget {
public:
    explicit FrmConnectionDetails(QWidget* parent = nullptr);

    std::shared_ptr<clsServer> thisServer;
    QString deviceType;
    QString emulationType;
    bool addMap = false;
    QString dnsIPAddress;

    QTabWidget* tabDetails = nullptr;
    QLabel* lSessionID = nullptr;
    QLabel* lIPAddress = nullptr;
    QLabel* lDeviceGroup = nullptr;
    QLabel* lStatusCaption = nullptr;
    QPushButton* cmdKeyboardMap = nullptr;
    QPushButton* cmdDeviceGroup = nullptr;
    QLabel* lVariables[10] = {};

    // Fills the Details page from the entry.
    void load(const clsConnection& session);
    // The page change of a click or F5: asks the server for the page's values again.
    void refresh();
    QString valueOf(const char* labelName) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* value(const char* name, const QString& tip = {});
    void copyFrom(QLabel* label);
    void lookUpHostName();
    bool m_lookedUp = false;
    bool m_loading = false;
};

} // namespace qv::admin
