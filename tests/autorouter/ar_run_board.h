// A small unrouted board in a file of its own, open in an editor window that is never
// shown, for the autorouter's job run and the AUTO command; and a routing variants
// dialog for the run that the test answers.
#pragma once

#include "Document/DocumentManager.h"
#include "autorouter/armain.h"
#include "autorouter/armain_run.h"
#include "commands/commands.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_windows.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_wire.h"
#include "optionvariables.h"
#include "dialog_driver.h"

#include "../model/board_file.h"
#include "ar_board_text.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ArRunBoard {

// Pairs of SMDs, one signal a pair, named as given, in rows of four pairs 10 mm apart
// inside an outline that leaves room to route around them; the first pad of a row lies
// left mm from the outline's left edge.
inline QString BoardText(const QStringList& signalNames, double left = 8)
{
  return BoardFileTest::BoardDocument([&](const QString& empty) {
    const int rows = (int(signalNames.size()) + 3) / 4;
    const double width = 42 + left, height = 10.0 * rows + 10;
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 ArOutlinePlainText(width, height));
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"S\">\n"
                                "<smd name=\"1\" x=\"0\" y=\"0\" dx=\"1\" dy=\"1\" layer=\"1\"/>\n"
                                "</package>\n</packages>\n</library>\n</libraries>\n"));
    QString elements = QStringLiteral("<elements>\n");
    QString signalText = QStringLiteral("<signals>\n");
    for (int i = 0; i < signalNames.size(); ++i) {
      const double x = left + 11.0 * (i % 4), y = 5 + 10.0 * (i / 4);
      // The second pad of a pair lies diagonally off, so that a route needs a bend.
      elements += QStringLiteral("<element name=\"A%1\" library=\"lib\" package=\"S\" value=\"\" x=\"%2\" y=\"%3\"/>\n"
                                 "<element name=\"B%1\" library=\"lib\" package=\"S\" value=\"\" x=\"%4\" y=\"%5\"/>\n")
                      .arg(i)
                      .arg(x)
                      .arg(y)
                      .arg(x + 6)
                      .arg(y + 3);
      signalText += QStringLiteral("<signal name=\"%1\">\n<contactref element=\"A%2\" pad=\"1\"/>\n"
                                   "<contactref element=\"B%2\" pad=\"1\"/>\n</signal>\n")
                        .arg(signalNames[i])
                        .arg(i);
    }
    body.replace(QLatin1String("<elements>\n</elements>\n"), elements + QStringLiteral("</elements>\n"));
    body.replace(QLatin1String("<signals>\n</signals>\n"), signalText + QStringLiteral("</signals>\n"));
    return body;
  });
}

// The board file in a folder of its own, open in an editor window.
class tArRunBoard
{
public:
  explicit tArRunBoard(const QStringList& signalNames = {QStringLiteral("GND"), QStringLiteral("VCC"),
                                                        QStringLiteral("DATA")},
                     const QString& fileName = QStringLiteral("small.brd"))
    : tArRunBoard(BoardText(signalNames), fileName, 0)
  {
  }
  // A board text of the test's own.
  tArRunBoard(const QString& text, const QString& fileName, int)
  {
    OptionVariables.groupDefault = false;
    path = dir.filePath(fileName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
      file.write(text.toUtf8());
    file.close();
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    window = std::make_unique<cEditorWindow>(wkBoard);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    canvas().SetSurfaceSize(1001, 1001);
    canvas().SetViewArea(0, 50 * 320000, 0, 50 * 320000);
  }
  ~tArRunBoard()
  {
    window->EndCommand(true);
    window.reset();
    OptionVariables.groupDefault = savedGroupDefault;
  }
  tArRunBoard(const tArRunBoard&) = delete;
  tArRunBoard& operator=(const tArRunBoard&) = delete;

  void Type(const QString& text) { TypeCommandLine(window.get(), text); }
  cDrawWindow& canvas() { return *window->GetDrawWindow(); }
  oDrawing* drawing() { return window->GetDrawing(); }
  oBoard* board() { return drawing()->GetBoard(); }
  oSignal* Signal(const QString& name) { return board()->FindSignal(name); }
  QString File(const QString& name) const { return dir.filePath(name); }
  // The board as its file would hold it.
  QString Text() { return drawing()->WriteString(); }

  // Wires of the signal on copper layers, and its airwires.
  int CopperWires(const QString& name)
  {
    int count = 0;
    ForEachChild(name, [&](const oWire& wire) { count += wire.GetLayer() >= 1 && wire.GetLayer() <= 16; });
    return count;
  }
  int Airwires(const QString& name)
  {
    int count = 0;
    ForEachChild(name, [&](const oWire& wire) { count += wire.IsAirWire(); });
    return count;
  }
  // The names of the files in the board's folder.
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }

