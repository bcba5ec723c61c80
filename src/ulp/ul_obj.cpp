/*
 * Reads the members of design objects for the user language, runs the loops over what they
 * contain, and supplies the root objects, the group functions and the unit conversions. A member
 * read goes from cUlpObjectMember::Execute through a cUlpMemberRead to the sections listed for the
 * object's type, whose handler writes the value into the node. A loop goes from
 * cUlpObjectLoop::Execute through Dispatch to a table per object type, whose handler passes each
 * item to Yield, and that runs the body. Both carry a cUlpObjectRef, whose transformation,
 * context, device and technology tell how the object was reached; handlers depend on these, so
 * they must be set before an item is yielded or a reference handed on. Loops also share the run's
 * flags, the placement context in the drawing settings and a nesting count.
 */
#include "ulp/ul_obj.h"

#include "checks/designrules.h"
#include "print/expnet.h"
#include "kelvoassert.h"
#include "kelvorc.h"
#include "messages.h"
#include "model/o_any.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_bus.h"
#include "model/o_connec.h"
#include "model/o_contac.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"
#include "model/o_error.h"
#include "model/o_gate.h"
#include "model/o_grid.h"
#include "model/o_group.h"
#include "model/o_instan.h"
#include "model/o_librar.h"
#include "model/o_libraryasset.h"
#include "model/o_macro.h"
#include "model/o_modinst.h"
#include "model/o_module.h"
#include "model/o_net.h"
#include "model/o_package3d.h"
#include "model/o_part.h"
#include "model/o_pinref.h"
#include "model/o_port.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_signal.h"
#include "model/o_symbol.h"
#include "model/o_variant.h"
#include "model/o_circle.h"
#include "model/o_dimension.h"
#include "model/o_frame.h"
#include "model/o_hole.h"
#include "model/o_junction.h"
#include "model/o_label.h"
#include "model/o_pad.h"
#include "model/o_pin.h"
#include "model/o_polygo.h"
#include "model/o_rectangle.h"
#include "model/o_smd.h"
#include "model/o_spline.h"
#include "model/o_text.h"
#include "model/o_via.h"
#include "model/o_wire.h"
#include "output/anyplotdevice.h"
#include "settings.h"
#include "output/drillsymbols.h"
#include "checks/supplylist.h"
#include "cstools.h"
#include "library/managedlibraries.h"
#include "texttools.h"
#include "ulp/ul_main.h"
#include "ulp/ul_obj_geom.h"
#include "ulp/ul_scan.h"

#include <QStringList>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------------
// Shared rules

bool IsUlpStringIndex(int member)
{
  // These two members are indexed by an attribute name; an index on any other member has to be a
  // number. The constructor of cUlpObjectMember checks the type of the index expression against
  // this answer.
  return member == umAttribute || member == umSmashed;
}

// An empty text becomes two single quotes, so a script can tell an unnamed technology or variant
// from nothing at all. The attributes loop of a device turns the two quotes back into an empty
// technology.
QString UlpQuoted(const QString& text)
{
  return text.isEmpty() ? QStringLiteral("''") : text;
}

// Zero and negative columns stand for a position outside any frame cell and read as a question
// mark; column 3 reads as "3".
QString UlpFrameColumnText(int column)
{
  return column > 0 ? QString::number(column) : QStringLiteral("?");
}

// Rows are counted from 1 and shown as letters: row 1 is character 65, "A", and row 4 is "D". A
// row of zero or less has no letter and reads as a question mark.
QString UlpFrameRowText(int row)
{
  return row > 0 ? QString(QChar(64 + row)) : QStringLiteral("?");
}

// A full turn has 4096 steps, so an angle of 1024 steps gives 1024 * 360 / 4096 = 90 degrees and
// 512 steps give 45. The mask keeps the other bits of the rotation word out of the result.
double UlpAngle(uint16_t word)
{
  return (word & cRotation::AngleMask) * 360.0 / 4096;
}

namespace UlpObjectDetail {

// Without a symbol table the name is a null string, so error texts built from it stay readable but
// show no name. KeywordName below behaves the same for the built-in functions.
QString MemberName(int member)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetMemberName(member) : QString();
}

QString KeywordName(int token)
{
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  return symbols ? symbols->GetKeywordName(token) : QString();
}

// Null when no run context exists or the context holds no drawing. Callers have to test the result
// or fall back to the object's own drawing, as SettingsDrawing does.
oDrawing* CurrentDrawing()
{
  const cUlpContext* context = GetUlpContext();
  return context ? context->GetDrawing() : nullptr;
}

// The drawing whose settings a member reads: the run's drawing, else the object's own.
oDrawing* SettingsDrawing(const oAny* object)
{
  if (oDrawing* drawing = CurrentDrawing())
    return drawing;
  return object ? object->GetOwnerDrawing() : nullptr;
}

// The design rules belong to a drawing, so this is null when neither the run nor the object has
// one. Each reader then has its own fallback: a net class value becomes 0, a mask size the plain
// copper size.
const cDesignRules* RulesFor(const oAny* object)
{
  oDrawing* drawing = SettingsDrawing(object);
  return drawing ? drawing->GetDesignRules() : nullptr;
}

// The offset is compared with the origin, not with zero: a transformation with both at (100, 200)
// and no rotation moves nothing. Comparing the whole rotation word also rules out a bare mirror or
// spin.
bool IsIdentity(const cTransformation& t)
{
  return t.rotation.word == 0 && t.offsetX == t.originX && t.offsetY == t.originY;
}

// A point and a rotation of an object seen through the record's transformation.
void PlacePoint(const cUlpObjectRef* record, int32_t x, int32_t y, int32_t& outX, int32_t& outY)
{
  // The coordinates come in as copies, so a caller may pass the same two variables as input and
  // output, as PlacedCenter does.
  record->transformation.TransformPoint(x, y, outX, outY);
}

// The object's own rotation is the first operand and the reference's the second. The order matters
// once one of them is mirrored, because then the two orders give different angles.
cRotation PlaceRotation(const cUlpObjectRef* record, cRotation rotation)
{
  return cRotation::Concatenated(rotation, record->transformation.rotation);
}

