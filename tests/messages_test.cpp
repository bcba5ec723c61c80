#include "message_answers.h"
#include "messages.h"

#include <gtest/gtest.h>

TEST(MessageHook, AnswersQuestionsWithoutABoxAndRecordsThem)
{
  cMessageAnswers answers;
  answers.Answer(mbNo);
  EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("Overwrite?")), mbNo);
  // No queued answer: the first button offered.
  EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("Again?")), mbYes);
  answers.Answer(mbCancel);
  EXPECT_FALSE(ConfirmWarning(QStringLiteral("Go on?")));
  ASSERT_EQ(answers.Messages().size(), 3);
  EXPECT_EQ(answers.Messages()[0].text, QStringLiteral("Overwrite?"));
  EXPECT_EQ(answers.Messages()[0].flags, mkWarning | mbYes | mbNo);
}

TEST(MessageHook, ScopesNestAndRestore)
{
  cMessageAnswers outer;
  {
    cMessageAnswers inner;
    ShowError(QStringLiteral("inner"));
    EXPECT_TRUE(inner.Contains(QStringLiteral("inner")));
  }
  ShowError(QStringLiteral("outer"));
  EXPECT_EQ(outer.Texts(), QStringList{QStringLiteral("outer")});
}
