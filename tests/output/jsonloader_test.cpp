// Loading JSON documents from texts and files.
#include "file_contents.h"
#include "output/jsonloader.h"
#include "qt_print.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Feeds texts and files to cJsonLoader and compares the returned result, the stored validity, the
// error texts and the root object. A document is valid only if its root is an object with at least
// one member. Validity and errors are separate: {} and [1,2] fail without an error text, while
// malformed JSON fails with one. A loader can be used repeatedly, gathering errors while its root
// follows the latest document.
TEST(JsonLoader, ParsesOnlyNonEmptyObjectsAndSaysOnlyWhatTheReaderSaid)
{
  const struct {
    QString text;
    bool valid;
    QStringList errors;
    QJsonObject root;
  } cases[] = {
      {"{\"a\": 1}", true, {}, {{"a", 1}}},
      {"  {\"a\": [1, 2], \"b\": {}}\n", true, {}, {{"a", QJsonArray{1, 2}}, {"b", QJsonObject()}}},
      {"{\"name\": \"\u00e4\u20ac\"}", true, {}, {{"name", QString::fromUtf8("\u00e4\u20ac")}}},
      // Neither an empty object nor an array is a job, yet the reader saw nothing wrong.
      {"{}", false, {}, {}},
      {"[1,2]", false, {}, {}},
      // Malformed JSON: the reader's own text, without where it happened.
      {"", false, {"illegal value"}, {}},
      {"{\"a\":", false, {"unterminated object"}, {}},
      {"{\"a\": 1} x", false, {"garbage at the end of the document"}, {}},
  };
  for (const auto& c : cases) {
    // Errors pile up in a loader, so each case needs a new one for its list to match.
    cJsonLoader loader;
    EXPECT_EQ(loader.Parse(c.text), c.valid) << c.text.toStdString();
    EXPECT_EQ(loader.IsValid(), c.valid) << c.text.toStdString();
    EXPECT_EQ(loader.GetErrors(), c.errors) << c.text.toStdString();
    EXPECT_EQ(loader.GetRootObject(), c.root) << c.text.toStdString();
  }
}

TEST(JsonLoader, ReadsFilesUpToTheFirstZeroByteAndNamesAFileThatDoesNotOpen)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const struct {
    const char* name;
    QByteArray content;  // null: no such file
    bool valid;
    QStringList errors;
    QJsonObject root;
  } cases[] = {
      {"job.cam", "{\"name\": \"x\"}", true, {}, {{"name", "x"}}},
      {"crlf.cam", "{\r\n\"name\": \"x\"\r\n}\r\n", true, {}, {{"name", "x"}}},
      {"zero.cam", QByteArray("{\"name\": \"x\"}") + '\0' + "{\"more\": garbage", true, {}, {{"name", "x"}}},
      {"list.cam", "[1, 2]", false, {}, {}},
      {"empty.cam", "{}", false, {}, {}},
      {"broken.cam", "{\"a\":", false, {"unterminated object"}, {}},
      {"missing.cam", QByteArray(), false, {"Error opening file %1"}, {}},
  };
  for (const auto& c : cases) {
    const QString path = folder.filePath(QString::fromLatin1(c.name));
    // A null array differs from an empty one: only the null case skips the writing, which leaves
    // missing.cam absent.
    if (!c.content.isNull()) {
      ASSERT_TRUE(WriteFileBytes(path, c.content));
    }
    QStringList errors;
    // The temporary path is known only at run time, so the table holds %1 in its place.
    for (const QString& error : c.errors)
      errors << QString(error).replace(QStringLiteral("%1"), path);
    QFile file(path);
    cJsonLoader loader;
    // LoadFile opens the file itself. For zero.cam the reading ends at the zero byte, so the
    // broken JSON behind it does no harm.
    EXPECT_EQ(loader.LoadFile(file), c.valid) << c.name;
    EXPECT_EQ(loader.IsValid(), c.valid) << c.name;
    EXPECT_EQ(loader.GetErrors(), errors) << c.name;
    EXPECT_EQ(loader.GetRootObject(), c.root) << c.name;
    // The file must be closed after failures as well as after successes.
    EXPECT_FALSE(file.isOpen()) << c.name;
  }
}

TEST(JsonLoader, KeepsTheTextsOfEveryFailureAndOnlyTheLastRoot)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString missing = folder.filePath(QStringLiteral("missing.cam"));
  QFile file(missing);
  cJsonLoader loader;
  EXPECT_FALSE(loader.LoadFile(file));
  EXPECT_FALSE(loader.Parse(QStringLiteral("{\"a\":")));
  // Both failures are kept, in the order they happened, though one came from a file and the other
  // from a text.
  EXPECT_EQ(loader.GetErrors(), QStringList({"Error opening file " + missing, "unterminated object"}));

  // A good document does not forget the older failures.
  EXPECT_TRUE(loader.Parse(QStringLiteral("{\"a\": 1}")));
  EXPECT_EQ(loader.GetRootObject(), QJsonObject({{"a", 1}}));
  EXPECT_EQ(loader.GetErrors().size(), 2);

  // A later failure takes the earlier root with it.
  EXPECT_FALSE(loader.Parse(QStringLiteral("{\"b\": ")));
  EXPECT_FALSE(loader.IsValid());
  EXPECT_TRUE(loader.GetRootObject().isEmpty());
  // The third error joins the two older ones, since the successful parse between them cleared
  // nothing.
  EXPECT_EQ(loader.GetErrors().size(), 3);
}
