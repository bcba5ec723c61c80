#include "cam_ui/processor/pickandplaceprocessor.h"

#include "application/kelvoapp.h"
#include "files.h"
#include "kelvoassert.h"
#include "messages.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_list.h"
#include "model/o_macro.h"
#include "model/o_part.h"
#include "model/o_schema.h"
#include "model/o_smd.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLatin1Char>

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t FrontSide = 1;
constexpr int32_t BackSide = 16;

QString Millimetres(int32_t value)
{
  return QString::number(double(value) * 3.125e-6, 'f', 2);
}

// A value or package name as one field of its row. In csv a field with the separator's
// comma, a double quote or a line end is quoted, its quotes doubled (RFC 4180), so that
// a reader takes it whole; in the tab format, which has no quoting, a tab or line end
// would start a field or a row of its own and becomes a blank.
QString Field(const QString& text, bool csv)
{
  if (csv) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
      return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
  }
  QString blanked = text;
  for (const QChar c : {QLatin1Char('\t'), QLatin1Char('\n'), QLatin1Char('\r')})
    blanked.replace(c, QLatin1Char(' '));
  return blanked;
}

}  // namespace

cPickAndPlaceProcessor::cPickAndPlaceProcessor(oDrawing* drawing) : drawing(drawing) {}

QString cPickAndPlaceProcessor::GetOutputPath(int32_t side) const
{
  QString file = name;
  file.replace(QLatin1String("%BOARDSIDE"), side == BackSide ? QLatin1String("back") : QLatin1String("front"));
  return outputFolder + QLatin1Char('/') + file + QLatin1Char('.') + outputFormat;
}

QStringList cPickAndPlaceProcessor::GetOutputFiles() const
{
  return {GetOutputPath(FrontSide), GetOutputPath(BackSide)};
}

QString cPickAndPlaceProcessor::GetSeparator() const
{
  return outputFormat == QLatin1String("csv") ? QStringLiteral(", ") : QStringLiteral("\t");
}

QString cPickAndPlaceProcessor::GetHeader() const
{
  // Names an assembler's import understands without being told; the file is data,
  // not a text of the program's windows.
  return QStringList{QStringLiteral("Name"), QStringLiteral("X (mm)"), QStringLiteral("Y (mm)"),
                     QStringLiteral("Rotation (deg)"), QStringLiteral("Value"), QStringLiteral("Package")}
      .join(GetSeparator());
}

double cPickAndPlaceProcessor::GetRotationDegrees(const oElement* element)
{
  return cRotation(uint16_t(element->GetRotation().GetAngle())).GetDegrees();
}

oBoard* cPickAndPlaceProcessor::SyncFromSchematic()
{
  oBoard* board = drawing ? drawing->GetBoard() : nullptr;
  if (!board)
    return nullptr;
  const QString schematicPath = ReplaceFileExtension(drawing->GetFilePath(), QStringLiteral(".sch"));
  if (!QFileInfo(schematicPath).isFile())
    return board;
  const std::unique_ptr<oDrawing> schematicDrawing(Application::OpenDrawingFile(schematicPath, 1, 0));
  oSchematic* schematic = schematicDrawing ? schematicDrawing->GetSchematic() : nullptr;
  if (!schematic)
    return board;
  schematicDrawing->SetCurrentVariant(QString(), false, true, true);
  board->SetCurrentVariant(QString(), false);
  for (cObjectListIterator it(const_cast<cObjectList&>(schematic->GetParts())); oAny* object = it.Current();
       it.Next()) {
    const oPart* part = object->ToPart();
    if (oElement* element = board->FindElement(part->GetName())) {
      element->SetValue(part->GetValue());
      element->SetPopulate(part->GetPopulate());
    }
  }
  return board;
}

void cPickAndPlaceProcessor::Collect()
{
  sides.clear();
  sides.insert(FrontSide, {});
  sides.insert(BackSide, {});
  oBoard* board = SyncFromSchematic();
  if (!board)
    return;
  for (cObjectListIterator it(const_cast<cObjectList&>(board->GetElements())); oAny* object = it.Current();
       it.Next()) {
    const oElement* element = object->ToElement();
    if (!element->GetPopulate())
      continue;
    PickAndPlaceEntry noted;
    noted.name = element->GetName();
    noted.package = element->GetPackage() ? element->GetPackage()->GetName() : QString();
    noted.value = element->GetValue();
    noted.rotation = GetRotationDegrees(element);
    element->GetCenter(noted.x, noted.y);
    // The box grows over the SMDs of both sides; each side's entry holds it as it was
    // at that side's last SMD.
    for (oAny* contact : element->GetContacts()) {
      const oSmd* smd = contact->ToSmd();
      const int layer = smd ? smd->GetLayer() : 0;
      if (layer != FrontSide && layer != BackSide)
        continue;
      int32_t x = 0, y = 0;
      element->GetPlacedCenter(smd, x, y);
      noted.maxX = std::max(noted.maxX, x);
      noted.minX = std::min(noted.minX, x);
      noted.maxY = std::max(noted.maxY, y);
      noted.minY = std::min(noted.minY, y);
      noted.side = layer;
      sides[layer][noted.name] = noted;
    }
  }
}

void cPickAndPlaceProcessor::WriteSide(int32_t side, const QMap<QString, PickAndPlaceEntry>& entries) const
{
  const QString separator = GetSeparator();
  const bool csv = outputFormat == QLatin1String("csv");
  // A side without parts still says what its columns would be: an empty file reads as
  // a failed export.
  QString text = GetHeader() + QStringLiteral("\r\n");
  for (const PickAndPlaceEntry& entry : entries) {
    text += Field(entry.name, csv) + separator + Millimetres(entry.x) + separator + Millimetres(entry.y) + separator +
            QString::number(entry.rotation, 'f', 2) + separator + Field(entry.value, csv) + separator +
            Field(entry.package, csv) + QStringLiteral("\r\n");
  }
  const QString path = GetOutputPath(side);
  // Written beside the target, which it replaces only when the whole text got there.
  cFile output(path, "wbS");
  const QByteArray bytes = text.toLocal8Bit();
  const bool written = output.stream && output.Write(bytes.constData(), 1, size_t(bytes.size()));
  if (output.Close() != feNone || !written)
    ShowError(TR("Cannot write Pick and Place output.") + QLatin1Char('\n') + QDir::toNativeSeparators(path));
}

void cPickAndPlaceProcessor::Export()
{
  Collect();
  // The front first, so that with one path for both sides the back's file is the one
  // that stays.
  for (const int32_t side : {FrontSide, BackSide})
    WriteSide(side, sides.value(side));
}
