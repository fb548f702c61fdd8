#pragma once
// logsift's one window: pick a handler log, optionally give the screen size, press Analyze; the
// report is written beside the log and the program offers to open it.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qv::logsift {

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The analysis run of "&Analyze".
    void Process_LogFile();
    // The program's arguments (its own path first): a handler log fills the path box.
    void takeStartArguments(const QStringList& arguments);

    // Opens the finished report when the user says Yes; the desktop's opener by default.
    std::function<bool(const QString&)> openReport;

    QLabel* Label1;
    QLineEdit* txtLogFile;
    QPushButton* cmdBrowse;
    QLineEdit* tRows;
    QLineEdit* tCols;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QProgressBar* pbProgress;

private:
    void cmdBrowse_Click();
    void setProgress(qint64 value, qint64 maximum);
};

// The open-file dialog of the tools: title "Select Local File", filter by the package flag or a
// "*.reg" file name, else all files. Returns the chosen full path ("" when cancelled); on success
// `fileName` receives the chosen name and the name and folder are remembered program-wide.
QString BrowseOpenFile(const QString& initialFolder, QString& fileName, bool package);
QString lastBrowseFolder();
QString lastBrowseFileName();

}  // namespace qv::logsift
