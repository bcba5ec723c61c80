/*
 * Builds the message and the storable text form of electrical rule findings, keeps the findings in
 * one owned list, and works out where each is shown. A finding's code picks a row in the message
 * tables, and its arguments fill the places in that message. The text form ties a run to stored
 * approvals: the handler compares these texts when a run ends or when approvals are loaded, so a
 * change of format affects stored approvals. The sheet methods renumber findings in place when the
 * schematic's sheets change. The look-ups and the wire graph at the end only read the design, and
 * turn a net, part, signal or segment into a position.
 */
#include "checks/erc.h"

#include "checks/drcerrors.h"

#include "cstools.h"
#include "kelvoassert.h"
#include "model/o_board.h"
#include "model/o_instan.h"
#include "model/o_junction.h"
#include "model/o_net.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/o_wire.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

constexpr double kUnitsPerMm = 320000.0;

// The position in the table is the code less 101, so an entry put in the middle renumbers all
// later codes, and approvals stored with the old codes then belong to other messages. These 21
// texts fill rows 30 to 50. Only row 51 is free before the errors start at row 52.
const char* const kWarnings[] = {
  "Unconnected pin %1 %2",
  "SUPPLY pin %1 overwritten with %2",
  "NC pin %1 %2 connected to %3",
  "POWER pin %1 %2 connected to %3",
  "No pins on net %1",
  "Only one pin on net %1",
  "Junction appears to connect nets %1 and %2",
  "Missing junction in net %1",
  "Close but unconnected wires in net %1",
  "Close but unconnected wires in nets %1 and %2",
  "Net %1 overlaps pin",
  "Pins overlap",
  "Part %1 has no value",
  "Part %1 has uninvoked gate %2 with unconnected input pin %3",
  "Segment of net %1 has no visual connection (like Label, Bus or Supply pin) to other "
  "segments of the same net",
  "Pin %1 %2 connected to %3 without any net wire, junction or other pin",
  "SUPPLY pin %1 without net",
  "%1 referenced by port %2 has no label",
  "No module %1 existing for port %2",
  "Bus %1 overlaps port",
  "Net %1 overlaps port",
};

// Codes 201 to 217, in rows 52 to 68, with row 69 free before the next table. The places may stand
// in any order: code 203 shows its second argument before its first.
const char* const kErrors[] = {
  "SUPPLY pin %1 overwritten with more than one signal (%2)",
  "Unconnected INPUT pin %1 %2",
  "Unconnected OUTPUT or OC pin %2 for external device %1",
  "No SUPPLY for POWER pin %1 %2",
  "No SUPPLY for implicit POWER pin %1 %2",
  "More than one OUTPUT pin on net %1",
  "OUTPUT and OC pins mixed on net %1 (%2)",
  "OUTPUT and SUPPLY pins mixed on net %1 (%2)",
  "Only INPUT pins on net %1",
  "Uninvoked MUST gate %1 in part %2 (%3)",
  "Net name %1 not present in bus %2",
  "Segment of net %1 has fallen apart",
  "Direction '%2' of port %1 not compatible with pins on net within module",
  "Bus %1 is not compatible with port %2",
  "Invalid port name %1",
  "Module instance %1 has unconnected INPUT port %2",
  "Net %1 has both analog and digital parts pins connected, simulation will result in "
  "error",
};

// Codes 301 to 314, in rows 70 to 83. The first two messages use all six arguments that a finding
// can hold.
const char* const kConsistencyErrors[] = {
  "Different connections on %1%2 pin %3 and pad %4 (%5 / %6)",
  "Different route parameters of connections on %1%2 pin %3 and pad %4 (%5 / %6)",
  "Net class %1 has different %2 in schematic and board (%3 / %4)",
  "Part %1 not found in board",
  "Part %1 not found in schematic",
  "Part %1 has inconsistent footprints in schematic and board (%2 from %3 / %4 from %5)",
  "Part %1 has different values in schematic and board (%2 / %3)",
  "Part %1 has different settings for populate in schematic and board (%2 / %3)",
  "Net %1 has different class in schematic and board (%2 / %3)",
  "Different selection of assembly variant in schematic and board (%1 / %2)",
  "Attribute %1 of part %2 not found in board",
  "Attribute %1 of part %2 has different value in schematic and board (%3 / %4)",
  "Part %1 has inconsistent 3d packages in schematic and board (%2 from %3 / %4 from %5)",
  "Part %1 has inconsistent override values (%2 and %3 in schematic / %4 and %5 in .brd)",
};

