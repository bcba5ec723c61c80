#include "commands/scriptreader.h"
#include "dialog_driver.h"
#include "editor/currentwindow.h"
#include "message_answers.h"
#include "messages.h"
#include "scoped_setting.h"
#include "std_streams.h"
#include "webapi/googleanalytics.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {
// A temporary C stream whose written bytes the test can read back.
class cScratchStream {
public:
  explicit cScratchStream(const QByteArray& content = QByteArray()) : file(std::tmpfile())
  {
    if (!content.isEmpty()) {
      std::fwrite(content.constData(), 1, size_t(content.size()), file);
      std::rewind(file);
    }
  }
  ~cScratchStream() { std::fclose(file); }
  std::FILE* get() const { return file; }
  QByteArray Written() const
  {
    std::fflush(file);
    const long end = std::ftell(file);
    QByteArray bytes(int(end), '\0');
    std::rewind(file);
    const size_t read = std::fread(bytes.data(), 1, size_t(end), file);
    bytes.resize(int(read));
    return bytes;
  }

private:
  std::FILE* file;
};
}  // namespace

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
  EXPECT_EQ(answers.Messages()[2].flags, mkWarning | mbOk | mbCancel);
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

TEST(MessageService, ErrorFormsAndOutOfMemory)
{
  cMessageAnswers answers;
  EXPECT_EQ(ShowError(QStringLiteral("bad")), mbOk);
  EXPECT_EQ(ShowOutOfMemory(), 0);
  ASSERT_EQ(answers.Messages().size(), 2);
  EXPECT_EQ(answers.Messages()[0].flags, mkError | mbOk);
  EXPECT_EQ(answers.Messages()[1].text, QStringLiteral("Out of memory!"));
  EXPECT_EQ(answers.Messages()[1].flags, mkError | mbOk);
}

TEST(ConfirmMode, AnswersQuestionsWithoutAskingButAlwaysShowsErrors)
{
  const struct {
    int mode;
    int flags;
    int answer;
    bool asked;
  } cases[] = {
      {cmYes, mkWarning | mbYes | mbNo, mbYes, false},
      {cmYes, mbOk | mbCancel, mbOk, false},
      {cmYes, mkWarning | mkSecondIsDefault | mbYes | mbNo, mbYes, false},
      {cmYes, mkWarning | mbYesToAll | mbNo, mbYesToAll, false},
      {cmYes, mkInfo, mbCancel, false},
      {cmNo, mkWarning | mbYes | mbNo, mbNo, false},
      {cmNo, mbOk | mbCancel, mbOk, false},
      {cmNo, mkWarning | mbYes | mbNo | mbCancel, mbNo, false},
      {cmYes, mkError | mbOk | mbCancel, mbCancel, true},
      {cmNo, mkError | mbOk, mbOk, true},
      {cmOff, mkWarning | mbYes | mbNo, mbNo, true},
  };
  for (const auto& c : cases) {
    cMessageAnswers answers;
    if (c.asked)
      answers.Answer(c.answer);
    SetConfirmMode(c.mode);
    EXPECT_EQ(ShowMessage(c.flags, QStringLiteral("question")), c.answer)
        << "mode " << c.mode << " flags " << std::hex << c.flags;
    EXPECT_EQ(answers.Messages().size(), c.asked ? 1 : 0) << "mode " << c.mode << " flags " << std::hex << c.flags;
  }
  SetConfirmMode(cmOff);
}

TEST(ScriptPosition, PrefixesErrorsOnlyWhileAScriptRuns)
{
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("file.scr"));
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 20; ++i)
      file.write(QByteArray("GRID MM;\n"));
  }
  cMessageAnswers answers;
  EXPECT_EQ(GetScriptPosition(), QString());
  {
    cScriptReader reader(path);
    // Not open and not nested: no script runs yet.
    ShowError(QStringLiteral("early"));
    ASSERT_TRUE(reader.Open());
    QString line;
    for (int i = 0; i < 12; ++i)
      ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(GetScriptPosition(), path);
    ShowError(QStringLiteral("Unknown command"));
    ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("Go on?"));
    ShowError(QStringLiteral("<b>bold</b> text"));
  }
  ShowError(QStringLiteral("late"));
  EXPECT_EQ(answers.Texts(), (QStringList{QStringLiteral("early"),
                                          path + QStringLiteral(", Line 12:\n\nUnknown command"),
                                          QStringLiteral("Go on?"),
                                          QStringLiteral("<nobr>") + path + QStringLiteral(", Line 12:</nobr><br><br><b>bold</b> text"),
                                          QStringLiteral("late")}));
}