// Whether one of the object's attribute texts of the name (upper-cased, a leading ">"
// dropped) is shown.
bool HasShownAttributeText(oAny* object, QString name)
{
  // Only the letters a to z are raised; other characters, accented ones included, stay as they
  // are. The name is a copy, so the caller's index text is not changed, and the comparison below
  // is exact.
  for (QChar& c : name)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  // One mark is removed: ">value" is looked up as "VALUE", while ">>x" would be looked up as ">X".
  if (name.startsWith(QLatin1Char('>')))
    name.remove(0, 1);
  // The first match ends the search. An attribute of that name whose display is off does not end
  // it, since another text of the same name may still be shown.
  for (cObjectList* list : object->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (const oAttribute* attribute = child->ToAttribute())
        if (attribute->GetName() == name && attribute->GetDisplay() != adOff)
          return true;
  return false;
}

// ---- The catalogue: one member table per object type ----

// One member of an object type, or several that one handler tells apart by the member
// number; for a data member, index says whether it takes an index.
template <class Handler>
struct cMemberEntry {
  // The two constructors let a table row name one member or a braced group of members. The rule
  // defaults to uiNone, so a row that says nothing about an index makes cUlpObjectMember refuse
  // one.
  cMemberEntry(int member, Handler with, eUlpIndexRule rule = uiNone) : members{member}, handler(with), index(rule) {}
  cMemberEntry(std::initializer_list<int> numbers, Handler with, eUlpIndexRule rule = uiNone)
      : members(numbers), handler(with), index(rule)
  {
  }

  std::vector<int> members;
  Handler handler;
  eUlpIndexRule index;
};

// The rows are tried in order, so if a member stood in two rows the first would win. Null means
// the table does not list the member, which readers take as a reason to try the next section. The
// loop tables use the same search.
template <class Entry>
const Entry* FindMember(const std::vector<Entry>& entries, int member)
{
  for (const Entry& entry : entries)
    if (std::find(entry.members.begin(), entry.members.end(), member) != entry.members.end())
      return &entry;
  return nullptr;
}

// The handler is a plain function pointer, so a lambda in a table must not capture anything;
// whatever it needs has to come through the cUlpMemberRead or the object.
template <class T>
using cMember = cMemberEntry<void (*)(cUlpMemberRead&, T*)>;

// The members of one object type, or the part of them that reads one kind of object.
class cMemberSection {
public:
  virtual ~cMemberSection() = default;
  // True when the read is over: the member is read, or the reference holds none of the
  // section's kind of object and so nothing is read.
  virtual bool Read(cUlpMemberRead& r) const = 0;
  // The index rule of a member the section lists; null for another member.
  virtual const eUlpIndexRule* IndexRule(int member) const = 0;
};

// Whether a section reads the referenced object itself or its copy placed by the
// reference's transformation.
enum eMemberTarget { mtObject, mtPlaced };

// The members that read one kind of object, found through its cast on the object or
// its placed copy, or through a function of its own.
template <class T>
class cMemberTable final : public cMemberSection {
public:
  using cCast = std::remove_const_t<T>* (oAny::*)();
  using cTarget = T* (*)(cUlpMemberRead&);

  // This form finds the object through a cast method of oAny. With mtPlaced the handlers work on a
  // transformed copy and must not apply the reference's transformation a second time.
  cMemberTable(cCast kind, eMemberTarget where, std::initializer_list<cMember<T>> list)
      : cast(kind), placed(where == mtPlaced), members(list)
  {
  }
  // This form is for sections where one cast does not settle the kind, such as net classes, which
  // are read through a net or a signal. The cast stays null and is not used.
  cMemberTable(cTarget find, std::initializer_list<cMember<T>> list) : target(find), members(list) {}

  bool Read(cUlpMemberRead& r) const override
  {
    // The search function wins over the cast. Placed makes its copy on the first request, so
    // sections that read the object itself do not pay for one.
    T* object = target ? target(r) : ((placed ? r.Placed() : r.object)->*cast)();
    // Returning true here keeps the later sections from being tried. A symbol asked for a prefix,
    // for example, reaches the device set section, is no device set, and the read ends without a
    // value being set.
    if (!object)
      return true;
    const cMember<T>* entry = FindMember(members, r.member);
    if (entry)
      entry->handler(r, object);
    // False passes the member on to the next section of the type. This is how a pad answers its
    // name: the pad section does not list it, so the contact section after it does.
    return entry != nullptr;
  }

  // The pointer leads into a table with static lifetime, so it stays valid for the caller. No
  // object is needed, which lets the rule be checked when the expression is built, before anything
  // runs.
  const eUlpIndexRule* IndexRule(int member) const override
  {
    const cMember<T>* entry = FindMember(members, member);
    return entry ? &entry->index : nullptr;
  }

private:
  // Each constructor sets either the cast or the search function and leaves the other null; Read
  // decides by testing the search function.
  cCast cast = nullptr;
  bool placed = false;
  cTarget target = nullptr;
  std::vector<cMember<T>> members;
};

// The reference's object itself, of whatever kind.
oAny* AnyObject(cUlpMemberRead& r)
{
  return r.object;
}

// ---- Readers that many object types share ----

template <auto get, class T>
void Int(cUlpMemberRead& r, T* object)
{
  // std::invoke accepts a method or a data member, so one template serves both a getter such as
  // oPin::GetLength and a field such as oWire::width. It passes nothing but the object: a getter
  // with parameters, even defaulted ones, needs a lambda of its own.
  r.SetInt(std::invoke(get, object));
}

// Turns whatever the getter answers into exactly 1 or 0, so a script can compare the member with
// 1.
template <auto get, class T>
void Flag(cUlpMemberRead& r, T* object)
{
  r.SetInt(std::invoke(get, object) ? 1 : 0);
}

template <auto get, class T>
void Text(cUlpMemberRead& r, T* object)
{
  r.SetString(std::invoke(get, object));
}

// An object the member leads to; adopted, it is reached through this object.
template <auto get, class T>
void Object(cUlpMemberRead& r, T* object)
{
  r.SetObject(std::invoke(get, object), false);
}

// Used where the next read must know the way back. A device reached through a part is adopted, and
// DeviceMembers then finds the part through ContextPart and answers with the part's technology.
template <auto get, class T>
void AdoptedObject(cUlpMemberRead& r, T* object)
{
  r.SetObject(std::invoke(get, object), true);
}

// The new reference keeps the object, while the node's type was fixed by the member when the node
// was built. So the area of a sheet is the sheet itself, now read through AreaMembers.
template <class T>
void SameObject(cUlpMemberRead& r, T*)
{
  r.SetSameObject();
}

// Takes the first line of the description with its markup removed; the full text is left to the
// description member.
template <class T>
void Headline(cUlpMemberRead& r, T* object)
{
  r.SetString(GetFirstPlainTextLine(object->GetDescription()));
}

// x and y of the object's centre; placed, through the reference's transformation.
template <class T>
void Center(cUlpMemberRead& r, T* object)
{
  // Meant for a row that lists umX and umY: any member other than umX gets the y value. Use it in
  // sections that read a placed copy, or where the plain coordinates are wanted.
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  r.SetInt(r.member == umX ? x : y);
}

template <class T>
void PlacedCenter(cUlpMemberRead& r, T* object)
{
  // The counterpart for sections that read the object itself: the point is transformed here. Used
  // on a placed copy it would apply the transformation twice.
  int32_t x = 0, y = 0;
  object->GetCenter(x, y);
  PlacePoint(r.record, x, y, x, y);
  r.SetInt(r.member == umX ? x : y);
}

// angle, mirror and spin of the object's rotation; placed, through the reference's
// transformation.
void ReadRotation(const cUlpMemberRead& r, cRotation rotation)
{
  // The angle is a real number of degrees, the other two are flags stored as integers. Any member
  // that is neither umAngle nor umMirror is answered as spin, so a row must list no others.
  if (r.member == umAngle)
    r.SetReal(UlpAngle(rotation.word));
  else
    r.SetInt((r.member == umMirror ? rotation.IsMirrored() : rotation.IsSpin()) ? 1 : 0);
}

template <class T>
void Rotation(cUlpMemberRead& r, T* object)
{
  ReadRotation(r, object->GetRotation());
}

// For sections that read the object itself. The rotation of a placed copy already includes the
// reference's, and Rotation above is the reader for that case.
template <class T>
void PlacedRotation(cUlpMemberRead& r, T* object)
{
  ReadRotation(r, PlaceRotation(r.record, object->GetRotation()));
}

// smashed: without an index always; with the name of an attribute, whether one of its
// texts is shown.
template <class T>
void Smashed(cUlpMemberRead& r, T* object)
{
  r.SetInt(r.hasIndex ? (HasShownAttributeText(object, r.indexText) ? 1 : 0) : 1);
}

// column and row of the frame cell a placed object of a sheet stands in.
template <class T>
void FramePosition(cUlpMemberRead& r, T* object)
{
  int column = 0, row = 0;
  object->GetFramePosition(column, row);
  r.SetString(r.member == umColumn ? UlpFrameColumnText(column) : UlpFrameRowText(row));
}

// What the member leads to lies inside the placed object: it is read through the
// reference's transformation and the object's placement.
void PlaceInside(const cUlpMemberRead& r, cUlpObjectRef* made, const oAny* placed)
{
  // The transformation is assigned afresh from the reference before the placement is added, so
  // whatever the new reference held is replaced and the placement counts once. The caller has to
  // make sure that the new reference is not null.
  made->transformation = r.record->transformation;
  ApplyUlpPlacement(placed, made->transformation);
}

// ---- Drawings, sheets and the schematic's and board's objects ----

const cMemberTable<oAny> DrawingMembers(AnyObject, {
    {umName,
     [](cUlpMemberRead& r, oAny* object) {
       // An object without an owner drawing gives an empty name, not an error.
       const oDrawing* drawing = object->GetOwnerDrawing();
       r.SetString(drawing ? drawing->GetFilePath() : QString(QLatin1String("")));
     }},
    {umDescription, Text<&oAny::GetDescription>},
    {umHeadline, Headline},
    {umArea, SameObject},
    {umGrid,
     [](cUlpMemberRead& r, oAny* object) {
       oDrawing* drawing = object->GetOwnerDrawing();
       r.SetObject(drawing ? &drawing->GetGrid() : nullptr, false);
     }},
    {umChecked,
     [](cUlpMemberRead& r, oAny* object) {
       // For a schematic the cast gives null and the member reads 0, so the same row serves both
       // drawing types.
       const oBoard* board = object->ToBoard();
       r.SetInt(board && board->GetDrcState() ? 1 : 0);
     }},
    {umVerticaltext,
     [](cUlpMemberRead& r, oAny* object) {
       const oDrawing* drawing = object->GetOwnerDrawing();
       r.SetInt(drawing ? drawing->GetVerticalText() : 0);
     }},
    {umAlwaysvectorfont,
     [](cUlpMemberRead& r, oAny* object) {
       // Two switches are packed into one number: 1 for the drawing's own setting and 2 for the
       // user interface option. With the drawing's setting off and the option on the result is 2;
       // with both on it is 3.
       const oDrawing* drawing = object->GetOwnerDrawing();
       int value = drawing && drawing->GetAlwaysVectorFont() ? 1 : 0;
       if (KelvoRc.GetInt(QStringLiteral("Interface.VectorFont"), 0, false) != 0)
         value += 2;
       r.SetInt(value);
     }},
    {{umXreflabel, umXrefpart},
     [](cUlpMemberRead& r, oAny* object) {
       if (const oSchematic* schematic = object->ToSchematic())
         r.SetString(r.member == umXreflabel ? schematic->GetXrefLabelFormat() : schematic->GetXrefPartFormat());
     }},
});

const cMemberTable<const oSheet> SheetMembers(&oAny::ToSheet, mtObject, {
    {umNumber, Int<&oSheet::GetNumber>},
    {umDescription, Text<&oSheet::GetDescription>},
    {umHeadline, Headline},
    {umArea, SameObject},
});

// The element is read itself and not as a placed copy, so position and rotation go through the
// placing readers. The reference's transformation counts only there.
const cMemberTable<oElement> ElementMembers(&oAny::ToElement, mtObject, {
    {umName, Text<&oElement::GetName>},
    {umValue, Text<&oElement::GetValue>},
    {{umX, umY}, PlacedCenter},
    {{umAngle, umMirror, umSpin}, PlacedRotation},
    {umLocked, Flag<&oElement::IsLocked>},
    {umPopulate, Flag<&oElement::GetPopulate>},
    {umAttribute,
     [](cUlpMemberRead& r, oElement* element) {
       // An attribute the element does not have reads as an empty text and is not reported, so a
       // script can test for it.
       const oAttribute* attribute = element->FindAttribute(r.indexText, false);
       r.SetString(attribute ? attribute->GetEffectiveValue() : QString(QLatin1String("")));
     },
     uiRequired},
    {umSmashed, Smashed, uiOptional},
    {{umColumn, umRow},
     [](cUlpMemberRead& r, oElement* element) {
       // GetFrameCell already delivers the row as a letter, so it is shown unchanged, unlike the
       // counted rows that UlpFrameRowText converts. A zero character means no cell and reads as a
       // question mark.
       int column = 0;
       char row = 0;
       element->GetFrameCell(column, row);
       if (r.member == umColumn)
         r.SetString(UlpFrameColumnText(column));
       else
         r.SetString(row ? QString(QLatin1Char(row)) : QStringLiteral("?"));
     }},
    {umPackage,
     [](cUlpMemberRead& r, oElement* element) {
       // The library package, placed by the element: its contents read in board
       // coordinates, transformed once.
       if (cUlpObjectRef* package = r.SetObject(element->GetPackage(), true))
         PlaceInside(r, package, element);
     }},
    {umPackage3d, Object<&oElement::GetPackage3d>},
});

const cMemberTable<const oSignal> SignalMembers(&oAny::ToSignal, mtObject, {
    {umName, Text<&oSignal::GetName>},
    {umAirwireshidden, Flag<&oSignal::airwiresHidden>},
    {umClass, SameObject},
});

const cMemberTable<const oContactRef> ContactRefMembers(&oAny::ToContactRef, mtObject, {
    {umElement, Object<&oContactRef::GetElement>},
    {umContact,
     [](cUlpMemberRead& r, const oContactRef* reference) {
       // The contact lies in the element's placed package, already in board coordinates.
       cUlpObjectRef* contact = r.SetObject(reference->GetContact(), false);
       // The element becomes the contact's context without being its placement. SignalOfContact
       // needs that context to find the signal the contact is connected to.
       if (contact && reference->GetElement())
         SetRefContext(contact, reference->GetElement());
     }},
    {umRoutetag, Text<&oContactRef::GetRouteTag>},
    {umRoute,
     [](cUlpMemberRead& r, const oContactRef* reference) { r.SetInt(reference->GetRouteTag().isEmpty() ? 0 : 1); }},
});

// A net class is read through a net or a signal of the class.
int NetClassNumber(const oAny* object)
{
  // The caller must pass a net or a signal: what is no net is used as a signal without a further
  // test. The search function of ClassMembers lets nothing else through.
  if (const oNet* net = object->ToNet())
    return net->GetNetClass();
  return object->ToSignal()->netClass;
}

// Null when no drawing and so no design rules are at hand, or when the rules know no class of that
// number; the readers then answer 0 or an empty name.
const cNetClass* NetClassOf(const oAny* object)
{
  const cDesignRules* rules = RulesFor(object);
  return rules ? rules->GetNetClass(NetClassNumber(object)) : nullptr;
}

template <auto get>
void NetClassInt(cUlpMemberRead& r, const oAny* object)
{
  const cNetClass* netClass = NetClassOf(object);
  r.SetInt(netClass ? std::invoke(get, netClass) : 0);
}

// A class has no object of its own here. The reference keeps pointing at a net or signal and the
// class is looked up by its number on each read, which is also why LoopClasses can present the
// classes through a single net.
const cMemberTable<const oAny> ClassMembers(
    [](cUlpMemberRead& r) -> const oAny* { return r.object->ToNet() || r.object->ToSignal() ? r.object : nullptr; },
    {
        {umNumber, [](cUlpMemberRead& r, const oAny* object) { r.SetInt(NetClassNumber(object)); }},
        {umName,
         [](cUlpMemberRead& r, const oAny* object) {
           const cNetClass* netClass = NetClassOf(object);
           r.SetString(netClass ? netClass->GetName() : QString(QLatin1String("")));
         }},
        {umWidth, NetClassInt<&cNetClass::GetWidth>},
        {umDrill, NetClassInt<&cNetClass::GetDrill>},
        {umClearance,
         [](cUlpMemberRead& r, const oAny* object) {
           const int number = NetClassNumber(object);
           const cNetClass* netClass = NetClassOf(object);
           // Without an index the clearance within the class itself is read. With one, the index
           // may run from 0 to the class's own number: for class 3, [2] is read and [5] is
           // reported. The clearance between classes 3 and 5 is therefore asked of class 5.
           if (!r.hasIndex) {
             r.SetInt(netClass ? netClass->GetClearance(number) : 0);
           } else if (r.index < 0 || r.index > number) {
             r.Fail(TR("Invalid net class access '%1[%2]'.<br>Net class %3 contains only the clearances to net "
                       "classes 0..%3.")
                        .arg(MemberName(r.member))
                        .arg(r.index)
                        .arg(number));
           } else {
             r.SetInt(netClass ? netClass->GetClearance(r.index) : 0);
           }
         },
         uiOptional},
    });

const cMemberTable<const oLayer> LayerMembers(&oAny::ToLayer, mtObject, {
    {umNumber, Int<&oLayer::GetLayer>},
    {umName, Text<&oLayer::GetName>},
    {umColor, Int<&oLayer::GetColour>},
    {umFill, Int<&oLayer::GetFill>},
    {umUsed,
     [](cUlpMemberRead& r, const oLayer* layer) {
       // The drawing is searched for an object on the layer, so this member costs more than its
       // neighbours.
       const oDrawing* drawing = layer->GetOwnerDrawing();
       r.SetInt(drawing && drawing->LayerHoldsObjects(layer->GetLayer()) ? 1 : 0);
     }},
    {umVisible,
     [](cUlpMemberRead& r, const oLayer* layer) {
       const int number = layer->GetLayer();
       const oDrawing* drawing = layer->GetOwnerDrawing();
       int visible = layer->IsLayerVisible() ? 1 : 0;
       // Applies while something is being edited in the drawing; otherwise the layer's own visible
       // flag stands.
       if (drawing && drawing->GetCurrentObject()) {
         // A board or package editor hides the schematic layers, every other editor the
         // board layers.
         const bool boardEditor = drawing->GetBoard() || drawing->GetCurrentPackage();
         // The conditional operator binds more weakly than the comparisons, so each branch is a
         // complete range test: in a board editor layer 91 reads as not visible, in any other
         // editor layer 16 does.
         if (boardEditor ? number >= 88 && number <= 99 : number >= 1 && number <= 80)
           visible = 0;
       }
       r.SetInt(visible);
     }},
});

const cMemberTable<const oGrid> GridMembers(&oAny::ToGrid, mtObject, {
    {umDistance, [](cUlpMemberRead& r, const oGrid* grid) { r.SetReal(grid->GetDistance()); }},
    {umUnit, Int<&oGrid::GetUnit>},
    {umUnitdist, Int<&oGrid::GetUnitDist>},
    {umMultiple, Int<&oGrid::GetMultiple>},
    {umOn, Flag<&oGrid::GetDisplay>},
    {umDots, [](cUlpMemberRead& r, const oGrid* grid) { r.SetInt(grid->GetStyle() == gsDots ? 1 : 0); }},
});

const cMemberTable<oError> ErrorMembers(&oAny::ToError, mtObject, {
    {umCode, Int<&oError::GetCode>},
    {umType, Int<&oError::GetType>},
    {umState, Int<&oError::GetState>},
    {umDescription, Text<&oError::GetErrorDescription>},
    {umSignature, Text<&oError::GetSignature>},
    {umLayer, Int<&oError::GetLayer>},
    {umX, Int<&oError::GetX>},
    {umY, Int<&oError::GetY>},
    {umSheet, Int<&oError::GetSheetNumber>},
    {{umModulename, umS1, umS2, umS3, umS4, umS5, umS6},
     [](cUlpMemberRead& r, oError* error) {
       // The text fields are numbered with the module name at 0 and umS1 to umS6 at 1 to 6, so
       // umS3 gives 2 + 1 = 3. This holds as long as the six member numbers stay consecutive and
       // in order.
       r.SetString(error->GetTextField(r.member == umModulename ? 0 : r.member - umS1 + 1));
     }},
    {{umArea, umArea2},
     [](cUlpMemberRead& r, oError* error) {
       // The mark lives in the error, so every area reference of it reads the last asked.
       error->SetModeSwitch(r.member == umArea2 ? 2 : 0);
       r.SetSameObject();
     }},
});

const cMemberTable<oAny> AreaMembers(AnyObject, {
    {{umX1, umY1, umX2, umY2},
     [](cUlpMemberRead& r, oAny* object) {
       // The four corner members share one computation. An error brings its own area, chosen by
       // the mark that the area and area2 members set before; any other object gives its bounding
       // box.
       int32_t left = 0, bottom = 0, right = 0, top = 0;
       if (const oError* error = object->ToError()) {
         // An error without an area reads as four zeros, whatever GetArea may have written before
         // it failed.
         if (!error->GetArea(left, bottom, right, top))
           left = bottom = right = top = 0;
       } else {
         cBox box = object->GetBoundingBox();
         // The box is moved to where the reference sees the object; with an identity
         // transformation there is nothing to do and the step is skipped.
         if (!IsIdentity(r.record->transformation))
           box.Transform(r.record->transformation);
         box.GetCorners(left, bottom, right, top);
       }
       r.SetInt(r.member == umX1 ? left : r.member == umY1 ? bottom : r.member == umX2 ? right : top);
     }},
});

// Null when the reference was not reached through a part, so device and attribute readers use it
// to choose between the part's view and the library's.
oPart* ContextPart(const cUlpMemberRead& r)
{
  return r.record->context ? r.record->context->ToPart() : nullptr;
}

const cMemberTable<oPart> PartMembers(&oAny::ToPart, mtObject, {
    {umName, Text<&oPart::GetName>},
    {umValue, [](cUlpMemberRead& r, oPart* part) { r.SetString(part->GetValue()); }},
    {umAttribute,
     [](cUlpMemberRead& r, oPart* part) {
       // A null value means that the part has no such attribute and is turned into an empty text.
       const QString value = part->GetAttribute(r.indexText, false);
       r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
     },
     uiRequired},
    {umPopulate, [](cUlpMemberRead& r, oPart* part) { r.SetInt(part->GetPopulate() ? 1 : 0); }},
    {umDevice, AdoptedObject<&oPart::GetDevice>},
    {umDeviceset,
     [](cUlpMemberRead& r, oPart* part) {
       // The set is reached through the part's device, and the device is kept beside it as the
       // device context. Gates and pins found through the set can then still be matched to the
       // pads of that device. A part without a device gives a null reference.
       oDevice* device = part->GetDevice();
       if (cUlpObjectRef* set = r.SetObject(device ? device->GetDeviceSet() : nullptr, false))
         set->deviceContext = device;
     }},
    {umPackage3d, Object<&oPart::GetPackage3d>},
    {umModule, Object<&oPart::GetModule>},
    {umModulepart,
     [](cUlpMemberRead& r, oPart*) {
       // Leads from a part to the part it was reached through. The context is cleared on the new
       // reference, so that part is then read for itself and not as something inside another part.
       if (cUlpObjectRef* modulePart = r.SetObject(ContextPart(r), false))
         SetRefContext(modulePart, nullptr);
     }},
    {umModulepath,
     [](cUlpMemberRead& r, oPart* part) {
       // The path stays null for a part that was not reached through another part. The schematic
       // comes from the run's drawing first.
       QString path;
       if (const oPart* contextPart = ContextPart(r)) {
         const oDrawing* drawing = SettingsDrawing(part);
         const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
         // When the drawing is no schematic, the owners of the context part are climbed until one
         // is, so the path can also be built from another editor.
         if (!schematic)
           for (const oAny* up = contextPart; up && !schematic; up = up->Parent())
             schematic = up->ToSchematic();
         if (schematic)
           path = schematic->GetModInstPathName(part->GetName(), contextPart->GetName(), contextPart->GetModule());
       }
       r.SetString(path);
     }},
});

// Whether the reference reached its object through a sheet.
bool InSheet(const cUlpMemberRead& r)
{
  // The frame cell of an instance or net depends on one sheet, so the column and row members test
  // this and report an error when the object came from elsewhere.
  return r.record->context && r.record->context->ToSheet();
}

const cMemberTable<oInstance> InstanceMembers(&oAny::ToInstance, mtObject, {
    {umName, Text<&oInstance::GetName>},
    {umValue, Text<&oInstance::GetValue>},
    {{umX, umY}, PlacedCenter},
    {{umAngle, umMirror}, PlacedRotation},
    {umSmashed, Smashed, uiOptional},
    {umPart, Object<&oInstance::GetPart>},
    {umGate,
     [](cUlpMemberRead& r, oInstance* instance) {
       // The gate is placed as the instance is, and the device of the instance's part goes along.
       // Without that device the pins below the gate could not name their pads.
       cUlpObjectRef* gate = r.SetObject(instance->GetGate(), true);
       if (gate) {
         gate->deviceContext = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
         PlaceInside(r, gate, instance);
       }
     }},
    {umSheet,
     [](cUlpMemberRead& r, oInstance* instance) {
       // An instance reached through the schematic itself reads 0, since it then has no sheet in
       // view; reached in another way it gives its own sheet number.
       const oAny* context = r.record->context;
       r.SetInt(context && context->ToSchematic() ? 0 : instance->GetSheetNumber());
     }},
    {{umColumn, umRow},
     [](cUlpMemberRead& r, oInstance* instance) {
       if (InSheet(r))
         FramePosition(r, instance);
       else
         r.Fail(r.member == umColumn ? TR("Can't access instance column without a sheet context")
                                     : TR("Can't access instance row without a sheet context"));
     }},
});

const cMemberTable<const oNet> NetMembers(&oAny::ToNet, mtObject, {
    {umName, Text<&oNet::GetName>},
    {umClass, SameObject},
    {{umColumn, umRow},
     [](cUlpMemberRead& r, const oNet* net) {
       if (!InSheet(r)) {
         r.Fail(r.member == umColumn ? TR("Can't access net column without a sheet context")
                                     : TR("Can't access net row without a sheet context"));
         return;
       }
       // A net has two frame references, kinds 0 and 1, and the script gets both in one text
       // divided by a space: columns 2 and 5 give "2 5", and where the second is missing "2 ?".
       QStringList texts;
       for (int kind = 0; kind < 2; ++kind) {
         uint8_t column = 0, row = 0;
         net->GetFrameReference(column, row, kind);
         texts << (r.member == umColumn ? UlpFrameColumnText(column) : UlpFrameRowText(row));
       }
       r.SetString(texts.join(QLatin1Char(' ')));
     }},
});

const cMemberTable<const oPinRef> PinRefMembers(&oAny::ToPinRef, mtObject, {
    {umPart,
     [](cUlpMemberRead& r, const oPinRef* reference) {
       const oInstance* instance = reference->GetInstance();
       r.SetObject(instance ? instance->GetPart() : nullptr, false);
     }},
    {umInstance, Object<&oPinRef::GetInstance>},
    {umPin,
     [](cUlpMemberRead& r, const oPinRef* reference) {
       // The pin is a library object shared by every use of its symbol, so the instance has to
       // travel with it: as context for the net, as the source of the device, and as the placement
       // that gives sheet coordinates.
       oInstance* instance = reference->GetInstance();
       cUlpObjectRef* pin = r.SetObject(reference->GetPin(), false);
       if (pin && instance) {
         SetRefContext(pin, instance);
         pin->deviceContext = instance->GetPart() ? instance->GetPart()->GetDevice() : nullptr;
         PlaceInside(r, pin, instance);
       }
     }},
});

const cMemberTable<const oPort> PortMembers(&oAny::ToPort, mtObject, {
    {umName, Text<&oPort::GetName>},
    {umDirection, Int<&oPort::GetDirection>},
    {{umX, umY},
     [](cUlpMemberRead& r, const oPort* port) {
       // GetConnection takes the reference's transformation and returns the point already placed.
       // The side it also reports is not used here; the border member asks the port directly.
       int side = 0;
       const tPoint point = port->GetConnection(r.record->transformation, side);
       r.SetInt(r.member == umX ? point.x : point.y);
     }},
    {umBorder, Int<&oPort::GetSide>},
    {{umNet, umBus},
     [](cUlpMemberRead& r, const oPort* port) {
       // A port is shared by all instances of its module, so its connection exists for one
       // instance on one sheet. Any step that leads nowhere leaves the name empty.
       QString name = QLatin1String("");
       const oModInst* instance = r.record->context ? r.record->context->ToModInst() : nullptr;
       const oSheet* sheet = instance ? FindOwnerSheet(instance) : nullptr;
       const oSegment* segment = sheet ? sheet->FindSegmentOfPortRef(instance, port) : nullptr;
       const oAny* owner = segment ? segment->Parent() : nullptr;
       // The segment may belong to a net or a bus, and the member asks for one of them: a port
       // wired to a bus gives an empty net name and the bus's name for the bus member.
       if (owner && (r.member == umNet ? owner->ToNet() != nullptr : owner->ToBus() != nullptr))
         name = owner->GetName();
       r.SetString(name);
     }},
});

const cMemberTable<const oPortRef> PortRefMembers(&oAny::ToPortRef, mtObject, {
    {umModuleinst, Object<&oPortRef::GetModInst>},
    {umPort,
     [](cUlpMemberRead& r, const oPortRef* reference) {
       // The same pattern as for a pin reference: the module instance becomes the port's context,
       // which the net and bus members need, and its placement is added.
       oModInst* instance = reference->GetModInst();
       cUlpObjectRef* port = r.SetObject(reference->GetPort(), false);
       if (port && instance) {
         SetRefContext(port, instance);
         PlaceInside(r, port, instance);
       }
     }},
});

const cMemberTable<const oModule> ModuleMembers(&oAny::ToModule, mtObject, {
    {umName, Text<&oModule::GetName>},
    {umDescription, Text<&oModule::GetDescription>},
    {umHeadline, Headline},
    {umDx, Int<&oModule::GetDx>},
    {umDy, Int<&oModule::GetDy>},
    {umPrefix, Text<&oModule::GetPrefix>},
});

const cMemberTable<oModInst> ModInstMembers(&oAny::ToModInst, mtObject, {
    {umName, Text<&oModInst::GetName>},
    {{umX, umY}, PlacedCenter},
    {{umAngle, umMirror}, PlacedRotation},
    {umOffset, Int<&oModInst::GetOffset>},
    {umModulevariant, Text<&oModInst::GetModuleVariantName>},
    {umModule,
     [](cUlpMemberRead& r, oModInst* instance) {
       // The module is adopted, so the instance stays behind as its context. ModuleLoops relies on
       // that to keep the instance in view while it walks the module's contents.
       if (cUlpObjectRef* module = r.SetObject(instance->GetModule(), true))
         PlaceInside(r, module, instance);
     }},
    {umSheet,
     [](cUlpMemberRead& r, oModInst*) {
       // The number is that of the sheet the instance was reached through, and 0 when it was not
       // reached through one.
       const oSheet* sheet = r.record->context ? r.record->context->ToSheet() : nullptr;
       r.SetInt(sheet ? sheet->GetNumber() : 0);
     }},
    {umSmashed, [](cUlpMemberRead& r, oModInst*) { r.SetInt(1); }},
    {{umColumn, umRow}, FramePosition},
});

const cMemberTable<const oVariant> VariantMembers(&oAny::ToVariant, mtObject, {
    {umPopulate, Flag<&oVariant::GetPopulate>},
    {umValue, Text<&oVariant::GetValue>},
    {umTechnology, [](cUlpMemberRead& r, const oVariant* variant) { r.SetString(UlpQuoted(variant->GetTechnology())); }},
    {umVariantdef, AdoptedObject<&oVariant::GetDefinition>},
});

const cMemberTable<const oVariantDef> VariantDefMembers(&oAny::ToVariantDef, mtObject, {
    {umName, [](cUlpMemberRead& r, const oVariantDef*) { r.SetString(UlpQuoted(r.object->GetName())); }},
});

const cMemberTable<const oBus> BusMembers(&oAny::ToBus, mtObject, {
    {umName, [](cUlpMemberRead& r, const oBus*) { r.SetString(r.object->GetName()); }},
});

// The device the library editor shows of the device set it edits, with the technology
// it shows; null for a set that is not being edited or without a device of that name.
const oDevice* EditedDevice(const oDeviceSet* set, QString* technology)
{
  // The answer depends on what the editor shows at the moment and not on the library data alone:
  // the set must be the drawing's current object.
  const oDrawing* drawing = set ? set->GetOwnerDrawing() : nullptr;
  const cDrawingSettings* settings = drawing ? drawing->GetDrawingSettings() : nullptr;
  if (!settings || drawing->GetCurrentObject() != set)
    return nullptr;
  // The technology is stored before the device is looked up, so it may be filled in although null
  // is returned. Callers should test the result before they use it.
  if (technology)
    *technology = settings->currentTechnology;
  return set->FindDevice(settings->currentDeviceName);
}

// The library information members of the objects that have them.
const cMemberTable<oAny> LibraryInfoMembers(AnyObject, {
    {{umLibrary, umLibraryurn, umLibraryversion, umLibrarylocallymodified, umLocallymodified, umUrn},
     [](cUlpMemberRead& r, oAny*) { ReadUlpLibraryInfo(r); }},
});

// The device's name and technologies as the context that reached it gives them: the
// part's technology, the one the library loop is at, else all of them.
bool DeviceInLibrary(const cUlpMemberRead& r)
{
  // True for a device handed out by the device loop of a library, which sets the library as
  // context and stores the technology of the current entry in the reference.
  return r.record->context && r.record->context->ToLibrary();
}

const cMemberTable<const oDevice> DeviceMembers(&oAny::ToDevice, mtObject, {
    {umName,
     [](cUlpMemberRead& r, const oDevice* device) {
       // A device in the library can stand for several technologies, so its full name needs one of
       // them. The part's technology comes first, then the one of the library loop; without either
       // the plain name is given.
       if (const oPart* part = ContextPart(r))
         r.SetString(UlpQuoted(device->GetFullName(part->GetTechnology(), false)));
       else if (DeviceInLibrary(r))
         r.SetString(UlpQuoted(device->GetFullName(r.record->technology, false)));
       else
         r.SetString(device->GetName());
     }},
    {umTechnologies,
     [](cUlpMemberRead& r, const oDevice* device) {
       // With a part or the library loop exactly one technology is named; otherwise the whole list
       // is given in natural order without repeats, divided by spaces.
       if (const oPart* part = ContextPart(r))
         r.SetString(UlpQuoted(part->GetTechnology()));
       else if (DeviceInLibrary(r))
         r.SetString(UlpQuoted(r.record->technology));
       else
         r.SetString(SortNaturallyUnique(device->GetTechnologies(false)).join(QLatin1Char(' ')));
     }},
    {umActivetechnology,
     [](cUlpMemberRead& r, const oDevice* device) {
       // Unlike the technologies member this names one technology or nothing: the part's, else the
       // one the library editor shows, else an empty text.
       QString technology;
       if (const oPart* part = ContextPart(r))
         r.SetString(UlpQuoted(part->GetTechnology()));
       else if (EditedDevice(device->GetDeviceSet(), &technology))
         r.SetString(UlpQuoted(technology));
       else
         r.SetString(QString(QLatin1String("")));
     }},
    {umDescription, Text<&oDevice::GetDescription>},
    {umHeadline, Headline},
    {umPrefix,
     [](cUlpMemberRead& r, const oDevice* device) {
       r.SetString(device->GetDeviceSet() ? device->GetDeviceSet()->GetPrefix() : QString(QLatin1String("")));
     }},
    {umValue,
     [](cUlpMemberRead& r, const oDevice* device) {
       r.SetString(device->GetDeviceSet() && device->GetDeviceSet()->GetUserValue() ? QStringLiteral("On")
                                                                                    : QStringLiteral("Off"));
     }},
    {umPackage, Object<&oDevice::GetPackage>},
    {umArea, SameObject},
});

// ---- Drawing primitives and library objects ----

// The displayed value of a text. An element hides the placeholders of its package from
// its drawing, since its attribute texts show them; read through the element, they give
// the element's value of the name.
QString UlpTextValue(const oText* text)
{
  // The text's own value is enough in most cases. Only a placeholder that came out empty is looked
  // up again through the element that is the current placement context.
  QString value = text->GetValue();
  if (!value.isEmpty() || !text->IsPlaceholder())
    return value;
  // The settings must be the ones cPlacementScope writes to, so the run's drawing is preferred
  // here as it is in SettingsOf.
  oDrawing* drawing = CurrentDrawing();
  const cDrawingSettings* settings = drawing ? drawing->GetDrawingSettings() : text->GetDrawingSettings();
  const oElement* element = settings && settings->currentObject ? settings->currentObject->ToElement() : nullptr;
  if (!element)
    return value;
  // The leading mark is cut off and the name raised, and one trailing character of the set is
  // dropped: ">value=" is looked up as "VALUE".
  QString name = text->GetText().mid(1).toUpper();
  if (!name.isEmpty() && QStringLiteral("! ~=").contains(name.back()))
    name.chop(1);
  int mode = 1;
  // A null answer means that the element does not know the name. The empty value is then returned,
  // and RunBody uses that to leave the text out of the loop.
  const QString variable = element->GetTextVariable(name, &mode, false);
  return variable.isNull() ? value : variable;
}

template <class T>
void DrillSymbol(cUlpMemberRead& r, T* object)
{
  // Symbols are counted from 1 for the script while the lookup counts from 0, so the first symbol
  // reads as 1.
  r.SetInt(GetDrillSymbol(object->GetDrill()) + 1);
}

// The shared complaint about a layer index that does not suit the member. Fail also gives the node
// a neutral value, so a handler just returns after calling this.
void FailLayer(cUlpMemberRead& r)
{
  r.Fail(TR("Invalid layer while accessing '%1[%2]'").arg(MemberName(r.member)).arg(r.index));
}

// The name of the signal a contact reached through an element is connected to.
QString SignalOfContact(const cUlpMemberRead& r, const oContact* contact)
{
  // A signal is a matter of the board, so a contact read in a library, without an element as
  // context, has none and gives an empty name.
  const oElement* element = r.record->context ? r.record->context->ToElement() : nullptr;
  if (!element || !contact)
    return QLatin1String("");
  // A contact that knows its signal answers at once. Otherwise the element's owners are climbed to
  // the board, which searches its signals for the pair of element and contact name.
  if (const oSignal* signal = contact->Signal())
    return signal->GetName();
  const oBoard* board = nullptr;
  for (const oAny* owner = element->Parent(); owner && !board; owner = owner->Parent())
    board = owner->ToBoard();
  const oSignal* signal = board ? board->FindSignalOfContact(element, contact->GetName()) : nullptr;
  return signal ? signal->GetName() : QString(QLatin1String(""));
}

const cMemberTable<const oWire> WireMembers(&oAny::ToWire, mtPlaced, {
    {{umX1, umY1, umX2, umY2},
     [](cUlpMemberRead& r, const oWire* wire) {
       // An arc is presented so that it runs in the positive direction: with a curve of -90
       // degrees its two ends change places and x1 reads the second end. The same object read as a
       // wire keeps the ends as stored.
       bool second = r.member == umX2 || r.member == umY2;
       if (r.objectType == UL_ARC && wire->curve < 0)
         second = !second;
       const tPoint end = wire->GetEndPoint(second);
       r.SetInt(r.member == umX1 || r.member == umX2 ? end.x : end.y);
     }},
    {umWidth, Int<&oWire::width>},
    {umLayer, Int<&oWire::layer>},
    {umCurve, [](cUlpMemberRead& r, const oWire* wire) { r.SetReal(wire->curve * 1e-6); }},
    {umCap, [](cUlpMemberRead& r, const oWire* wire) { r.SetInt(wire->cap == 1 ? 1 : 0); }},
    {umStyle, [](cUlpMemberRead& r, const oWire* wire) { r.SetInt(wire->style == 15 ? 0 : wire->style); }},
    {umArc,
     [](cUlpMemberRead& r, const oWire* wire) {
       // A straight wire gives a null reference, so a script can test the member before it reads
       // arc properties.
       if (wire->IsArc())
         r.SetSameObject();
       else
         r.SetObject(nullptr, false);
     }},
    {{umXc, umYc},
     [](cUlpMemberRead& r, const oWire* wire) {
       // The centre is computed in floating point and rounded once at the end, which keeps both
       // coordinates within half a unit.
       double cx = 0, cy = 0;
       wire->GetArcCenter(cx, cy);
       r.SetInt(RoundToInt(r.member == umXc ? cx : cy));
     }},
    {{umRadius, umAngle1, umAngle2},
     [](cUlpMemberRead& r, const oWire* wire) {
       // The angles come in radians; the factor is 180 divided by pi, so a start of pi/2 reads as
       // 90 degrees.
       double start = 0, end = 0, radius = 0;
       wire->GetArcAngles(start, end, &radius);
       if (r.member == umRadius)
         r.SetInt(RoundToInt(radius));
       else
         r.SetReal((r.member == umAngle1 ? start : end) * 57.29577951308232);
     }},
});

// The getters run on a copy that already carries the reference's transformation. That is why plain
// coordinate readers suffice here and in the other placed tables, with no transformation step.
const cMemberTable<const oCircle> CircleMembers(&oAny::ToCircle, mtPlaced, {
    {umX, Int<&oCircle::GetX>},
    {umY, Int<&oCircle::GetY>},
    {umRadius, Int<&oCircle::GetRadius>},
    {umWidth, Int<&oCircle::GetWidth>},
    {umLayer, Int<&oCircle::GetLayer>},
});

const cMemberTable<const oRectangle> RectangleMembers(&oAny::ToRectangle, mtPlaced, {
    {umX1, Int<&oRectangle::GetX1>},
    {umY1, Int<&oRectangle::GetY1>},
    {umX2, Int<&oRectangle::GetX2>},
    {umY2, Int<&oRectangle::GetY2>},
    {umLayer, Int<&oRectangle::GetLayer>},
    {umAngle, Rotation},
});

const cMemberTable<const oPolygon> PolygonMembers(&oAny::ToPolygon, mtPlaced, {
    {umWidth, Int<&oPolygon::width>},
    {umLayer, Int<&oPolygon::layer>},
    {umSpacing, Int<&oPolygon::spacing>},
    {umPour, Int<&oPolygon::pour>},
    {umRank, Int<&oPolygon::rank>},
    {umIsolate, Int<&oPolygon::isolate>},
    {umOrphans, Flag<&oPolygon::orphans>},
    {umThermals, Flag<&oPolygon::thermals>},
});

const cMemberTable<const oSpline> SplineMembers(&oAny::ToSpline, mtObject, {
    {umLayer, Int<&oSpline::GetLayer>},
    {umWidth, Int<&oSpline::width>},
});

// A text's value is read from the text itself, its geometry from its placed copy.
const cMemberTable<const oText> TextValueMembers(&oAny::ToText, mtObject, {
    {umValue,
     [](cUlpMemberRead& r, const oText* text) {
       // Through a library the text is given as it was written, placeholders included; elsewhere
       // the value it displays is given.
       const bool library = r.record->context && r.record->context->ToLibrary();
       r.SetString(library ? text->GetText() : UlpTextValue(text));
     }},
});

const cMemberTable<const oText> TextMembers(&oAny::ToText, mtPlaced, {
    {{umX, umY}, Center},
    {umSize, Int<&oText::GetSize>},
    {umRatio, Int<&oText::GetRatio>},
    {umLinedistance, Int<&oText::GetLineDistance>},
    {umLayer, Int<&oText::GetLayer>},
    {umAlign, Int<&oText::GetAlignment>},
    {umFont, [](cUlpMemberRead& r, const oText* text) { r.SetInt(text->GetEffectiveFont(false)); }},
    {{umAngle, umMirror, umSpin}, Rotation},
});

// The library device and technology that give an attribute its default.
const oDevice* AttributeDevice(const cUlpMemberRead& r, QString& technology)
{
  // The context is tried as device, part, instance and element in turn. Null means that no library
  // default can be found, and the attribute then has an empty default and is not constant.
  const oAny* context = r.record->context;
  if (!context)
    return nullptr;
  // This case belongs to the attributes loop of a device, which stores the technology it was asked
  // for in the reference.
  if (const oDevice* device = context->ToDevice()) {
    technology = r.record->technology;
    return device;
  }
  const oPart* part = context->ToPart();
  if (const oInstance* instance = context->ToInstance())
    part = instance->GetPart();
  // An element knows no device, so its part is found by name in the schematic: in the run's
  // drawing when that is the schematic, else in its partner drawing.
  if (const oElement* element = context->ToElement()) {
    const oDrawing* drawing = SettingsDrawing(element);
    const oSchematic* schematic = drawing ? drawing->GetSchematic() : nullptr;
    if (!schematic && drawing && drawing->GetPartner())
      schematic = drawing->GetPartner()->GetSchematic();
    part = schematic ? schematic->FindPart(element->GetName()) : nullptr;
  }
  if (!part || !part->GetDevice())
    return nullptr;
  technology = part->GetTechnology();
  return part->GetDevice();
}

// What an attribute does not answer itself it answers as a text.
const cMemberTable<const oAttribute> AttributeMembers(&oAny::ToAttribute, mtObject, {
    {umName, Text<&oAttribute::GetName>},
    {umValue,
     [](cUlpMemberRead& r, const oAttribute* attribute) {
       // Read through a part, the attribute gives the part's value of that name, not the text
       // stored in the attribute object. A missing value becomes an empty text.
       const oPart* part = ContextPart(r);
       const QString value = part ? part->GetAttribute(attribute->GetName(), false) : attribute->GetOwnValue();
       r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
     }},
    {umDisplay, Int<&oAttribute::GetDisplay>},
    {{umDefaultvalue, umConstant},
     [](cUlpMemberRead& r, const oAttribute* attribute) {
       // Constant means that the device defines a value and does not mark it as variable. A
       // missing value and a variable one both read 0, while the default is given in either case.
       QString technology;
       const oDevice* device = AttributeDevice(r, technology);
       bool variable = false;
       const QString value =
           device ? device->GetAttributeValue(technology, attribute->GetName(), false, &variable) : QString();
       if (r.member == umDefaultvalue)
         r.SetString(value.isNull() ? QString(QLatin1String("")) : value);
       else
         r.SetInt(!value.isNull() && !variable ? 1 : 0);
     }},
    {umText, SameObject},
});

const cMemberTable<const oLabel> LabelMembers(&oAny::ToLabel, mtObject, {
    {{umX, umY}, Center},
    {umLayer, Int<&oLabel::GetLayer>},
    {{umAngle, umMirror, umSpin}, Rotation},
    {umXref, Flag<&oLabel::IsXref>},
    {umText,
     [](cUlpMemberRead& r, const oLabel* label) {
       if (label->IsXref()) {
         // A private text that shows the cross reference the label draws.
         oText text(*label);
         text.SetText(label->GetValue());
         text.SetOwner(label->Parent());
         r.node->SetObjectRef(MakeObjectRef(r.record, &text, false, true));
       } else {
         r.SetSameObject();
       }
     }},
});

const cMemberTable<const oDimension> DimensionMembers(&oAny::ToDimension, mtPlaced, {
    {{umX1, umY1, umX2, umY2, umX3, umY3},
     [](cUlpMemberRead& r, const oDimension* dimension) {
       // The three points are numbered 0 to 2, and each number serves one x and one y member: x3
       // and y3 both read point 2.
       const int index = r.member == umX1 || r.member == umY1 ? 0 : r.member == umX2 || r.member == umY2 ? 1 : 2;
       const tPoint point = dimension->GetPoint(index);
       r.SetInt(r.member == umX1 || r.member == umX2 || r.member == umX3 ? point.x : point.y);
     }},
    {umDtype, Int<&oDimension::GetType>},
    {umLayer, Int<&oDimension::GetLayer>},
    {umWidth, Int<&oDimension::GetWidth>},
    {umExtwidth, Int<&oDimension::GetExtWidth>},
    {umExtlength, Int<&oDimension::GetExtLength>},
    {umExtoffset, Int<&oDimension::GetExtOffset>},
    {umSize, Int<&oDimension::GetTextSize>},
    {umRatio, Int<&oDimension::GetTextRatio>},
    {umUnit, Int<&oDimension::GetUnit>},
    {umPrecision, Int<&oDimension::GetPrecision>},
    {umVisible, Flag<&oDimension::GetUnitVisible>},
});

const cMemberTable<const oFrame> FrameMembers(&oAny::ToFrame, mtPlaced, {
    {umX1, Int<&oFrame::GetX1>},
    {umY1, Int<&oFrame::GetY1>},
    {umX2, Int<&oFrame::GetX2>},
    {umY2, Int<&oFrame::GetY2>},
    {umLayer, Int<&oFrame::GetLayer>},
    {umColumns, Int<&oFrame::GetColumns>},
    {umRows, Int<&oFrame::GetRows>},
    {umBorder, Int<&oFrame::GetBorderMask>},
});

// A junction's size is not stored: the diameter is fixed at 325120 units, which are 325120 / 8128
// = 40 mil.
const cMemberTable<const oJunction> JunctionMembers(&oAny::ToJunction, mtPlaced, {
    {umX, Int<&oJunction::x>},
    {umY, Int<&oJunction::y>},
    {umDiameter, [](cUlpMemberRead& r, const oJunction*) { r.SetInt(325120); }},
});

const cMemberTable<const oHole> HoleMembers(&oAny::ToHole, mtPlaced, {
    {{umX, umY}, Center},
    {umDrill, Int<&oHole::GetDrill>},
    {umDrillsymbol, DrillSymbol},
    {umDiameter,
     [](cUlpMemberRead& r, const oHole* hole) {
       // A hole has no copper, so a diameter exists for the two stop masks and nothing else.
       // Without design rules the mask opening is as large as the drill.
       if (r.index != 29 && r.index != 30) {
         FailLayer(r);
         return;
       }
       const cDesignRules* rules = RulesFor(r.object);
       r.SetInt(rules ? rules->GetStopMaskDiameter(hole->GetDrill()) : hole->GetDrill());
     },
     uiRequired},
});

bool IsMaskLayer(int layer)
{
  return layer == 29 || layer == 30;
}

// The shape of a pad or via on a copper layer or on a stop mask, which takes the shape
// of its outer copper layer; nominal is the index that asks for the nominal shape.
template <class T>
void ContactShape(cUlpMemberRead& r, const T* contact, int nominal)
{
  // The nominal index is 17 for a pad and 18 for a via. A mask follows its outer copper layer:
  // index 29 reads the shape on layer 1 and index 30 the one on layer 16. Any other index outside
  // 1 to 16 is an error.
  if (r.index == nominal)
    r.SetInt(contact->GetNominalShape());
  else if ((r.index >= 1 && r.index <= 16) || IsMaskLayer(r.index))
    r.SetInt(contact->GetShape(r.index == 29 ? 1 : r.index == 30 ? 16 : r.index));
  else
    FailLayer(r);
}

// The diameter of a pad or via on a layer; on a stop mask 0 when masked is false.
template <class T>
void ContactDiameter(cUlpMemberRead& r, const T* contact, int nominal, bool masked)
{
  // The nominal index is tested first because it lies outside the copper range and would be
  // refused by the shared reader below.
  if (r.index == nominal) {
    r.SetInt(contact->GetNominalDiameter());
    return;
  }
  // A contact without a mask opening reads 0 on the mask layers. This must come before the shared
  // reader, which would derive an opening from the copper size.
  if (IsMaskLayer(r.index) && !masked) {
    r.SetInt(0);
    return;
  }
  int size = 0;
  // The lambda uses the comma operator to store the diameter and answer true, so every copper
  // layer is accepted. Cream is passed as false: pads and vias have no size on the cream layers
  // and those indexes are reported.
  ReadUlpLayerIndexedSize(
      r, [contact](int layer, int* diameter) { return *diameter = contact->GetDiameter(layer), true; }, false, &size);
}

// The span packs two layers, each one less than its number: the low four bits hold the start and
// the high ones the end. A span of 0xF0 reads as start 1 and end 16.
const cMemberTable<const oVia> ViaMembers(&oAny::ToVia, mtPlaced, {
    {{umX, umY}, Center},
    {umDrill, Int<&oVia::GetDrill>},
    {umDrillsymbol, DrillSymbol},
    {umStart, [](cUlpMemberRead& r, const oVia* via) { r.SetInt((via->GetSpan() & 0x0f) + 1); }},
    {umEnd, [](cUlpMemberRead& r, const oVia* via) { r.SetInt((via->GetSpan() >> 4) + 1); }},
    {umFlags, Flag<&oVia::GetAlwaysStop>},
    {umDiameter,
     [](cUlpMemberRead& r, const oVia* via) { ContactDiameter(r, via, 18, via->HasStopMask()); },
     uiRequired},
    {umShape, [](cUlpMemberRead& r, const oVia* via) { ContactShape(r, via, 18); }, uiRequired},
});

// Pads and smds read what they do not answer themselves as contacts; a plain contact
// has no angle.
template <class T>
void ContactAngle(cUlpMemberRead& r, T*)
{
  // The pad and smd sections read the object itself, so the angle has to be taken from the placed
  // copy to include the placement.
  r.SetReal(UlpAngle(r.Placed()->ToContact()->GetRotation().word));
}

// Name, signal and kind come from the contact itself, because its links to the board must not be
// sought on a copy; the position alone comes from the placed copy.
const cMemberTable<const oContact> ContactMembers(&oAny::ToContact, mtObject, {
    {{umX, umY}, [](cUlpMemberRead& r, const oContact*) { Center(r, r.Placed()->ToContact()); }},
    {umName, Text<&oContact::GetName>},
    {umSignal, [](cUlpMemberRead& r, const oContact* contact) { r.SetString(SignalOfContact(r, contact)); }},
    {{umPad, umSmd},
     [](cUlpMemberRead& r, const oContact* contact) {
       if (r.member == umPad ? contact->ToPad() != nullptr : contact->ToSmd() != nullptr)
         r.SetSameObject();
       else
         r.SetObject(nullptr, false);
     }},
});

const cMemberTable<const oPad> PadMembers(&oAny::ToPad, mtObject, {
    {umDrill, Int<&oPad::GetDrill>},
    {umDrillsymbol, DrillSymbol},
    {umDiameter, [](cUlpMemberRead& r, const oPad* pad) { ContactDiameter(r, pad, 17, pad->GetStop()); }, uiRequired},
    {umShape, [](cUlpMemberRead& r, const oPad* pad) { ContactShape(r, pad, 17); }, uiRequired},
    {umElongation,
     [](cUlpMemberRead& r, const oPad* pad) {
       // The elongation is a design rule and not a property of the pad: it applies to shapes 3 and
       // 4, each with its own rule value. Other shapes and a missing rule set read 0.
       const int shape = pad->GetShape(17);
       const cDesignRules* rules = RulesFor(r.object);
       r.SetInt(!rules ? 0 : shape == 3 ? rules->psElongationLong : shape == 4 ? rules->psElongationOffset : 0);
     }},
    {umFlags,
     [](cUlpMemberRead& r, const oPad* pad) {
       // The flags are added as bits: 8 for the first pad, 4 for thermals, 1 for the stop mask. A
       // first pad with a stop mask and no thermals gives 9. The value 2 is left free, as smds use
       // it for cream.
       r.SetInt((pad->IsFirst() ? 8 : 0) + (pad->GetThermals() ? 4 : 0) + (pad->GetStop() ? 1 : 0));
     }},
    {umAngle, ContactAngle},
});

const cMemberTable<const oSmd> SmdMembers(&oAny::ToSmd, mtObject, {
    {umLayer, [](cUlpMemberRead& r, const oSmd*) { r.SetInt(r.Placed()->GetLayer()); }},
    {{umDx, umDy},
     [](cUlpMemberRead& r, const oSmd* smd) {
       // The placed copy is used because a mirrored element turns the smd to the other side, and
       // the layer test below has to see that side.
       const oSmd* placed = r.Placed()->ToSmd();
       const int32_t size = r.member == umDx ? placed->GetDx() : placed->GetDy();
       if (!r.hasIndex) {
         r.SetInt(size);
         return;
       }
       // Mask and cream layers are first traced back to their copper side: 29 and 31 to layer 1,
       // 30 and 32 to layer 16. An smd on layer 1 thus accepts 1, 29 and 31, and reports index 30.
       const int side = r.index == 29 || r.index == 31 ? 1 : r.index == 30 || r.index == 32 ? 16 : r.index;
       if (side != placed->GetLayer()) {
         FailLayer(r);
         return;
       }
       // Size 0 is kept as it is, so the rules cannot give a nonexistent smd an opening. A mask or
       // cream that is switched off reads 0, and without rules the copper size stands.
       const cDesignRules* rules = RulesFor(r.object);
       int value = size;
       if (size != 0 && IsMaskLayer(r.index))
         value = !smd->GetStop() ? 0 : rules ? rules->GetStopMaskDiameter(size) : size;
       else if (size != 0 && (r.index == 31 || r.index == 32))
         value = !smd->GetCream() ? 0 : rules ? rules->GetCreamMaskSize(size) : size;
       r.SetInt(value);
     },
     uiOptional},
    {umRoundness,
     [](cUlpMemberRead& r, const oSmd* smd) {
       // On a board the roundness that takes effect is wanted; in the library just the smd's own
       // value is given.
       const bool element = r.record->context && r.record->context->ToElement();
       r.SetInt(element ? smd->GetEffectiveRoundness() : smd->GetRoundness());
     }},
    {umFlags,
     [](cUlpMemberRead& r, const oSmd* smd) {
       r.SetInt((smd->GetThermals() ? 4 : 0) + (smd->GetCream() ? 2 : 0) + (smd->GetStop() ? 1 : 0));
     }},
    {umAngle, ContactAngle},
});

// The element on the partner board that stands for the part of a context instance.
const oElement* PartnerElement(const oAny* context)
{
  // Each link may be missing, and null then means that no placed contact can be found: callers
  // fall back to the package the device names.
  const oInstance* instance = context ? context->ToInstance() : nullptr;
  const oPart* part = instance ? instance->GetPart() : nullptr;
  const oDrawing* drawing = instance ? instance->GetOwnerDrawing() : nullptr;
  const oDrawing* partner = drawing ? drawing->GetPartner() : nullptr;
  const oBoard* board = partner ? partner->GetBoard() : nullptr;
  return board && part ? board->FindElement(part->GetName()) : nullptr;
}

// The gate a pin is read through: the context instance's, or the context itself.
const oGate* GateOfPin(const cUlpObjectRef* record)
{
  // Pins are reached through an instance on a sheet or through a gate in the library. In any other
  // context there is no gate, and route, contact and pad questions stay without an answer.
  const oAny* context = record->context;
  if (!context)
    return nullptr;
  if (const oInstance* instance = context->ToInstance())
    return instance->GetGate();
  return context->ToGate();
}

const oDevice* DeviceContext(const cUlpObjectRef* record)
{
  return record->deviceContext ? record->deviceContext->ToDevice() : nullptr;
}

const cMemberTable<const oPin> PinMembers(&oAny::ToPin, mtObject, {
    {{umX, umY}, PlacedCenter},
    {umName, Text<&oPin::GetName>},
    {umAngle, PlacedRotation},
    {umDirection, Int<&oPin::GetDirection>},
    {umFunction, Int<&oPin::GetFunction>},
    {umLength, Int<&oPin::GetLength>},
    {umVisible, Int<&oPin::GetVisible>},
    {umSwaplevel, Int<&oPin::GetSwapLevel>},
    {umNet,
     [](cUlpMemberRead& r, const oPin* pin) {
       // Like a port, a pin is connected per instance and sheet. A pin reached without an instance
       // gives an empty net name.
       QString name = QLatin1String("");
       const oInstance* instance = r.record->context ? r.record->context->ToInstance() : nullptr;
       const oSheet* sheet = instance ? FindOwnerSheet(instance) : nullptr;
       if (const oSegment* segment = sheet ? sheet->FindSegmentOfPinRef(instance, pin) : nullptr) {
         if (segment->Parent())
           name = segment->Parent()->GetName();
       } else if (sheet && pin->GetDirection() == 5) {
         // A pin of direction 5 that lies on no segment may still be connected by name: the run's
         // supply list is asked with the sheet number and the pin's displayed name. It exists only
         // with a run context.
         cUlpContext* context = GetUlpContext();
         if (SheetSupplyList* supplies = context ? context->GetSupplyList() : nullptr)
           name = supplies->GetSupplyNetName(sheet->GetNumber(), pin->GetDisplayName());
       }
       r.SetString(name.isNull() ? QString(QLatin1String("")) : name);
     }},
    {umRoute,
     [](cUlpMemberRead& r, const oPin* pin) {
       const oGate* gate = GateOfPin(r.record);
       const oDevice* device = DeviceContext(r.record);
       if (gate && device) {
         // The pads are collected because the call requires a place for them; this member uses the
         // route alone.
         std::vector<oContact*> pads;
         int route = 0;
         device->GetPadsOfPin(gate, pin, pads, route);
         r.SetInt(route);
       } else {
         r.SetInt(0);
       }
     }},
    {umContact,
     [](cUlpMemberRead& r, const oPin* pin) {
       const oGate* gate = GateOfPin(r.record);
       const oDevice* device = DeviceContext(r.record);
       // Without a gate the pin is a bare library drawing and simply has no contact. A gate
       // without a device is a mistake in the script's access path and is reported.
       if (!r.record->context || !gate) {
         r.SetObject(nullptr, false);
         return;
       }
       if (!device) {
         r.Fail(TR("Can't access contact from pin without a device context"));
         return;
       }
       // On a sheet with a partner board the package really placed there is used; otherwise the
       // one the device names.
       const oElement* element = PartnerElement(r.record->context);
       const oPackage* package = element ? element->GetPackage() : device->GetPackage();
       const QStringList pads = device->GetPadNamesOfPin(gate, pin);
       // This member can return a single contact. More than one pad is reported with a hint at the
       // loop, while a pin without pads gives a null reference.
       if (pads.size() > 1) {
         r.Fail(TR("Multiple contacts on pin, use contacts() instead"));
         return;
       }
       oContact* contact = package && pads.size() == 1 ? package->FindContact(pads.first()) : nullptr;
       if (!contact) {
         r.SetObject(nullptr, false);
         return;
       }
       // The new reference starts from a blank record with an identity transformation, because the
       // pin's own reference holds sheet coordinates that mean nothing for a contact of the
       // package.
       cUlpObjectRef blank;
       blank.transformation = IdentityTransformation;
       if (element) {
         // The copy is placed as the element stands on the board and the element is noted as
         // context. The copy dies with this block, so the reference is made with the last argument
         // true; if no copy was made the contact itself is used.
         cTransformation placement = IdentityTransformation;
         ApplyUlpPlacement(element, placement);
         std::unique_ptr<oAny> copy(contact->TransformedCopy(&placement));
         blank.context = const_cast<oElement*>(element);
         r.node->SetObjectRef(MakeObjectRef(&blank, copy ? copy.get() : contact, false, true));
       } else {
         r.node->SetObjectRef(MakeObjectRef(&blank, contact, false, false));
       }
     }},
});

const cMemberTable<oGate> GateMembers(&oAny::ToGate, mtObject, {
    {umName, Text<&oGate::GetName>},
    {{umX, umY}, Center},
    {umAddlevel, Int<&oGate::GetAddLevel>},
    {umSwaplevel, Int<&oGate::GetSwapLevel>},
    {umSymbol,
     [](cUlpMemberRead& r, oGate* gate) {
       // Through an instance the reference already holds the full placement and must keep the
       // instance as context. From a library gate the symbol is placed by the gate alone, starting
       // from identity, and the gate becomes its context.
       const bool instance = r.record->context && r.record->context->ToInstance();
       cUlpObjectRef* symbol = r.SetObject(gate->GetSymbol(), !instance);
       if (symbol && !instance) {
         symbol->transformation = IdentityTransformation;
         gate->ApplyPlacement(symbol->transformation);
       }
     }},
});

// Name, description, headline and area of the library objects; a device set answers
// more.
const cMemberTable<oAny> LibraryObjectMembers(AnyObject, {
    {umName, Text<&oAny::GetName>},
    {umDescription, Text<&oAny::GetDescription>},
    {umHeadline, Headline},
    {umArea, SameObject},
});

const cMemberTable<const oDeviceSet> DeviceSetMembers(&oAny::ToDeviceSet, mtObject, {
    {umPrefix, Text<&oDeviceSet::GetPrefix>},
    {umValue,
     [](cUlpMemberRead& r, const oDeviceSet* set) {
       r.SetString(set->GetUserValue() ? QStringLiteral("On") : QStringLiteral("Off"));
     }},
    {umActivedevice,
     [](cUlpMemberRead& r, const oDeviceSet* set) {
       // Null unless the library editor is showing this very set.
       r.SetObject(const_cast<oDevice*>(EditedDevice(set, nullptr)), false);
     }},
});

// The drawing's own library tells its file and description; another only its name.
const oDrawing* OwningDrawing(const oLibrary* library)
{
  // A drawing that is itself a library owns one; copies of libraries inside a board or schematic
  // have an owner drawing too, but it does not name them as its library.
  const oDrawing* drawing = library->GetOwnerDrawing();
  return drawing && drawing->GetLibrary() == library ? drawing : nullptr;
}

const cMemberTable<const oLibrary> LibraryMembers(&oAny::ToLibrary, mtObject, {
    {umName,
     [](cUlpMemberRead& r, const oLibrary* library) {
       const oDrawing* own = OwningDrawing(library);
       r.SetString(own ? own->GetFilePath() : library->GetName());
     }},
    {umDescription,
     [](cUlpMemberRead& r, const oLibrary* library) {
       r.SetString(OwningDrawing(library) ? library->GetDescription() : QString(QLatin1String("")));
     }},
    {umHeadline,
     [](cUlpMemberRead& r, const oLibrary* library) {
       r.SetString(OwningDrawing(library) ? GetFirstPlainTextLine(library->GetDescription())
                                          : QString(QLatin1String("")));
     }},
    {umId, [](cUlpMemberRead& r, const oLibrary* library) { r.SetString(library->GetLibraryRef().GetUrn()); }},
    {umEditable,
     [](cUlpMemberRead& r, const oLibrary* library) {
       r.SetInt(IsLibraryRefEditable(library->GetLibraryRef()) ? 1 : 0);
     }},
    {umGrid,
     [](cUlpMemberRead& r, const oLibrary* library) {
       const oDrawing* drawing = library->GetOwnerDrawing();
       r.SetObject(drawing ? &const_cast<oDrawing*>(drawing)->GetGrid() : nullptr, false);
     }},
});

// The sections an object type's members are found in, in the order they are tried.
struct cObjectMembers {
  int objectType;
  std::vector<const cMemberSection*> sections;
};

// The order within a row decides which section answers first. An attribute gives its own name and
// value before it is treated as a text, and a pad its own angle and diameter before it is treated
// as a contact. A type has one row, and the first match is taken.
const cObjectMembers ObjectMembers[] = {
    {UL_AREA, {&AreaMembers}},
    {UL_BOARD, {&DrawingMembers}},
    {UL_SCHEMATIC, {&DrawingMembers}},
    {UL_BUS, {&BusMembers}},
    {UL_CLASS, {&ClassMembers}},
    {UL_CONTACTREF, {&ContactRefMembers}},
    {UL_DEVICE, {&DeviceMembers, &LibraryInfoMembers}},
    {UL_DEVICESET, {&LibraryInfoMembers, &LibraryObjectMembers, &DeviceSetMembers}},
    {UL_PACKAGE, {&LibraryInfoMembers, &LibraryObjectMembers, &DeviceSetMembers}},
    {UL_PACKAGE3D, {&LibraryInfoMembers, &LibraryObjectMembers, &DeviceSetMembers}},
    {UL_SYMBOL, {&LibraryInfoMembers, &LibraryObjectMembers, &DeviceSetMembers}},
    {UL_WIRE, {&WireMembers}},
    {UL_ARC, {&WireMembers}},
    {UL_CIRCLE, {&CircleMembers}},
    {UL_RECTANGLE, {&RectangleMembers}},
    {UL_POLYGON, {&PolygonMembers}},
    {UL_SPLINE, {&SplineMembers}},
    {UL_TEXT, {&TextValueMembers, &TextMembers}},
    {UL_ATTRIBUTE, {&AttributeMembers, &TextValueMembers, &TextMembers}},
    {UL_LABEL, {&LabelMembers}},
    {UL_DIMENSION, {&DimensionMembers}},
    {UL_FRAME, {&FrameMembers}},
    {UL_JUNCTION, {&JunctionMembers}},
    {UL_HOLE, {&HoleMembers}},
    {UL_VIA, {&ViaMembers}},
    {UL_CONTACT, {&ContactMembers}},
    {UL_PAD, {&PadMembers, &ContactMembers}},
    {UL_SMD, {&SmdMembers, &ContactMembers}},
    {UL_PIN, {&PinMembers}},
    {UL_GATE, {&GateMembers}},
    {UL_LIBRARY, {&LibraryMembers}},
    {UL_ELEMENT, {&ElementMembers}},
    {UL_ERROR, {&ErrorMembers}},
    {UL_GRID, {&GridMembers}},
    {UL_INSTANCE, {&InstanceMembers}},
    {UL_LAYER, {&LayerMembers}},
    {UL_MODULE, {&ModuleMembers}},
    {UL_MODULEINST, {&ModInstMembers}},
    {UL_NET, {&NetMembers}},
    {UL_PART, {&PartMembers}},
    {UL_PINREF, {&PinRefMembers}},
    {UL_PORT, {&PortMembers}},
    {UL_PORTREF, {&PortRefMembers}},
    {UL_SHEET, {&SheetMembers}},
    {UL_SIGNAL, {&SignalMembers}},
    {UL_VARIANT, {&VariantMembers}},
    {UL_VARIANTDEF, {&VariantDefMembers}},
};

// The sections of an object type; empty for a type without members to read.
const std::vector<const cMemberSection*>& SectionsOf(int objectType)
{
  // The result is a reference, so the empty list has to outlive the call.
  static const std::vector<const cMemberSection*> none;
  for (const cObjectMembers& entry : ObjectMembers)
    if (entry.objectType == objectType)
      return entry.sections;
  return none;
}

// Stops at the first section that reports the read as finished, whether it wrote a value or found
// that the object is not of its kind.
void ReadMember(cUlpMemberRead& r)
{
  for (const cMemberSection* section : SectionsOf(r.objectType))
    if (section->Read(r))
      return;
}

} // namespace UlpObjectDetail

