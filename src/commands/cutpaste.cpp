/*
 * Carries drawings through the system clipboard as text: a reference line with a point and a
 * modifier word, then the drawing's XML. Copying works out the point, builds the text and stores
 * it under DrawingMimeType. Reading prefers that format and otherwise converts plain text into a
 * symbol document with a reference line of its own, so both ways end in ReadClipboardText. The
 * point, the modifier word, the error and the pin report stay in the object between calls, so ask
 * for the error text or the report after ReadClipboard.
 */
#include "commands/cutpaste.h"

#include "filelocation.h"
#include "geometry/primitiv.h"
#include "kelvoassert.h"
#include "library/ClipboardPinGenerator.h"
#include "messages.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_symbol.h"
#include "model/parsexml.h"
#include "settings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

const char* const DrawingMimeType = "application/kelvo-drawing";

namespace CutPasteDetail {

QString ReferenceLine(int32_t x, int32_t y, int32_t m)
{
  // The modifier word is unsigned: a right click typed as ">" carries bit 31 too.
  return QStringLiteral("<reference") + m2s("x", x) + m2s("y", y) +
         QStringLiteral(" m=\"%1\">\n").arg(uint32_t(m));
}

} // namespace CutPasteDetail

cGroupBuffer::cGroupBuffer() : report(std::make_shared<PinListPasteReport>())
{
}

// ---- Putting a group on the clipboard ----

void cGroupBuffer::GetReferenceCentre(const cBox& box, int32_t& centreX, int32_t& centreY)
{
  // Integer means, truncated toward zero.
  centreX = int32_t((int64_t(box.left) + box.right) / 2);
  // The sum needs 64 bits: edges at 2000000000 and 2000000000 add up to 4000000000, beyond
  // int32_t, while their mean fits again. Truncation makes -3 and 0 give -1, not -2.
  centreY = int32_t((int64_t(box.bottom) + box.top) / 2);
}

void cGroupBuffer::CopyGroupToClipboard(oDrawing* drawing)
{
  CopyObjectToClipboard(drawing, drawing ? drawing->GetGroup() : nullptr);
}

void cGroupBuffer::CopyObjectToClipboard(oDrawing* drawing, oAny* object)
{
  // Without an object the reference stays at 0, 0 and is not snapped.
  int32_t centreX = 0, centreY = 0;
  if (object) {
    GetReferenceCentre(object->GetBoundingBox(), centreX, centreY);
    if (drawing)
      drawing->GetSettings().GetGridSnap().SnapPoint(centreX, centreY, 0);
  }
  PutOnClipboard(drawing, centreX, centreY, 0);
}

QString cGroupBuffer::BuildClipboardText(oDrawing* drawing, int32_t x, int32_t y, int32_t m)
{
  // The contents are selected before writing, in the current object or, when there is none, in the
  // root object. The drawing itself must not be null here.
  if (oAny* current = drawing->GetCurrentObject() ? drawing->GetCurrentObject() : drawing->GetRootObject())
    current->SelectContents();
  QString document;
  {
    // The writer's scope closes before the text is used, so whatever it completes on destruction
    // is already in the document.
    cXmlWriter writer(&document, true);
    drawing->WriteXmlDocument(writer, false);
  }
  return CutPasteDetail::ReferenceLine(x, y, m) + document;
}

