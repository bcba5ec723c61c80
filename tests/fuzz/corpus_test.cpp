// Every input the fuzzers kept, the reproducers of their findings among them, runs
// through its target again, so that a fault once found stays found.
#include "fuzz_targets.h"
#include "message_answers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(FuzzCorpus, EveryKeptInputPassesItsTarget)
{
  cMessageAnswers answers;
  for (const tFuzzTarget& target : FuzzTargets()) {
    const QDir folder(QStringLiteral(KELVO_TEST_DATA_DIR "/fuzz/corpus/") + QLatin1String(target.name));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(names.isEmpty()) << "no corpus for " << target.name;
    for (const QString& name : names) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
      EXPECT_EQ(target.run(file.readAll()).toStdString(), "") << target.name << "/" << name.toStdString();
    }
  }
}
