#include "fixture.h"

#include "platform/ini/profile.h"
#include "tests/support/application.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace hwtest {

void HeapwatchE2E::SetUp()
{
    qv::test::application<QApplication>("heapwatch_e2e_test");
    // Tests close windows and go on.
    QApplication::setQuitOnLastWindowClosed(false);
    // Figures are shown with the locale's thousands separators: the C locale's comma here.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(dir.isValid());
    prompts = std::make_unique<qv::ui::ScopedScriptedPrompter>();
}

// The window goes first, while the server and the prompter it may still use exist. Left to the
// member order, prompts would be destroyed before the window.
void HeapwatchE2E::TearDown()
{
    window.reset();
    sim.reset();
    prompts.reset();
}

void HeapwatchE2E::startServer(const QStringList& args, const QByteArray& heapScript)
{
    QStringList all = args;
    if (!heapScript.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("heap-script.txt"));
        // Lives only in this block, so the script is flushed and closed before the server is
        // started with its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(heapScript);
        all << QStringLiteral("--heap-script") << path;
    }
    sim = std::make_unique<qv::test::SimServer>();
    sim->start(all);
    ASSERT_TRUE(sim->ok());
}

void HeapwatchE2E::writeIni(const QByteArray& text)
{
    QFile f(ini());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

void HeapwatchE2E::open()
{
    // On assignment the new window is built before the old one is destroyed. Tests that open
    // several windows therefore reset the pointer first.
    window = std::make_unique<qv::heapwatch::MainWindow>(dir.path(), ini(), &clock);
    // The CSV header's date in one fixed form whatever the machine's locale.
    window->monitor.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    window->show();
}

void HeapwatchE2E::pressStart(const QString& server, const QString& port)
{
    window->tServerIP->setEditText(server);
    // Only a null port means the server's own; other text, such as "0" or "x", is typed as given.
    window->tServerPort->setText(port.isNull() ? QString::number(sim ? sim->port() : 0) : port);
    QTest::mouseClick(window->cmdStart, Qt::LeftButton);
}

void HeapwatchE2E::tick(int seconds)
{
    // Calls the step directly instead of waiting for the timer, so it checks first that the timer
    // would have fired at all. The clock moves before the step, which then sees the new time.
    ASSERT_TRUE(window->monitor.timerMonitor->isActive());
    clock.advance(seconds);
    window->monitor.monitorHeap();
}

QString HeapwatchE2E::iniValue(const char* section, const char* key) const
{
    return qv::ini::getString(ini(), QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<none>"),
                              500);
}

QStringList HeapwatchE2E::requests() const
{
    QStringList out;
    for (const QStringList& line : sim->journal(QStringLiteral("UDP"))) {
        // Strays are not requests, so they are skipped here; journalActions keeps them for tests
        // that check the order.
        if (line.value(2) != QLatin1String("stray"))
            out << line.value(3);
    }
    return out;
}

QStringList HeapwatchE2E::journalActions() const
{
    QStringList out;
    for (const QStringList& line : sim->journal(QStringLiteral("UDP")))
        out << line.value(2);
    return out;
}

QString HeapwatchE2E::csvFile() const { return window->monitor.csvFile(); }

QByteArray HeapwatchE2E::csvBytes() const
{
    QFile f(csvFile());
    // The marker text tells a missing log from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

} // namespace hwtest