// Where each message table starts in the one table of check texts, with its first code.
struct cMessageRows {
  int firstCode;
  int firstRow;
  int count;
  const char* const* texts;
};

// The counts come from the arrays, but the first rows are fixed numbers. A table that grows into
// the next one's rows hides the texts there, because the row look-up takes the first match.
const cMessageRows kMessageRows[] = {
  {101, 30, int(sizeof kWarnings / sizeof *kWarnings), kWarnings},
  {201, 52, int(sizeof kErrors / sizeof *kErrors), kErrors},
  {301, 70, int(sizeof kConsistencyErrors / sizeof *kConsistencyErrors), kConsistencyErrors},
};

QString FormatMillimetres(int32_t value)
{
  // The marker keeps an absent coordinate apart from a real 0 and lets it survive the way to text
  // and back.
  if (value == cErcError::NoArea)
    return QStringLiteral("?");
  // Six significant digits are kept, so the text can be coarser than the value: 39506144 units are
  // 123.4567 mm, written as 123.457 and read back as 39506240. Written again, that gives 123.457
  // once more, which is what the matching of approvals relies on.
  return QString::number(value / kUnitsPerMm, 'g', 6);
}

int32_t ReadMillimetres(const QString& text)
{
  if (text == QLatin1String("?"))
    return cErcError::NoArea;
  // Text that is not a number, an empty field included, converts to 0 and so gives the coordinate
  // 0.
  return RoundToInt(text.toDouble() * kUnitsPerMm);
}

} // namespace

cErcError::cErcError(int code, const cSheetID& sheet, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight,
                     int32_t boardX, int32_t boardY, int32_t boardHalfWidth, int32_t boardHalfHeight,
                     const QString& s1, const QString& s2, const QString& s3, const QString& s4, const QString& s5,
                     const QString& s6)
    : m_code(code), m_sheet(sheet), m_x(x), m_y(y), m_halfWidth(halfWidth), m_halfHeight(halfHeight),
      m_boardX(boardX), m_boardY(boardY), m_boardHalfWidth(boardHalfWidth), m_boardHalfHeight(boardHalfHeight),
      m_args{s1, s2, s3, s4, s5, s6}
{
}

// Reads ten fields parted by tabs: code, sheet, x, y and six arguments. The half sizes and the
// board area are not in the text and keep their initial zeros.
cErcError::cErcError(const QString& textForm) : m_state(ERROR_STATE_APPROVED)
{
  QStringList fields = textForm.split(QLatin1Char('\t'));
  // A shorter text is filled up with empty fields, so that the fixed indexes below stay in range.
  // Fields after the tenth are ignored.
  while (fields.size() < 10)
    fields.append(QString());
  m_code = fields[0].toInt();
  const int at = fields[1].indexOf(QLatin1Char('@'));
  // "3@AMP" gives sheet 3 of module AMP, and a plain "3" leaves the module name empty. The number
  // must come first: with nothing before the @ the whole field is read as a number, which gives 0.
  if (at > 0) {
    m_sheet.number = fields[1].left(at).toInt();
    m_sheet.module = fields[1].mid(at + 1);
  } else {
    m_sheet.number = fields[1].toInt();
  }
  m_x = ReadMillimetres(fields[2]);
  m_y = ReadMillimetres(fields[3]);
  for (int i = 0; i < 6; ++i)
    m_args[i] = fields[4 + i];
}

