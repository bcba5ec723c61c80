// A fixture for the multi-pass devices of the legacy CAM run: a command line of its
// own, a drawing in a folder "x" of a temporary folder, devices read from a section of
// a description file, and a plot loop that draws once per pass as the CAM run does.
#pragma once

#include "cfgparser.h"
#include "file_contents.h"
#include "files.h"
#include "geometry/units.h"
#include "kelvoopt.h"
#include "message_answers.h"
#include "output/p_device.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace legacy_device {

constexpr int Mil = 8128;
constexpr int Mm = 320000;

class LegacyDeviceTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("x")));
    drawing = InFolder(QStringLiteral("demo.brd"));
  }
  void TearDown() override
  {
    SetArgsKelvo(nullptr);
    ResetCamLengthFormat();
  }
  void UseOptions(QStringList options)
  {
    options.prepend(QStringLiteral("kelvo"));
    args.reset(new cArgsKelvo(QString(), QStringLiteral("kelvo"), options, QString(),
                              QStringLiteral("KELVO_LEGACY_DEVICE_TEST_UNSET")));
    ASSERT_TRUE(args->Parse());
    SetArgsKelvo(args.get());
  }
  QString InFolder(const QString& name) const { return folder.filePath(QStringLiteral("x/") + name); }
  void Write(const QString& path, const QByteArray& content) { ASSERT_TRUE(WriteFileBytes(path, content)); }

  // Reads the device from a section of a description file, as the CAM run hands it
  // the reader after the section's type.
  bool Describe(cCfgParser& device, const QByteArray& section)
  {
    const QString path = folder.filePath(QStringLiteral("kelvo.def"));
    EXPECT_TRUE(WriteFileBytes(path, "[OTHER]\nLONG = \"unused\"\n\n[DEVICE]\n" + section));
    std::FILE* stream = OpenStream(path, "rb");
    if (!stream)
      return false;
    cCfgParser reader(stream, path);
    const bool read = reader.SeekLabel(QStringLiteral("device"), true) && device.ReadParameters(&reader);
    std::fclose(stream);
    return read;
  }

  // Opens the device over a drawing of 20 by 20 inch and draws the drawing once per pass
  // until the device is done or stops the plot, then closes it. The number of passes,
  // or -1 when the open fails.
  int Plot(cPlotDevice& device, const std::function<void(AnyPlotDevice&)>& draw,
           const uint8_t* layerFlags = nullptr)
  {
    if (!device.Open(drawing, const_cast<uint8_t*>(layerFlags), 0, 0, 20000 * Mil, 20000 * Mil))
      return -1;
    int passes = 0;
    while (!device.openedFlag && passes < 100) {
      draw(device);
      ++passes;
      if (device.FlushItems())
        break;
    }
    device.Close();
    return passes;
  }

  // The info file with its date line masked.
  QString Info(const QString& path) const
  {
    QString text = QString::fromLatin1(ReadFileBytes(path));
    text.replace(QRegularExpression(QStringLiteral("( Date              : )[^\n]*\n")),
                 QStringLiteral("\\1*\n"));
    return text;
  }

  QTemporaryDir folder;
  QString drawing;
  std::unique_ptr<cArgsKelvo> args;
  cMessageAnswers answers;
};

} // namespace legacy_device
