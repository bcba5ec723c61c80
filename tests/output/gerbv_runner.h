// gerbv, an independent Gerber viewer, run on the files the writers produce.
#pragma once

#include <QLatin1Char>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace output_test {

// gerbv's messages, except blank lines and its notes on the X2 attributes it does not know.
inline QString RunGerbv(const QString& gerbv, const QStringList& arguments)
{
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(gerbv, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  QStringList messages;
  for (const QString& line : QString::fromLocal8Bit(process.readAll()).split(QLatin1Char('\n'))) {
    if (line.trimmed().isEmpty() || line.contains(QStringLiteral("Unknown RS-274X extension found %TF%")))
      continue;
    messages << line;
  }
  return messages.join(QLatin1Char('\n'));
}

} // namespace output_test
