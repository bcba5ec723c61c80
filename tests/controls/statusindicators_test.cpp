// The status-bar indicators of the editor windows, the autorouter job indicator with
// its job files, and the notification banner.
#include "u_ctrl/statusindicators.h"

#include "autorouter/jobfiles.h"
#include "control_windows.h"
#include "controls/iconset.h"
#include "dialog_driver.h"
#include "editor/editorwindow.h"
#include "editor/editorwindows.h"
#include "message_answers.h"
#include "messages.h"
#include "model/o_drawin.h"
#include "process_runner.h"
#include "qt_print.h"
#include "u_ctrl/annotationindicator.h"
#include "u_ctrl/bannernotification.h"
#include "u_ctrl/toolbar.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimerEvent>

#include <gtest/gtest.h>

using namespace ControlWindows;

namespace {

// QLabel gives a null pointer when it has no picture; the null image returned for it lets a test
// ask isNull instead of following the pointer.
QImage Shown(const QLabel& label)
{
  const QPixmap* pixmap = label.pixmap();
  return pixmap ? pixmap->toImage() : QImage();
}

// Renders the expected picture at the tool bars' shared icon size. The tests compare whole images,
// so an indicator has to use the same size and the same mode to be equal.
QImage IconImage(const char* key, QIcon::Mode mode)
{
  const int size = cToolBar::GetSharedIconSize();
  return GetSvgIcon(QLatin1String(key)).pixmap(size, size, mode).toImage();
}

// Two null images compare equal, so without a loaded icon set a picture comparison could pass with
// nothing drawn. The assertion stops the test before that.
class Indicators : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(LoadIconSet()); }
};

}  // namespace

TEST_F(Indicators, AnnotationStatesPictureAndTooltip)
{
  cAnnotationIndicator indicator;
  EXPECT_TRUE(indicator.isHidden()) << "nothing is drawn before the first state";
  struct tCase {
    int state;
    QIcon::Mode mode;
    const char* tip;
  };
  // States 1 to 4 have a tooltip each. Anything else, here 0, 7 and -1, falls back to the greyed
  // picture and "not available".
  const tCase cases[] = {
      {1, QIcon::Active, "f/b annotation is active"},
      {2, QIcon::Normal, "f/b annotation is not possible"},
      {3, QIcon::Selected, "f/b annotation is not active"},
      {4, QIcon::Selected, "f/b annotation has been severed"},
      {0, QIcon::Disabled, "f/b annotation is not available"},
      {7, QIcon::Disabled, "f/b annotation is not available"},
      {-1, QIcon::Disabled, "f/b annotation is not available"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.state);
    indicator.SetState(c.state);
    EXPECT_FALSE(indicator.isHidden());
    EXPECT_EQ(indicator.toolTip(), QLatin1String(c.tip));
    EXPECT_EQ(indicator.GetIconMode(), c.mode);
    const QImage image = Shown(indicator);
    // Checked before the comparison, since a null image would equal another null image.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image, IconImage("Annotation", c.mode));
  }
  // The pictures that tell the states apart.
  indicator.SetState(3);
  // The loop showed that each state uses its mode, but two modes could still render alike. These
  // images are compared with each other: 3 and 4 must match, so only the tooltip tells them apart,
  // while 1 and 2, 2 and 3, and 2 and 7 must differ.
  const QImage notActive = Shown(indicator);
  indicator.SetState(4);
  EXPECT_EQ(Shown(indicator), notActive) << "severed looks like not active";
  indicator.SetState(1);
  const QImage active = Shown(indicator);
  indicator.SetState(2);
  const QImage plain = Shown(indicator);
  indicator.SetState(7);
  const QImage grey = Shown(indicator);
  EXPECT_NE(active, plain);
  EXPECT_NE(plain, notActive);
  EXPECT_NE(grey, plain);
}