TEST(ScriptPosition, FileNamesAreEscapedInRichTextMessages)
{
  cMessageAnswers answers;
  cScriptReader outer(QStringLiteral("outer.scr"));
  cScriptReader reader(QStringLiteral("<img src=x>&.scr"));
  ShowError(QStringLiteral("<b>failed</b>"));
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages()[0].text,
            QStringLiteral("<nobr>&lt;img src=x&gt;&amp;.scr, Line 0:</nobr><br><br><b>failed</b>"));
  EXPECT_EQ(EscapeForRichText(QStringLiteral("a<b>\"c\"&")), QStringLiteral("a&lt;b&gt;&quot;c&quot;&amp;"));
}

// The answer comes from the input; at its end nobody will answer, so the question is
// not asked again and the answer taken (Cancel when offered, else the default) is
// written where a typed one would be.
TEST(ConsoleQuestion, PromptsOnStandardErrorAndReadsTheAnswer)
{
  const struct {
    int flags;
    const char* input;
    int answer;
    const char* prompts;
    bool answered;
  } cases[] = {
      {mkWarning | mkSecondIsDefault | mbYes | mbNo, "\n", mbNo, "[Yes No](n): ", true},
      {mkWarning | mkSecondIsDefault | mbYes | mbNo, "Yes please\n", mbYes, "[Yes No](n): ", true},
      {mkWarning | mkSecondIsDefault | mbYes | mbNo, "y\n", mbYes, "[Yes No](n): ", true},
      {mkWarning | mbYes | mbNo, "\n", mbYes, "[Yes No](y): ", true},
      {mkWarning | mbYes | mbYesToAll | mbNo | mbCancel, "c\n", mbCancel, "[Yes No Cancel](y): ", true},
      {mkError | mbOk, "\n", mbOk, "[Ok](o): ", true},
      {mkInfo, "\n", mbOk, "[Ok](o): ", true},
      // Only one button: the modifier does not move the default.
      {mkWarning | mkSecondIsDefault | mbOk, "\n", mbOk, "[Ok](o): ", true},
      {mbAbort | mbRetry | mbIgnore, "I\n", mbIgnore, "[Abort Retry Ignore](a): ", true},
      // Unknown letters are failed attempts; letters of buttons not offered count.
      {mkWarning | mbYes | mbNo, "x\n?\nr\n", mbRetry, "[Yes No](y): [Yes No](y): [Yes No](y): ", true},
      // The end of input.
      {mkWarning | mbYes | mbNo | mbCancel, "", mbCancel, "[Yes No Cancel](y): Cancel\n", false},
      {mkWarning | mkSecondIsDefault | mbYes | mbNo | mbCancel, "", mbCancel, "[Yes No Cancel](n): Cancel\n", false},
      {mkWarning | mbYes | mbNo, "", mbYes, "[Yes No](y): Yes\n", false},
      {mkWarning | mkSecondIsDefault | mbYes | mbNo, "", mbNo, "[Yes No](n): No\n", false},
      {mkError | mbOk, "", mbOk, "[Ok](o): Ok\n", false},
      {mkInfo, "", mbOk, "[Ok](o): Ok\n", false},
      {mbAbort | mbRetry | mbIgnore, "", mbAbort, "[Abort Retry Ignore](a): Abort\n", false},
      // Failed attempts before the end are asked again, the end is not.
      {mkWarning | mbOk | mbCancel, "x\n", mbCancel, "[Ok Cancel](o): [Ok Cancel](o): Cancel\n", false},
  };
  for (const auto& c : cases) {
    cScratchStream input(c.input);
    cScratchStream errors;
    cScratchStream output;
    bool answered = !c.answered;
    EXPECT_EQ(AskOnConsole(c.flags, QStringLiteral("Save changes?"), input.get(), errors.get(), output.get(), &answered),
              c.answer)
        << c.input << c.prompts;
    EXPECT_EQ(answered, c.answered) << c.input << c.prompts;
    EXPECT_EQ(errors.Written(), QByteArray("\nSave changes?\n") + c.prompts) << c.input;
    EXPECT_TRUE(output.Written().isEmpty());
  }
}

