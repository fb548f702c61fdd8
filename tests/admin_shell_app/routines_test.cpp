// The shipped program-folder files, the printer origin and the progress bar in a status panel.

#include "fixture.h"

#include "admin/admins/serversettings.h"
#include "admin/core/fieldscrambler.h"
#include "admin/core/startup.h"
#include "admin/core/ui/listhelpers.h"
#include "admin/core/ui/shellroutines.h"
#include "admin/shell/ui/logo.h"
#include "platform/ini/profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMarginsF>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>

namespace qv::admin::test {
namespace {

// The template is checked three ways: its raw bytes for line ends, its key list against a fixed
// list, and its values both as text and as read by readSystemSettings(). A default therefore has
// to change in the template and in the code together, or this test fails.
TEST(ProgramFolderFiles, IniTemplateHoldsEverySystemKeyAtItsDefault)
{
    const QString ini = QStringLiteral(QV_BIN_DIR "/QUORVANTISADMIN.INI");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Each CR LF pair also holds one LF, so the two counts agree only when no LF stands alone.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));   // CR LF throughout

    // QStringList compares in order, so a key that is missing, added or moved in the template
    // fails here.
    const QStringList expected = {
        "storage_mode", "current_server", "AuditLogEnabled", "AckTimerEnabled", "AckTimerDelay",
        "TransTimeout", "JavaConsole", "MonitorPortLow", "MonitorPortHigh", "RestrictedMode", "AutoUser",
        "AutoPassword", "CenterAllPanels", "ScreenDesigner_FontName", "ScreenDesigner_FontSize",
        "mnemonic_command", "remote_program", "remote_file",
        // Settings that stand in for values the program would otherwise have built in: named in
        // the template so an administrator finds them.
        "ScramblerKeyTable", "FactoryAdminPassword", "FactoryConnListPassword", "FactorySubnetListPassword",
        "SupportTelephone", "MaxResponseMB"};
    EXPECT_EQ(ini::keys(ini, QStringLiteral("SYSTEM")), expected);
    EXPECT_EQ(ini::getString(ini, QStringLiteral("SYSTEM"), QStringLiteral("storage_mode")), QStringLiteral("user"));
    // The fallback "<missing>" tells an absent key from a key with an empty value.
    // SupportTelephone depends on this: it must be present and empty, so an empty result passes
    // and "<missing>" does not.
    auto value = [&ini](const char* key) {
        return ini::getString(ini, QStringLiteral("SYSTEM"), QString::fromLatin1(key), QStringLiteral("<missing>"), 200);
    };
    EXPECT_EQ(value(kScramblerKeyTableKey), QString::fromLatin1(kDefaultScramblerKeyTable));
    EXPECT_EQ(value(kFactoryAdminPasswordKey), QString::fromLatin1(kFactoryAdminPassword));
    EXPECT_EQ(value(kFactoryConnListPasswordKey), QString::fromLatin1(kFactoryConnListPassword));
    EXPECT_EQ(value(kFactorySubnetListPasswordKey), QString::fromLatin1(kFactorySubnetListPassword));
    EXPECT_EQ(value("SupportTelephone"), QString());

    // Read with the rules, the template gives exactly what a missing key gives.
    const SystemSettings fromTemplate = readSystemSettings(ini);
    const SystemSettings defaults;
    EXPECT_EQ(fromTemplate.auditLogEnabled, defaults.auditLogEnabled);
    EXPECT_EQ(fromTemplate.ackTimerEnabled, defaults.ackTimerEnabled);
    EXPECT_EQ(fromTemplate.ackTimerDelay, defaults.ackTimerDelay);
    EXPECT_EQ(fromTemplate.transTimeout, defaults.transTimeout);
    EXPECT_EQ(fromTemplate.javaConsole, defaults.javaConsole);
    EXPECT_EQ(fromTemplate.monitorPortLow, defaults.monitorPortLow);
    EXPECT_EQ(fromTemplate.monitorPortHigh, defaults.monitorPortHigh);
    EXPECT_EQ(fromTemplate.restrictedMode, defaults.restrictedMode);
    EXPECT_EQ(fromTemplate.autoUser, defaults.autoUser);
    EXPECT_EQ(fromTemplate.maxResponseBytes, defaults.maxResponseBytes);
    EXPECT_EQ(fromTemplate.autoPassword, defaults.autoPassword);
    EXPECT_EQ(fromTemplate.centerAllPanels, defaults.centerAllPanels);
}