QString cErcError::GetTextForm() const
{
  // Code 106 on sheet 2 of module AMP at 43.18 and 25.4 mm with the argument GND becomes 106,
  // 2@AMP, 43.18, 25.4, GND and five empty fields, joined by tabs. Half sizes, board area and
  // state are left out, so findings that differ only in these count as the same.
  QString sheet = QString::number(m_sheet.number);
  if (!m_sheet.module.isEmpty())
    sheet += QLatin1Char('@') + m_sheet.module;
  // Joined as they are: filling a template would take a "%2" inside an argument for a
  // place of its own.
  QStringList fields{QString::number(m_code), sheet, FormatMillimetres(m_x), FormatMillimetres(m_y)};
  for (const QString& argument : m_args)
    fields << argument;
  return fields.join(QLatin1Char('\t'));
}

QString cErcError::CanonicalTextForm(const QString& textForm)
{
  // Reading and writing once brings both spellings to one form: "43.180" becomes 13817600 units
  // and then "43.18".
  return cErcError(textForm).GetTextForm();
}

QString cErcError::GetTextField(int index) const
{
  if (index == 0)
    return m_sheet.module;
  return index > 0 && index < TextFieldCount ? m_args[index - 1] : QString();
}

int cErcError::GetType() const
{
  // The tests run from the highest range down, so each needs only its lower bound: 205 fails the
  // first and is an error by the second.
  if (m_code > 300)
    return ERROR_TYPE_CONSISTENCY;
  if (m_code > 200)
    return ERROR_TYPE_ERROR;
  if (m_code > 100)
    return ERROR_TYPE_WARNING;
  return ERROR_TYPE_NONE;
}

namespace {

// The box of a finding kept as its centre and half sizes; none where the centre is NoArea.
bool AreaAround(int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight, int32_t& left, int32_t& bottom,
                int32_t& right, int32_t& top)
{
  // Only x decides whether there is an area. On false the four outputs are left as they were, so a
  // caller must test the result before using them.
  if (x == cErcError::NoArea)
    return false;
  left = x - halfWidth;
  bottom = y - halfHeight;
  right = x + halfWidth;
  top = y + halfHeight;
  return true;
}

} // namespace

bool cErcError::GetSchematicArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  return AreaAround(m_x, m_y, m_halfWidth, m_halfHeight, left, bottom, right, top);
}

bool cErcError::GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
{
  return AreaAround(m_boardX, m_boardY, m_boardHalfWidth, m_boardHalfHeight, left, bottom, right, top);
}

QString cErcError::GetText(int& code, int& location) const
{
  code = m_code;
  return GetDescription(location);
}

QString cErcError::GetDescription(int& location) const
{
  // Set before the code is looked up, so the caller gets the sheet number even when the code has
  // no message.
  location = m_sheet.number;
  const int row = GetTableRow(m_code);
  if (!row)
    return QString(QLatin1String(""));
  // One pass over the message: a name that holds "%2" is shown as it is, not filled
  // in again by a later argument.
  const QString pattern = TR(GetTableText(row).toLatin1().constData());
  QString text;
  text.reserve(pattern.size());
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
      const int digit = pattern.at(i + 1).digitValue();
      // Only %1 to %6 are places. Any other percent sign, also one at the end of the text, is
      // copied as it stands.
      if (digit >= 1 && digit <= 6) {
        text += m_args[digit - 1];
        ++i;
        continue;
      }
    }
    text += c;
  }
  return text;
}

int cErcError::GetTableRow(int code)
{
  // Code 205 lies 4 after the first error code 201 and so gives row 52 + 4 = 56. A code past the
  // end of its table, such as 122, matches no range and gives 0.
  for (const cMessageRows& rows : kMessageRows)
    if (code >= rows.firstCode && code - rows.firstCode < rows.count)
      return rows.firstRow + code - rows.firstCode;
  return 0;
}