// Searches the sections in the same order as ReadMember, so the rule comes from the row whose
// handler will run. A member no section lists takes no index.
eUlpIndexRule GetUlpIndexRule(int objectType, int member)
{
  for (const UlpObjectDetail::cMemberSection* section : UlpObjectDetail::SectionsOf(objectType))
    if (const eUlpIndexRule* rule = section->IndexRule(member))
      return *rule;
  return uiNone;
}


// Answers false without touching the node when the member is none of the six or the object carries
// no library information, and true once a value is set.
bool ReadUlpLibraryInfo(cUlpMemberRead& r)
{
  switch (r.member) {
  case umLibrary:
  case umLibraryurn:
  case umLibraryversion:
  case umLibrarylocallymodified:
  case umLocallymodified:
  case umUrn:
    break;
  default:
    return false;
  }
  oAny* object = r.object;
  // A device holds no library information itself and answers with that of its device set; a device
  // without a set answers nothing.
  if (const oDevice* device = object->ToDevice())
    object = device->GetDeviceSet();
  if (!object)
    return false;
  const oLibrary* library = GetOwnerLibrary(object);
  QString urn;
  int version = -1;
  bool libraryModified = false;
  bool locallyModified = false;
  // Library assets and 3D packages are separate classes with the same four getters, so each is
  // read in its own branch into common variables.
  if (const oLibraryAsset* asset = object->ToLibraryAsset()) {
    urn = asset->GetUrn();
    version = asset->GetLibraryVersion();
    libraryModified = asset->IsLibraryLocallyModified();
    locallyModified = asset->IsLocallyModified();
  } else if (const oPackage3d* package = object->ToPackage3d()) {
    urn = package->GetUrn();
    version = package->GetLibraryVersion();
    libraryModified = package->IsLibraryLocallyModified();
    locallyModified = package->IsLocallyModified();
  } else {
    return false;
  }
  switch (r.member) {
  case umLibrary:
    r.SetString(library ? library->GetName() : QString(QLatin1String("")));
    break;
  case umLibraryurn:
    r.SetString(library ? library->GetLibraryRef().GetUrn() : QString(QLatin1String("")));
    break;
  case umLibraryversion:
    r.SetInt(version);
    break;
  case umLibrarylocallymodified:
    r.SetInt(libraryModified ? 1 : 0);
    break;
  case umLocallymodified:
    // An object without a URN is not managed, so there is nothing it could have been modified
    // against, and the flag reads 0 whatever the object says.
    r.SetInt(!urn.isEmpty() && locallyModified ? 1 : 0);
    break;
  default:
    r.SetString(urn);
    break;
  }
  return true;
}

