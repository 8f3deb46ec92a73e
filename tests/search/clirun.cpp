#include "clirun.h"

#include <QProcess>
#include <QSignalSpy>

QProcessEnvironment cleanCliEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DOMFALKE_DNS_SERVER");
    env.remove("RES_OPTIONS");
    return env;
}

QString notAnsweredProblem(const CliResult &result, const QString &message)
{
    if (result.exitCode != 3)
        return QStringLiteral("exit status %1").arg(result.exitCode);
    if (result.err != message + QLatin1Char('\n'))
        return QStringLiteral("stderr: ") + result.err;
    const QStringList rows = result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (rows.value(0) != QLatin1String("host,verdict,address,registry"))
        return QStringLiteral("header: ") + rows.value(0);
    for (const QString &row : rows.mid(1)) {
        if (!row.endsWith(QLatin1String(",unanswered,,unchecked")))
            return QStringLiteral("row: ") + row;
    }
    return {};
}

CliResult runCli(const QStringList &args, const QProcessEnvironment &env, const QByteArray &input, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(DOMFALKE_CLI, args);
    CliResult result;
    if (!process.waitForStarted(5000))
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!finished.wait(timeoutMs))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