QString cErcError::GetTableText(int row)
{
  // These rows belong to the design rule check, which supplies their names itself.
  if (row >= 0 && row <= 24)
    return cDrcPolygon::GetKindName(row);
  for (const cMessageRows& rows : kMessageRows)
    if (row >= rows.firstRow && row - rows.firstRow < rows.count)
      return QString::fromLatin1(rows.texts[row - rows.firstRow]);
  return QString(QLatin1String(""));
}

void cErcError::SetSheet(const cSheetID& sheet)
{
  m_sheet = sheet;
}

cErcErrorHandler& cErcErrorHandler::Instance()
{
  static cErcErrorHandler handler;
  return handler;
}

cErcErrorHandler::~cErcErrorHandler()
{
  ClearErrors(true);
}

int cErcErrorHandler::GetErrorCount(bool notApprovedOnly) const
{
  if (!notApprovedOnly)
    return int(m_errors.size());
  return int(std::count_if(m_errors.begin(), m_errors.end(), [](const cErcError* e) { return !e->IsApproved(); }));
}

cErcError* cErcErrorHandler::GetError(int index) const
{
  return index >= 0 && index < int(m_errors.size()) ? m_errors[size_t(index)] : nullptr;
}

void cErcErrorHandler::RemoveError(int index)
{
  if (index < 0 || index >= int(m_errors.size()))
    return;
  // The finding is deleted along with its entry, so pointers got from GetError for this index are
  // dead afterwards, and later findings move down by one.
  delete m_errors[size_t(index)];
  m_errors.erase(m_errors.begin() + index);
}

void cErcErrorHandler::ClearErrors(bool all)
{
  // The survivors are collected in a second vector, which keeps their order and avoids erasing
  // from the list while it is walked.
  std::vector<cErcError*> kept;
  for (cErcError* error : m_errors) {
    if (!all && error->IsApproved())
      kept.push_back(error);
    else
      delete error;
  }
  m_errors.swap(kept);
  // Clearing everything marks the list as not valid, while a partial clearing marks it as valid. A
  // caller that refills the list after a full clearing must set the flag itself, as TakeOverErrors
  // does.
  m_valid = !all;
}

void cErcErrorHandler::AddError(cErcError* error)
{
  // The finding must come from new, because the handler later frees it with delete.
  m_errors.push_back(error);
}

QStringList cErcErrorHandler::GetApprovedErrors() const
{
  QStringList texts;
  for (const cErcError* error : m_errors)
    if (error->IsApproved())
      texts << error->GetTextForm();
  return texts;
}

void cErcErrorHandler::SetApprovedErrors(const QStringList& texts, const oSchematic* schematic)
{
  ClearErrors(true);
  for (const QString& text : texts)
    m_errors.push_back(new cErcError(text));
  m_schematic = schematic;
}

void cErcErrorHandler::ApplyApprovedErrors(const QStringList& texts)
{
  QSet<QString> approved;
  // Stored texts are brought to the form that a run writes. Without this, an approval spelled
  // differently would not be found in the set.
  for (const QString& text : texts)
    approved.insert(cErcError::CanonicalTextForm(text));
  for (cErcError* error : m_errors)
    error->SetState(approved.contains(error->GetTextForm()) ? cError::ERROR_STATE_APPROVED
                                                             : cError::ERROR_STATE_ACTIVE);
}

void cErcErrorHandler::ForgetSchematic(const oSchematic* schematic)
{
  // The pointer is only compared and never followed. Dropping it keeps a later schematic at the
  // same address from being taken for this one. The findings themselves stay in the list.
  if (schematic == m_schematic)
    m_schematic = nullptr;
}

cErcErrorList::~cErcErrorList()
{
  for (cErcError* error : *this)
    delete error;
}

