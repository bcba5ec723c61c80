// The CAM window's side of the job tree, as the items rely on it: the containers it
// gets or creates, a job's "outputs" loaded into details and written back, the
// validation of every item through the parsers they hand out, unit switching, moving
// a detail, and the Legacy container filled from the legacy CAM processor's sections.
#pragma once

#include "cam_ui/UI/treewidgetitem/container/twiassemblyjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrawingjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twidrilljobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twigerberjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/container/twioldcamjobcontainer.h"
#include "cam_ui/UI/treewidgetitem/detail/twiautoexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twibomjobulpdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twidxfjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twiexcellonjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twigerberjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twioldcamjobdetail.h"
#include "cam_ui/UI/treewidgetitem/detail/twipickandplacejobdetail.h"
#include "cam_ui/parser/ioutputparser.h"
#include "cam_ui/parser/symbolreplacer.h"
#include "dialogs/widgets/unitconverter.h"
#include "output/menuplot.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <vector>

class oDrawing;

namespace CamWindowStandIn {

// Models the window around one tree widget. The containers are its top-level items and the outputs
// are their children, put in place by passing the parent to the constructor, so the tree owns
// every item. Loading, adding and filling go through GetOrCreateContainer; WriteJob and Validate
// read the items back as JSON. The unit pair and the schematic flag are shared state which new
// details take their settings from.
class cCamWindow {
public:
  // The containers are made in this order, which is the top-level order of the tree and so also
  // the order of the groups that WriteJob puts out.
  cCamWindow()
  {
    tree.setHeaderLabel(QStringLiteral("Output Files"));
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    for (int type : {CamItemGerberContainer, CamItemDrillContainer, CamItemAssemblyContainer,
                     CamItemDrawingContainer, CamItemOldCamContainer})
      GetOrCreateContainer(type)->SetJson(QJsonObject());
    // AddOutput asks the pair for its display suffix, so both converters have to be set before the
    // first output is added.
    SetUnits(new MMConverter, new MMConverter);
  }

  // Takes over both converters.
  void SetUnits(IUnitConverter* source, IUnitConverter* display)
  {
    units.SetSourceConverter(source);
    units.SetDisplayConverter(display);
  }
  // What the user's switch of units does: the pair converts from the old unit into the
  // new one, and every container converts its details.
  void SwitchUnits(IUnitConverter* from, IUnitConverter* to)
  {
    // The pair is left at old unit to new unit after the loop, so an output added later gets the
    // suffix of the new unit. As the pair takes over both objects, each switch needs newly made
    // converters.
    SetUnits(from, to);
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
      if (Job* container = dynamic_cast<Job*>(tree.topLevelItem(i)))
        container->ConvertUnits(units);
  }

  // The first item of the type in tree order, or a new top-level container.
  Job* GetOrCreateContainer(int type)
  {
    Job* found = nullptr;
    // The iterator walks the whole tree depth first, not just the top level, and the break makes
    // the first match win where there are several of one type.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
      if ((*it)->type() == type) {
        found = dynamic_cast<Job*>(*it);
        break;
      }
    if (!found)
      found = NewContainer(type);
    // Set on each call and not just on creation, so an existing container is brought back to these
    // two flags as well. The result is null when the type is not one NewContainer knows.
    if (found)
      found->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return found;
  }

