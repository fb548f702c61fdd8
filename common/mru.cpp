/*
 * Keeps a list of server addresses in numbered INI keys. mruAdd updates the caller's list first
 * and then rewrites the keys from it, while mruLoad reads them back up to the first gap, so the
 * numbering must have no holes.
 */
#include "common/mru.h"

#include "platform/ini/profile.h"
#include "platform/ui/prompt.h"

namespace qv::common {

namespace {

const QString kSection = QStringLiteral("SERVERS");

QString mruKey(int n) { return QStringLiteral("mru") + QString::number(n); }

} // namespace

QStringList mruLoad(const QString& iniPath)
{
    QStringList out;
    for (int n = 1; n <= kMruMax; ++n) {
        const QString value = qv::ini::getString(iniPath, kSection, mruKey(n), QString(), 100);
        if (value.isEmpty())
            break;
        if (!out.contains(value, Qt::CaseInsensitive))
            out << value;
    }
    return out;
}

void mruAdd(const QString& iniPath, QStringList& list, const QString& server)
{
    const QString wanted = server.trimmed().toLower();
    // Runs backwards so that a removal does not shift entries still to be looked at.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).trimmed().toLower() == wanted)
            list.removeAt(i);
    }
    list.prepend(server);

    // Only the mru keys go: the section also keeps other settings (sort_column).
    bool ok = true;
    // Old keys go before the new ones are written, so a shorter list leaves no stale entries
    // behind its end.
    for (const QString& key : qv::ini::keys(iniPath, kSection)) {
        const QString k = key.toLower();
        bool number = false;
        // The comma expression runs toInt for its flag and then tests it: mru12 matches, mru_x
        // does not. After one failed delete no further key is touched.
        if (k.startsWith(QLatin1String("mru")) && (k.mid(3).toInt(&number), number))
            ok = ok && qv::ini::deleteKey(iniPath, kSection, key);
    }
    // Skipped altogether if a delete failed.
    for (int n = 1; ok && n <= kMruMax && n <= list.size(); ++n)
        ok = qv::ini::writeString(iniPath, kSection, mruKey(n), list.at(n - 1));
    if (!ok) {
        qv::ui::MsgBox(QStringLiteral("Error No. 75 Occurred - Path/File access error"), qv::ui::Buttons::OK,
                       qv::ui::Icon::Critical, QStringLiteral(" mruAdd "));
    }
}

} // namespace qv::common
