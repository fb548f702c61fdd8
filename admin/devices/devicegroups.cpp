#include "admin/devices/devicegroups.h"

#include "admin/core/globals.h"
#include "admin/core/runerror.h"
#include "admin/core/servers.h"
#include "admin/serverlink/configfiles.h"
#include "admin/serverlink/configpaths.h"
#include "platform/xml/dom.h"

namespace qv::admin {

colDevices deviceGroups;

namespace {

void addDefault(colDevices& groups)
{
    groups.Add({}, {}, {}, QString::fromLatin1(kDefaultDeviceGroup));
}

} // namespace

QString colDevices::keyOf(const QString& description)
{
    return QStringLiteral("DESC-") + description.trimmed().toLower();
}

std::shared_ptr<clsDevice> colDevices::Add(const QString& lowRange, const QString& highRange, const QString& deviceType,
                                           const QString& description)
{
    auto d = std::make_shared<clsDevice>();
    d->lowRange = lowRange;
    d->highRange = highRange;
    d->deviceType = deviceType;
    d->Description = description;
    return addItem(std::move(d), keyOf(description));
}

bool Devices_Read(const QString& path, colDevices& groups)
{
    groups.Clear();
    xml::Document doc;
    if (!doc.load(path)) {
        ParseErrorBox(QStringLiteral("Devices Load Error:"), doc.parseError());
        addDefault(groups);
        return true;
    }
    const xml::Element root = doc.documentElement();
    bool defaultFound = false;
    if (!root.isNull() && root.tagName() == QLatin1String("devices")) {
        for (const xml::Element& device : root.childElements()) {
            if (!device.hasAttribute(QStringLiteral("lowrange")) || !device.hasAttribute(QStringLiteral("highrange"))) {
                ShowRunError(nullUseError(), QStringLiteral("Devices_Load"));
                return false;
            }
            const QString low = device.attribute(QStringLiteral("lowrange"));
            const QString high = device.attribute(QStringLiteral("highrange"));
            const QString description = device.firstChildElement(QStringLiteral("description")).text();
            const bool ranged = !low.isEmpty() || !high.isEmpty();
            if (ranged && description.trimmed().compare(QLatin1String(kDefaultDeviceGroup), Qt::CaseInsensitive) == 0)
                continue;
            if (groups.Exists(colDevices::keyOf(description)))
                continue;
            defaultFound = defaultFound || !ranged;
            groups.Add(low, high, device.attribute(QStringLiteral("device_type")), description);
        }
    }
    if (!defaultFound)
        addDefault(groups);
    return true;
}

bool Devices_Load(ServerLink& link)
{
    deviceGroups.Clear();
    if (!currentServer || !ConfigFileGet(link, *currentServer, QString::fromLatin1(kDevicesFileName))) {
        addDefault(deviceGroups);
        return false;
    }
    return Devices_Read(Server_GetConfigPath() + QString::fromLatin1(kDevicesFileName), deviceGroups);
}

} // namespace qv::admin