  // A new detail under the container of its kind; null for a type the window ignores.
  // An Excellon output made for a span of layers takes the span and its name.
  Job* AddOutput(const QJsonObject& output, int from = 0, int to = 0)
  {
    // A missing type, or one that is not text, reads as an empty string, matches no branch below
    // and leaves the tree as it was.
    const QString type = output.value(QLatin1String("type")).toString();
    // Set in the Gerber, Excellon and automatic drill branches, the kinds that show lengths with a
    // unit suffix; for the others it stays null and the suffix is skipped.
    AdvancedOptionsJobDetail* withUnit = nullptr;
    Job* detail = nullptr;
    if (type == QLatin1String("gerber_layer"))
      detail = withUnit = new TWIGerberJobDetail(output, GetOrCreateContainer(CamItemGerberContainer));
    else if (type == QLatin1String("DXF"))
      detail = new TWIDxfJobDetail(output, GetOrCreateContainer(CamItemDrawingContainer));
    else if (type == QLatin1String("excellon"))
      detail = withUnit = new TWIExcellonJobDetail(output, GetOrCreateContainer(CamItemDrillContainer));
    else if (type == QLatin1String("autodrills"))
      detail = withUnit = new TWIAutoExcellonJobDetail(output, GetOrCreateContainer(CamItemDrillContainer));
    else if (type == QLatin1String("bom"))
      detail = new TWIBOMULPJobDetail(output, GetOrCreateContainer(CamItemAssemblyContainer));
    else if (type == QLatin1String("pick_and_place"))
      detail = new TWIPickAndPlaceJobDetail(output, GetOrCreateContainer(CamItemAssemblyContainer));
    if (withUnit)
      withUnit->SetUnit(units.DisplaySuffix());
    // Both ends must be positive. LoadJob leaves them at 0, so a loaded output keeps its own span
    // and name, while a call with 1 and 4 names the output "Excellon 1 - 4". The cast gives null
    // for other kinds and for no detail at all.
    if (auto* excellon = dynamic_cast<TWIExcellonJobDetail*>(detail); excellon && from > 0 && to > 0) {
      excellon->SetLayerRange(from, to);
      excellon->SetName(QStringLiteral("Excellon %1 - %2").arg(from).arg(to));
    }
    // Adding one BOM passes the flag to every BOM in the tree, so earlier ones also pick up a
    // change of schematicAvailable made since.
    if (type == QLatin1String("bom"))
      for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (auto* bom = dynamic_cast<TWIBOMULPJobDetail*>(*it))
          bom->SetSchematicAvailable(schematicAvailable);
    // The newest output becomes the current item; LoadJob moves the selection afterwards.
    if (detail)
      tree.setCurrentItem(detail);
    return detail;
  }

  // Replaces the contents of each group the job names. Groups it does not name keep their outputs,
  // and when a group type occurs twice the later one clears what the earlier one put there.
  void LoadJob(const QJsonObject& job)
  {
    for (const QJsonValue& value : job.value(QLatin1String("outputs")).toArray()) {
      const QJsonObject group = value.toObject();
      // Zero stands for a group type that is not known, and the group is passed over without
      // touching any container.
      const int type = GroupType(group.value(QLatin1String("output_type")).toString());
      if (!type)
        continue;
      Job* container = GetOrCreateContainer(type);
      // takeChildren detaches the old outputs and hands them over, so they must be deleted here.
      // This has to come before the loop below, which would otherwise append to the old outputs.
      qDeleteAll(container->takeChildren());
      container->SetJson(group);
      // Entries that are not objects are skipped. An output is filed by its own type and not by
      // the group it stands in, because AddOutput looks up the container itself.
      for (const QJsonValue& output : group.value(QLatin1String("outputs")).toArray())
        if (output.isObject())
          AddOutput(output.toObject());
      // AddOutput left the last output current. This goes back to the first one, so after the
      // whole job the first output of the last group with children is selected.
      if (container->childCount() > 0)
        tree.setCurrentItem(container->child(0));
    }
  }

  // The header is taken by value, so the caller's object stays as it was; an "outputs" key already
  // in it is replaced.
  QJsonObject WriteJob(QJsonObject header) const
  {
    QJsonArray outputs;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = tree.topLevelItem(i);
      const int type = item->type();
      // The Legacy container is left out, so its sections do not reach the written job. The type
      // check is also what makes the static cast below valid.
      if (type == CamItemGerberContainer || type == CamItemDrawingContainer || type == CamItemDrillContainer ||
          type == CamItemAssemblyContainer)
        outputs.append(static_cast<const Job*>(item)->GetJson());
    }
    header.insert(QStringLiteral("outputs"), outputs);
    return header;
  }

