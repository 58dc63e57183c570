/*
 * Holds a system account for one test at a time, using an exclusive lock on a file in /run. The
 * constructor checks for root and for the account, waits for the lock and then sets the password;
 * the first step that fails leaves its reason in m_reason. The destructor undoes this in reverse.
 */
#include "tests/support/UploadTestAccount.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

UploadTestAccount::UploadTestAccount()
{
    const passwd *account = getpwnam(name.toLatin1().constData());
    if (geteuid() != 0) {
        m_reason = QStringLiteral("setting the test account's password needs root");
        return;
    }
    if (!account) {
        m_reason = QStringLiteral("no account %1 (scripts/install-deps.sh makes it)").arg(name);
        return;
    }
    // Until this point uid() gives 0, which is root's number, so check isReady() before using it.
    m_uid = account->pw_uid;
    // Tests run side by side; each sets the password and locks the account at its end.
    m_lock = open("/run/kv-upload-test.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lock < 0 || flock(m_lock, LOCK_EX) != 0) {
        m_reason = QStringLiteral("the test account's lock can't be taken");
        return;
    }
    if (!setPassword((name + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8()))
        m_reason = QStringLiteral("chpasswd refused to set the test account's password");
}

UploadTestAccount::~UploadTestAccount()
{
    if (m_lock < 0)
        return;
    // The account must be locked before the file is closed: the other way round, a waiting test
    // could set its password and then find the account locked.
    QProcess::execute(QStringLiteral("usermod"), {QStringLiteral("--lock"), name});
    close(m_lock);
}

bool UploadTestAccount::setPassword(const QByteArray &line)
{
    QProcess chpasswd;
    chpasswd.start(QStringLiteral("chpasswd"));
    chpasswd.write(line);
    // chpasswd reads to the end of its input, so without this it would wait for more lines until
    // the timeout.
    chpasswd.closeWriteChannel();
    return chpasswd.waitForFinished(60000) && chpasswd.exitStatus() == QProcess::NormalExit && chpasswd.exitCode() == 0;
}