TEST(ConsoleQuestion, FortyTwoFailedAttemptsGiveCancel)
{
  cScratchStream input(QByteArray("x\n").repeated(50));
  cScratchStream errors;
  cScratchStream output;
  bool answered = true;
  EXPECT_EQ(AskOnConsole(mkWarning | mbYes | mbNo, QStringLiteral("Q"), input.get(), errors.get(), output.get(),
                         &answered),
            mbCancel);
  EXPECT_FALSE(answered);
  EXPECT_EQ(errors.Written(), "\nQ\n" + QByteArray("[Yes No](y): ").repeated(42));
}

// A QUIT that nobody could answer ends a run without a window: the count tells such
// answers from chosen ones.
TEST(ConsoleQuestion, AnswersNobodyChoseAreCounted)
{
  SetNoPrompts(true);
  const int before = UnansweredQuestionCount();
  EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo | mbCancel, QStringLiteral("Save?")), mbCancel);
  EXPECT_EQ(UnansweredQuestionCount(), before + 1);
  {
    cMessageAnswers answers;
    answers.Answer(mbCancel);
    EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo | mbCancel, QStringLiteral("Save?")), mbCancel);
  }
  SetConfirmMode(cmYes);
  EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("Save?")), mbYes);
  SetConfirmMode(cmOff);
  SetNoPrompts(false);
  EXPECT_EQ(UnansweredQuestionCount(), before + 1) << "a test's answer and the confirm mode are chosen answers";
}

TEST(ConsoleQuestion, NoPromptsAnswersCancelWithoutWriting)
{
  SetNoPrompts(true);
  cScratchStream input("y\n");
  cScratchStream errors;
  cScratchStream output;
  EXPECT_EQ(AskOnConsole(mkError | mbOk, QStringLiteral("Assertion"), input.get(), errors.get(), output.get()), mbCancel);
  SetNoPrompts(false);
  EXPECT_TRUE(errors.Written().isEmpty());
  EXPECT_TRUE(output.Written().isEmpty());
}

TEST(ConsoleProgress, DrawsABarOnlyWhenItsLengthChanges)
{
  ShowActivityText(QStringLiteral("Plotting"), true);
  cScratchStream output;
  const auto bar = [](int filled) {
    return (QStringLiteral("\rPlotting: ") + QString(filled, QLatin1Char('=')) + QString(30 - filled, QLatin1Char('-')))
        .leftJustified(76)
        .toLatin1();
  };
  WriteConsoleProgress(1, 1, output.get());  // full bar, whatever was drawn before
  WriteConsoleProgress(1, 1, output.get());
  WriteConsoleProgress(200, 100, output.get());
  WriteConsoleProgress(200, 101, output.get());
  WriteConsoleProgress(0, 0, output.get());
  WriteConsoleProgress(0, 5, output.get());
  EXPECT_EQ(output.Written(), bar(30) + bar(15) + bar(0));
  cScratchStream caption;
  WriteConsoleProgressText(QStringLiteral("CAM Processor"), caption.get());
  EXPECT_EQ(caption.Written(), "\r" + QByteArray("CAM Processor").leftJustified(75) + "\n");
}

TEST(StatusText, WithoutAWindowBecomesTheConsoleStatus)
{
  EXPECT_TRUE(ShowStatusMessage(QStringLiteral("Routing")));
  EXPECT_EQ(GetConsoleStatusText(), QStringLiteral("Routing"));
  EXPECT_TRUE(CheckForCancel());
  EXPECT_EQ(GetConsoleStatusText(), QStringLiteral("Routing"));
  EXPECT_TRUE(ShowStatusMessage(QString()));
  EXPECT_EQ(GetConsoleStatusText(), QStringLiteral("Routing"));
  EXPECT_TRUE(ShowStatusMessageResetProgress(QString()));
  EXPECT_TRUE(GetConsoleStatusText().isNull());
  ShowStatusMessage(QStringLiteral("x"));
  EndProgress();
  EXPECT_TRUE(GetConsoleStatusText().isEmpty());
  EXPECT_FALSE(GetConsoleStatusText().isNull());
  EXPECT_FALSE(UpdateActiveWindow(7));
}

