#include "admin/devices/settingdefs.h"

#include "admin/core/runerror.h"
#include "admin/core/startup.h"
#include "platform/ui/prompt.h"
#include "platform/xml/dom.h"

#include <QFileInfo>

#include <exception>

namespace qv::admin {

QString DeviceSettingDefs_GetFileDate()
{
    const QString na = QStringLiteral("n/a");
    try {
        const QString heading = QStringLiteral("Client Settings Definitions Load Error:");
        if (!QFileInfo::exists(programFolder() + QLatin1Char('/') + QLatin1String(kSettingDefsFile))) {
            // The message has always named the file this way.
            ui::MsgBox(heading + QStringLiteral("\r\n\r\nThe 'settingsdef.xml' file was not found in the folder with "
                                                "the Quorvantis Administrator."),
                       ui::Buttons::OK, ui::Icon::Exclamation);
            return na;
        }
        xml::Document doc;
        if (LoadProgramFile(QString::fromLatin1(kSettingDefsFile), heading, heading, doc) != ProgramFileState::Loaded)
            return na;
        const xml::Element root = doc.documentElement();
        if (root.tagName() != QLatin1String("settings"))
            return na;
        return root.attribute(QStringLiteral("date"), na);
    } catch (const std::exception& e) {
        ui::MsgBox(errorText(5, QString::fromLocal8Bit(e.what())), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("DeviceSettingDefs_GetFileDate"));
        return na;
    }
}

} // namespace qv::admin
