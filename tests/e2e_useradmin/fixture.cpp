#include "fixture.h"

#include "admin/admins/ui/frmuseradmin.h"
#include "admin/admins/logon.h"
#include "admin/core/fieldscrambler.h"
#include "admin/serverlink/ui/serverviews.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "admin/logon/authenticate.h"
#include "admin/settings/frmsettings.h"
#include "platform/ui/listview.h"
#include "platform/ui/treeview.h"

namespace qv::admin::test {

TestWindow::TestWindow() : list_(std::make_unique<ui::ListView>()), tree_(std::make_unique<ui::TreeView>())
{
    list_->resize(900, 400);
    registerMainWindow(this);
}

TestWindow::~TestWindow()
{
    unregisterMainWindow(this);
}

void UserAdminFixture::SetUp()
{
    LogOnFixture::SetUp();
    window = std::make_unique<TestWindow>();
}

void UserAdminFixture::TearDown()
{
    // Test drivers may refer to locals of the test that set them, so they are emptied before
    // another test can run them.
    setUserAdminDriver({});
    setUserFilterDriver({});
    setSettingsDialogDriver({});
    setNATMaintDriver({});
    window.reset();
    LogOnFixture::TearDown();
    // The server goes last, so it is still there while the base fixture tears down.
    sim.reset();
}

bool UserAdminFixture::start(const QStringList& args, int build, const QString& user, const QString& password)
{
    QFile sample(QStringLiteral(QV_SOURCE_DIR "/simserver/sample/kvradmin.xml"));
    if (!sample.open(QIODevice::ReadOnly))
        return false;
    QByteArray settings = sample.readAll();
    settings.replace("expire_days=\"0\"", "expire_days=\"30\"");
    sim = std::make_unique<Sim>(QStringList{QStringLiteral("--build"), QString::number(build)} << args,
                                QList<std::pair<QString, QByteArray>>{{QStringLiteral("kvradmin.xml"), settings}});
    if (!sim->ok())
        return false;
    addServer(sim->port(), 0);   // the road learns the build from the statistics
    setLogOnDialog([user, password](const LogOnPrompt&) { return LogOnAnswer{false, user, password, false}; });
    return Authenticate(false);
}

bool UserAdminFixture::logOnDirect(const QStringList& args)
{
    sim = std::make_unique<Sim>(args);
    if (!sim->ok())
        return false;
    addServer(sim->port(), 210);
    // Authenticate is not run on this path, so the server's state is filled in by hand;
    // serverAuthenticated is set only once the log-on request was accepted.
    currentServer->serverAdminAvailable = true;
    if (UserAdmin_Authenticate(serverLink(), *currentServer, QStringLiteral("admin"), QStringLiteral("admin"))
        != QLatin1String(kAuthenticated))
        return false;
    currentServer->serverAuthenticated = true;
    currentServer->serverAdminUser = QStringLiteral("admin");
    return UserAdmin_GetUserInfo(serverLink(), *currentServer, QStringLiteral("admin"));
}

QStringList UserAdminFixture::rows() const
{
    QStringList out;
    for (ui::ListRow* r : window->mainList()->rows())
        out << (QStringList{r->text(0)} + r->subItems()).join(u'|');
    return out;
}

bool UserAdminFixture::select(const QString& text)
{
    for (ui::ListRow* r : window->mainList()->rows())
        if (r->text(0) == text) {
            window->mainList()->setCurrentRow(r);
            return true;
        }
    return false;
}

QStringList UserAdminFixture::sent(QChar letter) const
{
    QStringList out;
    const QString head = QStringLiteral("A8~19~") + letter + u'~';
    for (const QString& r : sim->requests())
        if (r.startsWith(head))
            out << r;
    // Two separate but identical requests therefore count as one as well; the first one keeps its
    // place.
    out.removeDuplicates();   // a resent request is one request
    return out;
}

QStringList UserAdminFixture::fields(const QString& request) const
{
    // "A8~19~X~id~b~" splits into A8, 19, X, id, b and an empty piece after the last tilde. mid(3)
    // drops the head, removeLast the empty piece, which leaves id and b.
    QStringList f = request.split(u'~').mid(3);
    if (!f.isEmpty())
        f.removeLast();
    if (!f.isEmpty())
        f[0] = XOR_Decrypt(f[0], 1);
    return f;
}

QString UserAdminFixture::usersXml() const
{
    return QString::fromUtf8(sim->readFile(QStringLiteral("users.xml")));
}

QStringList UserAdminFixture::shown(const QString& title) const
{
    QStringList out;
    for (const auto& c : messagesTitled(title))
        out << c.text;
    return out;
}

} // namespace qv::admin::test