void cErcErrorHandler::TakeOverErrors(cErcErrorList& run, const oSchematic* schematic)
{
  // Leaves only the approved findings of the last run, whose texts are compared with the new ones.
  // They must live until the marking is done, so the full clearing comes after the loop.
  ClearErrors(false);
  if (!run.empty())
    for (const cErcError* approved : m_errors) {
      const QString text = approved->GetTextForm();
      // The search goes on after a match, because several findings of a run can share one text
      // form and all of them then become approved.
      for (cErcError* found : run)
        if (found->GetTextForm() == text)
          found->SetState(cError::ERROR_STATE_APPROVED);
    }
  ClearErrors(true);
  m_errors.insert(m_errors.end(), run.begin(), run.end());
  // Ownership has moved to the handler. Without this, the destructor of the run would delete the
  // same findings a second time.
  run.clear();
  m_schematic = schematic;
  // Has to follow the full clearing above, which resets the flag.
  m_valid = true;
}

void cErcErrorHandler::SheetRemoved(const cSheetID& sheet)
{
  // Goes backwards, because removing an entry moves only those behind it, which have been visited.
  // With sheet 2 removed, findings on sheet 2 are deleted, those on sheet 3 go to sheet 2, and
  // those on sheet 1 stay.
  for (size_t i = m_errors.size(); i-- > 0;) {
    cErcError* error = m_errors[i];
    const cSheetID& at = error->GetSheet();
    if (at.module != sheet.module)
      continue;
    if (at.number == sheet.number)
      RemoveError(int(i));
    else if (at.number > sheet.number)
      error->SetSheet(cSheetID(at.number - 1, at.module));
  }
}

void cErcErrorHandler::SheetInserted(const cSheetID& sheet)
{
  for (cErcError* error : m_errors) {
    const cSheetID& at = error->GetSheet();
    // The sheet that had this number moves up as well: after an insertion at 2, findings on 2 go
    // to 3 and those on 3 go to 4.
    if (at.module == sheet.module && at.number >= sheet.number)
      error->SetSheet(cSheetID(at.number + 1, at.module));
  }
}

void cErcErrorHandler::SheetMoved(const cSheetID& from, const cSheetID& to)
{
  if (from.module == to.module) {
    if (from.number == to.number)
      return;
    const int low = std::min(from.number, to.number);
    const int high = std::max(from.number, to.number);
    // Sheets between the two places close the gap. A move from 2 to 5 shifts 3, 4 and 5 down by
    // one, and a move from 5 to 2 shifts 2, 3 and 4 up by one.
    const int shift = to.number < from.number ? 1 : -1;
    for (cErcError* error : m_errors) {
      const cSheetID at = error->GetSheet();
      if (at.module != from.module)
        continue;
      if (at.number == from.number)
        error->SetSheet(cSheetID(to.number, at.module));
      else if (at.number >= low && at.number <= high)
        error->SetSheet(cSheetID(at.number + shift, at.module));
    }
    return;
  }
  // Between modules the move is a removal in one and an insertion in the other. The findings that
  // moved are remembered, since they already carry their final number and the second pass would
  // otherwise push them one sheet too far.
  std::vector<cErcError*> moved;
  for (cErcError* error : m_errors) {
    const cSheetID at = error->GetSheet();
    if (at.module != from.module)
      continue;
    if (at.number == from.number) {
      error->SetSheet(to);
      moved.push_back(error);
    } else if (at.number > from.number) {
      error->SetSheet(cSheetID(at.number - 1, at.module));
    }
  }
  for (cErcError* error : m_errors) {
    const cSheetID at = error->GetSheet();
    if (at.module == to.module && at.number >= to.number &&
        std::find(moved.begin(), moved.end(), error) == moved.end())
      error->SetSheet(cSheetID(at.number + 1, at.module));
  }
}

void cErcErrorHandler::RemoveModuleErrors(const QString& module)
{
  for (size_t i = m_errors.size(); i-- > 0;)
    if (m_errors[i]->GetSheet().module == module)
      RemoveError(int(i));
}

// ---- Where a finding is shown ----