  QTemporaryDir dir;
  QString path;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  void ForEachChild(const QString& name, const std::function<void(const oWire&)>& visit)
  {
    oSignal* signal = Signal(name);
    if (!signal)
      return;
    for (cObjectListIterator it(const_cast<cObjectList&>(signal->GetChildren())); oAny* child = it.Current();
         it.Next())
      if (const oWire* wire = child->ToWire())
        visit(*wire);
  }

  bool savedGroupDefault = OptionVariables.groupDefault;
};

// The routing variants dialog of a run, answered by the test: it starts the jobs when
// the run did not, waits until every job has ended, then selects the row and accepts or
// rejects as told.
class tAnsweredVariants : public cRunAutoVariants
{
public:
  struct tAnswer {
    bool accept = true;
    int row = 0;
    // Take the row of the job that routed most (the first of equals) instead of row.
    bool bestRow = false;
    uint32_t keepJobFiles = 0;
    // Filled in by the dialog.
    int built = 0;
    bool started = false;
    bool autoFinish = false;
    bool bgaMode = false;
    QStringList states;
    QList<double> routed;
    // The current variant draws on the board's canvas while the jobs run, as the
    // dialog's current row does.
    bool onCanvas = false;
  };

  tAnsweredVariants(QList<cAutoMain*>* jobs, bool started, bool autoFinish, bool bgaMode, tAnswer& answer,
                    cDrawWindow* canvas = nullptr)
    : jobs(jobs), answer(answer), canvas(canvas)
  {
    ++answer.built;
    answer.started = started;
    answer.autoFinish = autoFinish;
    answer.bgaMode = bgaMode;
  }
  void SetCurrentRow(int row) override
  {
    if (current && answer.onCanvas)
      current->SetRouterDrawWindow(nullptr);
    current = row >= 0 && row < jobs->size() ? jobs->at(row) : nullptr;
    if (current && answer.onCanvas)
      current->SetRouterDrawWindow(canvas);
  }
  void ConnectJob(cAutoMain*) override {}
  bool Execute() override
  {
    ProcessEventsUntil(
        [this] {
          for (cAutoMain* job : *jobs)
            if (job->GetState() != arsCompleted && job->GetState() != arsError)
              return false;
          return true;
        },
        120000);
    for (cAutoMain* job : *jobs) {
      answer.states << job->GetStateName();
      answer.routed << job->GetRoutedPercent();
    }
    if (answer.bestRow)
      for (int i = 0; i < answer.routed.size(); ++i)
        if (answer.routed[i] > answer.routed[answer.row])
          answer.row = i;
    SetCurrentRow(answer.row);
    if (current && answer.onCanvas)
      current->SetRouterDrawWindow(nullptr);
    return answer.accept;
  }
  uint32_t KeepJobFiles() const override { return answer.keepJobFiles; }
  cAutoMain* CurrentJob() const override { return current; }

private:
  QList<cAutoMain*>* jobs;
  tAnswer& answer;
  cDrawWindow* canvas;
  cAutoMain* current = nullptr;
};

// Puts the answered dialog in for its lifetime.
class tAnsweredRun
{
public:
  tAnsweredRun()
  {
    previous = SetRunAutoDialogFactory(
        [this](cDrawWindow* canvas, QList<cAutoMain*>* jobs, bool started, bool autoFinish, bool bgaMode) {
          return std::make_unique<tAnsweredVariants>(jobs, started, autoFinish, bgaMode, answer, canvas);
        });
  }
  ~tAnsweredRun() { SetRunAutoDialogFactory(previous); }
  tAnsweredRun(const tAnsweredRun&) = delete;
  tAnsweredRun& operator=(const tAnsweredRun&) = delete;

  tAnsweredVariants::tAnswer answer;

private:
  tRunAutoDialogFactory previous;
};

} // namespace ArRunBoard