TEST_F(Indicators, ManagedStatesFromTheWindow)
{
  tLibraryWindow library;
  cManagedIndicator* indicator = library->GetManagedIndicator();
  ASSERT_TRUE(indicator);
  EXPECT_TRUE(indicator->isHidden());
  struct tCase {
    bool managed;
    bool locallyModified;
    int state;
    const char* tip;
    const char* icon;  // null: no picture
  };
  // The modified flag counts only for a managed library: managed and modified gives state 2, but
  // modified alone gives 0, the same as neither. The fourth row returns to managed after a row
  // without a picture, so the picture has to come back.
  const tCase cases[] = {
      {true, false, 1, "Managed", "Managed"},
      {true, true, 2, "Managed draft (locally modified)", "ManagedDraft"},
      {false, true, 0, "Not managed", nullptr},
      {true, false, 1, "Managed", "Managed"},
      {false, false, 0, "Not managed", nullptr},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.managed << c.locallyModified);
    // Emitted on the window and not set on the indicator, so the connection between the two is
    // tested as well.
    emit library->IsManagedChanged(c.managed, c.locallyModified);
    EXPECT_EQ(indicator->GetState(), c.state);
    EXPECT_FALSE(indicator->isHidden()) << "once shown it stays";
    EXPECT_EQ(indicator->toolTip(), QLatin1String(c.tip));
    if (c.icon)
      EXPECT_EQ(Shown(*indicator), IconImage(c.icon, QIcon::Normal));
    else
      EXPECT_TRUE(Shown(*indicator).isNull());
  }
  // A state outside 0 to 2 is shown like 0, with the same tooltip and no picture.
  indicator->SetState(9);
  EXPECT_EQ(indicator->toolTip(), QStringLiteral("Not managed"));
  EXPECT_TRUE(Shown(*indicator).isNull());
}

TEST_F(Indicators, ModifiedStartsGreyedAndFollowsTheUndoLog)
{
  tBoardWindow board;
  cStatusIndicator* indicator = board->GetModifiedIndicator();
  ASSERT_TRUE(indicator);
  // Unlike the annotation and managed indicators, this one is visible before any state arrives;
  // the greyed picture stands for an unmodified drawing.
  EXPECT_FALSE(indicator->isHidden());
  EXPECT_EQ(indicator->toolTip(), QStringLiteral("Drawing is unmodified"));
  EXPECT_EQ(Shown(*indicator), IconImage("Modified", QIcon::Disabled));

  board->slotUndoStateChanged(true, false, true);
  EXPECT_EQ(indicator->toolTip(), QStringLiteral("Drawing was modified"));
  EXPECT_EQ(Shown(*indicator), IconImage("Modified", QIcon::Normal));
  // If both modes rendered alike, the picture checks around this line could not tell modified from
  // unmodified.
  EXPECT_NE(IconImage("Modified", QIcon::Normal), IconImage("Modified", QIcon::Disabled));

  board->slotUndoStateChanged(false, true, false);
  EXPECT_EQ(indicator->toolTip(), QStringLiteral("Drawing is unmodified"));
  EXPECT_EQ(Shown(*indicator), IconImage("Modified", QIcon::Disabled));
}

TEST_F(Indicators, StatusBarOrder)
{
  tBoardWindow board;
  const QWidget* annotation = board->GetAnnotationIndicator();
  const QWidget* managed = board->GetManagedIndicator();
  const QWidget* modified = board->GetModifiedIndicator();
  const QWidget* router = board->GetAutorouterIndicator();
  ASSERT_TRUE(annotation && managed && modified && router);
  const QWidget* bar = board->statusBar();
  ASSERT_EQ(annotation->parentWidget(), bar);
  // QObject keeps children in the order they were added, so walking them gives the order in which
  // the indicators entered the bar. Other children are skipped, and an indicator with another
  // parent would be missing from the list and fail the comparison.
  QList<const QWidget*> order;
  for (QObject* child : bar->children())
    if (child == annotation || child == managed || child == modified || child == router)
      order << static_cast<const QWidget*>(child);
  EXPECT_EQ(order, (QList<const QWidget*>{annotation, managed, modified, router}));
}

// ---- Autorouter jobs ----