namespace ErcLookupDetail {

cErcLocation MarkAt(const cBox& box)
{
  // Only the centre of the box is used. The mark has a fixed size, so a long wire is marked at its
  // middle and not over its full length.
  cErcLocation location;
  location.x = box.GetCenterX();
  location.y = box.GetCenterY();
  location.halfWidth = kErcMarkHalfSize;
  location.halfHeight = kErcMarkHalfSize;
  return location;
}

template <class F> oAny* FirstChild(const cObjectList& list, F test)
{
  // The iterator wants a list that is not const, so the const is cast away just for walking it.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if (test(child))
      return child;
  return nullptr;
}

} // namespace ErcLookupDetail

using namespace ErcLookupDetail;

cErcLocation LocateSegment(const oSegment* segment)
{
  const cObjectList& children = segment->GetChildren();
  if (const oAny* wire = FirstChild(children, [](oAny* child) { return child->ToWire() != nullptr; }))
    return MarkAt(wire->GetBoundingBox());
  if (const oAny* junction = FirstChild(children, [](oAny* child) { return child->ToJunction() != nullptr; }))
    return MarkAt(junction->GetBoundingBox());
  // Only the first pin reference is tried. If it lacks its instance or pin, the segment has no
  // location, even if a later reference is complete.
  if (const oAny* child = FirstChild(children, [](oAny* child) { return child->ToPinRef() != nullptr; })) {
    const oPinRef* reference = child->ToPinRef();
    if (reference->GetInstance() && reference->GetPin()) {
      cTransformation placement;
      reference->GetInstance()->GetTransformation(placement);
      // The pin's box is in the coordinates of its symbol, so the placement of the gate must be
      // applied to get a place on the sheet.
      return MarkAt(reference->GetPin()->GetBoundingBox().Transformed(placement));
    }
  }
  return cErcLocation();
}

cErcLocation LocateNet(const oSchematicBase* container, const QString& name, cSheetID& sheet)
{
  for (cObjectListIterator it(const_cast<cObjectList&>(container->GetSheets())); oAny* object = it.Current();
       it.Next()) {
    const oNet* net = object->ToSheet()->FindNet(name);
    if (!net)
      continue;
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->GetChildren())); oAny* segment = segments.Current();
         segments.Next()) {
      if (!segment->ToSegment())
        continue;
      // A segment or a whole sheet without a usable location does not end the search, so the sheet
      // returned can come after the first one that has the net.
      const cErcLocation location = LocateSegment(segment->ToSegment());
      if (!location.IsNone()) {
        sheet = object->ToSheet()->GetSheetID();
        return location;
      }
    }
  }
  sheet = cSheetID();
  return cErcLocation();
}

oSheet* LocatePart(const oPart* part, oSheet* sheet, cErcLocation& location)
{
  location = cErcLocation();
  if (!sheet) {
    // The part's parent is expected to be its schematic or module. With any other parent, or none,
    // no sheet is found and null is returned.
    const oAny* owner = part->Parent();
    const oSchematicBase* container = owner ? owner->ToSchematicBase() : nullptr;
    sheet = container ? container->FindSheetOfPart(part, nullptr) : nullptr;
  }
  const oInstance* instance = sheet ? sheet->FindInstance(part) : nullptr;
  if (instance) {
    const cBox box = instance->GetBoundingBox();
    location.x = box.GetCenterX();
    location.y = box.GetCenterY();
    // The difference is taken in 64 bits: a box from -2000000000 to 2000000000 is 4000000000 wide,
    // too much for 32 bits, while its half fits again.
    location.halfWidth = int32_t((int64_t(box.right) - box.left) / 2);
    location.halfHeight = int32_t((int64_t(box.top) - box.bottom) / 2);
  }
  return sheet;
}

tPoint GetPinPosition(const oInstance* instance, const oAny* pin)
{
  int32_t x = 0, y = 0;
  // Starts from the pin's centre in symbol coordinates and moves it onto the sheet in place.
  // Instance and pin must both be present.
  pin->GetCenter(x, y);
  cTransformation placement;
  instance->GetTransformation(placement);
  placement.TransformPoint(x, y);
  return tPoint(x, y);
}

