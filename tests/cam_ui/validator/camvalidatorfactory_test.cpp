// The validators of the CAM window's text fields, as each field asks for them.
#include "cam_ui/validator/camvalidatorfactory.h"

#include <QObject>
#include <QPointer>
#include <QRegExp>
#include <QRegExpValidator>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace CamValidatorFactoryTest {

using MakeValidator = std::function<QRegExpValidator*(QObject*)>;

// Takes the text by value because validate wants a modifiable string. Intermediate counts as
// refused: an empty text, where one character is required, could still become valid but is not
// accepted yet.
bool Accepts(QRegExpValidator& validator, QString text)
{
  int position = 0;
  return validator.validate(text, position) == QValidator::Acceptable;
}

// Captures the flags by value, since the returned function runs later from a table, when these
// parameters are gone. The parent is left open so that each pass can supply its own owner.
MakeValidator Prefix(bool allowEmpty, bool allowPercent, bool allowSlash)
{
  return [=](QObject* parent) {
    return CamValidatorFactory::Instance().CreatePrefixValidator(parent, allowEmpty, allowPercent, allowSlash);
  };
}

// Works like Prefix, but has no flag for empty texts: a file name needs at least one character, a
// point and an extension.
MakeValidator FileName(bool allowPercent, bool allowSlash)
{
  return [=](QObject* parent) {
    return CamValidatorFactory::Instance().CreateFileNameValidator(parent, allowPercent, allowSlash);
  };
}

// Wraps the call without options so that names fit into the same tables as the other kinds.
MakeValidator Name()
{
  return [](QObject* parent) { return CamValidatorFactory::Instance().CreateNameValidator(parent); };
}

