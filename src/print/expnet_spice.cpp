// The SPICE netlist: element lines of the simulated parts in the order of their pin
// mappings, the models they need, the parameters of the sheets' texts and the vectors
// to print. The section comment lines, ".TEMP=", the "* model file: " lines and the
// ".print" lines are what the simulation front end looks for in the file.
#include "print/expnet.h"

#include "files.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_gate.h"
#include "model/o_instan.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pin.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_simparams.h"
#include "model/o_spicepinmapping.h"
#include "model/o_symbol.h"
#include "model/o_text.h"
#include "model/variantsoperations.h"
#include "texttools.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>

namespace SpiceExport {

// The part's own mapping, else its device set's, whether complete or not.
std::shared_ptr<oSpicePinMapping> MappingOf(const oPart* part)
{
  // A part's own mapping hides that of the device set as a whole; they are not merged pin by pin.
  // The result is null when there is neither, and AddSpicePin then knows no prefix and no model.
  if (part->GetOwnSpicePinMapping())
    return part->GetOwnSpicePinMapping();
  const oDeviceSet* set = part->GetDeviceSet();
  return set ? set->GetSpicePinMapping() : nullptr;
}

// Every pin of every gate of the part's device set has its own order.
bool CoversEveryPin(const oSpicePinMapping& mapping, const oPart* part)
{
  // An order below 1 means the pin has none. One such pin makes the whole mapping count as not
  // covering, and AddSpicePin then uses order 1 instead of the stored orders.
  const oDeviceSet* set = part->GetDeviceSet();
  if (!set || !mapping.IsComplete())
    return false;
  bool covered = true;
  ForEachObject(set->GetGates(), [&](oAny* object) {
    const oGate* gate = object->ToGate();
    const oSymbol* symbol = gate ? gate->GetSymbol() : nullptr;
    if (!symbol)
      return;
    for (const oPin* pin : symbol->GetPins())
      if (mapping.GetPinOrder(gate->GetName(), pin->GetDisplayName()) < 1)
        covered = false;
  });
  return covered;
}

// N$1 becomes N_1 and !RESET becomes notRESET. WriteSimulation replaces the same signs in its
// print lines; both have to change together, or the printed vectors no longer match the nodes.
QString NodeText(QString node)
{
  node.replace(QLatin1Char('$'), QLatin1Char('_'));
  node.replace(QLatin1Char('!'), QLatin1String("not"));
  return node;
}

QString TextOrEmpty(const QString& text)
{
  return text.isNull() ? QString("") : text;
}

// The lines of a file read as text in the local encoding, without the carriage returns
// of a file written on another system.
QStringList FileLines(QFile& file)
{
  QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
  for (QString& line : lines)
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
  return lines;
}

QString DrawingFolder(const oSchematic* schematic)
{
  const oDrawing* drawing = schematic ? schematic->GetOwnerDrawing() : nullptr;
  return drawing ? QFileInfo(drawing->GetFilePath()).absolutePath() : QString();
}

} // namespace SpiceExport