// Turns a layer index into a size. Copper layers 1 to 16 give what copperSize answers; mask and
// cream layers take the size on the outer copper layer of their side and pass it through the
// design rules. With index 29, layer 1 is asked and the stop mask rule applied. The callback may
// refuse a layer by returning false.
bool ReadUlpLayerIndexedSize(cUlpMemberRead& r, const std::function<bool(int layer, int* size)>& copperSize,
                             bool cream, int* size)
{
  *size = 0;
  const int layer = r.index;
  bool accepted = false;
  int copper = 0;
  // The cream layers are accepted only for callers that have cream. Otherwise 31 and 32 match
  // neither range and end in the error below.
  if (layer == 29 || layer == 30 || (cream && (layer == 31 || layer == 32))) {
    accepted = copperSize(layer == 29 || layer == 31 ? 1 : 16, &copper);
    if (accepted) {
      const cDesignRules* rules = UlpObjectDetail::RulesFor(r.object);
      if (layer == 29 || layer == 30)
        *size = rules ? rules->GetStopMaskDiameter(copper) : copper;
      else
        *size = rules ? rules->GetCreamMaskSize(copper) : copper;
    }
  } else if (layer >= 1 && layer <= 16) {
    accepted = copperSize(layer, size);
  }
  // The size is reset because the callback may have written something before it refused, and the
  // caller must not see it. The node gets its neutral value from FailLayer.
  if (!accepted) {
    *size = 0;
    UlpObjectDetail::FailLayer(r);
    return false;
  }
  r.SetInt(*size);
  return true;
}

