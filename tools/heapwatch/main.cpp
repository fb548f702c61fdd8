// heapwatch: watches one server's JVM heap, sessions and threads.
#include "platform/os/folders.h"
#include "platform/ui/widgetprompter.h"
#include "tools/heapwatch/mainwindow.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::ui::installWidgetPrompter();
    // The settings file lies beside the program and carries its name.
    const QString folder = qv::os::programFolder();
    const QString ini = folder + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                        + QStringLiteral(".ini");
    qv::heapwatch::MainWindow window(folder, ini);
    window.takeStartArguments(QCoreApplication::arguments());
    window.show();
    return app.exec();
}
