// quorvantisadmin: the administrator of the terminal-emulation servers.

#include "admin/app/startup.h"
#include "admin/designer/ui/frmscreendesigner.h"
#include "admin/designer/ui/spotspreview.h"
#include "admin/recognition/ui/frmscreenrecoelement.h"
#include "platform/ui/widgetprompter.h"

#include <QApplication>

// The QApplication comes first because widgets need it. The dialogs and the prompter are installed
// before Main(), so they are in place for whatever start-up opens.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvantis Administrator"));
    qv::ui::installWidgetPrompter();
    qv::admin::installElementDialog();
    qv::admin::installScreenDesigner();
    qv::admin::installSpotsPreview();
    // Ended leaves no event loop to run, so the process exits with 0.
    if (qv::admin::Main() == qv::admin::MainOutcome::Ended)
        return 0;
    return QApplication::exec();
}