TEST(MessageService, WithoutAVisibleScreenMessagesTakeTheConsoleForm)
{
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    GTEST_SKIP() << "needs the offscreen platform";
  // A box would wait for a user who cannot see it; the driver closes one after a while
  // and fails the test.
  cModalDriver boxes(2000);
  cStdinFeed input("n\n");
  cStderrCapture errors;
  EXPECT_EQ(ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("Overwrite?")), mbNo);
  EXPECT_EQ(errors.Text(), QByteArray("\nOverwrite?\n[Yes No](y): "));
  EXPECT_EQ(boxes.TimedOut(), 0);
}

TEST(MessageService, TheBellRingsUnlessTheSettingSilencesIt)
{
  // Without a visible screen the bell is a BEL character on standard error.
  const struct {
    const char* setting;
    QByteArray rung;
  } cases[] = {{"1", "\a"}, {"0", ""}, {"2", "\a"}};
  for (const auto& c : cases) {
    cScopedSetting beep("Option.Beep", c.setting);
    cStderrCapture errors;
    Beep();
    EXPECT_EQ(errors.Text(), c.rung) << c.setting;
  }
  // A missing setting rings and is written with its default.
  const bool had = KelvoRc.Contains(QStringLiteral("Option.Beep"));
  const QString old = KelvoRc.GetStringWithDefault(QStringLiteral("Option.Beep"), "");
  KelvoRc.Remove(QStringLiteral("Option.Beep"));
  cStderrCapture errors;
  Beep();
  EXPECT_EQ(errors.Text(), QByteArray("\a"));
  EXPECT_EQ(KelvoRc.GetStringWithDefault(QStringLiteral("Option.Beep"), ""), QStringLiteral("1"));
  if (had)
    KelvoRc.Set(QStringLiteral("Option.Beep"), old);
  else
    KelvoRc.Remove(QStringLiteral("Option.Beep"));
}

