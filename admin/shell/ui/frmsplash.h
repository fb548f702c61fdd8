#pragma once
// The splash window shown while start-up loads its tables and the server list.

#include <QWidget>

class QLabel;

namespace qv::admin {

class FrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit FrmSplash(QWidget* parent = nullptr);

    QString productText() const;
    QString versionLabelText() const;

private:
    QLabel* logo_ = nullptr;
    QLabel* product_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* legal_ = nullptr;
};

} // namespace qv::admin
