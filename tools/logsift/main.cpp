// logsift: the handler-log analyzer.
#include "platform/ui/prompt.h"
#include "platform/ui/widgetprompter.h"
#include "tools/logsift/mainwindow.h"

#include <QApplication>

// Installs the prompter before the window that uses it, passes on an optional log path, then runs
// the event loop.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qv::ui::installWidgetPrompter();
    qv::logsift::MainWindow window;
    window.takeStartArguments(QCoreApplication::arguments());
    window.show();
    return app.exec();
}
