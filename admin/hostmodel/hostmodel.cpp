/*
 * Holds the host group being edited as shared global state, together with the collection
 * operations behind it: adding items under a key, cloning, looking up by constant and listing by
 * index. The collections hold their items through shared pointers, so a plainly copied host still
 * points at the same items. Hosts_Snapshot breaks that link by detaching each collection.
 */
#include "admin/hostmodel/hostmodel.h"

#include "admin/core/runerror.h"

namespace qv::admin {

colHosts hostEntries;
std::shared_ptr<clsHosts> currentHost;
std::shared_ptr<clsHosts> copiedHost;
QString editGroupName;
QString selectedGroupName;
QString selectedHostName;
bool groupUseName = false;
bool groupShowQuit = true;

std::shared_ptr<clsProperty> colProperties::Add(const QString& propertyConstant, const QString& propertyValue,
                                                const QString& key)
{
    auto p = std::make_shared<clsProperty>();
    p->propertyConstant = propertyConstant;
    p->propertyValue = propertyValue;
    return addItem(std::move(p), key);
}

colProperties colProperties::Clone() const
{
    colProperties copy;
    // The copy is keyed by constant even where the source item was added under another key.
    for (const auto& p : *this)
        copy.Add(p->propertyConstant, p->propertyValue, p->propertyConstant);
    return copy;
}

QString colProperties::valueOf(const QString& constant, const QString& absent) const
{
    const auto p = Item(constant);
    return p ? p->propertyValue : absent;
}

std::shared_ptr<clsValue> colValues::Add(const QString& Name, const QString& Value, const QString& key)
{
    auto v = std::make_shared<clsValue>();
    v->Name = Name;
    v->Value = Value;
    return addItem(std::move(v), key);
}

QString Hosts_Key(const QString& hostname)
{
    // " Main " and "main" both give HOST-main.
    return QStringLiteral("HOST-") + hostname.trimmed().toLower();
}

clsHosts Hosts_Snapshot(const clsHosts& h)
{
    clsHosts copy = h;
    copy.hostProperties.detachEntries();
    copy.altKeyboards.detachEntries();
    copy.barCodes.detachEntries();
    copy.guiSettings.detachEntries();
    // Screens nest deeper: each one detaches its own collections and each page its elements. A
    // collection added at any of these levels has to be detached here too, or an edit would reach
    // h.
    copy.hostRecoScreens.detachEntries([](clsRecoScreen& screen) {
        screen.strings.detachEntries();
        screen.variables.detachEntries();
        screen.hostAPIs.detachEntries();
        screen.autoresponses.detachEntries();
        screen.inputModifiers.detachEntries();
        screen.reformatScreens.detachEntries([](clsRefScreen& page) { page.screenElements.detachEntries(); });
    });
    return copy;
}

std::shared_ptr<clsHosts> colHosts::Add(const clsHosts& values, const QString& key)
{
    auto added = addItem(std::make_shared<clsHosts>(values), key);
    if (!added)
        ShowRunError(duplicateKeyError(), QStringLiteral("Add"));
    return added;
}

QList<colHosts::Ptr> colHosts::byIndex() const
{
    return ItemsByIndex(*this, &clsHosts::hostIndex);
}

} // namespace qv::admin