QString SpiceLineText(const QString& text)
{
  QString line = text;
  // The pair goes first so that it becomes one blank; with the single signs first it would become
  // two.
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

// Reads the facts of a part once and keeps them for both passes, so they do not follow later
// changes of the part, which must not be null. The result refers into the table: use it at once,
// because asking for another part can add an entry.
const NetLister::tSpicePartFacts& NetLister::SpiceFacts(const oPart* part)
{
  auto known = spiceFacts.constFind(part);
  if (known != spiceFacts.constEnd())
    return *known;
  tSpicePartFacts facts;
  facts.ground = part->IsSpiceGround();
  facts.digitalModel = part->IsDigitalModel();
  facts.digitalSource = part->IsDigitalSourceModel();
  const std::shared_ptr<oSpicePinMapping> mapping = SpiceExport::MappingOf(part);
  facts.mappedPins = mapping && SpiceExport::CoversEveryPin(*mapping, part);
  facts.vectorName = part->GetAllAttributes(false, nullptr).value(QStringLiteral("VNAME"));
  return *spiceFacts.insert(part, facts);
}

// Appends the pin to the part's list and, at the first pin of a part name, also stores what the
// element line needs beyond its nodes. Parts of modules come under the name of their instance
// path, so one part can fill several entries.
void NetLister::AddSpicePin(const oPart* part, const QString& partName, const oInstance* instance,
                            const oPin* pin, const QString& node)
{
  if (!part || !pin || SpiceFacts(part).ground)
    return;
  // Texts of the design file go into one element line each: a line break in an
  // attribute must not start a line of its own in the deck.
  const std::shared_ptr<oSpicePinMapping> mapping = SpiceExport::MappingOf(part);
  // With a user map the texts come from the part's attributes and the model from a file; with
  // another mapping both come from the mapping. Without a mapping the texts stay empty and no
  // model is asked for.
  const bool userMap = mapping && mapping->IsUserMap();
  const bool fromAttributes = !mapping || userMap;
  QString modelName, prefix, extra, modelText;
  if (userMap) {
    modelName = SpiceLineText(part->GetAttribute(QStringLiteral("SPICEMODEL"), false));
    prefix = SpiceLineText(part->GetAttribute(QStringLiteral("SPICEPREFIX"), false));
    extra = SpiceLineText(part->GetAttribute(QStringLiteral("SPICEEXTRA"), false));
  } else if (mapping) {
    modelName = SpiceLineText(mapping->GetModelName());
    prefix = SpiceLineText(mapping->GetSpicePrefix());
    // Keeps its line breaks, unlike the texts around it, because WriteLibraryModel writes it as
    // separate lines.
    modelText = mapping->GetModelText();
  }
  int order = 1;
  if (mapping && instance && instance->GetGate() && SpiceFacts(part).mappedPins) {
    const int stored = mapping->GetPinOrder(instance->GetGate()->GetName(), pin->GetDisplayName());
    order = stored >= 1 ? stored : 1;
  }
  // Three strings per pin: name, order and node. WriteDevice steps through the list by three and
  // relies on this layout.
  partPins[partName] << pin->GetDisplayName() << QString::number(order) << node;

  if (!partSpiceData.contains(partName)) {
    modelName = SpiceExport::TextOrEmpty(modelName);
    if (!modelName.isEmpty()) {
      const bool digitalSource = SpiceFacts(part).digitalSource;
      // An ordinary model is listed once however many parts use it. A digital source is listed for
      // each part, because its model carries that part's own data file.
      if (!modelNames.contains(modelName) || digitalSource) {
        const QString sourceFile = part->GetAttribute(QStringLiteral("KELVO_DIGITAL_SOURCE_FILE"), false);
        if (digitalSource && !sourceFile.isEmpty()) {
          // Two sources with the model SRC become SRC_1 and SRC_2. The name must enter
          // emittedModelNames before the next call, or both would get the same number.
          const QString unique = UniqueModelName(modelName);
          digitalSources.insert(partName, QStringList{modelName, unique, sourceFile});
          emittedModelNames << unique;
        } else {
          emittedModelNames << modelName;
        }
        // WriteModels reads these three lists with one index, so they have to grow together.
        modelNames << modelName;
        modelPartNames << partName;
        modelFromAttributes << fromAttributes;
        if (!fromAttributes && !modelText.isEmpty() && !libraryModels.contains(modelName))
          libraryModels.insert(modelName, modelText);
      }
    }
    partSpiceData.insert(
        partName, QStringList{SpiceExport::TextOrEmpty(prefix), modelName, SpiceExport::TextOrEmpty(extra)});
    // Elements whose current is printed. The key is built as WriteDevice builds the element name:
    // prefix V and part V1 give V_V1 and the vector I(V_V1).
    if (prefix == QLatin1String("V") || prefix == QLatin1String("B") || prefix == QLatin1String("H") ||
        partName.contains(QLatin1String("VCUR_"))) {
      const QString key = prefix + QLatin1Char('_') + partName;
      if (!currentVectors.contains(key))
        currentVectors.insert(key, QStringList{QStringLiteral("I(") + key + QLatin1Char(')')});
    }
  }
  const QString vectorName = SpiceFacts(part).vectorName;
  if (!vectorName.isEmpty())
    partVectorNames.insert(partName, SpiceLineText(vectorName));
  if (!partValues.contains(partName))
    partValues.insert(partName, SpiceLineText(SpiceExport::TextOrEmpty(part->GetOwnValueText())));
  const QString initialCondition = part->GetSpiceInitCondition();
  if (!initialCondition.isEmpty() && !partInitialConditions.contains(partName))
    partInitialConditions.insert(partName, SpiceLineText(initialCondition));
}

// Turns nets with a ground part on them into SPICE's ground node 0. The first call searches all
// sheets, because a net GND on sheet 1 may have its ground part on sheet 2, and the pins on both
// must give 0.
QString NetLister::SpiceNodeName(const QString& netName)
{
  if (!groundNetsFound && schematic) {
    groundNetsFound = true;
    ForEachObject(schematic->GetSheets(), [&](oAny* sheet) {
      ForEachObject(sheet->ToSheet()->GetNets(), [&](oAny* net) {
        bool ground = false;
        ForEachObject(net->ToNet()->GetChildren(), [&](oAny* segment) {
          ForEachObject(segment->ToSegment()->GetChildren(), [&](oAny* child) {
            const oPinRef* reference = child->ToPinRef();
            const oInstance* instance = reference ? reference->GetInstance() : nullptr;
            if (instance && instance->GetPart() && SpiceFacts(instance->GetPart()).ground)
              ground = true;
          });
        });
        if (ground && !groundNets.contains(net->GetName()))
          groundNets << net->GetName();
      });
    });
  }
  return groundNets.contains(netName) ? QStringLiteral("0") : netName;
}

// Takes the lowest free number: with SRC_1 in use the answer is SRC_2. It does not reserve the
// name; that is left to the caller.
QString NetLister::UniqueModelName(const QString& modelName) const
{
  for (int number = 1;; ++number) {
    const QString name = modelName + QLatin1Char('_') + QString::number(number);
    if (!emittedModelNames.contains(name))
      return name;
  }
}

void NetLister::WriteOptionsHeader()
{
  // The format writes six decimals, so 27 becomes .TEMP=27.000000.
  Put(QString::asprintf(".TEMP=%f\n", double(SimulationParameters.Temperature)));
  Put(QStringLiteral("* --------- .OPTIONS ---------\n"));
}

void NetLister::WriteParams()
{
  Put(QStringLiteral("* --------- .PARAMS ---------\n"));
  if (!schematic)
    return;
  ForEachObject(schematic->GetSheets(), [&](oAny* sheet) {
    ForEachObject(sheet->ToSheet()->GetChildren(), [&](oAny* object) {
      const oText* text = object->ToText();
      if (text && text->GetText()
                      .section(QLatin1Char('\n'), 0, 0)
                      .contains(QLatin1String(".PARAM"), Qt::CaseInsensitive))
        WriteParamText(text->GetText());
    });
  });
}

void NetLister::WriteParamText(const QString& text)
{
  // Asks for a word character before the equals sign and for something after it: RLOAD=1k is
  // taken, RLOAD= is not.
  static const QRegularExpression assignment(QStringLiteral("(\\w)+(\\s\\t)*[=]{1}(\\s\\t)*(.)+"));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Starts at 1 because the first line just marks the text. A text of the lines .PARAM and
  // RLOAD=1k gives .PARAM RLOAD=1k.
  for (int i = 1; i < lines.size(); ++i)
    if (assignment.match(lines[i]).hasMatch())
      Put(QStringLiteral(".PARAM ") + lines[i] + QLatin1Char('\n'));
}

// Returns the same text it puts out, from which WriteSimulation tells the nets in use. Without
// parts the result is empty and there is no section heading.
QString NetLister::WriteDevices()
{
  QString deviceText;
  if (partPins.isEmpty())
    return deviceText;
  Put(QStringLiteral("\n* --------- devices ---------\n"));
  // In natural order of the part names, so that the file is the same on every run.
  for (const QString& partName : SortNaturally(partPins.keys())) {
    const QString value = partValues.value(partName);
    const QStringList data = partSpiceData.value(partName);
    const QString prefix = data.value(0);
    QString model = data.value(1);
    const QString extra = data.value(2);
    // The element must name the copy of the model made for this part, SRC_1 rather than SRC,
    // because the subcircuit is written under that name.
    if (digitalSources.contains(partName))
      model = digitalSources.value(partName).value(1);
    // A model takes the place of the value: a resistor of 10k keeps its 10k on the line when it
    // has no model name.
    WriteDevice(partName, partPins.value(partName), model.isEmpty() ? value : QString(), prefix, model, extra,
                deviceText);
    deviceText += QLatin1Char('\n');
    EndNet();
  }
  return deviceText;
}

void NetLister::WriteDevice(const QString& partName, const QStringList& pins, const QString& value,
                            const QString& prefix, const QString& model, const QString& extra,
                            QString& deviceText)
{
  // With prefix R, part R1, nodes N$1 and 0 and the value 10k, the line becomes R_R1 N_1 0 10k. It
  // is left open here; WriteDevices ends it.
  QString line = prefix + QLatin1Char('_') + partName + QLatin1Char(' ');
  // The map sorts the nodes by pin order, whatever order the pins were collected in. Pins with the
  // same order share one place, and the last one stays.
  QMap<int, QString> nodes;
  for (int i = 0; i + 2 < pins.size(); i += 3)
    nodes.insert(pins[i + 1].toInt(), SpiceExport::NodeText(pins[i + 2]));
  // A MOSFET of three pins has its bulk on its third node.
  if (prefix.toUpper() == QLatin1String("M") && pins.size() == 9)
    nodes.insert(4, nodes.value(3));
  // Stops at the first missing order: with orders 1, 2 and 4 the nodes of 1 and 2 are written.
  // SPICE reads nodes by position, so a node after a gap would land in the wrong place.
  for (int order = 1; nodes.contains(order); ++order)
    line += nodes.value(order) + QLatin1Char(' ');
  Put(line);
  deviceText += line;
  WriteDeviceTail(prefix, partVectorNames.value(partName), value, model, extra,
                  partInitialConditions.value(partName), deviceText);
}

// Puts the fields in the order they have on the line, with the initial condition last as IC=.
// Empty ones leave no gap. WriteDevices passes a value or a model, not both.
void NetLister::WriteDeviceTail(const QString&, const QString& vectorName, const QString& value,
                                const QString& model, const QString& extra, const QString& initialCondition,
                                QString& deviceText)
{
  QString tail;
  for (const QString* field : {&vectorName, &value, &model, &extra})
    if (!field->isEmpty())
      tail += *field + QLatin1Char(' ');
  if (!initialCondition.isEmpty())
    tail += QStringLiteral("IC=") + initialCondition + QLatin1Char(' ');
  Put(tail);
  deviceText += tail;
}

void NetLister::WriteModels(const oSchematic* drawingSchematic)
{
  if (modelNames.isEmpty())
    return;
  Put(QStringLiteral("\n* --------- models ---------\n"));
  for (int i = 0; i < modelNames.size() && i < modelPartNames.size(); ++i) {
    const QString& name = modelNames[i];
    // The flag was stored with the model: names from attributes are looked up as files, names from
    // a mapping in the texts AddSpicePin kept.
    const bool found = modelFromAttributes.value(i)
                           ? WriteModelFile(drawingSchematic, name, modelPartNames[i])
                           : WriteLibraryModel(name);
    // A missing model leaves a comment line in the deck, and the export goes on.
    if (!found)
      Put(QStringLiteral("\n* ERROR: could not find model %1\n").arg(name));
  }
}

bool NetLister::WriteLibraryModel(const QString& modelName)
{
  const QString text = libraryModels.value(modelName);
  if (text.isEmpty())
    return false;
  Put(QStringLiteral("\n* (model found in library)\n"));
  for (const QString& line : text.split(QLatin1Char('\n')))
    Put(line + QLatin1Char('\n'));
  Put(QStringLiteral("\n"));
  return true;
}

bool NetLister::WriteModelFile(const oSchematic* drawingSchematic, const QString& modelName,
                               const QString& partName)
{
  // The names come from the design file: one that holds a path would copy any ".mdl"
  // file it reaches into the deck. The commands that make models refuse such names, and
  // a data file is read from the drawing's folder only, as the source setup names it;
  // here they are not looked up and count as a missing model.
  if (!oPart::IsPlainSpiceFileName(modelName) ||
      (digitalSources.contains(partName) && !oPart::IsPlainSpiceFileName(digitalSources.value(partName).value(2))))
    return false;
  int place = 0;
  const QString path = oPart::FindSpiceModelFile(
      drawingSchematic ? drawingSchematic->GetOwnerDrawing() : nullptr, modelName, place);
  if (path.isEmpty() || !QFileInfo::exists(path))
    return false;
  // Opens the file just to see that it can be read. The two writers below return nothing, so this
  // is where an unreadable file becomes a missing model.
  QFile probe(path);
  if (!probe.open(QIODevice::ReadOnly))
    return false;
  probe.close();
  if (digitalSources.contains(partName))
    WriteDigitalSourceModel(drawingSchematic, partName);
  else
    CopyModelFile(path);
  return true;
}

void NetLister::CopyModelFile(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  Put(QStringLiteral("\n* model file: %1\n").arg(path));
  for (const QString& line : SpiceExport::FileLines(file))
    if (!line.isEmpty())
      Put(line + QLatin1Char('\n'));
  file.close();
  Put(QStringLiteral("\n"));
}

// Writes a copy of the model for one part: the path of its data file is put in, and the subcircuit
// takes the unique name that the element line uses.
void NetLister::WriteDigitalSourceModel(const oSchematic* drawingSchematic, const QString& partName)
{
  const QStringList source = digitalSources.value(partName);
  const QString modelName = source.value(0);
  const QString unique = source.value(1);
  const QString folder = SpiceExport::DrawingFolder(drawingSchematic);
  const QString sourcePath = folder + QLatin1Char('/') + source.value(2);
  // The path stands between two quotes of one line: a name that could end the quote or
  // the line would write lines of its own into the deck, so the block is left out as
  // for a file that cannot be read.
  if (sourcePath.contains(QLatin1Char('"')) || sourcePath.contains(QLatin1Char('\n')) ||
      sourcePath.contains(QLatin1Char('\r')))
    return;
  QFile file(folder + QLatin1Char('/') + modelName + QStringLiteral(".mdl"));
  if (!file.open(QIODevice::ReadOnly))
    return;
  QString text = QString::fromLocal8Bit(file.readAll());
  file.close();
  const QLatin1String key("input_file=\"");
  const int start = text.toLower().indexOf(key);
  if (start >= 0) {
    const int open = start + key.size();
    const int close = text.indexOf(QLatin1Char('"'), open);
    // Without a closing quote the end of the old name is unknown, and the text stays as it is.
    // Otherwise input_file="old.txt" gets the full path between its quotes.
    if (close >= 0)
      text.replace(open, close - open, sourcePath);
  }
  // Joins continuation lines, which begin with a plus sign in SPICE, to the line before. Blanks
  // are thinned before the renaming below, which looks for .SUBCKT and the name with one blank
  // between them. Each replacement is a single pass: four blanks become two.
  text.replace(QLatin1String("\n+"), QLatin1String(" "));
  text.replace(QLatin1String("  "), QLatin1String(" "));
  text.replace(QLatin1String("\n\n"), QLatin1String("\n"));
  // Start and end of the subcircuit are renamed alike so that they still match: .SUBCKT SRC
  // becomes .SUBCKT SRC_1, and .ENDS SRC becomes .ENDS SRC_1.
  text.replace(QStringLiteral(".SUBCKT ") + modelName, QStringLiteral(".SUBCKT ") + unique,
               Qt::CaseInsensitive);
  text.replace(QStringLiteral(".ENDS ") + modelName, QStringLiteral(".ENDS ") + unique, Qt::CaseInsensitive);
  if (text.isEmpty())
    return;
  Put(QStringLiteral("\n* model file: Base: %1/%2.mdl, %3\n").arg(folder, modelName, unique));
  for (const QString& line : text.split(QLatin1Char('\n')))
    Put(line + QLatin1Char('\n'));
  Put(QStringLiteral("\n"));
}

void NetLister::WriteSimulation(const QString& deviceText)
{
  Put(QStringLiteral("\n* --------- simulation ---------\n"));
  // Probes in the drawing take the place of the voltage list; the current vectors are added in
  // either case.
  QStringList prints = probeTexts;
  if (prints.isEmpty()) {
    const QString devices = deviceText.toUpper();
    const bool operatingPoint = SimulationParameters.SimulationType == QLatin1String("OP");
    // Element lines write "$" and "!" of nodes otherwise: most automatic names of nets
    // need no search through the text.
    const bool dollars = devices.contains(QLatin1Char('$'));
    const bool exclamations = devices.contains(QLatin1Char('!'));
    for (const QString& net : SortNaturally(netClasses.keys())) {
      // Node 0 is ground and has no voltage worth printing. netClasses also holds nets without
      // simulated parts, which are dropped when their names do not occur in the element lines.
      if (net == QLatin1String("0") || (!dollars && net.contains(QLatin1Char('$'))) ||
          (!exclamations && net.contains(QLatin1Char('!'))) || !devices.contains(net.toUpper()))
        continue;
      // Nets with a dollar sign are listed for the operating point but left out for other
      // simulation types.
      if (!operatingPoint && net.contains(QLatin1Char('$')))
        continue;
      QString name = net;
      name.replace(QLatin1Char('$'), QLatin1Char('_'));
      name.replace(QLatin1Char('!'), QLatin1String("NOT"));
      prints << QStringLiteral("V(") + name + QLatin1Char(')');
    }
  }
  for (const QString& key : SortNaturally(currentVectors.keys()))
    prints << currentVectors.value(key);
  // Probe texts can still hold net names as drawn. They get the same replacements as the nodes, so
  // V(N$1) becomes V(N_1).
  for (QString& entry : prints) {
    entry.replace(QLatin1Char('$'), QLatin1Char('_'));
    entry.replace(QLatin1Char('!'), QLatin1String("not"));
  }
  // One list serves all three analyses, for example .print TRAN V(OUT) I(V_V1), whatever the
  // simulation type is.
  const QString list = prints.join(QLatin1Char(' '));
  for (const char* analysis : {"DC", "AC", "TRAN"})
    Put(QStringLiteral(".print %1 %2\n").arg(QLatin1String(analysis), list));
}

void NetLister::WriteEnd()
{
  // Eleven line breaks: one ends the .END line, and ten blank lines follow.
  Put(QStringLiteral(".END") + QString(11, QLatin1Char('\n')));
}

// ---- Entry points ----

void WriteSpiceNetlist(cFile& file, const oSchematic* schematic)
{
  SchematicNetLister lister(file.stream, schematic);
  lister.Prepare(NetListForm::Spice);
  lister.Write(NetListForm::Spice, schematic);
}

// Returns false when there is no stream or schematic, when closing fails or when the file cannot
// be read back.
bool ExportSpiceNetlist(cFile& file, oAny* editObject)
{
  const oAny* owner = ListExports::OwnerOfSheet(editObject);
  const oSchematic* schematic = ListExports::SchematicOfSheet(editObject);
  if (!file.stream || !owner || !schematic)
    return false;
  WriteExportHeader(file.stream, "SpiceNetList", ListExports::SourceName(owner, ".sch"), "* ");
  WriteSpiceNetlist(file, schematic);
  // Closed here so that the check reads the file as it lies under its name; the close
  // of the caller then only answers the same result.
  if (file.Close() != 0)
    return false;
  QFile written(file.name);
  if (!written.open(QIODevice::ReadOnly))
    return false;
  const QString text = QString::fromLocal8Bit(written.readAll());
  written.close();
  // A netlist that fails the check stays written: the messages are the check's result.
  CheckSpiceNetlist(text, true);
  return true;
}
