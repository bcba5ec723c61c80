// The one message service of the program: message boxes and their console forms, the
// status line and progress display of the current main window, and the fatal stop.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

class QMessageBox;
class QWidget;

// Flags word of a message: one kind bit, the modifier bit and the buttons offered.
// The button bits are those of QMessageBox::StandardButton, so that the pressed
// button can be returned as its bit.
enum : int {
  mkInfo = 0x1,
  mkWarning = 0x2,
  mkError = 0x4,
  mkSecondIsDefault = 0x8,  // the No button is the default
  mbOk = 0x400,
  mbYes = 0x4000,
  mbYesToAll = 0x8000,
  mbNo = 0x10000,
  mbAbort = 0x40000,
  mbRetry = 0x80000,
  mbIgnore = 0x100000,
  mbCancel = 0x400000,
};

// Questions answered without asking, as the SET command's "Confirm" option sets it.
enum eConfirmMode : int { cmOff = 0, cmNo = 1, cmYes = 2 };
void SetConfirmMode(int mode);
int GetConfirmMode();

// The command line's "no prompts" switch: console questions are not asked and get
// Cancel, and their text is not written.
void SetNoPrompts(bool on);
bool GetNoPrompts();

// Shows the message and returns the bit of the chosen button; 0 when a box was closed
// without a button and offered no Cancel.
int ShowMessage(int flags, const QString& text, bool richText = false);
// How many messages so far got their answer from the console form itself, for lack
// of input or because prompts are off: nobody chose those answers.
int UnansweredQuestionCount();
int ShowError(const QString& text);
// A box with a title of its own over the parent's window; the test hook gets the text.
int ShowTitledMessage(int flags, const QString& title, const QString& text, QWidget* parent);
// True on the thread that owns the widgets, and when there is no application object.
bool IsUiThread();
// As ShowError on the user-interface thread; from any other thread the message is queued
// to it, since no widget may be made there, and Ok is answered at once.
int ShowErrorOnUiThread(const QString& text);
// A question in a box without parent whose buttons read as the texts given for their
// bits (the others keep their standard texts); the first button is the default, No or
// Cancel the escape button. A test's hook answers it like any other question.
int AskWithButtonTexts(int flags, const QString& text, const QMap<int, QString>& buttonTexts);
bool ConfirmWarning(const QString& text);
int ShowOutOfMemory();
// Sees the error messages shown while it is in scope, whether in a box, on the
// console or to a test's hook, so that a run whose parts report their own failures
// can still tell that one failed; it changes nothing in how they are shown. Recorders
// nest: each sees every error of its scope.
class cErrorRecorder {
public:
  cErrorRecorder();
  ~cErrorRecorder();
  cErrorRecorder(const cErrorRecorder&) = delete;
  cErrorRecorder& operator=(const cErrorRecorder&) = delete;

  int GetErrorCount() const { return errorCount; }
  bool HasErrors() const { return errorCount > 0; }
  // The texts as the caller gave them, in the order shown.
  QStringList GetMessages() const { return messages; }
  // Records one error in every recorder in scope.
  static void RecordError(const QString& text = QString());

private:
  cErrorRecorder* outer;
  int errorCount = 0;
  QStringList messages;
};

// Shows "ABORT: " and the text, then ends the process with exit code 1. Off the main
// thread only standard error is written.
[[noreturn]] void Abort(const QString& text);

// The file name of the running script, empty when none runs.
QString GetScriptPosition();

// Status line and progress of the current main window, or their console forms. The
// status functions return false when the user has cancelled the running command.
bool ShowStatusMessage(const QString& text);
bool ShowStatusMessageResetProgress(const QString& text);
// Counts the texts the two above were given, so that a caller can tell whether another
// text replaced its own.
unsigned StatusMessageSerial();
bool CheckForCancel();
// CheckForCancel for a user program's statements: also lets the window process its
// pending events, at most every 500 ms, so that the program sees the Stop button.
bool ClearStatusMessage();
// The stop test of long operations (polygon pours, DRC, CAM, the autorouter): processes
// pending events, at most every 500 ms, and answers false once the user has asked the
// running operation to stop; the status line keeps its text.
bool CheckUserBreak();
// While not 0, the progress reports (CheckUserBreak and the windows' own activity
// reports) let no pending window events through: a user program's dialog raises it
// while its block builds the widgets. The statement poll of user programs
// (ClearStatusMessage) still does, so that the Stop button ends a block that loops.
extern int ProgressEventLock;
// Asks the running operation to stop; it sees the request at its next CheckUserBreak.
void RequestUserBreak();
// Forgets a stop request once the operation that was asked has ended.
void ClearUserBreak();
// Tests stand in for the user's stop button: the hook runs where CheckUserBreak would
// process events and asks to stop by answering true. Returns the hook it replaces.
using cUserBreakHook = std::function<bool()>;
cUserBreakHook SetUserBreakHook(cUserBreakHook hook);
void EndProgress(int unused = 0);
void SetProgressText(const QString& text);
void SetProgress(int total, int current);
bool UpdateActiveWindow(int aspect);
void Beep();

// Text from files (names, lock owners) made safe for a rich-text message.
QString EscapeForRichText(const QString& text);

// The console form of a question: the text on errors, then up to 42 prompts such as
// "[Yes No](n): " answered from input. At the end of input it stops asking and takes
// Cancel when offered, else the default, and writes that choice after the prompt.
// Returns the bit of the answer, Cancel when no valid answer came; answered tells
// whether the input gave it.
int AskOnConsole(int flags, const QString& text, std::FILE* input, std::FILE* errors, std::FILE* output,
                 bool* answered = nullptr);
// The console form of a text that asks nothing: what standard output holds so far
// first, then the text on its own lines on standard error.
void WriteOnConsole(const QString& text, std::FILE* errors = stderr, std::FILE* output = stdout);

// The message box of a flags word, ready to be shown: icon, title, text, buttons in
// their order, default and escape buttons. The caller owns it.
QMessageBox* BuildMessageBox(int flags, const QString& text, bool richText, QWidget* parent);

// Tests answer questions through this hook instead of a box or standard input: it
// gets the flags word and the full text and returns the bit of the chosen button.
// Questions that the confirm mode answers do not reach it.
using cMessageHook = std::function<int(int flags, const QString& text)>;
// Installs the hook (an empty one removes it) and returns the one it replaces.
cMessageHook SetMessageHook(cMessageHook hook);
// Tests watch the status texts that ShowStatusMessage and
// ShowStatusMessageResetProgress are given, before the window or console shows them.
using cStatusTextHook = std::function<void(const QString& text)>;
cStatusTextHook SetStatusTextHook(cStatusTextHook hook);
