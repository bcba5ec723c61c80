// A question that a typed command raises takes the keyboard from the command line while
// it is open; when it closes, the next typed line must go to the command line again and
// not, as key strokes, to the drawing area.
#include "library_window.h"

#include "application_sheet.h"
#include "dialog_driver.h"

#include "editor/currentwindow.h"
#include "editor/editorwindow.h"
#include "messages.h"
#include "geometry/units.h"
#include "model/o_grid.h"
#include "u_ctrl/commandline.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

// As "A first design" does with R0805: EDIT of a footprint the library lacks asks whether to create
// it, and after Yes the footprint's first typed command works without a click.
TEST(QuestionFocus, TheCommandLineKeepsTheFocusWhenTheQuestionItRaisedCloses)
{
  const tApplicationSheet sheet;
  tLibraryWindow lbr;
  ASSERT_TRUE(lbr.window);
  ASSERT_EQ(lbr.library()->FindPackage(QStringLiteral("NEWFP")), nullptr);
  cCommandLine* line = lbr.window->GetCommandLineBar()->GetCommandLine();
  lbr.window->show();
  lbr.window->activateWindow();
  ASSERT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); }));
  ASSERT_TRUE(line->IsActive());

  const struct {
    const char* what;
    QMessageBox::StandardButton answer;
    bool created;
  } cases[] = {
      {"No", QMessageBox::No, false},
      {"Yes", QMessageBox::Yes, true},
  };
  // The box a program with windows shows; the offscreen platform would ask on the
  // console instead.
  const cMessageHook previous = SetMessageHook([](int flags, const QString& text) {
    QMessageBox* box = BuildMessageBox(flags, text, false, GetDialogParent());
    box->exec();
    QAbstractButton* clicked = box->clickedButton();
    const int answer = clicked ? int(box->standardButton(clicked)) : 0;
    delete box;
    return answer;
  });
  for (const auto& c : cases) {
    cModalDriver driver;
    QString question;
    driver.Queue([&c, &question](QWidget* dialog) {
      auto* box = qobject_cast<QMessageBox*>(dialog);
      ASSERT_NE(box, nullptr);
      question = box->text();
      ASSERT_NE(box->button(c.answer), nullptr);
      box->button(c.answer)->click();
    });
    TypeText(line, QStringLiteral("EDIT NEWFP.fpt"));
    PressKey(line, Qt::Key_Return);
    ASSERT_TRUE(ProcessEventsUntil([&driver] { return driver.Handled() == 1; })) << c.what;
    EXPECT_EQ(question, QStringLiteral("Create new footprint 'NEWFP'?"));
    ProcessEventsUntil([&lbr, &c] {
      return (lbr.library()->FindPackage(QStringLiteral("NEWFP")) != nullptr) == c.created;
    });
    ASSERT_EQ(lbr.library()->FindPackage(QStringLiteral("NEWFP")) != nullptr, c.created) << c.what;
    EXPECT_TRUE(ProcessEventsUntil([line] { return line->hasFocus(); })) << c.what << ": focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_TRUE(line->IsActive()) << c.what;
  }

  SetMessageHook(previous);

  // The next line typed where the keyboard now is reaches the footprint.
  QWidget* typedInto = QApplication::focusWidget();
  ASSERT_NE(typedInto, nullptr);
  TypeText(typedInto, QStringLiteral("GRID MM 0.25"));
  PressKey(typedInto, Qt::Key_Return);
  EXPECT_TRUE(ProcessEventsUntil([&lbr] {
    return lbr.drawing()->GetGrid().GetUnitDist() == unitMm && lbr.drawing()->GetGrid().GetDistance() == 0.25;
  }));
  EXPECT_NE(lbr.drawing()->GetCurrentPackage(), nullptr);
}
