#include "messages.h"

#include "commands/scriptreader.h"
#include "cstools.h"
#include "dialogs/placewidget.h"
#include "editor/currentwindow.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "webapi/googleanalytics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
#include <QThread>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace MessageState {
int confirmMode = cmOff;
bool noPrompts = false;
// Questions the console form answered itself, for lack of input or of prompts.
int unansweredQuestions = 0;
// The innermost error recorder in scope; each links to the one it hides.
cErrorRecorder* innermostRecorder = nullptr;

cMessageHook& Hook()
{
  static cMessageHook hook;
  return hook;
}

// Buttons in the order in which they are added, answered automatically and listed.
const int buttonOrder[] = {mbOk, mbYes, mbYesToAll, mbNo, mbCancel, mbAbort, mbRetry, mbIgnore};

int AutomaticAnswer(int flags)
{
  if (confirmMode == cmNo && (flags & mbNo))
    return mbNo;
  for (int button : buttonOrder)
    if (flags & button)
      return button;
  return mbCancel;
}

QString WithScriptPosition(int flags, const QString& text)
{
  if (!(flags & mkError) || !IsScriptRunning())
    return text;
  const cScriptReader* reader = cScriptReader::Current();
  if (Qt::mightBeRichText(text))
    return QStringLiteral("<nobr>%1, %2 %3:</nobr><br><br>%4")
        .arg(EscapeForRichText(reader->GetFileName()), TR("Line"))
        .arg(reader->GetLineNumber())
        .arg(text);
  return QStringLiteral("%1, %2 %3:\n\n%4").arg(reader->GetFileName(), TR("Line")).arg(reader->GetLineNumber()).arg(text);
}

int ShowMessageBox(int flags, const QString& text, bool richText, QWidget* parent,
                   const QMap<int, QString>& buttonTexts = {}, const QString& title = QString())
{
  QMessageBox* box = BuildMessageBox(flags, text, richText, parent);
  if (!title.isEmpty())
    box->setWindowTitle(title);
  for (auto it = buttonTexts.constBegin(); it != buttonTexts.constEnd(); ++it)
    if (QAbstractButton* button = box->button(QMessageBox::StandardButton(it.key())))
      button->setText(it.value());
  PlaceWidgetOnScreen(box, true, QRect());
  int answer;
  {
    cBusyCursor normal(false);
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    answer = clicked ? int(box->standardButton(clicked)) : 0;
  }
  delete box;
  if (answer == 0 && (flags & mbCancel))
    answer = mbCancel;
  return answer;
}
}  // namespace MessageState

cErrorRecorder::cErrorRecorder() : outer(MessageState::innermostRecorder)
{
  MessageState::innermostRecorder = this;
}

cErrorRecorder::~cErrorRecorder()
{
  // Recorders end in the reverse order of their start, being scoped.
  MessageState::innermostRecorder = outer;
}

void cErrorRecorder::RecordError(const QString& text)
{
  for (cErrorRecorder* recorder = MessageState::innermostRecorder; recorder; recorder = recorder->outer) {
    ++recorder->errorCount;
    recorder->messages << text;
  }
}

void SetConfirmMode(int mode)
{
  MessageState::confirmMode = mode;
}

int GetConfirmMode()
{
  return MessageState::confirmMode;
}

void SetNoPrompts(bool on)
{
  MessageState::noPrompts = on;
}

bool GetNoPrompts()
{
  return MessageState::noPrompts;
}

cMessageHook SetMessageHook(cMessageHook hook)
{
  cMessageHook previous = std::move(MessageState::Hook());
  MessageState::Hook() = std::move(hook);
  return previous;
}

QString EscapeForRichText(const QString& text)
{
  return text.toHtmlEscaped();
}

QMessageBox* BuildMessageBox(int flags, const QString& text, bool richText, QWidget* parent)
{
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  if (flags & mkInfo) {
    icon = QMessageBox::Information;
    title = TR("Info");
  } else if (flags & mkWarning) {
    icon = QMessageBox::Warning;
    title = TR("Warning");
  } else if (flags & mkError) {
    icon = QMessageBox::Critical;
    title = TR("Error");
  }
  auto* box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent);
  QAbstractButton* first = nullptr;
  QAbstractButton* no = nullptr;
  QAbstractButton* escape = nullptr;
  for (int bit : MessageState::buttonOrder) {
    if (!(flags & bit))
      continue;
    QAbstractButton* button = box->addButton(QMessageBox::StandardButton(bit));
    if (!first)
      first = button;
    if (bit == mbNo)
      no = button;
    if (bit == mbNo || bit == mbCancel)
      escape = button;
  }
  QAbstractButton* defaultButton = (flags & mkSecondIsDefault) && no ? no : first;
  if (auto* push = qobject_cast<QPushButton*>(defaultButton))
    box->setDefaultButton(push);
  if (escape)
    box->setEscapeButton(escape);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  if (richText)
    box->setTextFormat(Qt::RichText);
  // The keyboard goes back to where it was when the question closes: a question that a
  // typed command raised must not leave the command line without the focus, or the next
  // typed line goes to the drawing as key strokes. Not every window system activates
  // the window below a closed dialog again.
  if (QWidget* focused = QApplication::focusWidget())
    QObject::connect(box, &QDialog::finished, focused, [focused]() {
      if (!focused->isVisible() || QApplication::activeModalWidget())
        return;
      focused->activateWindow();
      focused->setFocus(Qt::ActiveWindowFocusReason);
    });
  return box;
}