// ---------------------------------------------------------------------------------
// cUlpMemberRead

oAny* cUlpMemberRead::Placed()
{
  // The copy is made once per read and on demand. The flag, not the pointer, records the attempt,
  // so an object that yields no copy is not asked again.
  if (!placedMade) {
    placedMade = true;
    placedCopy = object ? object->TransformedCopy(&record->transformation) : nullptr;
  }
  // Without a copy the handlers get the object itself, so they need no null test as long as there
  // is an object.
  return placedCopy ? placedCopy : object;
}

cUlpMemberRead::~cUlpMemberRead()
{
  // The copy lives just as long as the read. A handler may take values from it but must not leave
  // a reference pointing to it.
  delete placedCopy;
}

void cUlpMemberRead::SetInt(int value) const
{
  node->SetInt(value, false);
}

void cUlpMemberRead::SetReal(double value) const
{
  node->SetReal(value);
}

void cUlpMemberRead::SetString(const QString& text) const
{
  // The text is stored only if the node holds a string, so a handler of the wrong kind leaves the
  // node unchanged.
  if (QString* slot = node->GetStringValue())
    *slot = text;
}

// A null target clears the node's reference and returns null, which is why handlers test the
// result before they add context or placement. The node keeps the reference; the returned pointer
// is just for completing it.
cUlpObjectRef* cUlpMemberRead::SetObject(oAny* target, bool adopt) const
{
  cUlpObjectRef* made = target ? MakeObjectRef(record, target, adopt, false) : nullptr;
  node->SetObjectRef(made);
  return made;
}

void cUlpMemberRead::SetSameObject() const
{
  // Passing no target makes the new reference keep the object of the record, along with the way it
  // was reached.
  node->SetObjectRef(MakeObjectRef(record, nullptr, false, false));
}

void cUlpMemberRead::Fail(const QString& text) const
{
  // After the report the node gets an empty text, a null reference or 0, according to its type.
  // Otherwise the expression would still show the value of an earlier execution.
  node->ReportError(text);
  if (QString* slot = node->GetStringValue())
    slot->clear();
  else if (IsUlpObjectType(node->GetType()))
    node->SetObjectRef(nullptr);
  else
    node->SetInt(0, false);
}

// ---------------------------------------------------------------------------------
// cUlpObjectMember

cUlpObjectMember::cUlpObjectMember(cUlpNode* objectNode, int memberNumber, cUlpNode* indexNode)
    : cUlpNode(MakeUlpKind(static_cast<uint8_t>(cUlpSymbolTable::GetMemberType(memberNumber) & 0x7f), ufExpression)),
      object(objectNode), member(memberNumber), index(indexNode)
{
  // Runs while the script is being parsed, so wrong accesses are reported at that point. The
  // object's type must already be known, since the index rule depends on it: the same member may
  // need an index in one type and refuse it in another.
  const QString name = UlpObjectDetail::MemberName(member);
  SetName(name);
  const int objectType = object ? object->GetType() : 0;
  const eUlpIndexRule rule = GetUlpIndexRule(objectType, member);
  const cUlpNode* reporter = object ? static_cast<const cUlpNode*>(object) : this;
  // Bit 7 of the member type marks a loop member, which cannot be read as a value. The tests form
  // one chain, so an access gives one error at most, reported at the object expression where there
  // is one.
  if (cUlpSymbolTable::GetMemberType(member) & 0x80)
    reporter->ReportError(TR("Invalid use of loop member '%1'").arg(name));
  else if (rule == uiRequired && !index)
    reporter->ReportError(TR("Missing '[' while accessing '%1'").arg(name));
  else if (rule == uiNone && index)
    reporter->ReportError(TR("'%1' accepts no '[' in this context").arg(name));
  else if (index && IsUlpStringIndex(member) && index->GetType() != utString)
    reporter->ReportError(TR("In '%1[index]' index has to be a string").arg(name));
  else if (index && !IsUlpStringIndex(member) && index->GetType() != utChar && index->GetType() != utInt)
    reporter->ReportError(TR("In '%1[index]' index has to be integer").arg(name));
}

// The node owns both expressions, so they must not be shared with another node.
cUlpObjectMember::~cUlpObjectMember()
{
  delete object;
  delete index;
}

bool cUlpObjectMember::Execute()
{
  if (!object)
    return false;
  object->Execute();
  cUlpMemberRead read;
  read.node = this;
  read.member = member;
  // The index goes into the read as text or as a number, depending on what the expression holds;
  // hasIndex tells a given index of 0 from no index.
  if (index) {
    index->Execute();
    read.hasIndex = true;
    if (const QString* text = index->GetStringValue())
      read.indexText = *text;
    else
      read.index = index->GetInt(true);
  }
  // The reference is fetched after the index has run, so that it is the one valid at the moment of
  // the read and not one the index expression may have replaced.
  const cUlpObjectRef* record = object->GetObjectRef();
  if (!record || !record->object) {
    ReportError(TR("Reference to uninitialized object variable"));
    return false;
  }
  read.record = record;
  read.object = record->object;
  read.objectType = object->GetType();
  UlpObjectDetail::ReadMember(read);
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// cUlpObjectLoop

namespace UlpLoopDetail {

// Counts the loops now running across all loop nodes. It limits the nesting in Execute and is what
// GetRunningCount answers.
int runningLoops = 0;

// Layers whose objects an element that is left out of the assembly variant does not
// show: placement, names, values, documentation and the user layers.
bool IsUnpopulatedLayer(int layer)
{
  switch (layer) {
  case 20: case 21: case 22: case 25: case 26: case 27: case 28: case 31: case 32: case 35: case 36: case 47:
  case 48: case 49: case 51: case 52:
    return true;
  default:
    return layer >= 100 && layer <= 255;
  }
}

// The drawing settings of an object, where the placement context and the pin name
// setting live.
cDrawingSettings* SettingsOf(const oAny* object)
{
  if (!object)
    return nullptr;
  // The run's drawing comes first even for an object of another drawing, as UlpTextValue and the
  // loops must look at the same settings.
  if (oDrawing* drawing = UlpObjectDetail::CurrentDrawing())
    if (cDrawingSettings* settings = drawing->GetDrawingSettings())
      return settings;
  return object->GetDrawingSettings();
}

// Makes the object the placement context of its drawing for the scope.
class cPlacementScope {
public:
  // A null context makes the scope do nothing: a placement context set by an outer loop then stays
  // in force and is not cleared.
  cPlacementScope(const oAny* drawingObject, oAny* context) : settings(context ? SettingsOf(drawingObject) : nullptr)
  {
    if (settings) {
      saved = settings->currentObject;
      settings->currentObject = context;
    }
  }
  // Restores what was there before, so nested scopes undo themselves in reverse order, also when
  // the loop ends early.
  ~cPlacementScope()
  {
    if (settings)
      settings->currentObject = saved;
  }
  // Not copyable, as a second destructor would restore the context a second time, possibly in the
  // middle of another loop.
  cPlacementScope(const cPlacementScope&) = delete;
  cPlacementScope& operator=(const cPlacementScope&) = delete;

private:
  cDrawingSettings* settings;
  oAny* saved = nullptr;
};

// The objects in ascending natural order of their names; among equal keys the one
// collected last comes first. The names are read with full pin names unless keepPinNames.
std::vector<oAny*> NaturalOrder(std::vector<oAny*> items, const oAny* drawingObject, bool keepPinNames)
{
  // The setting changes what GetName answers for pins. It is switched just while the keys are read
  // and put back before anything else runs.
  cDrawingSettings* settings = keepPinNames ? nullptr : SettingsOf(drawingObject);
  bool saved = false;
  if (settings) {
    saved = settings->cutPinNameSuffixes;
    settings->cutPinNameSuffixes = false;
  }
  std::vector<std::pair<QString, oAny*>> keyed;
  keyed.reserve(items.size());
  // Filling the list backwards and then sorting it stably is what puts the later of two equal
  // names first.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    keyed.emplace_back(MakeNaturalSortKey((*it)->GetName()), *it);
  if (settings)
    settings->cutPinNameSuffixes = saved;
  // The comparison looks at the keys alone. Comparing whole pairs would order equal names by
  // address, and the result would change from run to run.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const std::pair<QString, oAny*>& a, const std::pair<QString, oAny*>& b) {
                     return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
                   });
  std::vector<oAny*> sorted;
  sorted.reserve(keyed.size());
  for (const auto& entry : keyed)
    sorted.push_back(entry.second);
  return sorted;
}

// A null kind takes every object. The const is cast away for the iterator's sake; the list is not
// altered.
std::vector<oAny*> Collect(const cObjectList& list, cKind kind)
{
  std::vector<oAny*> items;
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if (!kind || kind(child))
      items.push_back(child);
  return items;
}

// Unlike Collect it goes through all child lists and needs a kind. The pointers are gathered
// before any loop body runs, so objects added by the body are not seen.
std::vector<oAny*> CollectAll(oAny* owner, cKind kind)
{
  std::vector<oAny*> items;
  for (cObjectList* list : owner->GetChildLists())
    for (cObjectListIterator it(*list); oAny* child = it.Current(); it.Next())
      if (kind(child))
        items.push_back(child);
  return items;
}

template <class T>
std::vector<oAny*> FromList(const QList<T*>& list)
{
  return std::vector<oAny*>(list.begin(), list.end());
}

// Walks the list pinned: removals during the walk leave holes that are skipped.
bool WalkList(cUlpObjectLoop& loop, const cObjectList& list, cKind kind = nullptr)
{
  // False means that the loop was told to stop, not that something failed. Callers that walk
  // several lists in a row use it to skip the rest.
  for (cObjectListIterator it(const_cast<cObjectList&>(list)); oAny* child = it.Current(); it.Next())
    if ((!kind || kind(child)) && !loop.Yield(child))
      return false;
  return true;
}

bool WalkItems(cUlpObjectLoop& loop, const std::vector<oAny*>& items)
{
  for (oAny* item : items)
    if (!loop.Yield(item))
      return false;
  return true;
}