TEST(AutorouterJobFiles, OnlyTheBoardsOwnJobFilesAreListed)
{
  // The extension comes last and has a default, so only the row about statistics files needs to
  // name one.
  struct tCase {
    const char* board;
    QStringList files;
    QStringList listed;
    const char* extension = ".job";
  };
  // A file belongs to a board if its name is the board's name without its last suffix, then an
  // underscore, anything or nothing, and the extension. For "my board.brd" the start is "my
  // board_": "my board_.job" counts, "my board.job" lacks the underscore, "my_board_1.job" differs
  // at the blank, and ".JOB" differs in case. The characters *, ? and [ ] in a board's name stand
  // for themselves, and "v1.2.brd" keeps "v1.2".
  const tCase cases[] = {
      {"my board.brd",
       {"my board_1.job", "my_board_1.job", "my board_.job", "my board_2.job.bak", "my board.job", "my board_3.JOB"},
       {"my board_.job", "my board_1.job"}},
      {"a*.brd", {"abc_1.job", "a_1.job", "a*_2.job"}, {"a*_2.job"}},
      {"b?.brd", {"bc_1.job", "b?_1.job"}, {"b?_1.job"}},
      {"c[1].brd", {"c1_1.job", "c[1]_x.job"}, {"c[1]_x.job"}},
      {"v1.2.brd", {"v1.2_1.job", "v1_1.job"}, {"v1.2_1.job"}},
      {"none.brd", {"other_1.job"}, {}},
      // The per-job statistics files of a board are found the same way.
      {"my board.brd",
       {"my board_01.pro", "my board_00.pro", "my board.pro", "my_board_00.pro", "my board_00.job", "board_00.pro"},
       {"my board_00.pro", "my board_01.pro"},
       ".pro"},
      // Sorted by name ignoring case.
      {"x.brd", {"x_b.job", "x_A.job", "x_C.job"}, {"x_A.job", "x_b.job", "x_C.job"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.board);
    // Each row has a folder of its own, as the two "my board.brd" rows would otherwise see each
    // other's files.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : c.files) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    // The lists are compared with their order. For "x.brd" a sort that minds case would put x_C
    // before x_b.
    EXPECT_EQ(ListJobFiles(folder.filePath(QLatin1String(c.board)), QLatin1String(c.extension)), c.listed);
  }
  // No board path and a folder that does not exist both give an empty list, so a caller needs no
  // check beforehand.
  EXPECT_TRUE(ListJobFiles(QString()).isEmpty());
  EXPECT_TRUE(ListJobFiles(QStringLiteral("/nonexistent-folder-of-kelvo/x.brd")).isEmpty());
}

// Drives the indicator of a real board window with events sent by hand, so that no test waits for
// the timer or needs a mouse. The job files lie in a temporary folder that the drawing's path
// points into.
class AutorouterIndicator : public Indicators {
protected:
  void SetUp() override
  {
    Indicators::SetUp();
    ASSERT_TRUE(folder.isValid());
    indicator = board->GetAutorouterIndicator();
    ASSERT_TRUE(indicator);
  }
  // Only the drawing's path is set; no board file is written, as the job files are found by name
  // alone.
  void Name(const char* board_name) { board->GetDrawing()->SetFilePath(folder.filePath(QLatin1String(board_name))); }
  // The files stay empty, since these tests depend on their names and not on their content.
  void Make(const QStringList& names)
  {
    for (const QString& name : names) {
      QFile file(folder.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
  bool Exists(const char* name) const { return QFileInfo::exists(folder.filePath(QLatin1String(name))); }
  // Without an argument the event carries the indicator's own timer id and so counts as its poll.
  // sendEvent returns after the event was handled, so the result can be checked at once.
  void Tick(int id = -1)
  {
    QTimerEvent event(id < 0 ? indicator->GetTimerId() : id);
    QCoreApplication::sendEvent(indicator, &event);
  }
  // Also handled before it returns: a question raised by the press has been answered by the time
  // the test goes on. The answer must therefore be set up before the press.
  void Press(Qt::MouseButton button)
  {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(2, 2), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(indicator, &event);
  }

  // Declared before the board, so the folder is still there while the window is destroyed.
  QTemporaryDir folder;
  tIcons icons;
  tBoardWindow board;
  cAutorouterIndicator* indicator = nullptr;
};

TEST_F(AutorouterIndicator, ShownOnATickWhileJobFilesOfTheBoardLie)
{
  EXPECT_EQ(indicator->toolTip(), QStringLiteral("Autorouter job pending"));
  EXPECT_TRUE(indicator->IsEnabledForJobs()) << "the board window enables it";
  EXPECT_NE(indicator->GetTimerId(), 0);
  EXPECT_EQ(Shown(*indicator), IconImage("Auto", QIcon::Normal));
  // The picture, the tooltip and the timer are ready from the start, but only a tick makes the
  // indicator visible.
  EXPECT_TRUE(indicator->isHidden());

  Name("my board.brd");
  Make({"my board_1.job", "my_board_1.job"});
  Tick(indicator->GetTimerId() + 1000);
  EXPECT_TRUE(indicator->isHidden()) << "another timer is not the poll";
  Tick();
  EXPECT_FALSE(indicator->isHidden());
  // Being shown takes both the state and a job file. "my board_1.job" lies there throughout, yet
  // the tick after SetState(false) hides the indicator and the tick after SetState(true) shows it
  // again.
  indicator->SetState(false);
  EXPECT_FALSE(indicator->isHidden()) << "the next tick decides";
  Tick();
  EXPECT_TRUE(indicator->isHidden());
  indicator->SetState(true);
  Tick();
  EXPECT_FALSE(indicator->isHidden());
}

TEST_F(AutorouterIndicator, EndJobDeletesOnlyTheBoardsJobFiles)
{
  Name("my board.brd");
  Make({"my board_1.job", "my board_2.job", "my_board_1.job"});
  Tick();
  ASSERT_FALSE(indicator->isHidden());
  cMessageAnswers answers;
  // mbNo is the answer behind the button "End Job", the one that deletes; mbYes evaluates.
  answers.Answer(mbNo);
  Press(Qt::RightButton);
  ASSERT_EQ(answers.Messages().size(), 1);
  EXPECT_EQ(answers.Messages().first().flags, mkWarning | mbYes | mbNo | mbCancel);
  EXPECT_TRUE(answers.Messages().first().text.startsWith(
      QStringLiteral("There is data available from the recent Autorouter job.\n\n")));
  EXPECT_FALSE(Exists("my board_1.job"));
  EXPECT_FALSE(Exists("my board_2.job"));
  EXPECT_TRUE(Exists("my_board_1.job")) << "the blank must be a blank";
  EXPECT_FALSE(indicator->isHidden()) << "until the next tick";
  Tick();
  EXPECT_TRUE(indicator->isHidden());
  // Ending the job must not start an evaluation as well.
  EXPECT_EQ(board->evaluations, 0);
}

TEST_F(AutorouterIndicator, AWildcardInTheBoardsNameFindsNoOtherBoardsJobs)
{
  // Read as a pattern, "a*" followed by an underscore would match "abc_1.job", which belongs to
  // another board.
  Name("a*.brd");
  Make({"abc_1.job"});
  Tick();
  EXPECT_TRUE(indicator->isHidden());
  cMessageAnswers answers;
  // The deleting answer is ready in case the press asks, so the file has to survive even then.
  answers.Answer(mbNo);
  Press(Qt::LeftButton);
  EXPECT_TRUE(Exists("abc_1.job"));
}

TEST_F(AutorouterIndicator, ButtonsAndAnswers)
{
  Name("b.brd");
  Make({"b_1.job"});
  struct tCase {
    const char* name;
    Qt::MouseButton button;
    int answer;
    int questions;
    int evaluations;
  };
  // Only mbYes starts an evaluation, and neither cancelling nor closing the box, answer 0, does
  // anything. The back button asks nothing at all; its row offers mbNo, so a question raised by
  // mistake would delete the file and be noticed.
  const tCase cases[] = {
      {"left, Evaluate", Qt::LeftButton, mbYes, 1, 1},
      {"middle, Cancel", Qt::MiddleButton, mbCancel, 1, 0},
      {"closed", Qt::RightButton, 0, 1, 0},
      {"back button", Qt::BackButton, mbNo, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    cMessageAnswers answers;
    answers.Answer(c.answer);
    // The count belongs to the window, which all rows share, so it starts from zero for each.
    board->evaluations = 0;
    Press(c.button);
    EXPECT_EQ(answers.Messages().size(), c.questions);
    EXPECT_EQ(board->evaluations, c.evaluations);
    // No row may delete the file, and the next row relies on it being there.
    EXPECT_TRUE(Exists("b_1.job"));
  }
  // A board window without a drawing file has no jobs to end.
  Name("");
  cMessageAnswers answers;
  answers.Answer(mbNo);
  Press(Qt::LeftButton);
  EXPECT_TRUE(Exists("b_1.job"));
  Tick();
  EXPECT_TRUE(indicator->isHidden());
}

TEST_F(AutorouterIndicator, TheBoxNamesItsButtons)
{
  Name("c.brd");
  Make({"c_1.job"});
  cModalDriver driver;
  QStringList texts;
  QString title;
  QString defaultText;
  QString escapeText;
  // Queued before the press, because the press does not return until the box is closed. What the
  // box shows is copied into the locals above, which are compared after it has gone.
  driver.Queue([&](QWidget* dialog) {
    auto* box = qobject_cast<QMessageBox*>(dialog);
    ASSERT_TRUE(box);
    title = box->windowTitle();
    for (QAbstractButton* button : box->buttons())
      texts << button->text();
    // Either button may be missing; the text then stays empty and the comparison below fails
    // instead of a null pointer being followed.
    defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
    escapeText = box->escapeButton() ? box->escapeButton()->text() : QString();
    EXPECT_EQ(box->parentWidget(), nullptr);
    ClickButton(dialog, QStringLiteral("End Job"));
  });
  Press(Qt::LeftButton);
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_EQ(title, QStringLiteral("Warning"));
  // Sorted, so that the check does not depend on the order in which the box lists its buttons.
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"Cancel", "End Job", "Evaluate"}));
  EXPECT_EQ(defaultText, QStringLiteral("Evaluate"));
  EXPECT_EQ(escapeText, QStringLiteral("Cancel"));
  EXPECT_FALSE(Exists("c_1.job"));
}

// ---- Banner ----

namespace {

// Writes both signals of the banner into one list in the order they come. Comparing the whole list
// thus also shows that the other signal was not sent.
struct tBanner {
  tBanner()
  {
    QObject::connect(&banner, &cBannerNotification::BannerHidden, [this] { told << QStringLiteral("hidden"); });
    QObject::connect(&banner, &cBannerNotification::DoAction,
                     [this](const QString& action) { told << QStringLiteral("action ") + action; });
  }
  // Looked up among the banner's children, the check box by its type and the close button by its
  // object name. Both give null if there is no such child, so the first test asserts them before
  // use.
  QCheckBox* box() const { return banner.findChild<QCheckBox*>(); }
  QPushButton* close() const { return banner.findChild<QPushButton*>(QStringLiteral("BannerCloseButton")); }

  cBannerNotification banner;
  QStringList told;
};

}  // namespace

TEST(BannerNotification, PartsAsTheStyleSheetFindsThem)
{
  const tBanner b;
  EXPECT_TRUE(b.banner.isHidden());
  // Equal limits fix the height at 30, so even a wrapped message cannot make the banner grow.
  EXPECT_EQ(b.banner.minimumHeight(), 30);
  EXPECT_EQ(b.banner.maximumHeight(), 30);
  const QLabel* label = b.banner.GetMessageLabel();
  EXPECT_EQ(label->objectName(), QStringLiteral("LightBlueBackground"));
  EXPECT_EQ(label->alignment(), Qt::AlignCenter);
  EXPECT_TRUE(label->wordWrap());
  ASSERT_TRUE(b.box());
  // The label and the check box share one object name, so a single rule for that name in a style
  // sheet reaches both.
  EXPECT_EQ(b.box()->objectName(), QStringLiteral("LightBlueBackground"));
  EXPECT_EQ(b.box()->text(), QStringLiteral("Don't show again"));
  EXPECT_TRUE(b.box()->font().italic());
  ASSERT_TRUE(b.close());
  EXPECT_TRUE(b.close()->text().isEmpty());
  EXPECT_TRUE(b.close()->isFlat());
  EXPECT_EQ(b.close()->maximumWidth(), 20);
}

TEST(BannerNotification, MessagesShowAndHideIt)
{
  struct tCase {
    const char* text;
    bool withBox;
    bool shown;
    bool boxShown;
  };
  // The text alone decides whether the banner shows, and the flag alone whether the box does. In
  // the third row the text is empty and the flag set: the banner is hidden while the box is not.
  const tCase cases[] = {
      {"Library updated", true, true, true},
      {"Library updated", false, true, false},
      {"", true, false, true},
      {"A <a href=\"open\">link</a>", false, true, false},
      {"", false, false, false},
  };
  // One banner serves all rows, so each message has to undo what the one before it set.
  tBanner b;
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " " << c.withBox);
    b.banner.SetMessage(QLatin1String(c.text), c.withBox);
    EXPECT_EQ(!b.banner.isHidden(), c.shown);
    // isHidden tells the box's own state, even while the banner around it is hidden.
    EXPECT_EQ(!b.box()->isHidden(), c.boxShown);
    EXPECT_EQ(b.banner.GetMessageLabel()->text(), QLatin1String(c.text));
  }
  // The third and fifth rows hid the banner through an empty text, and even that sends no
  // BannerHidden.
  EXPECT_TRUE(b.told.isEmpty()) << "setting a message tells nothing";
  EXPECT_FALSE(b.banner.IsDontShowAgainChecked());
  b.box()->setChecked(true);
  EXPECT_TRUE(b.banner.IsDontShowAgainChecked());
}

TEST(BannerNotification, ALinkActsAndTheCloseButtonTellsItWasHidden)
{
  tBanner b;
  b.banner.SetMessage(QStringLiteral("New version: <a href=\"update\">update</a>"), true);
  // Stands for a click on the link; the label passes on the link's target, "update", which becomes
  // the action.
  emit b.banner.GetMessageLabel()->linkActivated(QStringLiteral("update"));
  EXPECT_TRUE(b.banner.isHidden());
  // The link hides the banner too, but only the action is told, not "hidden".
  EXPECT_EQ(b.told, QStringList{"action update"});

  b.told.clear();
  // Also brings back the banner that the link has hidden, so the close button has something to
  // close.
  b.banner.SetMessage(QStringLiteral("Read only"), true);
  b.close()->click();
  EXPECT_TRUE(b.banner.isHidden());
  EXPECT_EQ(b.told, QStringList{"hidden"});
}