int AskOnConsole(int flags, const QString& text, std::FILE* input, std::FILE* errors, std::FILE* output,
                 bool* answered)
{
  if (answered)
    *answered = false;
  struct Choice {
    int button;
    const char* name;
  };
  static const Choice choices[] = {{mbOk, "Ok"},         {mbYes, "Yes"},     {mbNo, "No"},       {mbCancel, "Cancel"},
                                   {mbAbort, "Abort"},   {mbRetry, "Retry"}, {mbIgnore, "Ignore"}};
  QByteArray list;
  QByteArrayList names;
  for (const Choice& choice : choices)
    if (flags & choice.button)
      names << choice.name;
  if (names.isEmpty())
    names << "Ok";
  list = names.join(' ');
  const QByteArray& defaultChoice = (flags & mkSecondIsDefault) && names.size() >= 2 ? names[1] : names[0];
  const char defaultLetter = char(std::tolower(static_cast<unsigned char>(defaultChoice[0])));

  if (MessageState::noPrompts)
    return mbCancel;
  WriteOnConsole(text, errors, output);
  for (int attempt = 0; attempt < 42; ++attempt) {
    std::fprintf(errors, "[%s](%c): ", list.constData(), defaultLetter);
    std::fflush(errors);
    char line[10];
    if (!std::fgets(line, sizeof line, input)) {
      // No more answers will come: asking again would only keep a run from a script
      // or a build waiting. The safe way out is taken and shown where the answer goes.
      const bool cancelOffered = flags & mbCancel;
      std::fprintf(errors, "%s\n", cancelOffered ? "Cancel" : defaultChoice.constData());
      std::fflush(errors);
      if (cancelOffered)
        return mbCancel;
      int button = mbOk;
      for (const Choice& choice : choices)
        if (defaultChoice == choice.name)
          button = choice.button;
      return button;
    }
    char letter = line[0];
    if (letter == '\n' || letter == '\r' || letter == '\0')
      letter = defaultLetter;
    int button = 0;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'a': button = mbAbort; break;
    case 'c': button = mbCancel; break;
    case 'i': button = mbIgnore; break;
    case 'n': button = mbNo; break;
    case 'o': button = mbOk; break;
    case 'r': button = mbRetry; break;
    case 'y': button = mbYes; break;
    default: break;
    }
    if (button) {
      if (answered)
        *answered = true;
      return button;
    }
  }
  return mbCancel;
}

void WriteOnConsole(const QString& text, std::FILE* errors, std::FILE* output)
{
  std::fflush(output);
  std::fprintf(errors, "\n%s\n", text.toLocal8Bit().constData());
  std::fflush(errors);
}

int ShowMessage(int flags, const QString& text, bool richText)
{
  // A question of Yes or No reports no failure of its own: what it was answered
  // decides what comes next, and that reports what fails.
  if ((flags & mkError) && !(flags & mbYes))
    cErrorRecorder::RecordError(text);
  const QString shown = MessageState::WithScriptPosition(flags, text);
  if (MessageState::confirmMode != cmOff && !(flags & mkError))
    return MessageState::AutomaticAnswer(flags);
  // While commands wait in the queue the user may cancel them instead of answering.
  bool queueCancelOffered = UserCanCancelActivity() && !qobject_cast<QDialog*>(GetDialogParent());
  if (queueCancelOffered)
    flags |= mbCancel;
  int answer;
  if (MessageState::Hook()) {
    answer = MessageState::Hook()(flags, shown);
  } else if (CanShowWindows()) {
    answer = MessageState::ShowMessageBox(flags, shown, richText, GetDialogParent());
  } else {
    bool answered = false;
    answer = AskOnConsole(flags, shown, stdin, stderr, stdout, &answered);
    if (!answered)
      ++MessageState::unansweredQuestions;
    // Without an answer (no input) the Cancel is the question's, not a wish to drop
    // the waiting commands: a run from the command line goes on to its end.
    queueCancelOffered = queueCancelOffered && answered;
  }
  if (answer == mbCancel && queueCancelOffered)
    CancelActivity();
  return answer;
}

int UnansweredQuestionCount()
{
  return MessageState::unansweredQuestions;
}

int AskWithButtonTexts(int flags, const QString& text, const QMap<int, QString>& buttonTexts)
{
  if (MessageState::Hook())
    return MessageState::Hook()(flags, text);
  return MessageState::ShowMessageBox(flags, text, false, nullptr, buttonTexts);
}

