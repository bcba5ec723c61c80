// The CAM processor window as its controller drives it, for the tests of the window and
// of its job tree: jobs loaded the way the controller loads them, the units the
// controller hands back, and a record of every request the window makes.
#pragma once

#include "cam_ui/UI/gerberjobdetailswidget.h"
#include "cam_ui/UI/treewidgetitem/container/jsonjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/job.h"
#include "cam_ui/camexportwidget.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "cam_ui/ui_camexportwidget.h"
#include "file_contents.h"
#include "json_object.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

class oDrawing;

namespace CamWindowTest {

// Every emission of one of the window's signals, with its arguments.
template <typename... Args> using tCalls = std::shared_ptr<std::vector<std::tuple<std::decay_t<Args>...>>>;

template <typename... Args>
tCalls<Args...> Spy(CAMExportWidget* window, void (CAMExportWidget::*signal)(Args...))
{
  auto calls = std::make_shared<std::vector<std::tuple<std::decay_t<Args>...>>>();
  QObject::connect(window, signal, window, [calls](Args... args) { calls->emplace_back(args...); });
  return calls;
}

using CamTestJson::Json;

// What the user's typing does: each character a key press, so the field's validator
// refuses what cannot lead to a match and only accepted keys emit textEdited.
inline void TypeInto(QLineEdit* line, const QString& text)
{
  for (const QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(line, &press);
  }
}

inline void EraseLastCharacter(QLineEdit* line)
{
  line->end(false);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(line, &press);
}

// What a user's pick in a list does: the index changes, then the list tells both
// forms of activated, also when the entry was already shown.
inline void PickEntry(QComboBox* box, int index)
{
  box->setCurrentIndex(index);
  QMetaObject::invokeMethod(box, "activated", Q_ARG(int, index));
  QMetaObject::invokeMethod(box, "activated", Q_ARG(QString, box->itemText(index)));
}

inline void PickText(QComboBox* box, const char* text)
{
  const int index = box->findText(QLatin1String(text));
  ASSERT_GE(index, 0) << box->objectName().toStdString() << " " << text;
  PickEntry(box, index);
}

// The pane's control of that object name; a failure when it has none.
template <typename Control> Control* FindIn(const QWidget* pane, const char* name)
{
  Control* control = pane->findChild<Control*>(QLatin1String(name));
  EXPECT_NE(control, nullptr) << name;
  return control;
}

inline QString Compact(const QJsonObject& object)
{
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The job's group of the type, or an empty object.
inline QJsonObject GroupOf(const QJsonObject& job, const QString& type)
{
  for (const QJsonValue& group : job.value(QLatin1String("outputs")).toArray())
    if (group.toObject().value(QLatin1String("output_type")).toString() == type)
      return group.toObject();
  return QJsonObject();
}

inline QJsonObject Template(const QString& name)
{
  return QJsonDocument::fromJson(ReadFileBytes(QStringLiteral(":/cam/job_templates/") + name)).object();
}

// The converter of a unit name as the controller makes it; none for other names.
inline IUnitConverter* ConverterOf(const QString& unit)
{
  if (unit == QLatin1String("imperial"))
    return new InchesConverter;
  if (unit == QLatin1String("metric"))
    return new MMConverter;
  return nullptr;
}

class cCamWindow {
public:
  cCamWindow() : window(new CAMExportWidget)
  {
    // The controller answers each change of units with the converters of both.
    QObject::connect(window, &CAMExportWidget::RequestUnitConverter, window,
                     [this](const QString& from, const QString& to) {
                       window->SetUnitConverters(ConverterOf(from), ConverterOf(to));
                     });
  }
  ~cCamWindow() { delete window.data(); }
  cCamWindow(const cCamWindow&) = delete;
  cCamWindow& operator=(const cCamWindow&) = delete;

  // The controller's answer to the check of one output: the parser parses it in the
  // job's units against the board.
  void AnswerWarningChecks(oDrawing* board)
  {
    QObject::connect(window, &CAMExportWidget::RequestCheckWarningDetail, window,
                     [this, board](JSONParser::IOutputParser& parser, const QJsonObject& output) {
                       parser.SetUnits(window->GetCurrentUnits());
                       parser.SetSymbolReplacer(std::make_shared<SymbolReplacer>());
                       parser.SetBoard(board);
                       parser.SetOutputDirectory(QString());
                       parser.SetJson(output);
                       parser.Parse();
                     });
  }

  // The controller's answer to the Gerber pane's question for its layers: a row of each
  // number, without swatch or name. Made again for each new pane.
  void AnswerLayerInfo()
  {
    GerberJobDetailsWidget* pane = window->GetGerberPane();
    if (!pane)
      return;
    QObject::connect(pane, &GerberJobDetailsWidget::RequestParsedLayersInfo, pane,
                     [pane](std::vector<unsigned int> numbers) {
                       QVector<Layers::Layers_Ui::LayerInfo> rows;
                       for (unsigned int number : numbers)
                         rows.append({QString::number(number), QPixmap(), QString()});
                       pane->SetLayers(rows);
                     });
  }

  CAMExportWidget* operator->() const { return window; }
  Ui::CAMExportWidget& Form() const { return *window->GetForm(); }
  QTreeWidget* Tree() const { return window->GetForm()->twJobs; }

  // What the controller does with a job read from a file that parses.
  void Load(const QJsonObject& job, const QString& path = QStringLiteral("/jobs/job.cam"))
  {
    window->StopModificationCheck();
    window->ResetJobView();
    AnswerLayerInfo();
    window->ClearAllContainers(true);
    window->SetJobFilePath(path);
    window->SetJobFileName(path.section(QLatin1Char('/'), -1));
    window->SetCamJob(job);
    window->StartModificationCheck();
    window->RefreshOutputWarnings();
  }

  // The group of the type given this JSON and selected, which shows it in its pane.
  Job* ShowGroup(int type, const char* group) const
  {
    Job* item = window->FindOrCreateContainer(type);
    EXPECT_NE(item, nullptr);
    if (item) {
      item->SetJson(Json(group));
      window->SelectJobItem(item);
    }
    return item;
  }

  Job* Group(int type) const
  {
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
      if (Tree()->topLevelItem(i)->type() == type)
        return dynamic_cast<Job*>(Tree()->topLevelItem(i));
    return nullptr;
  }
  QList<Job*> Children(int groupType) const
  {
    QList<Job*> children;
    if (Job* group = Group(groupType))
      for (int i = 0; i < group->childCount(); ++i)
        children << dynamic_cast<Job*>(group->child(i));
    return children;
  }
  QStringList Texts(int groupType) const
  {
    QStringList texts;
    for (Job* item : Children(groupType))
      texts << item->text(0);
    return texts;
  }
  // The first item of the type in tree order.
  Job* First(int type) const
  {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
      if ((*it)->type() == type)
        return dynamic_cast<Job*>(*it);
    return nullptr;
  }
  // The panes on screen, by form name.
  QStringList VisiblePanes() const
  {
    QStringList names;
    for (QWidget* pane : window->GetPanes())
      if (pane && !pane->isHidden())
        names << pane->objectName();
    return names;
  }

  QPointer<CAMExportWidget> window;
};

} // namespace CamWindowTest