  // Every item that hands out a parser shows the parser's warnings on the item.
  void Validate(oDrawing* board)
  {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
      Job* job = dynamic_cast<Job*>(*it);
      // Items that are no job, and jobs that give no parser, are passed over and keep the errors
      // they had. The parser is destroyed at the end of each round.
      std::unique_ptr<JSONParser::IOutputParser> parser = job ? job->CreateParser() : nullptr;
      if (!parser)
        continue;
      // Parse works on what has been set before it, so all the setters come first.
      parser->SetBoard(board);
      parser->SetOutputDirectory(QString());
      parser->SetJson(job->GetJson());
      // Fixed to metric, whatever unit the pair shows at the moment.
      parser->SetUnits(QStringLiteral("metric"));
      // A new replacer for each parser, so symbols set while one item is parsed cannot carry over
      // to the next.
      parser->SetSymbolReplacer(std::make_shared<SymbolReplacer>());
      parser->Parse();
      QStringList texts;
      for (const JSONParser::CAMJobParserWarning& warning : parser->GetWarnings())
        texts << warning.text;
      // Called with an empty list too, so an item without warnings is told so.
      job->SetErrors(texts);
    }
  }

  // Moves the current detail one place within its container.
  void MoveCurrent(int step)
  {
    QTreeWidgetItem* item = tree.currentItem();
    QTreeWidgetItem* container = item ? item->parent() : nullptr;
    // Nothing is selected, or a top-level container is; neither can be moved.
    if (!container)
      return;
    const int index = container->indexOfChild(item);
    const int target = index + step;
    // With three children, moving index 2 by +1 gives 3, which equals the count, and moving index
    // 0 by -1 gives -1; both leave the order alone.
    if (target < 0 || target >= container->childCount())
      return;
    // The target counted before the removal still holds after it: in A B C, moving A by 1 leaves B
    // C and inserts at 1, giving B A C.
    container->takeChild(index);
    container->insertChild(target, item);
    // Taking the item out makes the tree choose another current item, so the moved one is selected
    // again once it is back.
    tree.setCurrentItem(item);
    if (auto* section = dynamic_cast<TWIOldCamJobDetail*>(item))
      section->UpdateConvertibleMark();
  }

  // The Legacy container anew from the sections of the legacy job.
  void FillLegacy(const std::vector<cPlotSectionInfo>& sections)
  {
    Job* container = GetOrCreateContainer(CamItemOldCamContainer);
    // The old sections are detached and deleted first, so filling twice does not double them.
    qDeleteAll(container->takeChildren());
    for (size_t i = 0; i < sections.size(); ++i) {
      const cPlotSectionInfo& info = sections[i];
      auto* section = new TWIOldCamJobDetail(QJsonObject(), container);
      section->SetSectionName(info.name);
      // The index is the section's place in the given vector and is set once here; MoveCurrent
      // changes the order in the tree without renumbering.
      section->SetSectionIndex(i);
      section->SetLayers(std::vector<unsigned int>(info.layers.begin(), info.layers.end()));
      section->SetDevice(info.device);
      section->SetOutputFile(info.output);
      // Any value other than zero counts as mirrored.
      section->SetMirror(info.mirror != 0);
      section->SetOffsetX(info.offsetX);
      section->SetOffsetY(info.offsetY);
      section->SetRotate(info.rotate);
      section->SetUpsideDown(info.upsideDown);
    }
    container->setExpanded(true);
  }

  // The type must be one of the container types NewContainer knows. A container that is missing
  // gets created by the lookup, so asking can add an item to the tree.
  QList<Job*> Children(int containerType)
  {
    QList<Job*> children;
    Job* container = GetOrCreateContainer(containerType);
    for (int i = 0; i < container->childCount(); ++i)
      children << dynamic_cast<Job*>(container->child(i));
    return children;
  }

  // Owns all containers and details; pointers handed out by the methods are valid until the item
  // is deleted, for example by LoadJob or FillLegacy.
  QTreeWidget tree;
  UnitConverterPair units;
  // Read when a BOM is added. Changing it alone reaches no item until then.
  bool schematicAvailable = true;

private:
  // Maps the "output_type" of a group to its container type. There is no text for the Legacy
  // container, so a loaded job cannot fill it.
  static int GroupType(const QString& outputType)
  {
    if (outputType == QLatin1String("gerber"))
      return CamItemGerberContainer;
    if (outputType == QLatin1String("drawing"))
      return CamItemDrawingContainer;
    if (outputType == QLatin1String("drill"))
      return CamItemDrillContainer;
    if (outputType == QLatin1String("assembly"))
      return CamItemAssemblyContainer;
    return 0;
  }

  // Passing the tree as parent makes the new item top-level and hands it to the tree. Unknown
  // types give null, which GetOrCreateContainer passes on.
  Job* NewContainer(int type)
  {
    switch (type) {
    case CamItemGerberContainer:
      return new TWIGerberJobContainer(QJsonObject(), &tree);
    case CamItemDrillContainer:
      return new TWIDrillJobContainer(QJsonObject(), &tree);
    case CamItemAssemblyContainer:
      return new TWIAssemblyJobContainer(QJsonObject(), &tree);
    case CamItemDrawingContainer:
      return new TWIDrawingJobContainer(QJsonObject(), &tree);
    case CamItemOldCamContainer:
      return new TWIOldCamJobContainer(QJsonObject(), &tree);
    default:
      return nullptr;
    }
  }
};

} // namespace CamWindowStandIn
