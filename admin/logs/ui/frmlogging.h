#pragma once
// frmLogging: one local text file in a window. Viewer mode (read-only, modeless, one window per
// file and server) shows a fetched log or a report made from one; editor mode (modal, one at a
// time) edits a device file that goes back to the device.

#include "admin/logs/logtext.h"

#include <QDialog>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace qv::admin {

class clsServer;

class FrmLogging : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogging(QWidget* parent = nullptr);
    ~FrmLogging() override;

    QMenuBar* menuBar = nullptr;
    QAction* mnuFileSave = nullptr;          // "&Save Changes to the Device"
    QAction* mnuFileOpenFolder = nullptr;    // "&Open Logs Folder"
    QAction* mnuFileNotepad = nullptr;       // "Open in &Notepad"
    QAction* mnuFileAnalyze = nullptr;       // "&Analyze Log File" / "&Summarize Stats"
    QAction* mnuFileZipServer = nullptr;
    QAction* mnuFileZipSession = nullptr;
    QAction* sepRefresh = nullptr;
    QAction* mnuFileRefresh = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEditFind = nullptr;
    QAction* mnuEditFindAgain = nullptr;
    QPlainTextEdit* tLog = nullptr;
    // The editor's pages of a large file: shown below the text box only when there are several.
    QWidget* pageBar = nullptr;
    QToolButton* cmdPagePrevious = nullptr;
    QToolButton* cmdPageNext = nullptr;
    QLabel* lblPage = nullptr;

    std::shared_ptr<clsServer> thisServer;
    QString localPath;   // the folder, ending with "/"
    QString fileName;
    bool ChangesMade = false;
    bool Cancel = false;
    QString logFileSuffix;
    QString sessionID;

    bool editorMode() const;
    void setEditorMode(bool editor);
    QString filePath() const { return localPath + fileName; }

    // Loads the file into the text box (the viewer its tail, the editor all of it).
    void RefreshLog();
    // What the editor's text stands for: written back to the file byte for byte when untouched.
    QByteArray editorBytes() const;
    // The editor's text is blank after trimming (all of it, not only the page shown).
    bool editorBlank() const;
    int pageCount() const { return m_pages.count(); }
    int currentPage() const { return m_page; }
    // Shows one page of the editor's file; the page left keeps its edits.
    void showPage(int index);

    void mnuFileRefresh_Click();
    void mnuEditFind_Click();
    void mnuEditFindAgain_Click();
    void mnuFileExit_Click();
    void mnuFileSave_Click();
    void mnuFileAnalyze_Click();
    // Closes the window by code (the editor's control box close is refused).
    void closeByCode();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool find(const QString& what, int from);
    void loaded(bool editor, const QByteArray& bytes);
    // The page shown, as its text now stands.
    QByteArray shownPageBytes() const;

    QString m_lastSearch;
    EditorPages m_pages;
    int m_page = -1;
    EditorText m_editorText;   // the page shown, as it was loaded
    bool m_loading = false;    // text put in by code: no change, nothing typed
    bool m_closingByCode = false;
};

} // namespace qv::admin
