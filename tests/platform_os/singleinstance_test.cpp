#include "platform/os/singleinstance.h"
#include "envguard.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv::os;

namespace {

// Exit code of a child process that tries the lock: 1 when it got it, 0 when not.
int childTries(const QString& name)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        SingleInstance lock(name);
        ::_exit(lock.tryAcquire() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
    EnvGuard runtime{"XDG_RUNTIME_DIR", dir.path().toUtf8()};
};

}  // namespace

TEST_F(SingleInstanceTest, AnotherProcessIsRefusedWhileTheLockIsHeld)
{
    SingleInstance lock(QStringLiteral("quorvantisadmin"));
    EXPECT_EQ(lock.lockFile(), dir.path() + QStringLiteral("/quorvantisadmin.lock"));
    EXPECT_EQ(childTries(QStringLiteral("quorvantisadmin")), 1);   // free before we take it
    ASSERT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(lock.tryAcquire());   // holding it already
    EXPECT_EQ(childTries(QStringLiteral("quorvantisadmin")), 0);
    EXPECT_EQ(childTries(QStringLiteral("heapwatch")), 1);   // other names are independent
    // A second object in this process is refused as well.
    SingleInstance second(QStringLiteral("quorvantisadmin"));
    EXPECT_FALSE(second.tryAcquire());
    lock.release();
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(childTries(QStringLiteral("quorvantisadmin")), 1);
}

TEST_F(SingleInstanceTest, LockEndsWithTheProcessThatHeldIt)
{
    // The child takes the lock and ends without releasing it.
    EXPECT_EQ(childTries(QStringLiteral("app")), 1);
    SingleInstance lock(QStringLiteral("app"));
    EXPECT_TRUE(lock.tryAcquire());
}

TEST_F(SingleInstanceTest, ProgramsStartedByTheHolderDoNotKeepTheLockAfterItEnds)
{
    // The holder starts a program (as the administrator starts the session monitor) and ends
    // without releasing; the program still runs, and a new instance must start anyway.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        SingleInstance lock(QStringLiteral("app"));
        if (!lock.tryAcquire())
            ::_exit(1);
        // The end of this close-on-exec pipe tells that the program has been exec'd (until then
        // the forked copy holds our descriptors whatever their flags).
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0)
            ::_exit(1);
        const pid_t program = ::fork();
        if (program == 0) {
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(execed[1]);
        char byte;
        while (::read(execed[0], &byte, 1) > 0) {
        }
        (void)!::write(pipeFds[1], &program, sizeof program);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    pid_t program = -1;
    ASSERT_EQ(::read(pipeFds[0], &program, sizeof program), ssize_t(sizeof program));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(childTries(QStringLiteral("app")), 1);
    ::kill(program, SIGKILL);
}

TEST(SingleInstanceNames, WithoutRuntimeFolderTheLockIsPerUserInTmp)
{
    EnvGuard runtime("XDG_RUNTIME_DIR", std::nullopt);
    SingleInstance lock(QStringLiteral("quorvantis admin/../x"));
    EXPECT_EQ(lock.lockFile(), QStringLiteral("/tmp/quorvantis_admin_.._x-%1.lock").arg(::getuid()));
}