void cGroupBuffer::PutOnClipboard(oDrawing* drawing, int32_t x, int32_t y, int32_t m)
{
  // The reference is kept even for a null drawing, which leaves the clipboard itself untouched.
  this->x = x;
  this->y = y;
  this->m = m;
  if (!drawing)
    return;
  auto* data = new QMimeData();
  data->setData(QString::fromLatin1(DrawingMimeType), BuildClipboardText(drawing, x, y, m).toUtf8());
  // The clipboard takes ownership of the data, so it must not be deleted here.
  QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// ---- Reading the clipboard ----

oDrawing* cGroupBuffer::ReadClipboard(oDrawing* target)
{
  error = geNone;
  pinListPasted = false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  if (!data || data->formats().isEmpty()) {
    error = geEmpty;
    return nullptr;
  }
  QString text;
  if (data->hasFormat(QString::fromLatin1(DrawingMimeType)))
    text = QString::fromUtf8(data->data(QString::fromLatin1(DrawingMimeType)));
  else if (data->hasText())
    text = ConvertPinList(data->text(), target);
  // Null can come back with the error still geNone, for instance when the drawing format holds no
  // text, so callers must test the pointer and not the error.
  if (text.isEmpty())
    return nullptr;
  return ReadClipboardText(text);
}

oDrawing* cGroupBuffer::ReadClipboardText(QString text)
{
  static const QRegularExpression reference(
      QStringLiteral("^<reference x=\"(.*?)\" y=\"(.*?)\" m=\"(.*?)\">\\n"));
  const QRegularExpressionMatch match = reference.match(text, 0, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchoredMatchOption);
  // Text without a reference line is parsed whole, and x, y and m keep their earlier values.
  if (match.hasMatch()) {
    // Values the parsers refuse leave what they leave: the paste goes on.
    ParseXmlCoordinate(match.captured(1), x);
    ParseXmlCoordinate(match.captured(2), y);
    // The word is tried as unsigned first, as ReferenceLine writes it: 2147483649 becomes the
    // int32_t with bits 31 and 0 set. A negative number such as -1 fails that test and takes the
    // signed way.
    bool unsignedWord = false;
    const uint32_t word = match.captured(3).toUInt(&unsignedWord);
    if (unsignedWord)
      m = int32_t(word);
    else
      ParseXmlIntKeeping(match.captured(3), m);
    // The reference element is never closed, so it has to go before the XML reader sees the text.
    text.remove(0, match.capturedLength(0));
  }
  cXmlReadContext reader(text);
  readReport.clear();
  oDrawing* drawing = ReadXmlRoot(reader, TR("Pasting"), QString(), cFileLocation(), &readReport);
  if (!drawing)
    error = geConversion;
  return drawing;
}

QString cGroupBuffer::ConvertPinList(const QString& text, oDrawing* target)
{
  const oSymbol* symbol = target ? target->GetCurrentSymbol() : nullptr;
  if (!symbol) {
    error = geEmpty;
    return QString();
  }
  pinNames.clear();
  if (text.isEmpty())
    return QString();
  pinListPasted = true;
  report->SetSymbolName(symbol->GetName());
  // The callback holds its own share of the report, which keeps the report alive as long as the
  // callback exists.
  std::shared_ptr<PinListPasteReport> shared = report;
  const ClipboardPinGenerator generator(text, symbol, &pinNames,
                                        [shared](const QString& oldName, const QString& newName) {
                                          shared->AddPastedPinChange(oldName, newName);
                                        });
  const QString document = generator.BuildSymbolXml();
  if (document.isEmpty()) {
    error = geNoPinList;
    return QString();
  }
  // The zero reference overwrites the point and modifier word left from an earlier copy once
  // ReadClipboardText reads it.
  return CutPasteDetail::ReferenceLine(0, 0, 0) + document;
}

QString cGroupBuffer::GetErrorText() const
{
  switch (error) {
  case geEmpty:
    return TR("Clipboard buffer is empty!");
  case geNoPinList:
    return TR("Clipboard does not contain pin list data!");
  case geConversion:
    return TR("Error converting clipboard data!");
  case geUnexpected:
    return TR("Unexpected paste from clipboard error!");
  default:
    return QString();
  }
}

// ---- Pin renames ----

void cGroupBuffer::AddPreexistingPinChange(const QString& oldName, const QString& newName)
{
  report->AddPreexistingPinChange(oldName, newName);
}

void cGroupBuffer::ShowPinListReport()
{
  // Recorded renames alone are not enough: reading a clipboard that holds the drawing format
  // clears pinListPasted, and nothing is shown.
  if (!pinListPasted || !report->HasChanges())
    return;
  report->Show();
  ShowMessage(mkInfo | mbOk, TR("Some pins have been renamed, please see report for details"));
}

// Layers from 100 on go into any of the four targets, 91 to 99 only into a sheet or symbol, 1 to
// 90 only into a board or package, and 0 or less nowhere. The order of the tests matters: layer
// 120 would also pass the one for 91.
bool cGroupBuffer::TakesLayer(int layer) const
{
  const bool toLayout = toBoard || toPackage;
  const bool toSchematic = toSheet || toSymbol;
  if (layer >= 100)
    return toLayout || toSchematic;
  if (layer >= 91)
    return toSchematic;
  return layer >= 1 && toLayout;
}
