#include "ProgramProcess.h"

#include <QFile>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace ProgramProcess {

namespace {

void Start(QProcess &process, const QString &program, const QStringList &args, const QString &configHome,
           const QString &platform, const QString &display) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
  if (!display.isEmpty()) {
    env.insert(QStringLiteral("DISPLAY"), display);
    // In a sanitized build: libxkbcommon-x11 rightly copies the X server's names, which end without a
    // NUL, with strndup; strict string checks would report that as reading past them.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
      env.insert(QStringLiteral("ASAN_OPTIONS"),
                 QString(asan).replace(QStringLiteral("strict_string_checks=1"),
                                       QStringLiteral("strict_string_checks=0")));
  }
  process.setProcessEnvironment(env);
  process.start(program, args);
}

} // namespace

void StartOffscreen(QProcess &process, const QString &program, const QStringList &args,
                    const QString &configHome) {
  Start(process, program, args, configHome, QStringLiteral("offscreen"), QString());
}

void StartOnDisplay(QProcess &process, const QString &program, const QStringList &args,
                    const QString &configHome, const QString &display) {
  Start(process, program, args, configHome, QStringLiteral("xcb"), display);
}

QString StartXvfb(QProcess &xvfb) {
  // Xvfb writes the number it took to the descriptor named, once it accepts connections.
  xvfb.start(QStringLiteral("Xvfb"),
             {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
              QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
              QStringLiteral("tcp")});
  if (!xvfb.waitForStarted())
    return QString();
  while (!xvfb.canReadLine())
    if (!xvfb.waitForReadyRead(30000))
      return QString();
  return u':' + QString::fromLatin1(xvfb.readLine().trimmed());
}

// The kernel lists the signals a process catches in its status, as a hexadecimal mask.
bool CatchesSigterm(const QProcess &process) {
  for (int i = 0; i < 600; ++i) {
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:") &&
            (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1) & 1))
          return true;
    QThread::msleep(50);
  }
  return false;
}

void EndSession(QProcess &process) {
  // Until the program image runs, the child still carries the handlers of the test that forked it.
  ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
  ASSERT_TRUE(CatchesSigterm(process))
      << "no SIGTERM handler: " << process.readAllStandardError().toStdString();
  ::kill(pid_t(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(30000)) << "still running after SIGTERM";
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

} // namespace ProgramProcess