TEST(MessageBoxForm, ButtonsDefaultsAndEscape)
{
  const struct {
    int flags;
    QMessageBox::Icon icon;
    const char* title;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
  } cases[] = {
      {mkWarning | mbYes | mbNo, QMessageBox::Warning, "Warning", {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes, QMessageBox::No},
      {mkWarning | mkSecondIsDefault | mbYes | mbNo, QMessageBox::Warning, "Warning", {QMessageBox::Yes, QMessageBox::No}, QMessageBox::No, QMessageBox::No},
      {mkError | mbOk | mbCancel, QMessageBox::Critical, "Error", {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Ok, QMessageBox::Cancel},
      {mkWarning | mbYes | mbNo | mbCancel, QMessageBox::Warning, "Warning", {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Yes, QMessageBox::Cancel},
      {mkInfo | mbOk, QMessageBox::Information, "Info", {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::NoButton},
      {mbYes | mbNo, QMessageBox::NoIcon, "", {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Yes, QMessageBox::No},
      // The first kind bit in the order Info, Warning, Error wins.
      {mkError | mkInfo | mbOk, QMessageBox::Information, "Info", {QMessageBox::Ok}, QMessageBox::Ok, QMessageBox::NoButton},
  };
  for (const auto& c : cases) {
    std::unique_ptr<QMessageBox> box(BuildMessageBox(c.flags, QStringLiteral("text"), false, nullptr));
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->windowTitle(), QString::fromLatin1(c.title));
    QList<QMessageBox::StandardButton> buttons;
    for (QAbstractButton* button : box->buttons())
      buttons << box->standardButton(button);
    std::sort(buttons.begin(), buttons.end());
    QList<QMessageBox::StandardButton> expected = c.buttons;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(buttons, expected) << std::hex << c.flags;
    EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton) << std::hex << c.flags;
    EXPECT_EQ(box->escapeButton() ? box->standardButton(box->escapeButton()) : QMessageBox::NoButton, c.escapeButton)
        << std::hex << c.flags;
    EXPECT_TRUE(box->textInteractionFlags() & Qt::TextSelectableByMouse);
  }
  std::unique_ptr<QMessageBox> rich(BuildMessageBox(mkInfo | mbOk, QStringLiteral("a"), true, nullptr));
  EXPECT_EQ(rich->textFormat(), Qt::RichText);
}

TEST(AbortDeathTest, ShowsAbortAndTheTextThenExitsWithOne)
{
  EXPECT_EXIT(
      {
        SetMessageHook([](int flags, const QString& text) {
          std::fprintf(stderr, "[%x] %s\n", unsigned(flags), text.toLocal8Bit().constData());
          return mbOk;
        });
        Abort(QStringLiteral("x"));
      },
      ::testing::ExitedWithCode(1), "\\[404\\] ABORT: x");
}

TEST(AbortDeathTest, OffTheMainThreadWritesStandardErrorOnly)
{
  EXPECT_EXIT(
      {
        // Reaching the message service would end with another code.
        SetMessageHook([](int, const QString&) -> int { std::_Exit(3); });
        std::thread worker([] { Abort(QStringLiteral("Inconsistency in Overlap list!")); });
        worker.join();
      },
      ::testing::ExitedWithCode(1), "ABORT: Inconsistency in Overlap list!");
}

TEST(ErrorRecorder, CountsTheErrorsOfItsScopeOnly)
{
  cMessageAnswers answers;
  ShowError(QStringLiteral("before any recorder"));
  cErrorRecorder outer;
  EXPECT_FALSE(outer.HasErrors());
  ShowMessage(mkWarning | mbYes | mbNo, QStringLiteral("a question"));
  ShowMessage(mkInfo | mbOk, QStringLiteral("a note"));
  // An error that asks Yes or No reports nothing yet: its answer decides.
  ShowMessage(mkError | mbYes | mbNo, QStringLiteral("Stop now?"));
  EXPECT_EQ(outer.GetErrorCount(), 0);
  ShowError(QStringLiteral("first"));
  {
    cErrorRecorder inner;
    ShowMessage(mkError | mbOk | mbCancel, QStringLiteral("second"));
    EXPECT_EQ(inner.GetErrorCount(), 1);
    EXPECT_EQ(inner.GetMessages(), QStringList{"second"});
  }
  // Errors answered by the confirm mode are still shown, and counted.
  SetConfirmMode(cmYes);
  ShowError(QStringLiteral("third"));
  SetConfirmMode(cmOff);
  EXPECT_EQ(outer.GetErrorCount(), 3);
  // The texts as given, without the position of a running script.
  EXPECT_EQ(outer.GetMessages(), QStringList({"first", "second", "third"}));
  EXPECT_TRUE(outer.HasErrors());
  EXPECT_EQ(answers.Messages().size(), 7);
}

TEST(ProgressEventLock, WhileRaisedProgressChecksLetNoEventThroughButTheStatementPollDoes)
{
  int asked = 0;
  const cUserBreakHook previous = SetUserBreakHook([&]() {
    ++asked;
    return false;
  });
  bool fired = false;
  QTimer::singleShot(0, [&]() { fired = true; });
  ++ProgressEventLock;
  // Past the half second that CheckUserBreak waits between two event passes.
  std::this_thread::sleep_for(std::chrono::milliseconds(510));
  EXPECT_TRUE(CheckUserBreak());
  EXPECT_EQ(asked, 0) << "the stand-in for events is not asked either";
  EXPECT_FALSE(fired);
  // A user program's statement poll is how its Stop button is seen, also while the
  // lock is raised by a dialog that is being built.
  std::this_thread::sleep_for(std::chrono::milliseconds(510));
  ClearStatusMessage();
  EXPECT_TRUE(fired);
  --ProgressEventLock;
  EXPECT_TRUE(CheckUserBreak());
  EXPECT_EQ(asked, 1);
  SetUserBreakHook(previous);
}
