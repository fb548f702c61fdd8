/*
 * Shows one local text file in a window, either read-only or as an editor whose result goes back
 * to a device. The caller sets the path, the name and the mode, then calls RefreshLog, which reads
 * the file and passes its bytes to loaded. The viewer puts the tail straight into the text box;
 * the editor hands the bytes to m_pages and shows one page at a time through showPage. The text
 * box holds the newest edits of the shown page, so editorBytes and editorBlank merge it in before
 * they answer. An editor session ends with ChangesMade and Cancel set for the caller to read.
 */
#include "admin/logs/ui/frmlogging.h"

#include "admin/core/globals.h"
#include "admin/core/startup.h"
#include "admin/core/ui/ansifields.h"
#include "admin/logs/lognames.h"
#include "admin/logs/ui/logviews.h"
#include "admin/serverlink/linkstate.h"
#include "common/placement_widget.h"
#include "platform/os/shell.h"
#include "platform/text/ansi.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::admin {

namespace {

QAction* item(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

FrmLogging::FrmLogging(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogging"));
    setWindowTitle(QStringLiteral("Log Reader"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);

    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuFileSave = item(file, "mnuFileSave", QStringLiteral("&Save Changes to the Device"));
    mnuFileOpenFolder = item(file, "mnuFileOpenFolder", QStringLiteral("&Open Logs Folder"));
    mnuFileNotepad = item(file, "mnuFileNotepad", QStringLiteral("Open in &Notepad"));
    mnuFileAnalyze = item(file, "mnuFileAnalyze", QStringLiteral("&Analyze Log File"));
    mnuFileZipServer = item(file, "mnuFileZipServer", QStringLiteral("&ZIP Server Logs"));
    mnuFileZipSession = item(file, "mnuFileZipSession", QStringLiteral("&ZIP Session Logs"));
    sepRefresh = file->addSeparator();
    mnuFileRefresh = item(file, "mnuFileRefresh", QStringLiteral("&Refresh"));
    mnuFileRefresh->setShortcut(Qt::Key_F5);
    file->addSeparator();
    mnuFileExit = item(file, "mnuFileExit", QStringLiteral("E&xit"));
    QMenu* edit = menuBar->addMenu(QStringLiteral("Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditFind = item(edit, "mnuEditFind", QStringLiteral("&Find"));
    mnuEditFind->setShortcut(Qt::Key_F3);
    mnuEditFindAgain = item(edit, "mnuEditFindAgain", QStringLiteral("Find &Again"));
    mnuEditFindAgain->setShortcut(Qt::Key_F4);
    mnuFileSave->setVisible(false);
    mnuFileZipServer->setVisible(false);
    mnuFileZipSession->setVisible(false);

    tLog = new QPlainTextEdit(this);
    tLog->setObjectName(QStringLiteral("tLog"));
    tLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(8.25);
    tLog->setFont(font);
    tLog->setReadOnly(true);
    layout->addWidget(tLog);

    pageBar = new QWidget(this);
    pageBar->setObjectName(QStringLiteral("pageBar"));
    auto* bar = new QHBoxLayout(pageBar);
    bar->setContentsMargins(4, 2, 4, 2);
    cmdPagePrevious = new QToolButton(pageBar);
    cmdPagePrevious->setObjectName(QStringLiteral("cmdPagePrevious"));
    cmdPagePrevious->setText(QStringLiteral("< &Previous Page"));
    cmdPagePrevious->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    lblPage = new QLabel(pageBar);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    cmdPageNext = new QToolButton(pageBar);
    cmdPageNext->setObjectName(QStringLiteral("cmdPageNext"));
    cmdPageNext->setText(QStringLiteral("&Next Page >"));
    cmdPageNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    bar->addWidget(cmdPagePrevious);
    bar->addWidget(lblPage, 1, Qt::AlignCenter);
    bar->addWidget(cmdPageNext);
    pageBar->setVisible(false);
    layout->addWidget(pageBar);
    connect(cmdPagePrevious, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdPageNext, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });

    // setPlainText raises textChanged as well; m_loading keeps loading a file or turning a page
    // from counting as a change.
    connect(tLog, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            ChangesMade = true;
    });
    // Text the device file's code page cannot carry is refused where it is typed or pasted.
    connect(tLog->document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        // A pure deletion brings in no new character, so only added text needs the check.
        if (m_loading || tLog->isReadOnly() || added <= 0)
            return;
        QTextCursor c(tLog->document());
        c.setPosition(position);
        c.setPosition(position + added, QTextCursor::KeepAnchor);
        QString typed = c.selectedText();
        // selectedText gives paragraph breaks as U+2029, which the code page cannot carry; left in
        // place, it would get any multi-line paste refused.
        typed.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (text::firstNonAnsi(typed) < 0)
            return;
        // The signal comes while the document is still handling its change, so the undo waits for
        // the event loop. The typed text is captured by value because it is gone from the document
        // after the undo.
        QTimer::singleShot(0, this, [this, typed] {
            tLog->undo();
            ansiInputOk(QStringLiteral("the device file"), typed);
        });
    });
    connect(mnuFileSave, &QAction::triggered, this, &FrmLogging::mnuFileSave_Click);
    connect(mnuFileOpenFolder, &QAction::triggered, this, [this] {
        os::showInFileManager(filePath(), [](const QString& missing) {
            ui::MsgBox(missing, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Open Logs Folder"));
        });
    });
    connect(mnuFileNotepad, &QAction::triggered, this, [this] {
        os::desktopOpen(filePath(), [](const QString& missing) {
            ui::MsgBox(missing, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Open in Notepad"));
        });
    });
    connect(mnuFileAnalyze, &QAction::triggered, this, &FrmLogging::mnuFileAnalyze_Click);
    connect(mnuFileZipServer, &QAction::triggered, this, [this] { Logging_ZIP_Server_Logs(this, thisServer); });
    // The slot reads logFileSuffix and sessionID when it runs, so the caller may set them after
    // construction.
    connect(mnuFileZipSession, &QAction::triggered, this,
            [this] { Logging_ZIP_Session_Logs(this, thisServer, logFileSuffix, sessionID); });
    connect(mnuFileRefresh, &QAction::triggered, this, &FrmLogging::mnuFileRefresh_Click);
    connect(mnuFileExit, &QAction::triggered, this, &FrmLogging::mnuFileExit_Click);
    connect(mnuEditFind, &QAction::triggered, this, &FrmLogging::mnuEditFind_Click);
    connect(mnuEditFindAgain, &QAction::triggered, this, &FrmLogging::mnuEditFindAgain_Click);

    resize(900, 560);
    common::Form_Setup(this, iniPath(), centerAllPanels, screenWidthTwips, screenHeightTwips);
}

FrmLogging::~FrmLogging()
{
    common::Form_SaveWindow(this, iniPath(), centerAllPanels);
}

// The text box's read-only flag is itself the mode; no second flag has to be kept in step with it.
bool FrmLogging::editorMode() const
{
    return !tLog->isReadOnly();
}

void FrmLogging::setEditorMode(bool editor)
{
    tLog->setReadOnly(!editor);
}

// The mode must be set before this call, as it decides between the whole file and the tail. It can
// be called again on an open viewer to show the file's present content.
void FrmLogging::RefreshLog()
{
    ui::HourglassGuard busy;
    switch (analyzeItem(fileName)) {
    case AnalyzeItem::Hidden:
        mnuFileAnalyze->setVisible(false);
        break;
    case AnalyzeItem::Analyze:
        mnuFileAnalyze->setText(QStringLiteral("&Analyze Log File"));
        mnuFileAnalyze->setVisible(true);
        break;
    case AnalyzeItem::Summarize:
        mnuFileAnalyze->setText(QStringLiteral("&Summarize Stats"));
        mnuFileAnalyze->setVisible(true);
        break;
    }
    const bool editor = editorMode();
    // The editor holds the whole file, as it writes all of it back; the viewer only the tail.
    const FileBytes read = editor ? readWholeFile(filePath()) : readViewerBytes(filePath());
    // A file that cannot be opened leaves the text box and the pages as they were.
    if (!read.opened) {
        ui::MsgBox(QStringLiteral("The ") + filePath() + QStringLiteral(" was not found."), ui::Buttons::OK,
                   ui::Icon::Exclamation,
                   editor ? QStringLiteral("Cannot edit the device file") : QStringLiteral("Cannot view log file"));
        return;
    }
    loaded(editor, read.bytes);
}

void FrmLogging::loaded(bool editor, const QByteArray& bytes)
{
    if (editor) {
        m_pages.load(bytes);
        // With no current page, showPage(0) neither stores the old text into the newly loaded
        // pages nor returns early because page 0 is already shown.
        m_page = -1;
        showPage(0);
        return;
    }
    m_loading = true;
    tLog->setPlainText(viewerText(bytes));
    m_loading = false;
    // A screen dump is read from its top, a log from its latest lines at the bottom.
    if (filePath().contains(QLatin1String("QuorvantisScreenDump")))
        tLog->moveCursor(QTextCursor::Start);
    else
        tLog->moveCursor(QTextCursor::End);
}

QByteArray FrmLogging::shownPageBytes() const
{
    // The raw text: the plain text would give a no-break space as a blank.
    QString text = tLog->document()->toRawText();
    // The raw text separates lines by U+2029, while editedBytes compares with and splits at line
    // feeds. Without this step an untouched page would seem edited and would lose its line ends.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return editedBytes(m_editorText, text);
}

// An index out of range is ignored, so the page buttons can pass m_page - 1 or m_page + 1
// unchecked.
void FrmLogging::showPage(int index)
{
    if (index < 0 || index >= m_pages.count() || index == m_page)
        return;
    // This must happen before m_page and m_editorText change: shownPageBytes pairs the text in the
    // box with the line ends of the page it was loaded from.
    if (m_page >= 0)
        m_pages.setPage(m_page, shownPageBytes());
    m_page = index;
    // The page is taken from m_pages with its earlier edits, so m_editorText describes the page as
    // last stored and not as first read from the file.
    m_editorText = editorText(m_pages.page(index));
    m_loading = true;
    tLog->setPlainText(m_editorText.text);
    m_loading = false;
    tLog->moveCursor(QTextCursor::Start);
    const int pages = m_pages.count();
    // With one page the bar stays hidden and the editor looks like a plain text box.
    pageBar->setVisible(pages > 1);
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(index + 1).arg(pages));
    cmdPagePrevious->setEnabled(index > 0);
    cmdPageNext->setEnabled(index + 1 < pages);
}

// Gives empty bytes while no page is loaded, which is the viewer's lasting state. The shown page
// is merged into a copy, so asking for the bytes leaves m_pages untouched and can be repeated; the
// copy shares the file's bytes rather than duplicating them.
QByteArray FrmLogging::editorBytes() const
{
    if (m_page < 0)
        return {};
    EditorPages pages = m_pages;
    pages.setPage(m_page, shownPageBytes());
    return pages.bytes();
}

bool FrmLogging::editorBlank() const
{
    // Without a loaded page the text box is judged instead; after a failed read in a new editor it
    // is empty, so the answer is true.
    if (m_page < 0)
        return tLog->toPlainText().trimmed().isEmpty();
    EditorPages pages = m_pages;
    pages.setPage(m_page, shownPageBytes());
    return pages.blank();
}

// Searches forward only and does not wrap round. The shown page is searched in the text box, where
// its newest edits are; the pages after it are searched in m_pages, where their edits were stored
// when they were left. When nothing is found, the page and the selection stay as they are.
bool FrmLogging::find(const QString& what, int from)
{
    qsizetype at = -1;
    const QString text = tLog->toPlainText();
    if (from >= 0 && from < text.size())
        at = text.indexOf(what, from, Qt::CaseSensitive);
    // The editor's later pages are searched on, from their start.
    if (at < 0 && editorMode() && m_page >= 0) {
        const int next = m_pages.pageWith(what, m_page + 1);
        if (next < 0)
            return false;
        // pageWith has already found the text on this page; showPage stores the page being left
        // and loads this one, so its position can be looked up in the box.
        showPage(next);
        at = tLog->toPlainText().indexOf(what, 0, Qt::CaseSensitive);
    }
    if (at < 0)
        return false;
    QTextCursor c = tLog->textCursor();
    // The anchor goes to the start of the match and the cursor to its end, so selectionStart()
    // gives the match's first character for the next search.
    c.setPosition(int(at));
    c.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
    tLog->setTextCursor(c);
    tLog->setFocus();
    return true;
}

void FrmLogging::mnuEditFind_Click()
{
    const std::optional<QString> answer = ui::prompter().input(QStringLiteral("Find what?"), QStringLiteral("Find"), m_lastSearch);
    // Cancel gives no answer and OK may give an empty one; both keep the last search text for Find
    // Again.
    if (!answer || answer->isEmpty())
        return;
    m_lastSearch = *answer;
    // Starting at the selection's start finds the selected match again; only Find Again moves past
    // it.
    find(m_lastSearch, tLog->textCursor().selectionStart());
}

void FrmLogging::mnuEditFindAgain_Click()
{
    if (m_lastSearch.isEmpty())
        return;
    // One character on, not one match on, so overlapping matches are found: "aa" in "aaa" is found
    // at 0 and then at 1.
    find(m_lastSearch, tLog->textCursor().selectionStart() + 1);
}

void FrmLogging::mnuFileRefresh_Click()
{
    // F5 during another transfer does nothing, so two transfers do not overlap.
    if (commsBusy)
        return;
    if (thisServer && refreshRefetches(fileName)) {
        logZipRunning = false;
        // A screen dump is kept under its requested name + ".txt".
        QString name = fileName;
        // For example, a dump kept as "name.txt" is asked for as "name". The change is made to a
        // copy, as fileName must go on naming the local file.
        if (isScreenDumpName(name) && name.endsWith(QLatin1String(".txt")))
            name.chop(4);
        // The result is not checked: RefreshLog then shows whatever local file there is, and a
        // report made from a log skips the fetch and is only read again.
        LogFileGet(thisServer, name, QString());
    }
    SetCommsBusy(true);
    RefreshLog();
    SetCommsBusy(false);
}

void FrmLogging::mnuFileAnalyze_Click()
{
    // Statistics files get a summary, other names the handler analysis; both leave this window
    // open and show their report in a viewer.
    if (fileName.startsWith(QLatin1String("QuorvantisStats")))
        Logging_Summarize_Stats(*this);
    else
        Logging_Analyze_Handler(*this);
}

// The viewer simply closes. The editor ends its modal run, and the caller sends the file only when
// ChangesMade is true and Cancel is false: Yes gives that pair, No sets Cancel, and Cancel in the
// prompt keeps the editor open.
void FrmLogging::mnuFileExit_Click()
{
    if (!editorMode()) {
        closeByCode();
        return;
    }
    if (ChangesMade) {
        const ui::Answer a = ui::MsgBox(QStringLiteral("Do you want to save your changes back to the device?"),
                                        ui::Buttons::YesNoCancel, ui::Icon::None, QStringLiteral("Changes Pending"));
        if (a == ui::Answer::Cancel)
            return;
        Cancel = a != ui::Answer::Yes;
    } else {
        Cancel = true;
    }
    hide();
    done(QDialog::Accepted);
}

void FrmLogging::mnuFileSave_Click()
{
    // Set even when nothing was typed, so that an explicit save passes the caller's check; the
    // bytes sent are then those read.
    ChangesMade = true;
    Cancel = false;
    hide();
    done(QDialog::Accepted);
}

void FrmLogging::closeByCode()
{
    // The flag lets closeEvent accept this close for an editor too. Resetting it after close()
    // works for a viewer that deletes itself, since Qt defers that deletion to the event loop.
    m_closingByCode = true;
    close();
    m_closingByCode = false;
}

void FrmLogging::closeEvent(QCloseEvent* e)
{
    if (editorMode() && !m_closingByCode) {
        // The window stays until mnuFileExit_Click has asked about pending changes; it hides the
        // window itself if the user goes on.
        e->ignore();
        mnuFileExit_Click();
        return;
    }
    // Closed, not rejected: a viewer goes away with its window.
    e->accept();
}

void FrmLogging::reject()
{
    // Esc acts as the control box.
    if (editorMode())
        mnuFileExit_Click();
    else
        close();
}

} // namespace qv::admin
