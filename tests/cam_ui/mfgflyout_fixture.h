// A board editor window on a board file of the test's making, with its manufacturing
// fly-out, and a preview renderer that counts what it is asked to draw instead of
// drawing the board.
#pragma once

#include "Document/DocumentManager.h"
#include "cam_ui/flyoutsinterface.h"
#include "cam_ui/mfgflyout.h"
#include "cam_ui/mfgpreviewrenderer.h"
#include "commands/commands.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "model/o_drawin.h"
#include "scoped_setting.h"
#include "wait_until.h"

#include "processor/drill_board.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStateMachine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MfgFlyOutTest {

using namespace DrillBoardTest;

// What the renderer was asked to draw.
struct tRenderLog {
  struct tCall {
    char view; // 'T' top, 'B' bottom, 'D' drills
    QSize size;
    bool forExport;
    QRect region;
    bool silkscreenOnly;
  };
  std::vector<tCall> calls;
  // Each drawing also turns the drawing's "always vector font" over, as a renderer may.
  bool flipVectorFont = false;
  size_t Count(char view) const
  {
    size_t n = 0;
    for (const tCall& call : calls)
      n += call.view == view;
    return n;
  }
};

// Marks every row of the target with its own number in the red channel (modulo 256)
// and its hundreds in green, so that a test can tell which rows a picture was cut from.
class cSpyRenderer : public cPreviewRenderer {
public:
  explicit cSpyRenderer(std::shared_ptr<tRenderLog> log) : log(std::move(log)) {}
  void RenderTopView(oDrawing*, QImage& target, bool forExport, const QRect& region,
                     bool silkscreenOnly) override
  {
    Record('T', target, forExport, region, silkscreenOnly);
  }
  void RenderBottomView(oDrawing*, QImage& target, bool forExport, const QRect& region,
                        bool silkscreenOnly) override
  {
    Record('B', target, forExport, region, silkscreenOnly);
  }
  void RenderDrillView(oDrawing*, QImage& target, bool forExport) override
  {
    Record('D', target, forExport, QRect(), false);
  }

private:
  void Record(char view, QImage& target, bool forExport, const QRect& region, bool silkscreenOnly)
  {
    log->calls.push_back({view, target.size(), forExport, region, silkscreenOnly});
    for (int y = 0; y < target.height(); ++y) {
      const QRgb colour = qRgba(y % 256, y / 100, 0, 255);
      QRgb* line = reinterpret_cast<QRgb*>(target.scanLine(y));
      for (int x = 0; x < target.width(); ++x)
        line[x] = colour;
    }
  }
  std::shared_ptr<tRenderLog> log;
};

// A shown board editor on the board text, saved as "board.brd" in a folder of its own;
// the fly-out draws with the spy renderer unless told otherwise.
struct tFlyOutEditor {
  explicit tFlyOutEditor(const QString& boardText, bool spy = true) : window(wkBoard)
  {
    EXPECT_TRUE(folder.isValid());
    path = folder.filePath(QStringLiteral("board.brd"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(boardText.toUtf8());
    file.close();
    window.SetDocument(cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0));
    ClearCommandQueue(window.GetQueue());
    EXPECT_TRUE(window.GetDrawing() && window.GetDrawing()->GetBoard()) << "the board did not load";
    if (spy)
      FlyOut()->GetInterface()->SetRenderer(std::make_unique<cSpyRenderer>(log));
    window.resize(1100, 760);
    window.show();
    EXPECT_TRUE(ProcessEventsUntil([this]() {
      return window.GetFlyOutMachine()->isRunning() && Interface()->GetStateMachine()->isRunning();
    }));
  }
  cManufacturingFlyOut* FlyOut() const { return window.GetManufacturingFlyOut(); }
  cFlyOutsInterface* Interface() const { return FlyOut()->GetInterface(); }
  // Shows the fly-out as its button does and waits until its first picture is drawn.
  void Show()
  {
    window.ShowManufacturingFlyOut();
    ASSERT_TRUE(ProcessEventsUntil([this]() { return FlyOut()->isVisible(); }));
    Settle();
  }
  // Lets the preview machine finish its cycles.
  void Settle()
  {
    RunPast(50);
    ProcessEventsUntil([this]() {
      return Interface()->GetStateMachine()->configuration().contains(Interface()->GetIdleState());
    });
    RunPast(20);
  }
  // Runs the command text in the window and lets the window work off its queue.
  void Run(const QString& text)
  {
    window.slotCommand(text);
    ProcessEventsUntil([this]() { return window.IsQueueIdle(); });
  }

  cScopedSetting shown{"Mfg.ShowFlyOut", "1"};
  QTemporaryDir folder;
  QString path;
  std::shared_ptr<tRenderLog> log = std::make_shared<tRenderLog>();
  cEditorWindow window;
};

} // namespace MfgFlyOutTest