cErcLocation LocateSignal(const oBoard* board, const QString& name)
{
  const oSignal* signal = board ? board->FindSignal(name) : nullptr;
  if (!signal)
    return cErcLocation();
  const oAny* found =
      FirstChild(signal->GetChildren(), [](oAny* child) { return child->ToWire() || child->ToVia(); });
  return found ? MarkAt(found->GetBoundingBox()) : cErcLocation();
}

void cSegmentWireGraph::Clear()
{
  for (tNode* node : m_nodes)
    delete node;
  for (tEdge* edge : m_edges)
    delete edge;
  for (tPiece* piece : m_pieces)
    delete piece;
  m_nodes.clear();
  m_edges.clear();
  m_pieces.clear();
}

cSegmentWireGraph::tNode* cSegmentWireGraph::ProvideNode(int32_t x, int32_t y)
{
  // Equal coordinates must give the same node, since sharing a node is what joins two wires. The
  // search is linear, so building slows with the square of the number of end points.
  for (tNode* node : m_nodes)
    if (node->x == x && node->y == y)
      return node;
  auto* node = new tNode;
  node->x = x;
  node->y = y;
  m_nodes.push_back(node);
  return node;
}

// On a stack of its own: a segment may hold a chain of wires far longer than the call
// stack would take.
void cSegmentWireGraph::Spread(tNode* start, int piece)
{
  std::vector<tNode*> pending{start};
  start->piece = piece;
  while (!pending.empty()) {
    tNode* node = pending.back();
    pending.pop_back();
    for (const tEdge* edge : node->edges)
      for (tNode* next : {edge->first, edge->second})
        if (next->piece == 0) {
          // Marked when it is put on the stack, not when it is taken off, so a node enters only
          // once and loops of wires come to an end.
          next->piece = piece;
          pending.push_back(next);
        }
  }
}

int cSegmentWireGraph::Build()
{
  Clear();
  for (cObjectListIterator it(const_cast<cObjectList&>(m_segment->GetChildren())); oAny* child = it.Current();
       it.Next()) {
    const oWire* wire = child->ToWire();
    if (!wire)
      continue;
    auto* edge = new tEdge;
    edge->wire = wire;
    // Only end points become nodes, so a wire that ends in the middle of another one is not joined
    // to it.
    edge->first = ProvideNode(wire->x1, wire->y1);
    edge->second = ProvideNode(wire->x2, wire->y2);
    m_edges.push_back(edge);
    edge->first->edges.push_back(edge);
    edge->second->edges.push_back(edge);
  }
  if (m_nodes.empty())
    return 0;
  for (tNode* node : m_nodes)
    node->piece = 0;
  int pieces = 0;
  // Numbers start at 1 because 0 means not yet reached. Wires (0,0)-(10,0), (10,0)-(10,5) and
  // (20,0)-(30,0) give two pieces: the first two wires share (10,0), the third stands alone.
  for (tNode* node : m_nodes)
    if (node->piece == 0)
      Spread(node, ++pieces);
  if (pieces > 1) {
    for (int number = 1; number <= pieces; ++number) {
      auto* piece = new tPiece;
      m_pieces.push_back(piece);
      // Looking at one end is enough, as both ends of a wire always lie in the same piece.
      for (tEdge* edge : m_edges)
        if (edge->first->piece == number)
          piece->edges.push_back(edge);
    }
    tPiece* largest = nullptr;
    for (tPiece* piece : m_pieces) {
      if (!piece->edges.empty()) {
        const oWire* wire = piece->edges.front()->wire;
        // A piece is shown at the middle of its first wire, (25,0) for the lone wire above. The
        // sum is taken in 64 bits so that large coordinates do not overflow.
        piece->x = int32_t((int64_t(wire->x1) + wire->x2) / 2);
        piece->y = int32_t((int64_t(wire->y1) + wire->y2) / 2);
      }
      // On equal counts the earlier piece stays the largest. Size is the number of wires, not
      // their length.
      if (!largest || piece->edges.size() > largest->edges.size())
        largest = piece;
    }
    largest->reported = false;
  }
  return pieces;
}
