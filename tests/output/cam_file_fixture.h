// Wheel and rack files written into a private folder for the readers' tests.
#pragma once

#include "file_contents.h"
#include "geometry/units.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace output_test {

// Each Write makes a new file, named by the pattern with its number for "%1", so an
// error message can be checked against the file it came from.
class CamFileFolder : public testing::Test {
protected:
  explicit CamFileFolder(const char* namePattern) : pattern(QLatin1String(namePattern)) {}

  void SetUp() override { ASSERT_TRUE(folder.isValid()); }
  // The readers switch the length format for the rest of the run.
  void TearDown() override { ResetCamLengthFormat(); }

  QString Write(const QByteArray& content)
  {
    const QString path = folder.filePath(pattern.arg(++files));
    EXPECT_TRUE(WriteFileBytes(path, content));
    return path;
  }

  QTemporaryDir folder;
  QString pattern;
  int files = 0;
};

} // namespace output_test