bool IsCircle(oAny* o) { return o->ToCircle(); }
bool IsDimension(oAny* o) { return o->ToDimension(); }
bool IsFrame(oAny* o) { return o->ToFrame(); }
bool IsHole(oAny* o) { return o->ToHole(); }
bool IsPolygon(oAny* o) { return o->ToPolygon(); }
bool IsRectangle(oAny* o) { return o->ToRectangle(); }
bool IsSpline(oAny* o) { return o->ToSpline(); }
// Attributes and labels also answer as texts and have loops of their own, so they are excluded
// here; IsPlainWire does the same with splines.
bool IsText(oAny* o) { return o->ToText() && !o->ToAttribute() && !o->ToLabel(); }
bool IsPlainWire(oAny* o) { return o->ToWire() && !o->ToSpline(); }
bool IsContact(oAny* o) { return o->ToContact(); }
bool IsContactRef(oAny* o) { return o->ToContactRef(); }
bool IsVia(oAny* o) { return o->ToVia(); }
bool IsAttribute(oAny* o) { return o->ToAttribute(); }
bool IsShownAttribute(oAny* o) { return o->ToAttribute() && o->ToAttribute()->GetDisplay() != adOff; }
bool IsJunction(oAny* o) { return o->ToJunction(); }
bool IsLabel(oAny* o) { return o->ToLabel(); }
bool IsPinRef(oAny* o) { return o->ToPinRef(); }
bool IsPortRef(oAny* o) { return o->ToPortRef(); }
bool IsSegment(oAny* o) { return o->ToSegment(); }
bool IsBus(oAny* o) { return o->ToBus(); }
bool IsInstance(oAny* o) { return o->ToInstance(); }
bool IsModInst(oAny* o) { return o->ToModInst(); }
bool IsNet(oAny* o) { return o->ToNet(); }
bool IsPackage3d(oAny* o) { return o->ToPackage3d(); }
// What an element draws of its package: the copper a contact draws as its own shape
// stays out.
bool IsElementPolygon(oAny* o) { return o->ToPolygon() && !o->HasFlags(oPackage::ContactCopperFlag); }
bool IsElementWire(oAny* o) { return IsPlainWire(o) && !o->HasFlags(oPackage::ContactCopperFlag); }

// The primitives every drawing container offers by kind.
const std::pair<int, cKind> PrimitiveKinds[] = {
    {umCircles, IsCircle},   {umDimensions, IsDimension}, {umFrames, IsFrame},
    {umHoles, IsHole},       {umPolygons, IsPolygon},     {umRectangles, IsRectangle},
    {umSplines, IsSpline},   {umTexts, IsText},           {umWires, IsPlainWire},
};

// Null for a member outside the table. WalkList takes a null kind as "everything", so a loop table
// may list Primitives only for members that stand in PrimitiveKinds.
cKind PrimitiveKind(int member)
{
  for (const auto& entry : PrimitiveKinds)
    if (entry.first == member)
      return entry.second;
  return nullptr;
}

// Attribute loops: one temporary attribute takes every name in turn.
bool WalkAttributes(cUlpObjectLoop& loop, oAny* owner, const QHash<QString, QString>& table, int display)
{
  // The table is a hash without a fixed order, so the names are sorted by their natural key first
  // and by the name itself among equal keys.
  QStringList names = table.keys();
  std::vector<std::pair<QString, QString>> keyed;
  for (const QString& name : names)
    keyed.emplace_back(MakeNaturalSortKey(name), name);
  std::stable_sort(keyed.begin(), keyed.end());
  // The same attribute object is shown to the body again and again with a new name and text. A
  // script variable that keeps it therefore sees the later values, and the object ends with this
  // function; registering it tells the run that it is temporary.
  oAttribute attribute(owner);
  attribute.SetDisplay(display);
  RegisterUlpTemporary(&attribute);
  bool going = true;
  for (const auto& entry : keyed) {
    attribute.SetName(entry.second);
    attribute.SetText(table.value(entry.second));
    // Leaves the loop with a break, because the temporary still has to be unregistered before it
    // goes out of scope.
    if (!(going = loop.Yield(&attribute)))
      break;
  }
  ForgetUlpTemporary(&attribute);
  return going;
}

bool WalkVariantDefs(cUlpObjectLoop& loop, oAny* owner, const cObjectList& definitions)
{
  // A definition made from the owner alone comes first, before the stored ones, so the loop runs
  // at least once even for a drawing without variants.
  oVariantDef standard(owner);
  RegisterUlpTemporary(&standard);
  const bool going = loop.Yield(&standard);
  ForgetUlpTemporary(&standard);
  return going && WalkList(loop, definitions);
}

bool WalkErrors(cUlpObjectLoop& loop, oAny* owner)
{
  // One error object steps through the list by itself: Next loads the following error into it and
  // answers false at the end.
  oError error(owner);
  RegisterUlpTemporary(&error);
  bool going = true;
  while (going && error.Next())
    going = loop.Yield(&error);
  ForgetUlpTemporary(&error);
  return going;
}


// ---- Geometry made for one loop ----

// Yields objects the loop made, each registered as temporary while the loop runs and
// owned by the drawing object it was made from, so that members reaching the drawing
// work.
bool WalkMade(cUlpObjectLoop& loop, const std::vector<oAny*>& items, oAny* owner)
{
  // Registration and owner are set for all items before the first body runs, so members that climb
  // to the drawing work from the start.
  for (oAny* item : items) {
    RegisterUlpTemporary(item);
    item->SetOwner(owner);
  }
  const bool going = WalkItems(loop, items);
  // The items are unregistered but not deleted. The caller owns them and must keep them alive
  // until this function returns.
  for (oAny* item : items)
    ForgetUlpTemporary(item);
  return going;
}

// The lengths of the pin lengths point, short, middle and long.
int32_t PinLineLength(int code)
{
  // The three visible lengths are 100, 200 and 300 mil, with 812800 / 8128 = 100. An unknown code
  // is treated as a point without a line.
  static const int32_t lengths[] = {0, 812800, 1625600, 2438400};
  return code >= 0 && code < 4 ? lengths[code] : 0;
}

// In mil these are a radius of 39 for the circle and wedge of a pin and a line width of 6. The
// anchors in WalkPinTexts are worked out from the same radius and have to follow if it changes.
constexpr int32_t PinMarkRadius = 316992;
constexpr int32_t PinLineWidth = 48768;

bool WalkPinWires(cUlpObjectLoop& loop, const oPin* pin)
{
  const int32_t length = PinLineLength(pin->GetLength());
  std::vector<std::unique_ptr<oWire>> wires;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    auto wire = std::make_unique<oWire>();
    wire->Set(x1, y1, x2, y2, PinLineWidth, 94, 0);
    wires.push_back(std::move(wire));
  };
  // The clock mark is a wedge behind the pin's end: two lines from one radius above and below the
  // end meet two radii further on. For code 2 they start at 1625600 and meet at 2259584.
  if (pin->GetFunction() & pfClock) {
    add(length, PinMarkRadius, length + 2 * PinMarkRadius, 0);
    add(length, -PinMarkRadius, length + 2 * PinMarkRadius, 0);
  }
  // With a dot the line stops where the circle begins, two radii short of the full length: 1625600
  // - 633984 = 991616. A point pin has no line.
  if (length != 0)
    add(0, 0, pin->GetFunction() & pfDot ? length - 2 * PinMarkRadius : length, 0);
  std::vector<oAny*> items;
  for (const auto& wire : wires)
    items.push_back(wire.get());
  return WalkMade(loop, items, pin->Parent());
}

bool WalkPinCircles(cUlpObjectLoop& loop, const oPin* pin)
{
  const int32_t length = PinLineLength(pin->GetLength());
  // A pin without length has no room for the circle and draws none. Returning true lets the loop
  // go on as if it had walked an empty list.
  if (length == 0 || !(pin->GetFunction() & pfDot))
    return true;
  oCircle circle;
  circle.Set(length - PinMarkRadius, 0, PinMarkRadius, PinLineWidth, 94);
  return WalkMade(loop, {&circle}, pin->Parent());
}

bool WalkPinTexts(cUlpObjectLoop& loop, const oPin* pin, const oGate* gate, const oDevice* device)
{
  // The pin name starts 92 mil behind the pin's end and is lowered by half the text height of
  // 487680 units. The body may end the loop after it, and the pad text is then skipped.
  const int32_t length = PinLineLength(pin->GetLength());
  constexpr int32_t size = 487680;
  if (pin->GetVisible() & pvPin) {
    oText name;
    name.Set(length + 747776, -243840, size, 8, 1, cRotation(), 95, pin->GetDisplayName(), 0);
    if (!WalkMade(loop, {&name}, pin->Parent()))
      return false;
  }
  // Pad names need the gate and device that tell which pads belong to the pin; a symbol seen on
  // its own shows the pin name at most.
  if (!(pin->GetVisible() & pvPad) || !gate || !device)
    return true;
  const QString pads = device->GetPadSummary(gate, pin);
  if (pads.isEmpty())
    return true;
  const bool dot = pin->GetFunction() & pfDot;
  // The smaller numbers are line lengths less the circle's diameter of 633984: 812800 becomes
  // 178816, 1625600 becomes 991616 and 2438400 becomes 1804416. A short pin without a dot keeps
  // its full 812800.
  int32_t anchor = 0;
  switch (pin->GetLength()) {
  case 1:
    anchor = dot ? 178816 : 812800;
    break;
  case 2:
    anchor = 991616;
    break;
  case 3:
    anchor = 1804416;
    break;
  default:
    break;
  }
  const oDrawing* drawing = UlpObjectDetail::SettingsDrawing(pin);
  // The placement is worked out from the loop's transformation, because the text has to stay
  // readable however the instance is turned. The text is then moved to its final place.
  const cTransformation placement =
      PlacePinPadNameText(loop.State().transformation, anchor - 113792, 113792, drawing && drawing->GetVerticalText());
  oText text;
  text.Set(0, 0, size, 8, 1, cRotation(), 95, pads, 0);
  text.Transform(&placement);
  // The text already stands in final coordinates; with the old transformation left in the state it
  // would be placed twice.
  loop.State().transformation = IdentityTransformation;
  return WalkMade(loop, {&text}, pin->Parent());
}

bool WalkPinContacts(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, const oPin* pin)
{
  // Follows the same rules as the contact member of a pin, but yields all pads where that member
  // accepts one.
  const oGate* gate = UlpObjectDetail::GateOfPin(record);
  if (!gate)
    return true;
  const oDevice* device = UlpObjectDetail::DeviceContext(record);
  if (!device) {
    objectNode->ReportError(TR("Can't access contact from pin without a device context"));
    return false;
  }
  const oElement* element = UlpObjectDetail::PartnerElement(record->context);
  const oPackage* package = element ? element->GetPackage() : device->GetPackage();
  // The pin's sheet transformation is dropped here too. With an element the contacts are seen at
  // their place on the board and get the element as context, so their signal can be read.
  loop.State().transformation = IdentityTransformation;
  if (element) {
    ApplyUlpPlacement(element, loop.State().transformation);
    loop.State().context = const_cast<oElement*>(element);
  }
  if (!package)
    return true;
  QStringList names = device->GetPadNamesOfPin(gate, pin);
  // The pad names are put in natural order, so that a name ending in 10 comes after one ending in
  // 2.
  std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return MakeNaturalSortKey(a) < MakeNaturalSortKey(b);
  });
  for (const QString& name : names) {
    oContact* contact = package->FindContact(name);
    if (!contact || !loop.Yield(contact))
      return false;
  }
  return true;
}

} // namespace UlpLoopDetail

// Adds the placement of an object to the transformation, so that what lies inside it is seen from
// outside. Objects of other kinds, a board or a sheet for example, leave it unchanged, and so does
// null; callers need not test.
void ApplyUlpPlacement(const oAny* object, cTransformation& transformation)
{
  if (!object)
    return;
  // An element is placed here by its rotation and centre, while the other kinds apply their
  // placement themselves.
  if (const oElement* element = object->ToElement()) {
    cRotation rotation = element->GetRotation();
    int32_t x = 0, y = 0;
    element->GetCenter(x, y);
    transformation.Move(rotation, x, y);
  } else if (const oInstance* instance = object->ToInstance()) {
    instance->ApplyPlacement(transformation);
  } else if (const oGate* gate = object->ToGate()) {
    gate->ApplyPlacement(transformation);
  } else if (const oPin* pin = object->ToPin()) {
    pin->ApplyPlacement(transformation);
  } else if (const oModInst* instance = object->ToModInst()) {
    instance->ApplyPlacement(transformation);
  } else if (const oText* text = object->ToText()) {
    text->GetTransformation(transformation);
  }
}

int cUlpObjectLoop::GetRunningCount()
{
  return UlpLoopDetail::runningLoops;
}

cUlpObjectLoop::cUlpObjectLoop(cUlpNode* objectNode, int memberNumber, cUlpNode* variableNode, cUlpNode* argumentNode,
                               cUlpNode* bodyNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), object(objectNode), member(memberNumber), variable(variableNode),
      argument(argumentNode), body(bodyNode)
{
  const QString name = UlpObjectDetail::MemberName(member);
  SetName(name);
  const uint8_t memberType = cUlpSymbolTable::GetMemberType(member);
  // The chain reports one problem at most. The empty branch for a missing argument is needed: what
  // follows judges a second argument, which only attributes and contours take, and attributes only
  // for a device.
  if (!(memberType & 0x80)) {
    ReportError(TR("'%1' is not a loop member").arg(name));
  } else if (member == umArcs) {
    ReportError(TR("Since version 4.1 the <tt>arcs()</tt> loop member is obsolete.<p>Arcs are now just special "
                   "wires, so please use <tt>UL_WIRE.arc</tt> to access the arc specific properties."));
  } else if (!argument) {
  } else if (member == umAttributes) {
    if (!object || object->GetType() != UL_DEVICE)
      ReportError(TR("'attributes()' may only have two arguments in a UL_DEVICE context"));
    else if (argument->GetType() != utString)
      ReportError(TR("Argument 2 in call to 'attributes()' must be a string"));
  } else if (member == umContours) {
    if (argument->GetType() != utInt && argument->GetType() != utChar)
      ReportError(TR("Argument 2 in call to '%1()' must be integer").arg(name));
  } else {
    ReportError(TR("'%1()' accepts only one argument").arg(name));
  }
}

// The loop owns all four nodes, the variable and the body included.
cUlpObjectLoop::~cUlpObjectLoop()
{
  delete object;
  delete variable;
  delete argument;
  delete body;
}

bool cUlpObjectLoop::Yield(oAny* item)
{
  // Hands one item to the body. The record in the loop variable is reused from item to item and
  // has to be one the loop made, so it must not be a record that owns its object.
  cUlpObjectRef* value = variable->GetObjectRef();
  if (!value || value->owns) {
    // The body put another record into the variable: the loop's own comes back.
    value = MakeBlankObjectRef();
    variable->SetObjectRef(value);
  }
  // All fields are written for every item, since the body may have changed the record and handlers
  // may change the state between items. The result is false when the walk has to end.
  value->object = item;
  value->transformation = state.transformation;
  value->context = state.context;
  value->deviceContext = state.deviceContext;
  value->technology = state.technology;
  return RunBody();
}

bool cUlpObjectLoop::RunBody()
{
  // The item is read back from the variable, so the tests and the body see the same record. Items
  // that must not appear return true: the walk goes on as if the body had run.
  const cUlpObjectRef* value = variable->GetObjectRef();
  oAny* item = value ? value->object : nullptr;
  if (const oAny* context = value ? value->context : nullptr) {
    const oElement* element = context->ToElement();
    const oText* text = item ? item->ToText() : nullptr;
    const oLayer* layer = item ? item->ToLayer() : nullptr;
    // An element left out of the assembly variant still exists, but its objects on the assembly
    // layers are passed over.
    if (element && !element->GetPopulate() && item && UlpLoopDetail::IsUnpopulatedLayer(item->GetLayer()))
      return true;
    // A placeholder that shows nothing for this element or instance is skipped, so a script does
    // not draw empty texts. In a library, without such a context, placeholders are yielded.
    if (text && (element || context->ToInstance()) && text->IsPlaceholder() &&
        UlpObjectDetail::UlpTextValue(text).isEmpty())
      return true;
    // A board does not show the layers 88 to 99 and a schematic not the layers 1 to 80. In a
    // library neither test applies and the full set is seen.
    if (layer && ((context->ToBoard() && layer->GetLayer() >= 88 && layer->GetLayer() <= 99) ||
                  (context->ToSchematic() && layer->GetLayer() >= 1 && layer->GetLayer() <= 80)))
      return true;
  }
  if (body)
    body->Execute();
  // A break, continue or return in the body leaves a flag behind. Without any flag the walk simply
  // goes on.
  cUlpContext* context = GetUlpContext();
  const uint32_t flags = context ? context->GetRunFlags() : 0;
  if (!flags)
    return true;
  // Break and continue end at this loop and are cleared. Other flags stay set, so the enclosing
  // loops and statements stop as well. With urContinue alone the remaining bits are 0 and the walk
  // goes on; any other flag stops it.
  context->ClearRunFlags(urBreak | urContinue);
  return (flags & ~uint32_t(urContinue)) == 0;
}

void cUlpObjectLoop::LoopLayers(oAny* start)
{
  // The layers belong to the drawing, so any object in it can be the start; without a drawing the
  // loop is empty.
  oDrawing* drawing = start ? start->GetOwnerDrawing() : nullptr;
  if (drawing)
    UlpLoopDetail::WalkList(*this, drawing->GetLayers());
}

void cUlpObjectLoop::LoopClasses()
{
  // One temporary net goes through the sixteen class numbers and ClassMembers reads the class from
  // its number. The net is not placed in a drawing, so the rules come from the drawing of the run.
  oNet net;
  RegisterUlpTemporary(&net);
  for (int number = 0; number < 16; ++number) {
    net.SetNameAndClass(QString(), static_cast<uint8_t>(number));
    if (!Yield(&net))
      break;
  }
  ForgetUlpTemporary(&net);
}

bool cUlpObjectLoop::Execute()
{
  cUlpContext* context = GetUlpContext();
  // The count is raised before the test, so thirty loops may be nested and the next one is
  // reported. The way out has to lower the count again, as the normal end does.
  if (++UlpLoopDetail::runningLoops > 30) {
    ReportError(TR("Too many nested loops."));
    --UlpLoopDetail::runningLoops;
    return false;
  }
  // The same node may run again inside its own body through a function call.
  const cState outer = state;
  // Object, variable and argument are run once, before the walk. Changes the body makes to these
  // expressions do not affect which object is walked.
  if (object)
    object->Execute();
  variable->Execute();
  if (argument)
    argument->Execute();
  const cUlpObjectRef* record = object ? object->GetObjectRef() : nullptr;
  if (!record || !record->object) {
    (object ? object : static_cast<cUlpNode*>(this))->ReportError(TR("Reference to uninitialized object variable"));
  } else if (body && !(context && (context->GetRunFlags() & urStopping))) {
    // Gives the variable a fresh record before the walk, so nothing from an earlier run is left in
    // it.
    variable->SetObjectRef(MakeBlankObjectRef());
    // The state starts as the items would see it from this object: its context, its device and its
    // transformation plus its own placement. Handlers whose items are already placed reset the
    // transformation.
    state.context = record->context;
    state.deviceContext = record->deviceContext;
    state.transformation = record->transformation;
    ApplyUlpPlacement(record->object, state.transformation);
    Dispatch(record, object->GetType());
  }
  // The variable is emptied after the walk, because items made for the loop no longer exist by
  // then.
  variable->SetObjectRef(nullptr);
  state = outer;
  --UlpLoopDetail::runningLoops;
  return false;
}

