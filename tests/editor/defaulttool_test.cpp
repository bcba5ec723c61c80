// The default tool of a board window, dragged with the mouse as a user does: on empty
// board area it draws the selection rectangle while the button is held; started on a
// part it moves the part, and neither drag says that a group is empty.
#include "application_sheet.h"
#include "../application/window_cleanup.h"
#include "commands/commands.h"
#include "dialog_driver.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "optionvariables.h"
#include "scoped_setting.h"
#include "screenshot.h"
#include "status_texts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

namespace DefaultToolTest {

constexpr double InternalPerMm = 320000.0;

class DefaultTool : public ::testing::Test {
protected:
  void SetUp() override
  {
    CloseEditorWindowsAndPanel();
    ASSERT_TRUE(folder.isValid());
    OptionVariables.groupDefault = true;
    const QString path = folder.filePath(QStringLiteral("drag.brd"));
    ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd"))));
    window = OpenFileEditorWindow(path);
    ASSERT_NE(window, nullptr);
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    TypeCommandLine(window, QStringLiteral("GRID MM; WINDOW FIT;"));
    QApplication::processEvents();
    answers.Clear();
  }
  void TearDown() override
  {
    CloseEditorWindowsAndPanel();
    // The inspector's pages of the selection, let go while the window closed, go now:
    // the style sheet's end would reach them after their objects went.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OptionVariables.groupDefault = savedGroupDefault;
  }
  cDrawWindow* Canvas() const { return window->GetDrawWindow(); }
  // The surface pixel of a point given in millimetres.
  QPoint Pixel(double x, double y) const
  {
    cDrawWindow* canvas = Canvas();
    return QPoint(int(std::lround(canvas->WorldToPixelX(x * InternalPerMm))) - canvas->GetHorizontalPosition(),
                  int(std::lround(canvas->WorldToPixelY(y * InternalPerMm))) - canvas->GetVerticalPosition());
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, const QPoint& at)
  {
    QWidget* surface = Canvas()->GetSurface();
    QMouseEvent event(type, QPointF(at), QPointF(at), QPointF(surface->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(surface, &event);
    window->ProcessEvents();
    QApplication::processEvents();
  }
  // Presses at from and moves the held button to to in steps, as a hand does.
  void PressAndDrag(const QPoint& from, const QPoint& to)
  {
    // A press while the window's activation guard runs would only activate it.
    ProcessEventsUntil([this] { return !window->IsActivationGuardRunning(); });
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, from);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
      Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, from + (to - from) * i / steps);
  }
  QString StatusLine() const
  {
    auto* label = window->findChild<QLabel*>(QStringLiteral("StatusMessage"));
    return label ? label->text() : QString();
  }
  // The pixels of the canvas that differ between two pictures within the box.
  static int Changed(const QImage& before, const QImage& after, const QRect& box)
  {
    int count = 0;
    const QRect inside = box.intersected(before.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        count += before.pixel(x, y) != after.pixel(x, y);
    return count;
  }

  tApplicationSheet sheet;
  QTemporaryDir folder;
  cScopedSetting project{QStringLiteral("Project.Dir"), folder.path()};
  cMessageAnswers answers;
  cStatusTexts status;
  cEditorWindow* window = nullptr;
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace DefaultToolTest

using DefaultToolTest::DefaultTool;

// Empty board area right of the parts: the rectangle follows the pointer while the
// button is held, and the release selects what it encloses.
TEST_F(DefaultTool, DraggingOnEmptyBoardDrawsTheSelectionRectangle)
{
  const QPoint from = Pixel(70, 8), to = Pixel(88, 18);
  const QImage before = Canvas()->GetSurface()->grab().toImage();
  PressAndDrag(from, to);
  const QImage during = SaveScreenshot(Canvas()->GetSurface(), QStringLiteral("default_tool_drag_rectangle"));
  // The outline just outside the rectangle's edges changed; the middle of it did not.
  const QRect box = QRect(from, to).normalized();
  const QRect outline = box.adjusted(-5, -5, 5, 5);
  const int edge = Changed(before, during, QRect(outline.left(), outline.top() - 2, outline.width(), 5)) +
                   Changed(before, during, QRect(outline.left() - 2, outline.top(), 5, outline.height()));
  EXPECT_GT(edge, (box.width() + box.height()) / 2) << "the rectangle is drawn while dragging";
  EXPECT_LT(Changed(before, during, box.adjusted(8, 8, -8, -8)), box.width() * box.height() / 20);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
  EXPECT_FALSE(status.texts.contains(QStringLiteral("Group is empty!"))) << status.texts.join('|').toStdString();
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  // The outline goes with the release.
  EXPECT_LT(Changed(before, Canvas()->GetSurface()->grab().toImage(), outline.adjusted(-3, -3, 3, 3)), edge / 4);
  // Around R1 the release selects it.
  PressAndDrag(Pixel(14, 53), Pixel(26, 66));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Pixel(26, 66));
  oElement* resistor = window->GetDrawing()->GetBoard()->FindElement(QStringLiteral("R1"));
  ASSERT_NE(resistor, nullptr);
  EXPECT_TRUE(resistor->HasFlags(ofSelected)) << "the area's part is selected";
}

// A part's body, away from its pads and origin, picks nothing: the drag is the
// rectangle's, and the rectangle that holds no part's origin leaves nothing selected
// without a word of an empty group.
TEST_F(DefaultTool, DraggingFromAPartsBodySaysNothingOfAnEmptyGroup)
{
  oElement* header = window->GetDrawing()->GetBoard()->FindElement(QStringLiteral("J1"));
  ASSERT_NE(header, nullptr);
  int32_t x0 = 0, y0 = 0;
  header->GetCenter(x0, y0);
  PressAndDrag(Pixel(58.9, 41.3), Pixel(64.9, 44.3));
  SaveScreenshot(window, QStringLiteral("default_tool_drag_part"));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Pixel(64.9, 44.3));
  EXPECT_FALSE(status.texts.contains(QStringLiteral("Group is empty!"))) << status.texts.join('|').toStdString();
  EXPECT_FALSE(StatusLine().contains(QStringLiteral("Group is empty!"))) << StatusLine().toStdString();
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  int32_t x1 = 0, y1 = 0;
  header->GetCenter(x1, y1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);
  // A GROUP the user chose still says that its area held nothing.
  OptionVariables.groupDefault = false;
  status.texts.clear();
  TypeCommandLine(window, QStringLiteral("GROUP (64 8) (70 8) (70 12) (64 8);"));
  EXPECT_TRUE(status.texts.contains(QStringLiteral("Group is empty!"))) << status.texts.join('|').toStdString();
}
