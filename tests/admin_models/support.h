#pragma once
// Shared set-up of the model tests: a temporary data folder (INI file and audit log), fresh
// globals, a current server of a chosen build and a scripted prompter that records every box.

#include "admin/core/auditlog.h"
#include "admin/core/globals.h"
#include "admin/core/servers.h"
#include "platform/text/ansi.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace qv::admin::test {

inline QString fixture(const char* name)
{
    return QStringLiteral(QV_FIXTURES_DIR "/admin_models/") + QString::fromLatin1(name);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        resetGlobals();
        dataPath = dir.path();
        auditLogEnabled = true;
        currentServer = std::make_shared<clsServer>();
        currentServer->serverIP = QStringLiteral("10.9.8.7");
        currentServer->serverBuild = 200;
    }
    void TearDown() override
    {
        resetGlobals();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Copies a fixture into the temporary folder and gives the copy's path.
    QString copyFixture(const char* name)
    {
        const QString target = path(name);
        QFile::remove(target);
        EXPECT_TRUE(QFile::copy(fixture(name), target));
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }
    QString auditLog() const
    {
        return qv::text::fromAnsi(readBytes(dir.filePath(QStringLiteral("QUORVANTISADMIN.LOG"))));
    }
    QList<qv::ui::ScriptedPrompter::Call> boxes() const { return prompts.p.callsOf(QStringLiteral("message")); }

    QTemporaryDir dir;
    qv::ui::ScopedScriptedPrompter prompts;
};

} // namespace qv::admin::test