// ---------------------------------------------------------------------------------
// The loop members: one table per object type

namespace UlpLoopDetail {

// One run of a loop member: the loop, the object expression (where errors about the
// object are reported), the reference and what it is.
struct cLoopRun {
  // The struct borrows everything it holds and lives for one call; handlers must not keep it.
  cUlpObjectLoop& loop;
  cUlpNode* objectNode;
  const cUlpObjectRef* record;
  int objectType;
  int member;
};

template <class T>
using cLoopMember = UlpObjectDetail::cMemberEntry<void (*)(const cLoopRun&, T*)>;

class cLoopSection {
public:
  virtual ~cLoopSection() = default;
  virtual void Run(const cLoopRun& run) const = 0;
};

// The loop members of one object type. Before any of them runs, enter sets up the loop
// state and answers the object that is the placement context while the loop runs (null
// for none); a member the table does not list runs otherwise, where given.
template <class T>
class cLoopTable final : public cLoopSection {
public:
  using cCast = std::remove_const_t<T>* (oAny::*)();
  using cEnter = oAny* (*)(const cLoopRun&, T*);
  using cWalk = void (*)(const cLoopRun&, T*);

  // A walk given as the last argument takes the members the list does not name; without it such
  // members loop over nothing.
  cLoopTable(cCast kind, cEnter start, std::initializer_list<cLoopMember<T>> list, cWalk rest = nullptr)
      : cast(kind), enter(start), members(list), otherwise(rest)
  {
  }

  void Run(const cLoopRun& run) const override
  {
    // An object that is not of the table's kind makes the loop end quietly with no item.
    T* object = Target(run.record->object);
    if (!object)
      return;
    // The enter function runs while the scope is being built, so the loop state is set before the
    // handler starts. The scope lasts to the end of the function and so covers the whole walk; a
    // null answer leaves the placement context alone.
    cPlacementScope placement(object, enter ? enter(run, object) : nullptr);
    if (const cLoopMember<T>* entry = UlpObjectDetail::FindMember(members, run.member))
      entry->handler(run, object);
    else if (otherwise)
      otherwise(run, object);
  }

private:
  T* Target(oAny* object) const
  {
    // A table for oAny needs no cast and is given null, which would crash if called. The test is
    // compiled for that case alone; other tables must be given a cast.
    if constexpr (std::is_same_v<std::remove_const_t<T>, oAny>)
      return cast ? (object->*cast)() : object;
    else
      return (object->*cast)();
  }

  cCast cast;
  cEnter enter;
  std::vector<cLoopMember<T>> members;
  cWalk otherwise;
};

// ---- Walks that many object types share ----

std::vector<oAny*> Items(const cObjectList& list)
{
  return Collect(list);
}

template <class T>
std::vector<oAny*> Items(const QList<T*>& list)
{
  return FromList(list);
}

// The objects of a list, in the natural order of their names.
template <class List>
void WalkSorted(const cLoopRun& run, const List& list, const oAny* owner)
{
  // The order is fixed before the first body runs. Names are compared with their full pin names.
  WalkItems(run.loop, NaturalOrder(Items(list), owner, false));
}

template <auto list, class T>
void Sorted(const cLoopRun& run, T* owner)
{
  WalkSorted(run, std::invoke(list, owner), owner);
}

// The objects of the kind in all the owner's child lists, in the natural order of their
// names or as they are stored.
template <cKind kind, class T>
void SortedOfKind(const cLoopRun& run, T* owner)
{
  WalkItems(run.loop, NaturalOrder(CollectAll(owner, kind), owner, false));
}

template <cKind kind, class T>
void OfKind(const cLoopRun& run, T* owner)
{
  WalkItems(run.loop, CollectAll(owner, kind));
}

// The objects of a list as they are stored, the list walked pinned.
template <auto list, class T>
void Listed(const cLoopRun& run, T* owner)
{
  // Works on the live list, unlike the sorted walks, which go through pointers collected
  // beforehand.
  WalkList(run.loop, std::invoke(list, owner));
}

// The drawing primitive the member names, among the owner's children.
template <class T>
void Primitives(const cLoopRun& run, T* owner)
{
  // Looks at the direct children only; the kind comes from the member the script named.
  WalkList(run.loop, owner->GetChildren(), PrimitiveKind(run.member));
}

template <class T>
void GlobalAttributes(const cLoopRun& run, T* drawing)
{
  WalkAttributes(run.loop, drawing, drawing->GetGlobalAttributes(), adOff);
}

template <class T>
void Classes(const cLoopRun& run, T*)
{
  run.loop.LoopClasses();
}

template <class T>
void Errors(const cLoopRun& run, T* drawing)
{
  WalkErrors(run.loop, drawing);
}

template <class T>
void Layers(const cLoopRun& run, T* drawing)
{
  run.loop.LoopLayers(drawing);
}

template <class T>
void VariantDefs(const cLoopRun& run, T* drawing)
{
  WalkVariantDefs(run.loop, drawing, drawing->GetVariantDefs());
}

// The object is the context of the items the loop yields; with placement, also the
// placement context of its drawing while the loop runs.
template <class T>
oAny* Context(const cLoopRun& run, T* object)
{
  // Sets just the context that goes into each item's record. PlacementContext also returns the
  // object, and the table then makes it the current object of the drawing settings, which changes
  // what texts display.
  run.loop.State().context = object;
  return nullptr;
}

template <class T>
oAny* PlacementContext(const cLoopRun& run, T* object)
{
  run.loop.State().context = object;
  return object;
}

// ---- The tables ----

const cLoopTable<oBoard> BoardLoops(&oAny::ToBoard, Context, {
    {{umCircles, umDimensions, umFrames, umHoles, umPolygons, umRectangles, umSplines, umTexts, umWires}, Primitives},
    {umAttributes, GlobalAttributes},
    {umClasses, Classes},
    {umElements, Sorted<&oBoard::GetElements>},
    {umErrors, Errors},
    {umLayers, Layers},
    {umLibraries, Sorted<&oBoard::GetLibraries>},
    {umSignals, Sorted<&oBoard::GetSignals>},
    {umVariantdefs, VariantDefs},
});

// What the schematic does not walk itself are the loops over its connectivity.
const cLoopTable<oSchematic> SchematicLoops(&oAny::ToSchematic, PlacementContext, {
    {umAttributes, GlobalAttributes},
    {umClasses, Classes},
    {umErrors, Errors},
    {umLayers, Layers},
    {umLibraries, Sorted<&oSchematic::GetLibraries>},
    {umModules, Listed<&oSchematic::GetModules>},
    {umParts, Sorted<&oSchematic::GetParts>},
    {umSheets, Listed<&oSchematic::GetSheets>},
    {umVariantdefs, VariantDefs},
}, [](const cLoopRun& run, oSchematic*) {
  // Dispatch leaves the schematic out when it tries the connectivity loops, so they are reached
  // from here, after the schematic has become the context.
  RunUlpConnectivityLoop(run.loop, run.objectNode, run.record, run.objectType, run.member);
});

const cLoopTable<oSheet> SheetLoops(&oAny::ToSheet, PlacementContext, {
    {umBusses, SortedOfKind<IsBus>},
    {umInstances, SortedOfKind<IsInstance>},
    {umModuleinsts, SortedOfKind<IsModInst>},
    {umNets, SortedOfKind<IsNet>},
    {umParts,
     [](const cLoopRun& run, oSheet* sheet) {
       // A sheet stores instances and not parts. The parts of its schematic or module are
       // therefore gone through and those with an instance on the sheet kept, so a part with
       // several gates there is yielded once.
       std::vector<oAny*> parts;
       if (const oSchematicBase* owner = sheet->Parent() ? sheet->Parent()->ToSchematicBase() : nullptr)
         for (oAny* part : Collect(owner->GetParts()))
           if (sheet->FindInstance(part->ToPart()))
             parts.push_back(part);
       WalkItems(run.loop, NaturalOrder(parts, sheet, true));
     }},
    {{umCircles, umDimensions, umFrames, umPolygons, umRectangles, umTexts, umWires}, Primitives},
});

// A module reached through a module instance keeps the instance as the context.
const cLoopTable<oModule> ModuleLoops(
    &oAny::ToModule,
    [](const cLoopRun& run, oModule* module) -> oAny* {
      // The instance is needed as context to tell which use of the module is meant, so it is kept;
      // a module reached in another way becomes the context itself.
      if (!(run.record->context && run.record->context->ToModInst()))
        run.loop.State().context = module;
      return module;
    },
    {
        {umParts, Sorted<&oModule::GetParts>},
        {umPorts, Sorted<&oModule::GetPorts>},
        {umSheets, Listed<&oModule::GetSheets>},
        {umVariantdefs, VariantDefs},
    });

const cLoopTable<oLibrary> LibraryLoops(&oAny::ToLibrary, PlacementContext, {
    {umDevices,
     [](const cLoopRun& run, oLibrary* library) {
       // The order of the library directory.
       std::unique_ptr<LibraryDeviceList> devices = library->GetDeviceList();
       // The list has to be sorted before First is called, and it must live as long as the walk,
       // since the entries belong to it.
       devices->Sort();
       for (const LibraryDeviceEntry* entry = devices->First(); entry; entry = devices->Next()) {
         // An entry is a device together with one technology, so a device may be yielded several
         // times. The technology goes into the state before Yield, and DeviceMembers reads it from
         // there.
         run.loop.State().technology = entry->technology;
         if (!run.loop.Yield(entry->device))
           break;
       }
     }},
    {umDevicesets, Sorted<&oLibrary::GetDeviceSets>},
    {umPackages, Sorted<&oLibrary::GetPackages>},
    {umPackages3d, SortedOfKind<IsPackage3d>},
    {umSymbols, Sorted<&oLibrary::GetSymbols>},
    {umLayers, Layers},
});

const cLoopTable<oDeviceSet> DeviceSetLoops(&oAny::ToDeviceSet, Context, {
    {umDevices, [](const cLoopRun& run, oDeviceSet* set) { WalkSorted(run, set->GetDevices(), set); }},
    {umGates,
     [](const cLoopRun& run, oDeviceSet* set) {
       // A device already known, for instance from a part, is kept. Otherwise the first device of
       // the set stands in, so that the pins of the gates can be matched to pads.
       if (!run.loop.State().deviceContext)
         run.loop.State().deviceContext = set->GetDevices().First();
       WalkSorted(run, set->GetGates(), set);
     }},
});

const cLoopTable<oDevice> DeviceLoops(&oAny::ToDevice, nullptr, {
    {umAttributes,
     [](const cLoopRun& run, oDevice* device) {
       cUlpNode* argument = run.loop.GetArgument();
       if (!argument) {
         run.objectNode->ReportError(
             TR("'attributes()' in a UL_DEVICE context requires a second argument defining the technology"));
         return;
       }
       QString technology = argument->GetStringValue() ? *argument->GetStringValue() : QString();
       // The two quotes are how UlpQuoted writes the empty technology; here they are turned back
       // before the lookup.
       if (technology == QLatin1String("''"))
         technology.clear();
       // A technology the device does not have gives an empty loop without an error.
       if (!device->HasTechnology(technology))
         return;
       // Context and technology go along with each attribute, so that AttributeDevice can find the
       // default value and the constant flag.
       run.loop.State().context = device;
       run.loop.State().technology = technology;
       WalkAttributes(run.loop, device, device->GetTechnologyAttributes(technology, false, false), adValue);
     }},
    {umGates,
     [](const cLoopRun& run, oDevice* device) {
       // The device itself becomes the device context, so the pins of these gates name the pads of
       // exactly this variant.
       run.loop.State().deviceContext = device;
       if (oDeviceSet* set = device->GetDeviceSet())
         WalkSorted(run, set->GetGates(), set);
     }},
    {umPackages3d, [](const cLoopRun& run, oDevice* device) { WalkItems(run.loop, FromList(device->GetPackages3d())); }},
});

// Attributes are stored in drawing coordinates: the placement is not applied.
const cLoopTable<oAny> PlacedPartLoops(
    nullptr,
    [](const cLoopRun& run, oAny* object) -> oAny* {
      run.loop.State().context = object;
      // Takes back the placement that Execute added, leaving the transformation the object itself
      // was reached with.
      run.loop.State().transformation = run.record->transformation;
      return nullptr;
    },
    {
        {umAttributes, OfKind<IsAttribute>},
        {umTexts,
         [](const cLoopRun& run, oAny* object) {
           // The texts loop needs the object as placement context as well, so that shown
           // attributes give its values; the attributes loop does without.
           cPlacementScope placement(object, object);
           OfKind<IsShownAttribute>(run, object);
         }},
    });

const cLoopTable<oPart> PartLoops(&oAny::ToPart, nullptr, {
    {umAttributes,
     [](const cLoopRun& run, oPart* part) {
       run.loop.State().context = part;
       WalkAttributes(run.loop, part, part->GetAllAttributes(false, nullptr), adOff);
     }},
    {umVariants, Listed<&oPart::GetVariants>},
});

const cLoopTable<oAny> BusLoops(nullptr, nullptr, {
    {umSegments, OfKind<IsSegment>},
});

const cLoopTable<oAny> SegmentLoops(nullptr, nullptr, {
    {umJunctions, OfKind<IsJunction>},
    {{umLabels, umTexts}, OfKind<IsLabel>},
    {umPinrefs, OfKind<IsPinRef>},
    {umPortrefs, OfKind<IsPortRef>},
    {umWires, OfKind<IsPlainWire>},
});

const cLoopTable<oAny> SignalLoops(nullptr, nullptr, {
    {umContactrefs, OfKind<IsContactRef>},
    {umPolygons, OfKind<IsPolygon>},
    {umVias, OfKind<IsVia>},
    {umWires, OfKind<IsPlainWire>},
});

// The copper a contact draws as its own shape.
const cLoopTable<const oContact> ContactLoops(&oAny::ToContact, nullptr, {
    {{umPolygons, umWires},
     [](const cLoopRun& run, const oContact* contact) {
       // A contact without copper of its own gives an empty loop.
       if (const oContainer* shape = contact->GetAttachedWires())
         WalkItems(run.loop, CollectAll(const_cast<oContainer*>(shape), run.member == umPolygons ? IsPolygon : IsPlainWire));
     }},
});

oElement* ContextElement(const cUlpObjectRef* record)
{
  return record->context ? record->context->ToElement() : nullptr;
}

oInstance* ContextInstance(const cUlpObjectRef* record)
{
  return record->context ? record->context->ToInstance() : nullptr;
}

// A package read through an element shows its texts as the element does, and not the
// copper its contacts draw.
const cLoopTable<oPackage> PackageLoops(&oAny::ToPackage, nullptr, {
    {umContacts,
     [](const cLoopRun& run, oPackage* package) {
       WalkItems(run.loop, NaturalOrder(Collect(package->GetChildren(), IsContact), package, false));
     }},
    {umTexts,
     [](const cLoopRun& run, oPackage* package) {
       // The scope does nothing when the package was not reached through an element, and the
       // placeholders then stay as they are.
       cPlacementScope placement(package, ContextElement(run.record));
       WalkList(run.loop, package->GetChildren(), IsText);
     }},
    {{umPolygons, umWires},
     [](const cLoopRun& run, oPackage* package) {
       if (!ContextElement(run.record))
         Primitives(run, package);
       else
         WalkList(run.loop, package->GetChildren(), run.member == umPolygons ? IsElementPolygon : IsElementWire);
     }},
    {{umCircles, umDimensions, umFrames, umHoles, umRectangles}, Primitives},
});

const cLoopTable<oSymbol> SymbolLoops(&oAny::ToSymbol, nullptr, {
    {umPins,
     [](const cLoopRun& run, oSymbol* symbol) {
       // The pins are sorted by the names as currently set, without forcing full pin names.
       WalkItems(run.loop, NaturalOrder(FromList(symbol->GetPins()), symbol, true));
     }},
    {umTexts,
     [](const cLoopRun& run, oSymbol* symbol) {
       oInstance* instance = ContextInstance(run.record);
       cPlacementScope placement(symbol, instance);
       const cUlpContext* context = GetUlpContext();
       if (instance && context && context->IsXrefMode()) {
         // A contact gate below its coil shows only where that contact is placed.
         if (const oText* text = context->GetXrefText()) {
           // This text already stands in sheet coordinates, so the transformation is reset.
           // Without such a text the loop yields nothing in this mode.
           run.loop.State().transformation = IdentityTransformation;
           WalkMade(run.loop, {const_cast<oText*>(text)}, text->Parent());
         }
         return;
       }
       WalkList(run.loop, symbol->GetChildren(), IsText);
     }},
    {umWires,
     [](const cLoopRun& run, oSymbol* symbol) {
       oInstance* instance = ContextInstance(run.record);
       // When the body stopped the loop among the symbol's own wires, the marks must not follow;
       // the result of the walk decides that.
       if (!WalkList(run.loop, symbol->GetChildren(), IsPlainWire) || !instance)
         return;
       // The cross over an instance of a part left out of the assembly variant, already
       // placed on the sheet.
       std::vector<std::unique_ptr<oWire>> marks;
       instance->DrawUnpopulatedMark(&marks, nullptr, SettingsOf(instance));
       std::vector<oAny*> items;
       for (const auto& mark : marks)
         items.push_back(mark.get());
       // Reset after the symbol's own wires, which need the instance's placement, and before the
       // marks, which do not.
       run.loop.State().transformation = IdentityTransformation;
       WalkMade(run.loop, items, symbol->Parent());
     }},
    {{umCircles, umDimensions, umFrames, umPolygons, umRectangles}, Primitives},
});

const cLoopTable<const oPin> PinLoops(&oAny::ToPin, nullptr, {
    {umWires, [](const cLoopRun& run, const oPin* pin) { WalkPinWires(run.loop, pin); }},
    {umCircles, [](const cLoopRun& run, const oPin* pin) { WalkPinCircles(run.loop, pin); }},
    {umTexts,
     [](const cLoopRun& run, const oPin* pin) {
       WalkPinTexts(run.loop, pin, UlpObjectDetail::GateOfPin(run.record), UlpObjectDetail::DeviceContext(run.record));
     }},
    {umContacts,
     [](const cLoopRun& run, const oPin* pin) { WalkPinContacts(run.loop, run.objectNode, run.record, pin); }},
});

// Made in the object's own coordinates: the loop's transformation places them once.
const cLoopTable<oAny> DecomposedLoops(nullptr, nullptr, {
    {{umWires, umTexts},
     [](const cLoopRun& run, oAny* target) {
       // Both lists are filled and the one the member asks for is walked.
       cObjectList wires, texts;
       if (const oDimension* dimension = target->ToDimension())
         dimension->Decompose(&wires, &texts, nullptr, IdentityTransformation);
       else if (const oFrame* frame = target->ToFrame())
         frame->Decompose(&wires, &texts, nullptr, IdentityTransformation);
       WalkMade(run.loop, Collect(run.member == umWires ? wires : texts), target->Parent());
     }},
});

// Drawn already placed by the reference.
const cLoopTable<oAny> DrawnLoops(nullptr, nullptr, {
    {{umWires, umTexts},
     [](const cLoopRun& run, oAny* target) {
       // The collector owns the wires and texts it gathers and lives to the end of the handler,
       // past the walk that uses them.
       cFrameCollector made;
       const cDrawingSettings* settings = SettingsOf(target);
       if (oModInst* instance = target->ToModInst())
         instance->DrawOrCollect(&made, nullptr, settings, run.record->transformation);
       else if (const oPort* port = target->ToPort())
         port->DrawOrCollect(&made, nullptr, settings, run.record->transformation);
       // The objects were drawn with the reference's transformation, so a second application in
       // the loop has to be prevented.
       run.loop.State().transformation = IdentityTransformation;
       std::vector<oAny*> items;
       if (run.member == umWires)
         for (const auto& wire : made.wires)
           items.push_back(wire.get());
       else
         for (const auto& text : made.texts)
           items.push_back(text.get());
       WalkMade(run.loop, items, target->Parent());
     }},
});

// Only a cross-reference label has an outline of its own.
const cLoopTable<oLabel> LabelLoops(&oAny::ToLabel, nullptr, {
    {umWires,
     [](const cLoopRun& run, oLabel* label) {
       if (!label->IsXref())
         return;
       // The drawing call needs a device, but everything wanted here goes into the list. The list
       // keeps ownership until the walk is over, and of its items the wires alone are yielded.
       std::vector<std::unique_ptr<oAny>> made;
       AnyPlotDevice unused;
       label->DrawXref(&made, unused, SettingsOf(label), run.record->transformation);
       run.loop.State().transformation = IdentityTransformation;
       std::vector<oAny*> items;
       for (const auto& item : made)
         if (item->ToWire())
           items.push_back(item.get());
       WalkMade(run.loop, items, label->Parent());
     }},
});

const cLoopTable<const oSpline> SplineLoops(&oAny::ToSpline, nullptr, {
    {umWires,
     [](const cLoopRun& run, const oSpline* spline) {
       std::vector<std::unique_ptr<oAny>> owned;
       std::vector<oAny*> items;
       // The spline hands over newly made wires. The owning list is declared first and filled
       // along with the plain one, so that they are freed after the walk.
       for (oWire* wire : spline->ToWires()) {
         owned.emplace_back(wire);
         items.push_back(wire);
       }
       WalkMade(run.loop, items, run.record->object->Parent());
     }},
});

const cLoopTable<oAny> PolygonLoops(nullptr, nullptr, {
    {umWires,
     [](const cLoopRun& run, oAny* target) {
       if (oPolygon* polygon = target->ToPolygon())
         WalkList(run.loop, polygon->GetChildren(), IsPlainWire);
     }},
    {{umContours, umFillings},
     [](const cLoopRun& run, oAny*) { LoopUlpPolygonGeometry(run.loop, run.record, run.member == umFillings); }},
});

const cLoopTable<oAny> ErrorLoops(nullptr, nullptr, {
    {umContours, [](const cLoopRun& run, oAny*) { LoopUlpErrorContours(run.loop, run.record); }},
});

const cLoopTable<oAny> TextLoops(nullptr, nullptr, {
    {umWires, [](const cLoopRun& run, oAny*) { LoopUlpTextWires(run.loop, run.record); }},
});

const cLoopTable<oAny> WireLoops(nullptr, nullptr, {
    {umPieces, [](const cLoopRun& run, oAny*) { LoopUlpWirePieces(run.loop, run.record); }},
});

// One table per object type; the same table may serve several types. A type that is missing here
// has the connectivity loops at most.
const std::pair<int, const cLoopSection*> ObjectLoops[] = {
    {UL_BOARD, &BoardLoops},
    {UL_SCHEMATIC, &SchematicLoops},
    {UL_SHEET, &SheetLoops},
    {UL_MODULE, &ModuleLoops},
    {UL_LIBRARY, &LibraryLoops},
    {UL_DEVICESET, &DeviceSetLoops},
    {UL_DEVICE, &DeviceLoops},
    {UL_ELEMENT, &PlacedPartLoops},
    {UL_INSTANCE, &PlacedPartLoops},
    {UL_PART, &PartLoops},
    {UL_BUS, &BusLoops},
    {UL_SEGMENT, &SegmentLoops},
    {UL_SIGNAL, &SignalLoops},
    {UL_CONTACT, &ContactLoops},
    {UL_PACKAGE, &PackageLoops},
    {UL_SYMBOL, &SymbolLoops},
    {UL_PIN, &PinLoops},
    {UL_DIMENSION, &DecomposedLoops},
    {UL_FRAME, &DecomposedLoops},
    {UL_MODULEINST, &DrawnLoops},
    {UL_PORT, &DrawnLoops},
    {UL_LABEL, &LabelLoops},
    {UL_SPLINE, &SplineLoops},
    {UL_POLYGON, &PolygonLoops},
    {UL_ERROR, &ErrorLoops},
    {UL_TEXT, &TextLoops},
    {UL_WIRE, &WireLoops},
};

} // namespace UlpLoopDetail