// The logo is judged by the alpha of its pixels: the last column must be fully transparent in
// every row, and something must be painted further left, so that a blank image cannot pass.
TEST(Logo, WordMarkIsNeverCutAtTheRightEdge)
{
    // The splash's and the main window's logo at 96 dpi, and a narrow one.
    for (const QSize size : {QSize(326, 68), QSize(268, 55), QSize(150, 60)}) {
        SCOPED_TRACE(size.width());
        const QImage image = quorvantisLogo(size).toImage();
        bool painted = false;
        for (int y = 0; y < image.height(); ++y) {
            EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, y)), 0) << "row " << y;
            // Starting at x = height skips a square at the left edge, so paint there does not
            // count as the word mark. In an image of 326 by 68 pixels, columns 68 to 325 are
            // searched.
            for (int x = image.height(); x < image.width(); ++x)
                painted = painted || qAlpha(image.pixel(x, y)) > 0;
        }
        EXPECT_TRUE(painted) << "the word mark is drawn";
    }
}

TEST(ProgramFolderFiles, HelpPageIsShippedWhereHelpOpensIt)
{
    // helpPage() takes no argument and builds its path from the folder set here, so this call has
    // to come first.
    setProgramFolder(QStringLiteral(QV_BIN_DIR));
    EXPECT_EQ(helpPage(), QStringLiteral(QV_BIN_DIR "/help/index.html"));
    EXPECT_TRUE(QFileInfo(helpPage()).isFile());
    // The folder setting outlives the test, so it is cleared for the tests that follow. The checks
    // above use EXPECT, not ASSERT, so a failed one still reaches this line.
    setProgramFolder(QString());
}

TEST(PrinterOrigin, ZeroLiesAtTheMarginsFromThePaperEdge)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Writing a PDF into the temporary folder avoids the need for a real printer. Format, file
    // name and margins are set before the painter is constructed, because that starts the print
    // job.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + QStringLiteral("/out.pdf"));
    // Left and top margins differ, so mixing up the axes would show. 10 mm is about 0.39 inch, so
    // the origin must move about 0.36 inch right; 20 mm is about 0.79 inch, more than 0.75, so it
    // must move slightly up, to a negative y.
    printer.setPageMargins(QMarginsF(10, 20, 10, 10), QPageLayout::Millimeter);
    QPainter painter(&printer);
    SetPrinterOrigin(printer, painter, 0.75, 0.75);
    const double dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
    // The painter draws relative to the printable area, which begins at the printer's physical
    // offset on the paper; (0, 0) must land 0.75 inch from the paper's edges.
    const QPointF offset = printer.pageRect(QPrinter::DevicePixel).topLeft()
                           - printer.paperRect(QPrinter::DevicePixel).topLeft();
    // Without a real offset, measuring from the paper edge and from the printable area would give
    // the same result and the test would prove nothing.
    ASSERT_GT(offset.x(), 0);
    const QPointF origin = painter.transform().map(QPointF(0, 0));
    EXPECT_NEAR(offset.x() + origin.x(), 0.75 * dpiX, 1.0);
    EXPECT_NEAR(offset.y() + origin.y(), 0.75 * dpiY, 1.0);
    // Subtracting the mapped origin removes the shift and leaves the scale, so one unit must span
    // one inch's worth of dots on each axis.
    const QPointF oneInch = painter.transform().map(QPointF(1, 1));
    EXPECT_NEAR(oneInch.x() - origin.x(), dpiX, 0.5);   // units are inches
    EXPECT_NEAR(oneInch.y() - origin.y(), dpiY, 0.5);
    painter.end();
}

class StatusPanel : public ShellFixture {};

TEST_F(StatusPanel, ProgressBarCoversTheChosenPanel)
{
    QStatusBar bar;
    // Panels are numbered from 1, matching the index 4 passed below. Only the fourth has a stretch
    // factor, so it takes the spare width and its rectangle differs from its neighbours'.
    for (int i = 1; i <= 6; ++i) {
        auto* panel = new QLabel(QStringLiteral("panel text %1").arg(i), &bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i));
        bar.addWidget(panel, i == 4 ? 1 : 0);
    }
    bar.resize(900, 24);
    bar.show();
    // The layout has to run before the panels have their final rectangles; embedding the progress
    // bar earlier could pick up stale geometry.
    QCoreApplication::processEvents();
    QProgressBar progress;
    StatusBar_EmbedProgressBar(&bar, &progress, 4);
    EXPECT_EQ(progress.parentWidget(), &bar);
    EXPECT_EQ(progress.geometry(), bar.findChild<QWidget*>(QStringLiteral("panel4"))->geometry());
    // This rules out a match that holds only because the panels share one rectangle.
    EXPECT_NE(progress.geometry(), bar.findChild<QWidget*>(QStringLiteral("panel3"))->geometry());
    // A Qt parent deletes its children, but this progress bar lives on the stack, so it is
    // detached again. The labels were made with new and stay with the status bar.
    progress.setParent(nullptr);
}

} // namespace
} // namespace qv::admin::test