int ShowTitledMessage(int flags, const QString& title, const QString& text, QWidget* parent)
{
  if ((flags & mkError) && !(flags & mbYes))
    cErrorRecorder::RecordError(text);
  if (MessageState::confirmMode != cmOff && !(flags & mkError))
    return MessageState::AutomaticAnswer(flags);
  if (MessageState::Hook())
    return MessageState::Hook()(flags, text);
  if (!CanShowWindows())
    return AskOnConsole(flags, title + QLatin1Char('\n') + text, stdin, stderr, stdout);
  return MessageState::ShowMessageBox(flags, text, false, parent ? parent->window() : GetDialogParent(), {}, title);
}

int ShowError(const QString& text)
{
  return ShowMessage(mkError | mbOk, text, false);
}

bool IsUiThread()
{
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

int ShowErrorOnUiThread(const QString& text)
{
  if (IsUiThread())
    return ShowError(text);
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [text] { ShowError(text); }, Qt::QueuedConnection);
  return mbOk;
}

bool ConfirmWarning(const QString& text)
{
  return ShowMessage(mkWarning | mbOk | mbCancel, text, false) != mbCancel;
}

int ShowOutOfMemory()
{
  ShowError(TR("Out of memory!"));
  return 0;
}

void Abort(const QString& text)
{
  const QCoreApplication* application = QCoreApplication::instance();
  if (application && QThread::currentThread() != application->thread()) {
    // No widget may be touched off the main thread, and exit() would run the static
    // destructors under the feet of the main thread.
    std::fprintf(stderr, "ABORT: %s\n", text.toLocal8Bit().constData());
    std::fflush(nullptr);
    std::_Exit(1);
  }
  GoogleAnalytics::Instance().SendException(text, true);
  ShowError(QStringLiteral("ABORT: ") + text);
  std::fflush(nullptr);
  std::exit(1);
}

QString GetScriptPosition()
{
  const cScriptReader* reader = cScriptReader::Current();
  return reader ? reader->GetFileName() : QString();
}

namespace StatusTextState {
cStatusTextHook& Hook()
{
  static cStatusTextHook hook;
  return hook;
}
unsigned serial = 0;
}  // namespace StatusTextState

unsigned StatusMessageSerial()
{
  return StatusTextState::serial;
}

cStatusTextHook SetStatusTextHook(cStatusTextHook hook)
{
  cStatusTextHook previous = std::move(StatusTextState::Hook());
  StatusTextState::Hook() = std::move(hook);
  return previous;
}

bool ShowStatusMessage(const QString& text)
{
  ++StatusTextState::serial;
  if (StatusTextState::Hook())
    StatusTextState::Hook()(text);
  return ShowActivityText(text, false);
}

bool ShowStatusMessageResetProgress(const QString& text)
{
  ++StatusTextState::serial;
  if (StatusTextState::Hook())
    StatusTextState::Hook()(text);
  if (!IsScriptRunning())
    ReportActivityProgress(0, 0);
  return ShowActivityText(text, true);
}

bool CheckForCancel()
{
  return ShowActivityText(QString(), false);
}

int ProgressEventLock = 0;

bool ClearStatusMessage()
{
  // A running user program asks before every statement; events are processed twice a
  // second at most, which is enough for the Stop button and costs the program little.
  // The progress lock does not hold them back: a dialog's block that loops must still
  // see the Stop button, and its window is not shown while the block builds it.
  static QElapsedTimer lastEvents;
  if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    if (!lastEvents.isValid() || lastEvents.elapsed() >= 500) {
      lastEvents.start();
      QCoreApplication::processEvents();
    }
  }
  return ShowActivityText(QString(), false);
}

namespace UserBreakState {
bool requested = false;

cUserBreakHook& Hook()
{
  static cUserBreakHook hook;
  return hook;
}

QElapsedTimer& LastEvents()
{
  static QElapsedTimer timer;
  return timer;
}
} // namespace UserBreakState

bool CheckUserBreak()
{
  using namespace UserBreakState;
  if (ProgressEventLock != 0) {
    // Neither events nor their stand-in while a window is being built.
  } else if (Hook()) {
    if (Hook()())
      requested = true;
  } else if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
    // Events are costly next to a polygon's work: twice a second keeps the window alive.
    QElapsedTimer& last = LastEvents();
    if (!last.isValid() || last.elapsed() >= 500) {
      QCoreApplication::processEvents();
      last.start();
    }
  }
  return !requested;
}

void RequestUserBreak()
{
  UserBreakState::requested = true;
}

void ClearUserBreak()
{
  UserBreakState::requested = false;
}

cUserBreakHook SetUserBreakHook(cUserBreakHook hook)
{
  cUserBreakHook previous = std::move(UserBreakState::Hook());
  UserBreakState::Hook() = std::move(hook);
  return previous;
}

void EndProgress(int)
{
  ReportActivityProgress(0, 0);
  ShowActivityText(QStringLiteral(""), true);
}

void SetProgressText(const QString& text)
{
  SetActivityHeader(text);
}

void SetProgress(int total, int current)
{
  ReportActivityProgress(total, current);
}

bool UpdateActiveWindow(int aspect)
{
  return RequestWindowUpdate(aspect) != 0;
}

void Beep()
{
  if (KelvoRc.GetInt(QStringLiteral("Option.Beep"), 1, true) == 0)
    return;
  if (CanShowWindows())
    QApplication::beep();
  else
    std::fputc('\a', stderr);
}
