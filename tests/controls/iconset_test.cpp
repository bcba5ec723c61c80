#include "controls/iconset.h"
#include "log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace IconSetTest {
const char svg[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>";
}  // namespace IconSetTest

TEST(SvgIconSet, MissingFilesAreCountedAndTheFirstFourNamed)
{
  QTemporaryDir folder;
  const QString icons = folder.path() + QStringLiteral("/");
  for (const char* name : {"Back", "Back_D", "Hlp"}) {
    QFile file(icons + QString::fromLatin1(name) + QStringLiteral(".svg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(IconSetTest::svg);
  }
  cLogCapture log;
  const bool complete = LoadSvgIconFiles(icons, {QStringLiteral("Back"), QStringLiteral("Hlp")});
  const bool incomplete = LoadSvgIconFiles(icons, {QStringLiteral("A"), QStringLiteral("Back"), QStringLiteral("B"),
                                                   QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                                                   QStringLiteral("F")});
  EXPECT_TRUE(complete);
  EXPECT_FALSE(incomplete);
  EXPECT_EQ(log.Warnings(), (QStringList{QStringLiteral("Missing SVG icon: ") + icons + QStringLiteral("A.svg"),
                                                  QStringLiteral("Missing SVG icon: ") + icons + QStringLiteral("B.svg"),
                                                  QStringLiteral("Missing SVG icon: ") + icons + QStringLiteral("C.svg"),
                                                  QStringLiteral("Missing SVG icon: ") + icons + QStringLiteral("D.svg"),
                                                  QStringLiteral("Missing SVG icon: ...")}));
  // The program's own table lists no file yet, so nothing can be missing.
  EXPECT_TRUE(LoadSvgIconSet(folder.filePath(QStringLiteral("nowhere"))));
}
