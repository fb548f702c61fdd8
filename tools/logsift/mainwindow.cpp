/*
 * Lets the user name a handler log, has it analyzed and offers to open the report. The path
 * reaches the text box by typing, by the first start argument or through BrowseOpenFile.
 * Process_LogFile reads the boxes, runs the analysis inside the click handler and moves the bar
 * through setProgress; the status of the run then decides between an error message and the
 * question about the report. BrowseOpenFile also keeps the last chosen folder and name in two
 * variables shared by its callers.
 */
#include "tools/logsift/mainwindow.h"

#include "common/loganalysis/handlerlog.h"
#include "platform/os/shell.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/prompt.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <climits>

namespace qv::logsift {

namespace la = qv::loganalysis;

namespace {

// Both change only when a file is really chosen; a cancelled dialog leaves the earlier choice in
// place.
QString g_lastFolder;
QString g_lastFileName;

// The whole number at the start of a box: leading blanks skipped, digits read up to the first
// other character, 0 when there are none.
int leadingNumber(const QString& text)
{
    // "12a" gives 12, while "-5" and an empty box give 0.
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    // Once the value has reached 100000000, further digits are read but dropped. It therefore
    // stays at 999999999 or below and fits an int. The test for codes below 128 keeps out the
    // digits of other scripts, for which subtracting '0' would give a wrong value.
    qint64 v = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        if (v < 100000000)
            v = v * 10 + (text[i].unicode() - '0');
    return static_cast<int>(v);
}

// Takes off spaces only, where QString::trimmed would also remove tabs and line ends. A text of
// nothing but spaces becomes empty.
QString trimBlanks(const QString& text)
{
    int a = 0, b = static_cast<int>(text.size());
    while (a < b && text[a] == QLatin1Char(' '))
        ++a;
    while (b > a && text[b - 1] == QLatin1Char(' '))
        --b;
    return text.mid(a, b - a);
}

}  // namespace

// fileName works both ways: on entry the exact text "*.reg" picks the registry filter, unless
// package is set, which goes first; on success it receives the chosen name without its folder. A
// cancelled dialog returns an empty string and leaves fileName as it was.
QString BrowseOpenFile(const QString& initialFolder, QString& fileName, bool package)
{
    QString filter;
    if (package)
        filter = QStringLiteral("Deployment Package (*.sdp)");
    else if (fileName == QLatin1String("*.reg"))
        filter = QStringLiteral("Registry Files (*.reg)");
    else
        filter = QStringLiteral("All Files (*)");  // "*.*" would miss names without a dot here
    const QString path = ui::prompter().openFile(QStringLiteral("Select Local File"), filter, initialFolder);
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    fileName = info.fileName();
    g_lastFileName = fileName;
    g_lastFolder = info.absolutePath();
    return path;
}

QString lastBrowseFolder() { return g_lastFolder; }
QString lastBrowseFileName() { return g_lastFileName; }

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    // "Notepad" is the desktop's program for text: xdg-open finds it, and a desktop without one
    // is told what to install.
    openReport = [this](const QString& path) {
        qv::os::desktopOpen(path, [this, path](const QString& missing) {
            ui::MsgBox(QStringLiteral("No program could open ") + path + QStringLiteral(".\r\n\r\n") + missing,
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Analysis Complete"));
        });
        // Says nothing about whether a program opened; a failure is told by the callback's message
        // alone.
        return true;
    };
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorvantis Handler Log Analyzer (20170321)"));

    Label1 = new QLabel(
        QStringLiteral("Enter or select the Quorvantis Handler Log that you would like to have analyzed:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtLogFile = new QLineEdit(this);
    txtLogFile->setObjectName(QStringLiteral("txtLogFile"));
    txtLogFile->setToolTip(QStringLiteral("Enter or select the path and name of the handler log file"));
    txtLogFile->setMinimumWidth(420);
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setFixedWidth(32);

    auto* rowsLabel = new QLabel(QStringLiteral("Rows:"), this);
    // A 0 in either box stands for an unknown size, for which Process_LogFile uses its default.
    tRows = new QLineEdit(QStringLiteral("0"), this);
    tRows->setObjectName(QStringLiteral("tRows"));
    tRows->setToolTip(QStringLiteral("Enter known viewport rows"));
    tRows->setFixedWidth(48);
    auto* colsLabel = new QLabel(QStringLiteral("Cols:"), this);
    tCols = new QLineEdit(QStringLiteral("0"), this);
    tCols->setObjectName(QStringLiteral("tCols"));
    tCols->setToolTip(QStringLiteral("Enter known viewport columns"));
    tCols->setFixedWidth(48);
    OKButton = new QPushButton(QStringLiteral("&Analyze"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Exit"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setTextVisible(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(txtLogFile, 1, 0);
    grid->addWidget(cmdBrowse, 1, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(rowsLabel);
    row->addWidget(tRows);
    row->addSpacing(12);
    row->addWidget(colsLabel);
    row->addWidget(tCols);
    row->addStretch(1);
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    grid->addLayout(row, 2, 0, 1, 2);
    grid->addWidget(pbProgress, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);  // the window keeps its layout

    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { Process_LogFile(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { close(); });

    pbProgress->setValue(0);
}

void MainWindow::cmdBrowse_Click()
{
    // The box's text goes in as fileName and so can pick the filter. The bare name that comes back
    // is dropped, since the box takes the full path returned.
    QString name = txtLogFile->text();
    // A cancelled dialog empties the box.
    txtLogFile->setText(BrowseOpenFile(QString(), name, false));
}

void MainWindow::setProgress(qint64 value, qint64 maximum)
{
    // The bar counts in int; very large logs are shown in coarser steps.
    int shift = 0;
    // Both numbers are shifted alike, so the proportion holds. A maximum of 5000000000 needs two
    // shifts: 2500000000 is still above INT_MAX, 1250000000 fits.
    while ((maximum >> shift) > INT_MAX)
        ++shift;
    // The maximum goes first, because a progress bar ignores a value outside its current range.
    pbProgress->setMaximum(static_cast<int>(maximum >> shift));
    pbProgress->setValue(static_cast<int>(value >> shift));
    // Paints at once; an ordinary update would wait for the event loop, which does not run during
    // the analysis.
    pbProgress->repaint();
}

// Only fills the box; the analysis still waits for the button.
void MainWindow::takeStartArguments(const QStringList& arguments)
{
    if (arguments.size() > 1)
        txtLogFile->setText(arguments.at(1));
}

void MainWindow::Process_LogFile()
{
    const QString path = trimBlanks(txtLogFile->text());
    // With no file chosen, "The  was not found." would name nothing: say what to do instead.
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("Choose a log file first: type its path or press \"...\" to select it."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(la::text::kNotFoundTitle));
        return;
    }
    // The analysis blocks the window, so the hourglass stays up meanwhile. Each way out below has
    // to take it down again.
    ui::setHourglass(true);

    la::AnalysisOptions options;
    options.form = la::Form::Analyzer;
    options.rows = leadingNumber(tRows->text());
    options.cols = leadingNumber(tCols->text());
    // One missing number replaces both: 43 rows with the columns left at 0 are analyzed as 25 by
    // 80, not 43 by 80.
    if (options.rows == 0 || options.cols == 0) {
        options.rows = 25;
        options.cols = 80;
    }
    // The bar moves while the run goes on; window events wait until it is over, so there is
    // nothing to cancel.
    const la::RunResult run = la::analyzeFile(path, options, [this](la::Phase, std::int64_t value, std::int64_t maximum) {
        setProgress(value, maximum);
        // True lets the run go on.
        return true;
    });

    switch (run.status) {
    case la::Status::NotFound:
        ui::MsgBox(la::text::notFound(path), ui::Buttons::OK, ui::Icon::Exclamation,
                   QString::fromLatin1(la::text::kNotFoundTitle));
        ui::setHourglass(false);
        pbProgress->setValue(0);
        return;  // no report to offer
    case la::Status::Fault:
        ui::setHourglass(false);
        ui::MsgBox(la::text::faultMessage(run.fault), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Process_LogFile"));
        return;  // the bar keeps its position
    // Both statuses go on to the question about the report.
    case la::Status::Cancelled:
    case la::Status::Completed: break;
    }

    ui::setHourglass(false);
    const ui::Answer answer =
        ui::MsgBox(QStringLiteral("The analysis log is stored at\r\n") + run.reportPath +
                       QStringLiteral("\r\n\r\nDo you want to open the log with Notepad?"),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Analysis Complete"));
    // openReport is a member that can be replaced or left empty, so it is tested before the call.
    if (answer == ui::Answer::Yes && openReport)
        openReport(run.reportPath);
    pbProgress->setValue(0);
}

}  // namespace qv::logsift