void cUlpObjectLoop::Dispatch(const cUlpObjectRef* record, int objectType)
{
  using namespace UlpLoopDetail;
  // The connectivity loops get the first try and answer true when they have handled the member.
  // The schematic is left out, as its table calls them itself once its context is set.
  if (objectType != UL_SCHEMATIC && RunUlpConnectivityLoop(*this, object, record, objectType, member))
    return;
  // No exit after a match is needed, because a type stands in the list once; a second row would
  // run the loop again.
  for (const auto& entry : ObjectLoops)
    if (entry.first == objectType)
      entry.second->Run({*this, object, record, objectType, member});
  // What the pin-reference loops looked up may change once the walk is over.
  if (objectType == UL_SCHEMATIC && record->object->ToSchematic())
    if (cUlpContext* context = GetUlpContext())
      context->GetConnectivityCache().Clear();
}

// ---------------------------------------------------------------------------------
// cUlpObjectAccess

cUlpObjectAccess::cUlpObjectAccess(int builtin, cUlpNode* objectNode, cUlpNode* flagsNode)
    : cUlpNode(MakeUlpKind(utInt, ufFunction)), token(builtin), object(objectNode), flags(flagsNode)
{
  // Serves the group functions. A second argument is allowed for kwSetgroup alone and has to be an
  // integer, because it is used as a set of flag bits.
  const QString name = UlpObjectDetail::KeywordName(token);
  SetName(name);
  if (!object || !IsUlpObjectType(object->GetType()))
    (object ? object : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be an object variable").arg(name));
  else if (flags && token != kwSetgroup)
    flags->ReportError(TR("Too many arguments in call to '%1()'").arg(name));
  else if (flags && flags->GetType() != utChar && flags->GetType() != utInt)
    flags->ReportError(TR("Argument 2 in call to '%1()' must be integral").arg(name));
}

cUlpObjectAccess::~cUlpObjectAccess()
{
  delete object;
  delete flags;
}

bool cUlpObjectAccess::Execute()
{
  // The result is 0 unless the group query finds something, so the two changing functions and the
  // error exits all give 0.
  SetInt(0, false);
  if (!object)
    return false;
  object->Execute();
  if (flags)
    flags->Execute();
  const cUlpObjectRef* record = object->GetObjectRef();
  if (!record || !record->object) {
    object->ReportError(TR("Reference to uninitialized object variable"));
    return false;
  }
  oAny* target = record->object;
  oDrawing* drawing = target->GetOwnerDrawing();
  // Gives the selection bits of the object itself. Without a group in the drawing old bits may
  // still be set on objects, so the result is then 0.
  if (token == kwIngroup) {
    SetInt(drawing && drawing->GetGroup() ? static_cast<int>(target->GetFlags() & ofAllSelection) : 0, false);
    return IsTrue();
  }
  // Both changing functions need a group. If none exists, one is made for the object being edited;
  // where nothing is being edited this is an error.
  if (!drawing || !drawing->GetGroup()) {
    if (!drawing || !drawing->GetCurrentObject()) {
      ReportError(TR("No objects for group selection available."));
      return false;
    }
    drawing->SetGroup(new oGroup(drawing->GetCurrentObject(), true));
  }
  const bool set = token == kwSetgroup;
  // The old selection bits are removed first, so setting replaces them and does not add to them.
  // For the clearing function this is the whole work. Without a second argument ofSelected is
  // used.
  target->ClearFlagsRecursive(ofAllSelection);
  if (set)
    target->SetFlagsRecursive(flags ? static_cast<uint32_t>(flags->GetInt(true)) : uint32_t(ofSelected), true);
  // The owner has to hear of the change after the flags are final, and the context notes that the
  // run has altered the group.
  if (oAny* owner = target->Parent())
    owner->ChildSelectionChanged(set);
  if (cUlpContext* context = GetUlpContext())
    context->SetGroupChanged();
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Roots

namespace UlpObjectDetail {

// A root keyword: the object it designates in a drawing and why a drawing may have
// none. A board or schematic is also found in the partner drawing (the project prefix),
// and partnerMissing tells why it is not there.
struct cRootKind {
  // A null partnerMissing also says that the object is not looked for in the partner drawing;
  // FindUlpRootObject tests it for that.
  int objectType;
  int keyword;
  oAny* (*find)(const oDrawing*);
  QString (*missing)();
  QString (*partnerMissing)();
};

const cRootKind RootKinds[] = {
    {UL_BOARD, kwBoard, [](const oDrawing* drawing) -> oAny* { return drawing->GetBoard(); },
     [] { return TR("Current drawing is not a board"); }, [] { return TR("Proper board is not available"); }},
    {UL_SCHEMATIC, kwSchematic, [](const oDrawing* drawing) -> oAny* { return drawing->GetSchematic(); },
     [] { return TR("Current drawing is not a schematic"); }, [] { return TR("Proper schematic is not available"); }},
    {UL_SHEET, kwSheet, [](const oDrawing* drawing) -> oAny* { return drawing->GetCurrentSheet(); },
     [] { return TR("Current drawing is not a sheet"); }, nullptr},
    {UL_MODULE, kwModule, [](const oDrawing* drawing) -> oAny* { return drawing->GetCurrentModule(); },
     [] { return TR("Current drawing is not a module"); }, nullptr},
    {UL_LIBRARY, kwLibrary, [](const oDrawing* drawing) -> oAny* { return drawing->GetLibrary(); },
     [] { return TR("Current drawing is not a library"); }, nullptr},
    {UL_DEVICESET, kwDeviceset, [](const oDrawing* drawing) -> oAny* { return drawing->GetCurrentDeviceSet(); },
     [] { return TR("Current drawing is not a device"); }, nullptr},
    {UL_PACKAGE, kwFootprint, [](const oDrawing* drawing) -> oAny* { return drawing->GetCurrentPackage(); },
     [] { return TR("Current drawing is not a footprint"); }, nullptr},
    {UL_SYMBOL, kwSymbol, [](const oDrawing* drawing) -> oAny* { return drawing->GetCurrentSymbol(); },
     [] { return TR("Current drawing is not a symbol"); }, nullptr},
};

const cRootKind* RootKindOf(int objectType)
{
  for (const cRootKind& kind : RootKinds)
    if (kind.objectType == objectType)
      return &kind;
  return nullptr;
}

} // namespace UlpObjectDetail

// Finds the board, sheet or other root a script names. The message is empty when the object is
// found and otherwise gives the reason. It may be null if the caller wants only the object.
oAny* FindUlpRootObject(oDrawing* drawing, int objectType, bool project, QString* message)
{
  QString text;
  oAny* found = nullptr;
  const UlpObjectDetail::cRootKind* kind = UlpObjectDetail::RootKindOf(objectType);
  if (!drawing) {
    text = TR("No drawing loaded!");
  } else if (kind && !(found = kind->find(drawing))) {
    // With the project prefix and a kind that has a partner, the other drawing is searched next: a
    // board asked for in a schematic is found in the paired board drawing. The drawing itself
    // always comes first.
    if (!project || !kind->partnerMissing) {
      text = kind->missing();
    } else {
      const oDrawing* partner = drawing->GetPartner();
      if (!(found = partner ? kind->find(partner) : nullptr))
        text = kind->partnerMissing();
    }
  }
  if (message)
    *message = text;
  return found;
}

cUlpRootObject::cUlpRootObject(int type, cUlpNode* declarationNode, cUlpNode* holderNode, cUlpNode* statementNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), declaration(declarationNode), statement(statementNode), project(false),
      objectType(type), holder(holderNode)
{
  // The flag as the context holds it once the statement is parsed.
  if (const cUlpContext* context = GetUlpContext())
    project = context->projectPrefix;
}

// The holder is not deleted here: this node just writes into it.
cUlpRootObject::~cUlpRootObject()
{
  delete declaration;
  delete statement;
}

bool cUlpRootObject::Execute()
{
  // The search runs at each execution, while the project flag was taken when the node was built.
  QString message;
  oAny* found = FindUlpRootObject(UlpObjectDetail::CurrentDrawing(), objectType, project, &message);
  if (!found) {
    ReportError(message);
    return false;
  }
  // The blank record serves as a starting point without context and with an identity
  // transformation. It is released once the real one is made from it.
  cUlpObjectRef* blank = MakeBlankObjectRef();
  blank->transformation = IdentityTransformation;
  cUlpObjectRef* record = MakeObjectRef(blank, found, false, false);
  ReleaseObjectRef(blank);
  // The holder gets the reference before the declaration and statement run, so the variable is
  // ready when they use it. Without a holder the record has no owner and is released at once.
  if (holder)
    holder->SetObjectRef(record);
  else
    ReleaseObjectRef(record);
  if (declaration)
    declaration->Execute();
  if (statement)
    statement->Execute();
  return false;
}

cUlpRootTest::cUlpRootTest(int objectType) : cUlpNode(MakeUlpKind(utInt, ufConstant))
{
  // The test is answered while the script is parsed, with the project flag as it stands then, and
  // the node is a constant. Without a drawing it stays 0.
  const UlpObjectDetail::cRootKind* kind = UlpObjectDetail::RootKindOf(objectType);
  SetName(UlpObjectDetail::KeywordName(kind ? kind->keyword : kwSymbol));
  const cUlpContext* context = GetUlpContext();
  oDrawing* drawing = context ? context->GetDrawing() : nullptr;
  if (!drawing)
    return;
  SetInt(FindUlpRootObject(drawing, objectType, context->projectPrefix, nullptr) ? 1 : 0, false);
}

// Nothing is left to evaluate; the value was fixed by the constructor.
bool cUlpRootTest::Execute()
{
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Unit conversions

double UlpUnitFromEU(int token, int value)
{
  // One millimetre has 320000 units, so 320000 * 3.125e-6 = 1.0; a micron has 320 and 1 / 320 is
  // 0.003125. An inch has 25.4 * 320000 = 8128000. A token that is none of the four gives 0.
  switch (token) {
  case kwU2inch:
    return value / 8128000.0;
  case kwU2mil:
    return value / 8128.0;
  case kwU2mic:
    return value * 0.003125;
  case kwU2mm:
    return value * 3.125e-6;
  default:
    return 0;
  }
}

// The reverse of UlpUnitFromEU with the same scales: 0.1 mm gives 32000. The result has to fit an
// int, which ends near 264 inches, so 300 inches give the largest int.
int UlpUnitToEU(int token, double value)
{
  double factor = 0;
  switch (token) {
  case kwInch2u:
    factor = 8128000;
    break;
  case kwMil2u:
    factor = 8128;
    break;
  case kwMic2u:
    factor = 320;
    break;
  case kwMm2u:
    factor = 320000;
    break;
  default:
    return 0;
  }
  // Beyond the int range the nearest bound stands in.
  return RoundToIntClamped(value * factor);
}

// Units are integers, so a real argument is refused here, while the opposite conversion also takes
// characters and reals. The error goes to the argument, or to this node when there is none.
cUlpUnitFromEU::cUlpUnitFromEU(int builtin, cUlpNode* argumentNode)
    : cUlpNode(MakeUlpKind(utReal, 0x08)), token(builtin), argument(argumentNode)
{
  SetName(UlpObjectDetail::KeywordName(token));
  if (!argument || argument->GetType() != utInt)
    (argument ? argument : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be a unit value").arg(GetName()));
}

cUlpUnitFromEU::~cUlpUnitFromEU()
{
  delete argument;
}

bool cUlpUnitFromEU::Execute()
{
  if (!argument)
    return false;
  argument->Execute();
  SetReal(UlpUnitFromEU(token, argument->GetInt(true)));
  return IsTrue();
}

cUlpUnitToEU::cUlpUnitToEU(int builtin, cUlpNode* argumentNode)
    : cUlpNode(MakeUlpKind(utInt, 0x08)), token(builtin), argument(argumentNode)
{
  SetName(UlpObjectDetail::KeywordName(token));
  // A missing argument counts as utVoid and so falls into the error case without a test of its
  // own.
  const uint8_t type = argument ? argument->GetType() : uint8_t(utVoid);
  if (type != utChar && type != utInt && type != utReal)
    (argument ? argument : static_cast<cUlpNode*>(this))
        ->ReportError(TR("Argument in call to '%1()' must be a number").arg(GetName()));
}

cUlpUnitToEU::~cUlpUnitToEU()
{
  delete argument;
}

bool cUlpUnitToEU::Execute()
{
  if (!argument)
    return false;
  argument->Execute();
  SetInt(UlpUnitToEU(token, argument->GetReal()), false);
  return IsTrue();
}