TEST(CamValidatorFactory, PatternsOfEachKind)
{
  struct tCase {
    const char* what;
    MakeValidator make;
    const char* pattern;
  };
  // allowEmpty chooses the lower bound, {0,250} or {1,250}; the other flags add their characters
  // to the set. In the file name patterns {0,1} stands inside the brackets, where it lists
  // characters and is no repeat count.
  const std::vector<tCase> cases = {
      {"prefix of a group", Prefix(true, false, true), "^[a-zA-Z 0-9_()-/]{0,250}$"},
      {"automatic drill name", Prefix(false, false, false), "^[a-zA-Z 0-9_()-]{1,250}$"},
      {"DXF name", Prefix(true, false, false), "^[a-zA-Z 0-9_()-]{0,250}$"},
      {"prefix with percent", Prefix(false, true, false), "^[a-zA-Z 0-9_()-%]{1,250}$"},
      {"prefix with both", Prefix(true, true, true), "^[a-zA-Z 0-9_()-%/]{0,250}$"},
      {"file name, both", FileName(true, true), "^[\\.a-zA-Z 0-9_%/(){0,1}-]{1,250}\\.[a-zA-Z0-9]{1,5}$"},
      {"file name, percent", FileName(true, false), "^[\\.a-zA-Z 0-9_%(){0,1}-]{1,250}\\.[a-zA-Z0-9]{1,5}$"},
      {"file name, slash", FileName(false, true), "^[\\.a-zA-Z 0-9_/(){0,1}-]{1,250}\\.[a-zA-Z0-9]{1,5}$"},
      {"job file name", FileName(false, false), "^[\\.a-zA-Z 0-9_(){0,1}-]{1,250}\\.[a-zA-Z0-9]{1,5}$"},
      {"name", Name(), "^[a-zA-Z 0-9_()-]{1,512}$"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh owner in each pass deletes that pass's validator at the end of the loop body.
    QObject owner;
    // QPointer turns null if the validator is deleted, so the check below covers a live object.
    QPointer<QRegExpValidator> validator = c.make(&owner);
    ASSERT_TRUE(validator);
    EXPECT_EQ(validator->parent(), &owner);
    const QRegExp regExp = validator->regExp();
    EXPECT_EQ(regExp.pattern(), QString::fromLatin1(c.pattern));
    // Both letter ranges are spelled out in the patterns, so matching must not ignore case on its
    // own.
    EXPECT_EQ(regExp.caseSensitivity(), Qt::CaseSensitive);
    EXPECT_EQ(regExp.patternSyntax(), QRegExp::RegExp);
    EXPECT_TRUE(regExp.isValid());
  }
}

TEST(CamValidatorFactory, WhatEachFieldAcceptsAndRefuses)
{
  struct tCase {
    const char* what;
    MakeValidator make;
    QString text;
    bool accepted;
  };
  // The limits are tested on both sides: 250 against 251 characters, 512 against 513, and
  // extensions of 5 against 6. In the group prefix ")-/" is a range covering ) * + , - . and /, so
  // "a*+,-.b" passes; in the name pattern the hyphen comes last and means itself, so "Top.Copper"
  // fails. For "job.cam" the set takes "job", then come the point and three extension characters.
  const std::vector<tCase> cases = {
      {"group prefix, empty", Prefix(true, false, true), QString(), true},
      {"group prefix, folders", Prefix(true, false, true), QStringLiteral("CAMOutputs/GerberFiles"), true},
      {"group prefix, the range up to the slash", Prefix(true, false, true), QStringLiteral("a*+,-.b"), true},
      {"group prefix, placeholder", Prefix(true, false, true), QStringLiteral("%N"), false},
      {"group prefix, 250 characters", Prefix(true, false, true), QString(250, QLatin1Char('a')), true},
      {"group prefix, 251 characters", Prefix(true, false, true), QString(251, QLatin1Char('a')), false},
      {"automatic drill name, empty", Prefix(false, false, false), QString(), false},
      {"automatic drill name, slash", Prefix(false, false, false), QStringLiteral("/"), false},
      {"automatic drill name, slash inside", Prefix(false, false, false), QStringLiteral("Auto/Drill"), false},
      {"automatic drill name", Prefix(false, false, false), QStringLiteral("Auto Drill (2)"), true},
      {"DXF name, empty", Prefix(true, false, false), QString(), true},
      {"name with brackets", Name(), QStringLiteral("Top Copper (1)"), true},
      {"name with a point", Name(), QStringLiteral("Top.Copper"), false},
      {"name, empty", Name(), QString(), false},
      {"name, 512 characters", Name(), QString(512, QLatin1Char('n')), true},
      {"name, 513 characters", Name(), QString(513, QLatin1Char('n')), false},
      {"file name with placeholders", FileName(true, true), QStringLiteral("%DRILLPREFIX/drill_%FROM_%TO.xln"), true},
      {"file name, Gerber", FileName(true, true), QStringLiteral("%PREFIX/copper_top.gbr"), true},
      {"file name without extension", FileName(true, true), QStringLiteral("%DRILLPREFIX/drill"), false},
      {"file name, 6-character extension", FileName(true, true), QStringLiteral("drill.xlnxyz"), false},
      {"file name, 5-character extension", FileName(true, true), QStringLiteral("drill.xlnxy"), true},
      {"file name, braces and comma", FileName(true, true), QStringLiteral("a{0,1}.txt"), true},
      {"file name without slash", FileName(true, false), QStringLiteral("%PREFIX/a.gbr"), false},
      {"file name without percent", FileName(false, true), QStringLiteral("%PREFIX/a.gbr"), false},
      {"job file name", FileName(false, false), QStringLiteral("job.cam"), true},
      {"job file name with blanks and brackets", FileName(false, false), QStringLiteral("My job (2).cam"), true},
      {"job file name with a folder", FileName(false, false), QStringLiteral("x/job.gbrjob"), false},
      {"job file name, empty", FileName(false, false), QString(), false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    QObject owner;
    // A plain pointer is enough here, as the owner outlives its use within the pass.
    QRegExpValidator* validator = c.make(&owner);
    ASSERT_NE(validator, nullptr);
    EXPECT_EQ(Accepts(*validator, c.text), c.accepted);
  }
}

TEST(CamValidatorFactory, OneFactoryWhoseValidatorsBelongToTheirField)
{
  // Compares addresses: both calls must answer the very same object, not an equal one.
  EXPECT_EQ(&CamValidatorFactory::Instance(), &CamValidatorFactory::Instance());
  // Declared outside the block so that it can still be asked after the owner is gone.
  QPointer<QRegExpValidator> validator;
  {
    // The end of this block destroys the owner, and QObject deletes its children with it. Nobody
    // else may delete the validator.
    QObject field;
    validator = CamValidatorFactory::Instance().CreateNameValidator(&field);
    ASSERT_TRUE(validator);
  }
  EXPECT_TRUE(validator.isNull());
  // Each call makes a validator of its own.
  QObject field;
  // Both validators live under the same owner at this moment, so different addresses really mean
  // two objects and not memory used again.
  EXPECT_NE(CamValidatorFactory::Instance().CreateNameValidator(&field),
            CamValidatorFactory::Instance().CreateNameValidator(&field));
}

} // namespace CamValidatorFactoryTest
