/*
 * Runs a user program as a tree of nodes, each made by the parser and checked for operand types in
 * its constructor. Execute then runs the children, leaves the result in the node's own value and,
 * in expressions, returns its truth. Definition nodes hold the variables' values and are found
 * through their symbols; reading nodes copy from them, and assigning nodes work on them or on
 * their element stores. Break, continue, return, exit, errors and cancellation travel as run flags
 * of the current context, which sequences, loops and calls test after running a child. Growth of
 * arrays and texts is charged to that context, and registries of live strings let it count them
 * afresh.
 */
#include "ulp/ul_nodes.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------------------------
// Object reference records

namespace {

// Every temporary object with the records that designate it.
std::unordered_map<const oAny*, std::vector<cUlpObjectRef*>>& UlpTemporaries()
{
  // An object with an empty list is registered but has no record yet, so the key alone marks a
  // temporary, which is what IsUlpTemporary tests. The map is created at its first use.
  static std::unordered_map<const oAny*, std::vector<cUlpObjectRef*>> temporaries;
  return temporaries;
}

// Enters a finished record in the list of each temporary it designates, as object or as context,
// so that ForgetUlpTemporary can later null its pointers. If both pointers name the same
// temporary, the record is entered twice in one list; ReleaseObjectRef copes with that, since
// std::remove takes out all equal entries.
void GuardRecord(cUlpObjectRef* record)
{
  auto& temporaries = UlpTemporaries();
  // With no temporary registered there is nothing to look up, so the many records made while a
  // program runs cost no search here. A record that owns its object holds a copy made by
  // DuplicateTree, which is not in the map.
  if (temporaries.empty() || record->owns)
    return;
  for (const oAny* designated : {static_cast<const oAny*>(record->object), static_cast<const oAny*>(record->context)}) {
    auto found = designated ? temporaries.find(designated) : temporaries.end();
    if (found != temporaries.end()) {
      found->second.push_back(record);
      record->guarded = true;
    }
  }
}

} // namespace

// Must come before the first record for the object is made: GuardRecord looks the object up once,
// at the making of the record, and enters it in no list later. Registering an object twice keeps
// the list it already has.
void RegisterUlpTemporary(const oAny* object)
{
  if (object)
    UlpTemporaries()[object];
}

// Cuts the records loose from a temporary that is about to go: they stay alive with a null object
// or context, which the nodes holding them can test. An object that was not registered is ignored.
void ForgetUlpTemporary(const oAny* object)
{
  auto& temporaries = UlpTemporaries();
  auto found = temporaries.find(object);
  if (found == temporaries.end())
    return;
  // The two pointers are tested one by one because a record may use this temporary as its object
  // and something else as its context, or the other way round; the pointer to the other thing has
  // to stay.
  for (cUlpObjectRef* record : found->second) {
    if (record->object == object)
      record->object = nullptr;
    if (record->context == object)
      record->context = nullptr;
  }
  temporaries.erase(found);
}

bool IsUlpTemporary(const oAny* object)
{
  return object && UlpTemporaries().count(object) != 0;
}

// Makes a new record that the caller owns and gives back through ReleaseObjectRef. With an object,
// the record designates it, or a duplicate of its tree when own is set. Without one it copies the
// source. With adopt, the source's object becomes the context: from a source with object A and
// context B, a new object C gives C in A; without adopt it gives C in B.
cUlpObjectRef* MakeObjectRef(const cUlpObjectRef* source, oAny* object, bool adopt, bool own)
{
  auto* record = new cUlpObjectRef;
  if (object) {
    record->owns = own;
    record->object = own ? object->DuplicateTree() : object;
  } else if (source) {
    record->owns = source->owns;
    // A source that owns its object has the tree duplicated, since both records will delete what
    // they own; sharing one object between them would delete it twice.
    record->object = source->owns && source->object ? source->object->DuplicateTree() : source->object;
  }
  if (source) {
    record->context = adopt && object ? source->object : source->context;
    record->deviceContext = source->deviceContext;
    record->transformation = source->transformation;
    record->technology = source->technology;
  }
  // Comes last because GuardRecord reads the ownership, the object and the context, which have to
  // be final by then.
  GuardRecord(record);
  return record;
}

cUlpObjectRef* MakeBlankObjectRef()
{
  return new cUlpObjectRef;
}

void SetRefContext(cUlpObjectRef* record, oAny* object)
{
  if (record)
    record->context = object;
}

// Ends a record, with the object if the record owns it. Null is accepted, so empty slots and nodes
// without an object need no test by the caller.
void ReleaseObjectRef(cUlpObjectRef* record)
{
  if (!record)
    return;
  // A guarded record must leave the lists before it is deleted, or ForgetUlpTemporary would write
  // through a dangling pointer. The record doesn't note which lists it is in, so they are all
  // searched; the flag spares other records that search.
  if (record->guarded)
    for (auto& entry : UlpTemporaries()) {
      auto& records = entry.second;
      records.erase(std::remove(records.begin(), records.end(), record), records.end());
    }
  if (record->owns)
    delete record->object;
  delete record;
}

// ---------------------------------------------------------------------------------
// Element stores

namespace {

// The bytes that one more element costs the memory budget. For strings this is just the QString
// itself; its text is charged apart through ChargeStrings. Types not named here are kept as
// pointers to object records.
int64_t ElementSize(uint8_t type)
{
  switch (type) {
  case utChar:
    return 1;
  case utInt:
    return sizeof(int32_t);
  case utReal:
    return sizeof(double);
  case utString:
    return sizeof(QString);
  default:
    return sizeof(void*);
  }
}

// Every string a node or a string array holds, for the count of the memory budget.
std::unordered_set<const QString*>& LiveNodeStrings()
{
  // AllocateValue enters a node's string and FreeValue takes it out before deleting it. The two
  // must stay paired, as CountUlpStringBytes follows these pointers.
  static std::unordered_set<const QString*> strings;
  return strings;
}

// The store's constructor enters it when it holds strings, and its destructor takes it out. The
// strings inside are reached through the store, so a resize that moves them leaves nothing stale
// here.
std::unordered_set<const cUlpElementStore*>& LiveStringStores()
{
  static std::unordered_set<const cUlpElementStore*> stores;
  return stores;
}

// The allocation of a text; 0 for the shared empty and literal texts.
int64_t TextBytes(const QString& text)
{
  // The extra unit is the terminating zero: a capacity of 10 gives (10 + 1) * 2 = 22 bytes.
  // Capacity counts rather than length, because the reserved room is allocated too.
  return text.capacity() > 0 ? (static_cast<int64_t>(text.capacity()) + 1) * static_cast<int64_t>(sizeof(QChar)) : 0;
}

} // namespace

// Counts what the strings of all live nodes and string arrays really occupy, for when the running
// charge has drifted upward. Copies of a QString share one allocation with the same character
// address, so that address is the key: three variables sharing a 22-byte text add 22 bytes, not
// 66.
int64_t CountUlpStringBytes()
{
  int64_t total = 0;
  QSet<const void*> shared;
  const auto add = [&](const QString& text) {
    const int64_t bytes = TextBytes(text);
    if (bytes == 0)
      return;
    // A text that no other string holds is counted where it is; a shared one once.
    if (text.isDetached()) {
      total += bytes;
    } else if (!shared.contains(text.constData())) {
      shared.insert(text.constData());
      total += bytes;
    }
  };
  for (const QString* text : LiveNodeStrings())
    add(*text);
  for (const cUlpElementStore* store : LiveStringStores())
    for (const QString& text : store->strings)
      add(text);
  return total;
}

// Estimates what replacing one text by another adds. A new text that is already shared is counted
// through its other holder and gives 0, even when the old one is let go, so the estimate errs
// upward. For a 42-byte text replacing an unshared one of 22 bytes the result is 20. Call it
// before the assignment: afterwards both sides share one text and it would give 0.
int64_t UlpStringGrowth(const QString& old, const QString& text)
{
  if (!text.isDetached())
    return 0;
  return TextBytes(text) - (old.isDetached() ? TextBytes(old) : 0);
}

// Makes the one vector that belongs to the element type; the others stay empty. The capacity has
// to equal the size of that vector, since Grow and ClearFrom index by it without a further test.
// Object slots start as null, which means no object.
cUlpElementStore::cUlpElementStore(uint8_t type, bool numeric) : type(type), numeric(numeric)
{
  if (type == utString)
    LiveStringStores().insert(this);
  // A new store has room for ten elements; it is charged to no budget.
  capacity = 10;
  switch (type) {
  case utChar:
    chars.resize(10);
    break;
  case utInt:
    ints.resize(10);
    break;
  case utReal:
    reals.resize(10);
    break;
  case utString:
    strings.resize(10);
    break;
  case utVoid:
    capacity = 0;
    break;
  default:
    objects.resize(10, nullptr);
    break;
  }
}

// Erasing a store that was never entered does nothing, so the type need not be tested. For types
// other than objects the record vector is empty, and null slots are accepted by ReleaseObjectRef.
cUlpElementStore::~cUlpElementStore()
{
  LiveStringStores().erase(this);
  for (cUlpObjectRef* record : objects)
    ReleaseObjectRef(record);
}

// Leaves room beyond the index so that filling an array in order doesn't resize at each element.
// Index 10 in a store of 10 gives 10 + 11 / 8 + 11 = 22 elements, and index 100 gives 100 + 12 +
// 11 = 123. From capacity 0 the result is just index + 1. The sum is made in 64 bits, so the
// largest int index doesn't overflow.
int64_t cUlpElementStore::GrownCapacity(int64_t capacity, int index)
{
  const int64_t i = index;
  return capacity == 0 ? i + 1 : i + (i + 1) / 8 + 11;
}

// Makes the element at the index addressable, growing the store if needed; false means the failure
// left the old capacity in force. The caller has to rule out a negative index first, because it
// passes the first test like an existing one.
bool cUlpElementStore::Grow(int index, const cUlpNode* reporter)
{
  if (index < capacity)
    return true;
  if (type == utVoid)
    return false;
  const int64_t grown = GrownCapacity(capacity, index);
  cUlpContext* context = GetUlpContext();
  // The budget is asked before memory is taken, and for the added elements alone: ints growing
  // from 10 to 22 elements ask for 12 * 4 = 48 bytes. Without a current context there is no
  // budget.
  if (context && !context->ReserveMemory((grown - capacity) * ElementSize(type), reporter))
    return false;
  try {
    switch (type) {
    case utChar:
      chars.resize(grown);
      break;
    case utInt:
      ints.resize(grown);
      break;
    case utReal:
      reals.resize(grown);
      break;
    case utString:
      strings.resize(grown);
      break;
    default:
      objects.resize(grown, nullptr);
      break;
    }
  } catch (const std::bad_alloc&) {
    if (context)
      context->ReportOutOfMemory(reporter);
    return false;
  } catch (const std::length_error&) {
    if (context)
      context->ReportOutOfMemory(reporter);
    return false;
  }
  // Set after the resize succeeded. Set earlier, a caught bad_alloc would leave a capacity larger
  // than the vector, and the next access would run past its end.
  capacity = grown;
  return true;
}

// Resets the elements from n on to zero or an empty text without giving up the store's room.
// Object slots are not touched. For strings the count of used elements becomes n, so ClearFrom(3)
// makes the array appear to hold three texts.
void cUlpElementStore::ClearFrom(int n)
{
  if (n < 0)
    n = 0;
  for (int64_t k = n; k < capacity; ++k) {
    switch (type) {
    case utChar:
      chars[k] = 0;
      break;
    case utInt:
      ints[k] = 0;
      break;
    case utReal:
      reals[k] = 0;
      break;
    case utString:
      strings[k].clear();
      break;
    default:
      break;
    }
  }
  if (type == utString)
    used = n;
}

// ---------------------------------------------------------------------------------
// cUlpNode

cUlpNode::cUlpNode(uint16_t kind) : flags(kind & 0xff), type(kind >> 8)
{
  // The kind word holds the flags in its low byte and the type in its high byte: 0x0310 would mean
  // type 3 with flags 0x10. MakeUlpKind builds such words, and SetKind splits them the same way.
  value.r = 0;
  AllocateValue();
  if (cUlpContext* context = GetUlpContext()) {
    // The position is fixed when the node is made, since a run-time error has to point at the
    // source long after the scanner moved on. A position noted by the parser goes first; otherwise
    // the scanner's present line and column are taken.
    if (context->hasNodePosition) {
      fileName = context->nodeFile;
      line = context->nodeLine;
      column = context->nodeColumn;
      return;
    }
    line = context->GetCurrentLine();
    fileName = context->GetCurrentFileName();
    if (line > 0)
      column = context->GetCurrentColumn();
  }
}

cUlpNode::~cUlpNode()
{
  FreeValue();
}

// Gives the node an empty value that fits its kind. Writing the real member first clears the
// storage the members share, so that a node without an object or an element store reads as a null
// pointer. A string node gets its QString here and keeps it until FreeValue.
void cUlpNode::AllocateValue()
{
  value.r = 0;
  if (flags & ufArray)
    return;  // the definition makes its store
  if (type == utString) {
    value.s = new QString;
    LiveNodeStrings().insert(value.s);
  }
}

// Flags and type decide which member of the value is alive, so they must still describe the old
// value when this runs. The string leaves the registry before it is deleted, so that a count
// cannot meet a dead pointer.
void cUlpNode::FreeValue()
{
  if (flags & ufArray) {
    delete value.store;
  } else if (type == utString) {
    LiveNodeStrings().erase(value.s);
    delete value.s;
  } else if (IsUlpObjectType(type)) {
    ReleaseObjectRef(value.o);
  }
  value.r = 0;
}

// Changes the kind and drops the value held so far. The order matters: free under the old kind,
// switch, then allocate under the new one. Constructors use it once the operand check has told
// them the result type. A node turned into an array has no store until MakeElementStore.
void cUlpNode::SetKind(uint16_t kind)
{
  FreeValue();
  flags = kind & 0xff;
  type = kind >> 8;
  AllocateValue();
}

// Replaces the store, and with it the elements held so far. A node without the array flag is left
// alone, because its value is not a store pointer.
void cUlpNode::MakeElementStore(bool numeric)
{
  if (!(flags & ufArray))
    return;
  delete value.store;
  value.store = new cUlpElementStore(type, numeric);
}

void cUlpNode::SetPosition(const QString& file, int sourceLine, int sourceColumn)
{
  fileName = file;
  line = sourceLine;
  column = sourceColumn;
}

// The base node does nothing when run. Plain nodes of this class serve as scratch operands whose
// value is set from outside.
bool cUlpNode::Execute()
{
  return false;
}

// A hook that the getters call before they read. A plain node's value is already in place;
// cUlpVarRefInstance overrides it to load the variable or array element it stands for.
void cUlpNode::FetchValue() {}

// The counterpart hook, called by the setters and evaluators after the node's value changed.
// cUlpVarRefInstance overrides it to write the value through to its variable.
void cUlpNode::StoreValue() {}

int cUlpNode::GetElementIndex()
{
  return -1;
}

bool cUlpNode::LoadValue(int index)
{
  Q_UNUSED(index);
  return false;
}

// Reads the value as an int. Pass false for a node that has just been run or loaded, which skips
// the fetch hook. Strings, objects and arrays read as 0.
int cUlpNode::GetInt(bool fetch)
{
  if (fetch)
    FetchValue();
  if (flags & ufArray)
    return 0;
  switch (type) {
  case utChar:
    return value.c;
  case utInt:
    return value.i;
  case utReal: {
    // Truncated toward zero; what does not fit takes the nearest end of the range.
    const double x = value.r;
    // A NaN is the one value unequal to itself; it reads as 0. The range is tested before the cast
    // because converting a double that doesn't fit is undefined in C++. So 2.9 gives 2, -2.9 gives
    // -2 and 3e9 gives INT_MAX.
    if (!(x == x))
      return 0;
    if (x >= 2147483647.0)
      return INT_MAX;
    if (x <= -2147483648.0)
      return INT_MIN;
    return static_cast<int>(x);
  }
  default:
    return 0;
  }
}

double cUlpNode::GetReal()
{
  FetchValue();
  if (flags & ufArray)
    return 0;
  switch (type) {
  case utChar:
    return value.c;
  case utInt:
    return value.i;
  case utReal:
    return value.r;
  default:
    return 0;
  }
}

// Writes the value in the node's own type without calling the store hook. A char keeps the low
// eight bits: 300 becomes 44 and -1 becomes 255. Nodes of other types than the three numeric ones
// stay as they are.
void cUlpNode::SetNumeric(int32_t v)
{
  switch (type) {
  case utChar:
    value.c = static_cast<uint8_t>(v);
    break;
  case utInt:
    value.i = v;
    break;
  case utReal:
    value.r = v;
    break;
  default:
    break;
  }
}

// With store false the value stays in the node. ReadElement needs that: on a cUlpVarRefInstance
// the store hook would write the element just read straight back into the array.
void cUlpNode::SetInt(int v, bool store)
{
  if (!(flags & ufArray))
    SetNumeric(v);
  if (store)
    StoreValue();
}

// Converts to the node's type with the same limits as GetInt, and a char then loses its high bits:
// 300.7 becomes 300 and is kept as 44. The store hook runs at the end in any case.
void cUlpNode::SetReal(double x)
{
  if (!(flags & ufArray)) {
    switch (type) {
    case utChar:
    case utInt: {
      int truncated = 0;
      if (x == x)
        truncated = x >= 2147483647.0 ? INT_MAX : x <= -2147483648.0 ? INT_MIN : static_cast<int>(x);
      SetNumeric(truncated);
      break;
    }
    case utReal:
      value.r = x;
      break;
    default:
      break;
    }
  }
  StoreValue();
}

// The truth that conditions and the logical operators use: nonzero numbers, non-empty texts, nodes
// that hold an object record, and arrays that have a store.
bool cUlpNode::IsTrue() const
{
  if (flags & ufArray)
    return value.store != nullptr;
  switch (type) {
  case utChar:
    return value.c != 0;
  case utInt:
    return value.i != 0;
  case utReal:
    return value.r != 0;  // a NaN is unequal to 0 and so true
  case utString:
    return value.s && !value.s->isEmpty();
  default:
    return IsUlpObjectType(type) && value.o != nullptr;
  }
}

// Sets numbers to 0 and texts to empty, then stores. Objects are not cleared here, which is why a
// variable definition calls SetObjectRef with null for them.
void cUlpNode::Clear()
{
  if (!(flags & ufArray)) {
    switch (type) {
    case utChar:
    case utInt:
    case utReal:
      value.r = 0;
      break;
    case utString:
      value.s->clear();
      break;
    default:
      break;
    }
  }
  StoreValue();
}

// Takes over the record in every case: a node that cannot hold an object releases it at once, so
// the caller must not use or release it afterwards. Null empties the node.
void cUlpNode::SetObjectRef(cUlpObjectRef* record)
{
  if (!IsUlpObjectType(type) || (flags & ufArray)) {
    ReleaseObjectRef(record);
    return;
  }
  // Handing in the record that is already held must not release it, or the node would keep a
  // dangling pointer.
  if (value.o != record)
    ReleaseObjectRef(value.o);
  value.o = record;
}

// Copies the source's value into this node, converted to this node's type, and returns its truth.
// The type stays: a real 2.7 assigned to an int node gives 2. Nothing but a string converts to a
// string, so such a mismatch returns false and changes nothing. The source must have been run
// before, and the store hook is not called.
bool cUlpNode::AssignFrom(cUlpNode* source, bool copy)
{
  Q_UNUSED(copy);  // record copies are made the same way either way
  if (!source || (flags & ufArray))
    return false;
  if (source->type != type) {
    switch (type) {
    case utChar:
      value.c = static_cast<uint8_t>(source->GetInt(true));
      break;
    case utInt:
      value.i = source->GetInt(true);
      break;
    case utReal:
      value.r = source->GetReal();
      break;
    default:
      return false;
    }
    return IsTrue();
  }
  switch (type) {
  case utChar:
    value.c = source->value.c;
    break;
  case utInt:
    value.i = source->value.i;
    break;
  case utReal:
    value.r = source->value.r;
    break;
  case utString:
    if (source != this) {
      // The charge has to come before the copy, because it compares the text still held with the
      // new one.
      ChargeStringChange(*source->value.s);
      *value.s = *source->value.s;
    }
    break;
  default:
    // The record is copied, not shared, because each node releases its own. A node assigned to
    // itself is skipped, since SetObjectRef would release the very record just copied from.
    if (IsUlpObjectType(type) && source != this)
      SetObjectRef(source->value.o ? MakeObjectRef(source->value.o, nullptr, false, false) : nullptr);
    break;
  }
  return IsTrue();
}

void cUlpNode::ReportError(const QString& text) const
{
  ReportMessage(mkError | mbOk, text);
}

int cUlpNode::ReportMessage(int messageFlags, const QString& text) const
{
  cUlpContext* context = GetUlpContext();
  if (!context)
    return 0;
  // A node made while no file was open stands for the current position.
  return context->ReportError(text, fileName.isNull() ? QStringLiteral("") : fileName, line, messageFlags, column);
}

// Takes a length in characters and asks the context in bytes, two for each QChar. This only asks
// whether the text would fit; the actual growth is charged separately. Without a context it
// passes.
bool cUlpNode::CheckStringSize(int64_t length) const
{
  cUlpContext* context = GetUlpContext();
  return !context || context->CheckStringSize(length * static_cast<int64_t>(sizeof(QChar)), this);
}

// Charges the replacement of this node's own text by the given one, so call it while the old text
// is still in place. A node that holds no string charges nothing.
void cUlpNode::ChargeStringChange(const QString& text) const
{
  cUlpContext* context = GetUlpContext();
  const QString* old = GetStringValue();
  if (context && old)
    context->ChargeStrings(UlpStringGrowth(*old, text), this);
}

// ---------------------------------------------------------------------------------
// Checks

namespace {

// Separate bits, so that a set of accepted kinds is a sum of them and one bitwise test tells
// whether an operand fits. Objects and void get 0 from OperandKind, which fits no set.
enum : int { okNumeric = 1, okReal = 2, okString = 4, okObject = 8 };

int OperandKind(uint8_t type)
{
  switch (type) {
  case utChar:
  case utInt:
    return okNumeric;
  case utReal:
    return okReal;
  case utString:
    return okString;
  default:
    return 0;
  }
}

bool IsComparison(int op)
{
  switch (op) {
  case utLess:
  case utLessEqual:
  case utEqual:
  case utGreaterEqual:
  case utGreater:
  case utNotEqual:
    return true;
  default:
    return false;
  }
}

// The right operand kinds an operator accepts after a left operand of each kind
// (numeric, real, string); -1 for an operator outside the table.
bool AcceptedKinds(int op, int accepted[3])
{
  const int NR = okNumeric | okReal;
  const int N = okNumeric;
  switch (op) {
  case '+':
  case utAddAssign:
    // After a string, a char or int is accepted and is appended as the character with that code:
    // "a" + 66 gives "aB". A string after a number is refused, since the first two columns take
    // numbers alone.
    accepted[0] = NR, accepted[1] = NR, accepted[2] = okNumeric | okString;
    return true;
  case '-':
  case '*':
  case '/':
  case utSubtractAssign:
  case utMultiplyAssign:
  case utDivideAssign:
    accepted[0] = NR, accepted[1] = NR, accepted[2] = 0;
    return true;
  case '=':
  case ':':
  case utTypeCast:
    // Assignment, the two branches of a conditional and a cast share this row: numbers convert
    // among each other, while a string goes with a string alone.
    accepted[0] = NR, accepted[1] = NR, accepted[2] = okString;
    return true;
  case '%':
  case '&':
  case '^':
  case '|':
  case utShiftLeft:
  case utShiftRight:
  case utModuloAssign:
  case utShiftLeftAssign:
  case utShiftRightAssign:
  case utAndAssign:
  case utXorAssign:
  case utOrAssign:
    // Remainder, shifts and bit operations need char or int on both sides; a real on either side
    // is refused.
    accepted[0] = N, accepted[1] = 0, accepted[2] = 0;
    return true;
  default:
    if (IsComparison(op)) {
      accepted[0] = NR, accepted[1] = NR, accepted[2] = okString;
      return true;
    }
    return false;
  }
}

// The operator of a compound assignment.
int BaseOperator(int op)
{
  // Plain operators pass through unchanged, so the caller can hand in whatever assignment operator
  // it has.
  switch (op) {
  case utMultiplyAssign:
    return '*';
  case utDivideAssign:
    return '/';
  case utModuloAssign:
    return '%';
  case utAddAssign:
    return '+';
  case utSubtractAssign:
    return '-';
  case utShiftLeftAssign:
    return utShiftLeft;
  case utShiftRightAssign:
    return utShiftRight;
  case utAndAssign:
    return '&';
  case utXorAssign:
    return '^';
  case utOrAssign:
    return '|';
  default:
    return op;
  }
}

// Wrapping int arithmetic, computed on unsigned values.
int32_t Wrap(uint32_t v)
{
  // Signed overflow is undefined in C++, while unsigned arithmetic wraps. The largest int plus 1
  // is computed as 0x80000000 and comes back as -2147483648.
  return static_cast<int32_t>(v);
}

bool CompareInts(int op, int32_t a, int32_t b)
{
  switch (op) {
  case utLess:
    return a < b;
  case utLessEqual:
    return a <= b;
  case utEqual:
    return a == b;
  case utGreaterEqual:
    return a >= b;
  case utGreater:
    return a > b;
  default:
    return a != b;
  }
}

// Used for reals and for the result of a string comparison. The last case stands for "not equal",
// so callers must pass a comparison operator. With a NaN operand "not equal" is true and the five
// other comparisons are false.
template <typename T>
bool CompareValues(int op, const T& a, const T& b)
{
  switch (op) {
  case utLess:
    return a < b;
  case utLessEqual:
    return a <= b;
  case utEqual:
    return a == b;
  case utGreaterEqual:
    return a >= b;
  case utGreater:
    return a > b;
  default:
    return !(a == b);
  }
}

} // namespace

// Tells the result type of an operator for two operand types, or 0 when they don't go together,
// with the reason put into message if one is wanted. It looks at types alone, so argument and
// return checks can use it with "=" without having a target node.
uint8_t cUlpNode::CheckOperatorTypes(int op, uint8_t left, uint8_t right, QString* message)
{
  auto fail = [message](const QString& text) -> uint8_t {
    if (message)
      *message = text;
    return 0;
  };
  if (left == utVoid || right == utVoid)
    return fail(TR("Invalid combination of operator and operands"));
  // The logical operators work on truth, which objects and strings have as well, so after the test
  // for void no operand type is refused.
  if (op == utAnd || op == utOr)
    return utInt;
  const int leftKind = OperandKind(left);
  if (leftKind == 0) {
    if (IsUlpObjectType(left) && op == '=') {
      if (right == left)
        return left;
      return fail(TR("Only objects of the same type can be assigned to each other"));
    }
    return fail(TR("Invalid combination of operator and operands"));
  }
  int accepted[3];
  if (!AcceptedKinds(op, accepted))
    return fail(TR("Invalid operator"));
  // The left operand picks the column and the right one is tested against it. For int + real,
  // column 0 accepts numbers and reals, and the result is real.
  const int column = leftKind == okNumeric ? 0 : leftKind == okReal ? 1 : 2;
  if (!(accepted[column] & OperandKind(right)))
    return fail(TR("Invalid combination of operator and operands"));
  if (IsComparison(op))
    return utInt;
  // The result is the wider type, which needs the type codes to rise from char through int and
  // real to string. EvaluateBinary picks the type it computes in by the same order.
  return left > right ? left : right;
}

// Checks an operator applied to this node and returns the type of the result, or 0 after reporting
// at this node. "!" yields an int for whatever is not void; increment, decrement and "~" refuse
// reals.
uint8_t cUlpNode::CheckUnaryOperator(int op)
{
  if (type == utVoid) {
    ReportError(TR("Operand can't be void"));
    return 0;
  }
  if (op == '!')
    return utInt;
  int accepted = 0;
  switch (op) {
  case '+':
  case '-':
    accepted = okNumeric | okReal;
    break;
  case '~':
  case utIncrement:
  case utDecrement:
    accepted = okNumeric;
    break;
  default:
    ReportError(TR("Invalid operator"));
    return 0;
  }
  // An array counts as an object here whatever its elements are, so arithmetic on the whole array
  // is refused although its element type would fit.
  const int kind = (flags & ufArray) ? okObject : IsUlpObjectType(type) ? okObject : OperandKind(type);
  if (!(accepted & kind)) {
    ReportError(TR("Invalid combination of operator and operand"));
    return 0;
  }
  return type;
}

// This node is the left operand or the assignment target. The message is shown at the right
// operand, the place where the expression stops fitting. A missing right operand counts as void
// and gives 0 without a message.
uint8_t cUlpNode::CheckBinaryOperator(int op, cUlpNode* right, bool report)
{
  QString message;
  const uint8_t result = CheckOperatorTypes(op, type, right ? right->type : static_cast<uint8_t>(utVoid), &message);
  if (!result && report && right)
    right->ReportError(message);
  return result;
}

// Reports at the constant's own node, unlike CheckWritable below, which reports at the place of
// the change. A null target passes.
bool cUlpNode::CheckModifiable(const cUlpNode* target)
{
  if (!target || !(target->flags & ufConstant))
    return true;
  target->ReportError(TR("Can't modify constant '%1'").arg(target->GetName()));
  return false;
}

// Treats passing an argument as an assignment to the required type, so a real is accepted where an
// int is wanted. The function's name for the message comes from the keyword table by its token.
bool cUlpNode::CheckArgument(int functionToken, int argument, uint8_t requiredType, cUlpNode* node)
{
  if (!node)
    return false;
  if (CheckOperatorTypes('=', requiredType, node->type, nullptr))
    return true;
  const cUlpSymbolTable* symbols = GetUlpSymbolTable();
  const QString name = symbols ? symbols->GetKeywordName(functionToken) : QString();
  if (requiredType == utString)
    node->ReportError(TR("Argument %1 in call to '%2()' must be a string").arg(argument).arg(name));
  else
    node->ReportError(TR("Can't convert argument %1 in call to '%2()'").arg(argument).arg(name));
  return false;
}

// ---------------------------------------------------------------------------------
// Evaluation

bool cUlpNode::Divide(int op, int32_t a, int32_t b, int32_t* result, const cUlpNode* reporter)
{
  // False leaves the result untouched, so a caller keeps the value it had. The reporter is passed
  // in because the division may run on a variable's definition while the error belongs to the
  // statement.
  if (b == 0) {
    reporter->ReportError(TR("Division by zero"));
    return false;
  }
  // The one quotient that does not fit: the smallest int divided by -1 stays the
  // smallest int, with the remainder 0.
  if (a == INT_MIN && b == -1)
    *result = op == '/' ? INT_MIN : 0;
  else
    *result = op == '/' ? a / b : a % b;
  return true;
}

// Computes into this node from two operands that have been run already. The computation is made in
// the wider operand type and the result converted to this node's type. After an error it returns
// early, so the node keeps its former value and nothing is stored.
void cUlpNode::EvaluateBinary(cUlpNode* left, int op, cUlpNode* right)
{
  if (!left || !right)
    return;
  const uint8_t common = left->type > right->type ? left->type : right->type;
  // Chars are computed as ints and cut down when stored: the chars 200 and 100 add up to 300, and
  // a char result node keeps 44.
  if (common == utChar || common == utInt) {
    const int32_t a = left->GetInt(true);
    const int32_t b = right->GetInt(true);
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    int32_t result = 0;
    switch (op) {
    case '+':
      result = Wrap(ua + ub);
      break;
    case '-':
      result = Wrap(ua - ub);
      break;
    case '*':
      result = Wrap(ua * ub);
      break;
    case '/':
    case '%':
      if (!Divide(op, a, b, &result, this))
        return;
      break;
    case '&':
      result = a & b;
      break;
    case '^':
      result = a ^ b;
      break;
    case '|':
      result = a | b;
      break;
    case utShiftLeft:
      // Just the low five bits of the shift count are used, because a shift by 32 or more is
      // undefined in C++: a shift by 33 moves by 1. The left shift works on the unsigned value and
      // the right shift on the signed one, so -8 shifted right by 1 gives -4.
      result = Wrap(ua << (ub & 31));
      break;
    case utShiftRight:
      result = a >> (ub & 31);
      break;
    default:
      if (IsComparison(op))
        result = CompareInts(op, a, b) ? 1 : 0;
      else
        return;
      break;
    }
    SetNumeric(result);
  } else if (common == utReal) {
    const double a = left->GetReal();
    const double b = right->GetReal();
    if (IsComparison(op)) {
      SetNumeric(CompareValues(op, a, b) ? 1 : 0);
    } else {
      double result = 0;
      switch (op) {
      case '+':
        result = a + b;
        break;
      case '-':
        result = a - b;
        break;
      case '*':
        result = a * b;
        break;
      case '/':
        // Tested by hand, since the hardware would give an infinity or a NaN instead of an error.
        // Negative zero equals 0 and is caught too.
        if (b == 0) {
          ReportError(TR("Division by zero"));
          return;
        }
        result = a / b;
        break;
      default:
        return;
      }
      if (type == utReal)
        value.r = result;
      else
        SetReal(result);
    }
  } else if (common == utString) {
    left->FetchValue();
    right->FetchValue();
    const QString* a = left->GetStringValue();
    if (!a)
      return;
    if (op == '+') {
      if (type != utString)
        return;
      const QString* b = right->GetStringValue();
      // A right operand without a text is a char or int and adds one character. The sum is made in
      // 64 bits so that two long texts cannot overflow it before the check.
      const int64_t length = static_cast<int64_t>(a->size()) + (b ? b->size() : 1);
      if (!CheckStringSize(length))
        return;
      try {
        QString result = *a;
        if (b)
          result += *b;
        else
          result += QChar(static_cast<ushort>(right->GetInt(false)));
        ChargeStringChange(result);
        *value.s = result;
      } catch (const std::bad_alloc&) {
        if (cUlpContext* context = GetUlpContext())
          context->ReportOutOfMemory(this);
        return;
      }
    } else if (IsComparison(op)) {
      const QString* b = right->GetStringValue();
      if (!b)
        return;
      // By 16-bit code units, case-sensitive.
      SetNumeric(CompareValues(op, QString::compare(*a, *b, Qt::CaseSensitive), 0) ? 1 : 0);
    } else {
      return;
    }
  }
  StoreValue();
}

// Applies the operator to the operand and leaves the result here. The operand may be this very
// node, as for increments of a variable: its value is read into a local before the node is
// written. Negating the smallest int gives the smallest int again, and incrementing a char 255
// gives 0.
void cUlpNode::EvaluateUnary(int op, cUlpNode* operand)
{
  if (!operand)
    return;
  if (op == '!') {
    operand->FetchValue();
    SetNumeric(operand->IsTrue() ? 0 : 1);
  } else if (type == utChar || type == utInt) {
    const int32_t v = operand->GetInt(true);
    const uint32_t u = static_cast<uint32_t>(v);
    switch (op) {
    case '+':
      SetNumeric(v);
      break;
    case '-':
      SetNumeric(Wrap(0u - u));
      break;
    case '~':
      SetNumeric(~v);
      break;
    case utDecrement:
      SetNumeric(Wrap(u - 1));
      break;
    case utIncrement:
      SetNumeric(Wrap(u + 1));
      break;
    default:
      return;
    }
  } else if (type == utReal) {
    const double x = operand->GetReal();
    if (op == '+')
      value.r = x;
    else if (op == '-')
      value.r = -x;
    else
      return;
  } else {
    return;
  }
  StoreValue();
}

// Applies an assignment operator with this node as the left side. Plain "=" is a converting copy.
// A compound operator computes in the wider type and converts back: an int 5 with "*= 1.5" is
// computed as 7.5 and keeps 7. The source must have been run before.
void cUlpNode::ApplyAssignment(cUlpNode* source, int op, const cUlpNode* reporter)
{
  if (!source)
    return;
  // A variable's definition is assigned to from wherever the program stands.
  const cUlpNode* at = reporter ? reporter : this;
  if (op == '=') {
    AssignFrom(source, true);
    return;
  }
  const int base = BaseOperator(op);
  const uint8_t common = CommonType(source->type);
  if (common == utChar || common == utInt) {
    int32_t d = GetInt(true);
    const int32_t e = source->GetInt(true);
    const uint32_t ud = static_cast<uint32_t>(d);
    const uint32_t ue = static_cast<uint32_t>(e);
    switch (base) {
    case '*':
      d = Wrap(ud * ue);
      break;
    case '/':
    case '%': {
      // Starts with the old value, so a division by zero is reported and the target keeps what it
      // had.
      int32_t result = d;
      if (Divide(base, d, e, &result, at))
        d = result;
      break;
    }
    case '+':
      d = Wrap(ud + ue);
      break;
    case '-':
      d = Wrap(ud - ue);
      break;
    case utShiftLeft:
      d = Wrap(ud << (ue & 31));
      break;
    case utShiftRight:
      d = d >> (ue & 31);
      break;
    case '&':
      d &= e;
      break;
    case '^':
      d ^= e;
      break;
    case '|':
      d |= e;
      break;
    default:
      return;
    }
    SetInt(d, true);
  } else if (common == utReal) {
    double d = GetReal();
    const double e = source->GetReal();
    switch (base) {
    case '*':
      d *= e;
      break;
    case '/':
      if (e == 0)
        at->ReportError(TR("Division by zero"));
      else
        d /= e;
      break;
    case '+':
      d += e;
      break;
    case '-':
      d -= e;
      break;
    default:
      return;
    }
    SetReal(d);
  } else if (common == utString && base == '+' && type == utString && !(flags & ufArray)) {
    FetchValue();
    source->FetchValue();
    const QString* text = source->GetStringValue();
    const int64_t length = static_cast<int64_t>(value.s->size()) + (text ? text->size() : 1);
    // Checked before the text is touched, so a refused append leaves the target as it was. The
    // error is shown where the statement stands, not at the variable's definition.
    if (!at->CheckStringSize(length))
      return;
    // Size and sharing are noted before the append, which changes both. An unshared text growing
    // from 22 to 42 bytes charges 20. A shared one charges the full 42, since its other holder
    // keeps the old 22.
    const int64_t before = TextBytes(*value.s);
    const bool wasShared = !value.s->isDetached();
    try {
      if (text)
        value.s->append(*text);
      else
        value.s->append(QChar(static_cast<ushort>(source->GetInt(false))));
    } catch (const std::bad_alloc&) {
      if (cUlpContext* context = GetUlpContext())
        context->ReportOutOfMemory(at);
      return;
    }
    // A shared text was copied before it grew; one of its own grew in place.
    if (cUlpContext* context = GetUlpContext())
      context->ChargeStrings(TextBytes(*value.s) - (wasShared ? 0 : before), at);
    StoreValue();
  }
}

// ---------------------------------------------------------------------------------
// Elements

bool cUlpNode::ReadElement(int index, cUlpNode* destination, const cUlpNode* reporter)
{
  // Copies an element into the destination, which keeps its own type. An index past the end grows
  // the array first, so a program reads 0, an empty text or no object there. A negative index
  // returns false without a message; the checked variant below reports it.
  cUlpElementStore* elements = GetElementStore();
  if (index < 0 || !elements || !destination)
    return false;
  if (!elements->Grow(index, reporter ? reporter : destination))
    return false;
  switch (elements->GetType()) {
  case utChar:
    destination->SetInt(elements->chars[index], false);
    break;
  case utInt:
    destination->SetInt(elements->ints[index], false);
    break;
  case utReal:
    if (destination->type == utReal)
      destination->value.r = elements->reals[index];
    else
      destination->SetNumeric(static_cast<int32_t>(elements->reals[index]));
    break;
  case utString:
    // Reading counts as use too: reading element 4 of an array with two used strings makes the
    // count 5.
    if (index >= elements->GetUsed())
      elements->SetUsed(index + 1);
    if (QString* text = destination->GetStringValue())
      *text = elements->strings[index];
    break;
  default: {
    // The destination gets its own copy of the record, so releasing the node later doesn't empty
    // the array's slot.
    cUlpObjectRef* record = elements->objects[index];
    destination->SetObjectRef(record ? MakeObjectRef(record, nullptr, false, false) : nullptr);
    break;
  }
  }
  return true;
}

bool cUlpNode::WriteElement(int index, cUlpNode* source, const cUlpNode* reporter)
{
  // Stores the source's value in the element, converted to the element type, and grows the array
  // as needed. The source must already be evaluated, since its value is read without a fetch.
  cUlpElementStore* elements = GetElementStore();
  if (index < 0 || !elements || !source || elements->GetType() == utVoid)
    return false;
  const cUlpNode* at = reporter ? reporter : source;
  if (elements->GetType() == utString) {
    const QString* text = source->GetStringValue();
    // Asked before the array grows, so a text that cannot fit doesn't enlarge the array for
    // nothing.
    if (text && !CheckStringSize(text->size()))
      return false;
  }
  if (!elements->Grow(index, at))
    return false;
  switch (elements->GetType()) {
  case utChar:
    elements->chars[index] = static_cast<uint8_t>(source->GetInt(false));
    break;
  case utInt:
    elements->ints[index] = source->GetInt(false);
    break;
  case utReal:
    elements->reals[index] = source->type == utReal ? source->value.r : source->GetInt(false);
    break;
  case utString:
    if (index >= elements->GetUsed())
      elements->SetUsed(index + 1);
    if (const QString* text = source->GetStringValue()) {
      if (cUlpContext* context = GetUlpContext())
        context->ChargeStrings(UlpStringGrowth(elements->strings[index], *text), at);
      elements->strings[index] = *text;
    }
    break;
  default: {
    cUlpObjectRef*& slot = elements->objects[index];
    cUlpObjectRef* record = source->GetObjectRef();
    // The slot's former record goes and a copy of the source's takes its place; array and source
    // keep separate records. Null in the source empties the slot.
    ReleaseObjectRef(slot);
    slot = record ? MakeObjectRef(record, nullptr, false, false) : nullptr;
    break;
  }
  }
  return true;
}

// Takes the index from a node that has been run and reports a negative one there. True means that
// the index was usable; a failure to grow the array is reported by Grow at the same node.
bool cUlpNode::ReadElementChecked(cUlpNode* indexNode, cUlpNode* destination)
{
  if (!indexNode)
    return false;
  const int index = indexNode->GetInt(false);
  if (index < 0) {
    indexNode->ReportError(TR("Negative array index used"));
    return false;
  }
  ReadElement(index, destination, indexNode);
  return true;
}

bool cUlpNode::WriteElementChecked(cUlpNode* indexNode, cUlpNode* source)
{
  if (!indexNode)
    return false;
  const int index = indexNode->GetInt(false);
  if (index < 0) {
    indexNode->ReportError(TR("Negative array index used"));
    return false;
  }
  WriteElement(index, source, indexNode);
  return true;
}

// ---------------------------------------------------------------------------------
// Statement lists

cUlpSequence::cUlpSequence(cUlpNode* item, bool typed) : cUlpNode(MakeUlpKind(utVoid, ufSequence)), typed(typed)
{
  // A typed sequence is a comma expression whose value is its last item's; an untyped one is a
  // plain list of statements, cases, parameters or arguments. The difference decides below whether
  // a list is one argument or several.
  if (item)
    Append(item);
}

cUlpSequence::~cUlpSequence()
{
  // Goes along the chain in a loop, so a program with many statements doesn't nest destructors.
  // The next pointer is read before its node is deleted.
  cUlpNode* node = first;
  while (node) {
    cUlpNode* following = node->GetNext();
    delete node;
    node = following;
  }
}

// Takes over the item and puts it at the end. Its old link is cut first, or the list would run on
// into whatever the item was chained to before.
void cUlpSequence::Append(cUlpNode* item)
{
  if (!item)
    return;
  item->SetNext(nullptr);
  if (last)
    last->SetNext(item);
  else
    first = item;
  last = item;
  ++count;
  // A typed list takes on the type of its newest item, as that item will give the value. SetKind
  // replaces the flags as well, so they are handed back in; without the sequence flag the
  // destructive casts elsewhere would no longer recognize the list.
  if (typed && item->GetType() != type) {
    const uint8_t keep = flags;
    SetKind(MakeUlpKind(item->GetType(), keep));
  }
}

bool cUlpSequence::Execute()
{
  cUlpContext* context = GetUlpContext();
  for (cUlpNode* node = first; node; node = node->GetNext()) {
    // Asking the editor keeps it responsive and is how the user stops a program.
    if (context && !ClearStatusMessage()) {
      context->SetRunFlags(urCanceled);
      return false;
    }
    node->Execute();
    // A statement's value is read by nobody. An assignment kept its copy of a text: a
    // second holder of the variable's text, so that the next "+=" on it elsewhere in
    // the loop copied the whole text to grow it.
    if (!typed || node != last) {
      // The last item of a typed list is spared, because its text becomes the value of the list
      // after the loop.
      if (auto* assignment = dynamic_cast<cUlpAssign*>(node))
        assignment->ReleaseText();
      else if (auto* element = dynamic_cast<cUlpArrayAssign*>(node))
        element->ReleaseText();
    }
    // Whatever flag is set ends the list. It stays set, so the enclosing loop, switch or call
    // finds it and decides what it means.
    if (context && context->GetRunFlags())
      return false;
  }
  if (!typed || !last)
    return false;
  return AssignFrom(last, false);
}

// Builds a list step by step as the parser reads it. Without a list it starts a new one; a single
// node is wrapped and becomes the first item; a sequence is extended as it is. A null item adds
// nothing, and null is returned when both are null.
cUlpNode* MakeUlpSequence(cUlpNode* list, cUlpNode* item, bool typed)
{
  if (!list && !item)
    return nullptr;
  cUlpSequence* sequence = nullptr;
  if (!list) {
    sequence = new cUlpSequence(nullptr, typed);
  } else if (!(list->GetFlags() & ufSequence)) {
    sequence = new cUlpSequence(list, typed);
  } else {
    sequence = static_cast<cUlpSequence*>(list);
  }
  sequence->Append(item);
  return sequence;
}

// ---------------------------------------------------------------------------------
// Helpers of the nodes below

namespace {

QString SymbolName(const cUlpSymbol* name)
{
  return name ? QString::fromLatin1(name->name) : QString();
}

// Gives the node behind a program-defined or built-in variable, function or constant. For other
// symbols it gives null, which most constructors below report as a variable that isn't
// initialized.
cUlpNode* Definition(const cUlpSymbol* name)
{
  return name && name->GetClass() == usProgram ? name->value.node : nullptr;
}

bool IsIntegral(const cUlpNode* node)
{
  return node && (node->GetType() == utChar || node->GetType() == utInt);
}

// The kind word of what a definition yields without its array flag.
uint16_t ElementKind(const cUlpNode* definition, uint8_t type)
{
  // The array flag has to go because a node with it would take its value for a store pointer,
  // while these nodes hold one element. The constant flag stays, and without a definition the node
  // counts as a plain variable.
  const uint8_t definitionFlags = definition ? definition->GetFlags() : static_cast<uint8_t>(ufVariable);
  return MakeUlpKind(type, static_cast<uint8_t>(definitionFlags & ~ufArray & ~ufFunction));
}

uint8_t DefinitionType(const cUlpNode* definition)
{
  return definition ? definition->GetType() : static_cast<uint8_t>(utVoid);
}

// A constant is reported at the place that tries to change it.
bool CheckWritable(const cUlpNode* at, const cUlpNode* definition, const QString& name)
{
  // A missing definition passes here; it is no constant, and whether the name exists is a separate
  // check.
  if (!definition || !definition->IsConstant())
    return true;
  at->ReportError(TR("Can't modify constant '%1'").arg(name));
  return false;
}

bool CheckIndex(const cUlpNode* index, const QString& text)
{
  if (!index || IsIntegral(index))
    return true;
  index->ReportError(text);
  return false;
}

void RunNode(cUlpNode* node)
{
  if (node)
    node->Execute();
}

// A string made long enough to hold index, within the run's memory budget.
bool Lengthen(QString* text, int index, const cUlpNode* reporter)
{
  // For "abc" and index 5, 5 + 1 - 3 = 3 blanks are added and the text has six characters, the
  // last of them at index 5. The number added is taken before the append changes the size, then
  // charged.
  if (index < text->size())
    return true;
  if (!reporter->CheckStringSize(static_cast<int64_t>(index) + 1))
    return false;
  // The gap is filled with blanks: a zero character would end the string.
  const int64_t added = static_cast<int64_t>(index) + 1 - text->size();
  text->append(QString(index + 1 - text->size(), QLatin1Char(' ')));
  if (cUlpContext* context = GetUlpContext())
    return context->ChargeStrings(added * static_cast<int64_t>(sizeof(QChar)), reporter);
  return true;
}

// Stores a character code into the string; 0 ends the string there.
void StoreCharacter(QString* text, int index, int code)
{
  // The index has to lie inside the text, which Lengthen ensures. Storing 0 at index 1 of "abc"
  // leaves "a". The code is cut to 16 bits first, so 65536 counts as 0 as well.
  const ushort unit = static_cast<ushort>(code);
  if (unit == 0)
    text->truncate(index);
  else
    (*text)[index] = QChar(unit);
}

} // namespace

// ---------------------------------------------------------------------------------
// Literals and expressions

cUlpLiteralString::cUlpLiteralString(const QString& text) : cUlpNode(MakeUlpKind(utString, ufConstant))
{
  *value.s = text;
}

// The value was set by the constructor, so running a literal just tells its truth. The int and
// real literals work alike.
bool cUlpLiteralString::Execute()
{
  return IsTrue();
}

cUlpLiteralInt::cUlpLiteralInt(int v) : cUlpNode(MakeUlpKind(utInt, ufConstant))
{
  value.i = v;
}

bool cUlpLiteralInt::Execute()
{
  return IsTrue();
}

cUlpLiteralReal::cUlpLiteralReal(double v) : cUlpNode(MakeUlpKind(utReal, ufConstant))
{
  value.r = v;
}

bool cUlpLiteralReal::Execute()
{
  return IsTrue();
}

cUlpUnaryExpr::cUlpUnaryExpr(int unaryOp, cUlpNode* operandNode)
    : cUlpNode(MakeUlpKind(utVoid, ufExpression)), op(unaryOp), operand(operandNode)
{
  // The node starts out void because its type is known only after the check; SetKind then makes a
  // fitting value. An expression of constants is itself constant, which lets enumerators and case
  // labels evaluate it while the program is parsed.
  const uint8_t result = operand ? operand->CheckUnaryOperator(op) : 0;
  SetKind(MakeUlpKind(result, ufExpression | (operand && operand->IsConstant() ? ufConstant : 0)));
}

cUlpUnaryExpr::~cUlpUnaryExpr()
{
  delete operand;
}

bool cUlpUnaryExpr::Execute()
{
  operand->Execute();
  EvaluateUnary(op, operand);
  return IsTrue();
}

cUlpBinaryExpr::cUlpBinaryExpr(cUlpNode* leftNode, int binaryOp, cUlpNode* rightNode)
    : cUlpNode(MakeUlpKind(utVoid, ufExpression)), op(binaryOp), left(leftNode), right(rightNode)
{
  const uint8_t result = left->CheckBinaryOperator(op, right, true);
  const bool constant = left->IsConstant() && right->IsConstant();
  SetKind(MakeUlpKind(result, ufExpression | (constant ? ufConstant : 0)));
  // For a + b + c the tree is (a + b) + c, so long expressions hang down the left side. Linking
  // each such node to the one above it lets Execute and the destructor walk the chain in a loop,
  // with no stack used per term.
  if (auto* below = dynamic_cast<cUlpBinaryExpr*>(left)) {
    below->chainParent = this;
    chained = true;
  }
}

cUlpBinaryExpr::~cUlpBinaryExpr()
{
  delete right;
  // The chain below is taken apart from the top, each node left with nothing of it.
  cUlpNode* below = left;
  bool belowChained = chained;
  while (belowChained) {
    // The links are cut before the delete, so each nested destructor deletes its right operand and
    // finds nothing more below. The loop ends at the first operand that is not part of the chain,
    // which is deleted last.
    auto* node = static_cast<cUlpBinaryExpr*>(below);
    below = node->left;
    belowChained = node->chained;
    node->left = nullptr;
    node->chained = false;
    delete node;
  }
  delete below;
}

bool cUlpBinaryExpr::Execute()
{
  // Down the left spine to the first operand of the chain, then up again, each node
  // completed with the truth of the one below it: the same order as a recursive walk.
  cUlpBinaryExpr* node = this;
  // For a + b + c this goes down to a + b, runs a, lets that node run b and add, and then lets the
  // top node run c and add. An operand is thus evaluated before those to its right.
  while (node->chained)
    node = static_cast<cUlpBinaryExpr*>(node->left);
  bool truth = node->left->Execute();
  const cUlpContext* context = GetUlpContext();
  for (;;) {
    truth = node->Combine(truth);
    if (node == this)
      return truth;
    // A program whose error ends it (the memory budget spent) evaluates no further
    // term: each would only fail again.
    if (context && (context->GetRunFlags() & urError))
      return false;
    node = node->chainParent;
  }
}

bool cUlpBinaryExpr::Combine(bool leftTruth)
{
  // The right side runs only when the left one leaves the result open: after a false left side for
  // "or", after a true one for "and". The value is 1 or 0, whatever the operand types are.
  if (op == utOr || op == utAnd) {
    bool result = leftTruth;
    if (op == utOr ? !leftTruth : leftTruth)
      result = right->Execute();
    SetInt(result ? 1 : 0, false);
    return result;
  }
  right->Execute();
  // Limited to a chained left side, because its text is a partial result. The text of a variable,
  // a literal or a call must not be taken away from its node.
  if (chained && op == '+' && type == utString && left->GetType() == utString)
    AppendToTextBelow();
  else
    EvaluateBinary(left, op, right);
  return IsTrue();
}

void cUlpBinaryExpr::AppendToTextBelow()
{
  // The text of the node below is its partial result, which nothing reads but this
  // node: taken over and grown in place, a chain of n terms copies no partial result
  // and keeps only the last.
  QString* text = GetStringValue();
  QString* below = left->GetStringValue();
  const QString* b = right->GetStringValue();
  if (!text || !below)
    return;
  const int64_t length = static_cast<int64_t>(below->size()) + (b ? b->size() : 1);
  if (!CheckStringSize(length))
    return;
  // Two texts may go away here: this node's result of the last run and the partial result taken
  // over. Both are measured before the swap. With 42 bytes dropped, 22 taken and a new text of 42,
  // the charge is 42 - 22 - 42 = -22.
  const int64_t dropped = text->isDetached() ? TextBytes(*text) : 0;
  const int64_t taken = below->isDetached() ? TextBytes(*below) : 0;
  // After the swap this node holds the partial result and the one below holds this node's old
  // text, which the next line lets go. The node below stays empty until it runs again.
  text->swap(*below);
  *below = QString();
  try {
    if (b)
      text->append(*b);
    else
      text->append(QChar(static_cast<ushort>(right->GetInt(false))));
  } catch (const std::bad_alloc&) {
    if (cUlpContext* context = GetUlpContext())
      context->ReportOutOfMemory(this);
    return;
  }
  if (cUlpContext* context = GetUlpContext())
    context->ChargeStrings(TextBytes(*text) - taken - dropped, this);
}

cUlpTernaryExpr::cUlpTernaryExpr(cUlpNode* conditionNode, cUlpNode* firstNode, cUlpNode* secondNode)
    : cUlpNode(MakeUlpKind(utVoid, ufExpression)), condition(conditionNode), first(firstNode), second(secondNode)
{
  // The two branches must share a type, and the wider one becomes the type of the whole: a
  // condition choosing between 1 and 2.5 is real and yields 1.0 for the first branch.
  const uint8_t result = first->CheckBinaryOperator(':', second, true);
  const bool constant = condition->IsConstant() && first->IsConstant() && second->IsConstant();
  SetKind(MakeUlpKind(result, ufExpression | (constant ? ufConstant : 0)));
}

cUlpTernaryExpr::~cUlpTernaryExpr()
{
  delete condition;
  delete first;
  delete second;
}

bool cUlpTernaryExpr::Execute()
{
  // Just the chosen branch is run, so side effects in the other one don't happen.
  cUlpNode* branch = condition->Execute() ? first : second;
  branch->Execute();
  return AssignFrom(branch, false);
}

cUlpTypeCast::cUlpTypeCast(uint8_t castType, cUlpNode* operandNode)
    : cUlpNode(MakeUlpKind(castType, ufExpression | (operandNode->IsConstant() ? ufConstant : 0))),
      operand(operandNode)
{
  // This node already has the target type and stands as the left operand, so the check is whether
  // the operand converts to it. Execute does the conversion through AssignFrom: a cast of 2.9 to
  // int gives 2.
  CheckBinaryOperator(utTypeCast, operand, true);
}

cUlpTypeCast::~cUlpTypeCast()
{
  delete operand;
}

bool cUlpTypeCast::Execute()
{
  operand->Execute();
  return AssignFrom(operand, false);
}

cUlpAssign::cUlpAssign(cUlpSymbol* name, int assignOp, cUlpNode* sourceNode)
    : cUlpNode(Definition(name) ? Definition(name)->GetKind() : MakeUlpKind(utVoid, ufExpression)),
      variable(Definition(name)), op(assignOp), source(sourceNode)
{
  const QString text = SymbolName(name);
  SetName(text);
  if (flags & ufArray)  // the node holds the assigned value, never a store
    SetKind(ElementKind(variable, type));
  // One error at most is reported: no such variable, a constant, a whole array, or types that
  // don't fit. The last check uses the real operator, so "%=" with a real is refused though "="
  // would pass.
  if (!variable)
    ReportError(TR("Use of uninitialized variable '%1' during definition").arg(text));
  else if (!CheckWritable(this, variable, text))
    ;
  else if (variable->IsArray())
    ReportError(TR("Assignment to '%1' is only possible with an index").arg(text));
  else
    variable->CheckBinaryOperator(op, source, true);
}

cUlpAssign::~cUlpAssign()
{
  delete source;
}

bool cUlpAssign::Execute()
{
  source->Execute();
  if (!variable)
    return false;
  // The node's value is the variable's text of the last run, shared: held on to, it
  // would make "s += t" copy the whole text to grow it.
  if (op != '=' && type == utString)
    if (QString* text = GetStringValue())
      *text = QString();
  // The variable's definition is changed first and the node then takes its value, so the
  // expression yields what was kept: with int b, the value of b = 2.7 is 2, and a = b = 2.7 passes
  // 2 on to a.
  variable->ApplyAssignment(source, op, this);
  return AssignFrom(variable, false);
}

// Called by cUlpSequence when the assignment stood as a statement. Afterwards the variable can
// again be the single holder of its text, and an append can grow it in place.
void cUlpAssign::ReleaseText()
{
  if (type == utString)
    if (QString* text = GetStringValue())
      *text = QString();
}

cUlpIncDec::cUlpIncDec(cUlpSymbol* name, int incOp, bool isPostfix)
    : cUlpNode(ElementKind(Definition(name), DefinitionType(Definition(name)))), variable(Definition(name)),
      op(incOp), postfix(isPostfix)
{
  const QString text = SymbolName(name);
  SetName(text);
  if (!variable)
    ReportError(TR("Use of uninitialized variable '%1' during definition").arg(text));
  else if (!CheckWritable(this, variable, text))
    ;
  else if (variable->IsArray())
    ReportError(TR("Use of '%1' is only possible with an index").arg(text));
  else
    CheckUnaryOperator(op);
}

bool cUlpIncDec::Execute()
{
  // Postfix copies the value before the change and prefix after it: with i at 5, i++ yields 5 and
  // ++i yields 6, and both leave 6 in i. The definition is operand and target of the evaluation at
  // once.
  if (!variable)
    return false;
  if (postfix)
    AssignFrom(variable, false);
  variable->EvaluateUnary(op, variable);
  if (!postfix)
    AssignFrom(variable, false);
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// Variable definitions

namespace {

uint16_t DeclaredKind(uint8_t extraFlags)
{
  const cUlpContext* context = GetUlpContext();
  // The high bit of the declaration type marks a loop variable.
  const int type = context ? context->declarationType & 0x7f : utInt;
  return MakeUlpKind(static_cast<uint8_t>(type), static_cast<uint8_t>(ufVariable | extraFlags));
}

// From here on the name leads to this definition: nodes built later find it through Definition and
// take their type from it. The symbol's kind is set along with the node so that the two agree.
void Attach(cUlpSymbol* name, cUlpNode* definition)
{
  if (!name)
    return;
  cUlpSymbolTable::SetKind(name, definition->GetKind());
  name->value.node = definition;
}

} // namespace

cUlpVariableInit::cUlpVariableInit(cUlpSymbol* name, cUlpNode* initializerNode)
    : cUlpNode(DeclaredKind(0)), initializer(initializerNode)
{
  SetName(SymbolName(name));
  Attach(name, this);
  // The check is silent so that the message can name the variable instead of speaking of an
  // operator.
  if (initializer && !CheckBinaryOperator('=', initializer, false))
    initializer->ReportError(TR("Incompatible types in initialization of '%1'").arg(GetName()));
}

cUlpVariableInit::cUlpVariableInit(cUlpSymbolTable& symbols, const QString& variableName, uint16_t kind)
    : cUlpNode(kind)
{
  // Defines a built-in variable without a declaration in a program. When the table returns no
  // entry, the node exists but no name leads to it.
  SetName(variableName);
  if (cUlpSymbol* entry = symbols.Define(variableName.toLatin1(), kind))
    entry->value.node = this;
}

cUlpVariableInit::~cUlpVariableInit()
{
  delete initializer;
}

bool cUlpVariableInit::Execute()
{
  // The definition runs each time control passes it, so a variable declared in a loop body starts
  // again from its initializer, or from 0, an empty text or no object, on every pass.
  if (initializer) {
    initializer->Execute();
    AssignFrom(initializer, true);
  } else if (IsUlpObjectType(type)) {
    SetObjectRef(nullptr);
  } else {
    Clear();
  }
  return false;
}

bool cUlpVariableInit::LoadValue(int index)
{
  Q_UNUSED(index);
  return true;
}

cUlpArrayVariableInit::cUlpArrayVariableInit(cUlpSymbol* name, cUlpNode* initializerList)
    : cUlpNode(DeclaredKind(ufArray)), initializers(initializerList)
{
  SetName(SymbolName(name));
  const cUlpContext* context = GetUlpContext();
  MakeElementStore(context && context->numericDeclaration && type == utString);
  Attach(name, this);
  if (!initializers)
    return;
  // Each element must convert to the element type; a scratch node stands for one.
  cUlpNode element(MakeUlpKind(type, ufExpression));
  // A braced list may be a sequence or a single node; both are walked through the next links. The
  // check stops at the first element that doesn't fit.
  cUlpNode* first = initializers->GetFlags() & ufSequence ? static_cast<cUlpSequence*>(initializers)->GetFirst()
                                                           : initializers;
  int position = 0;
  for (cUlpNode* item = first; item; item = item->GetNext(), ++position) {
    if (!element.CheckBinaryOperator('=', item, false)) {
      item->ReportError(TR("Incompatible types in initialization of '%1[%2]'").arg(GetName()).arg(position));
      break;
    }
  }
}

cUlpArrayVariableInit::cUlpArrayVariableInit(cUlpSymbolTable& symbols, const QString& variableName, uint16_t kind,
                                             bool numeric)
    : cUlpNode(kind | ufArray)
{
  SetName(variableName);
  MakeElementStore(numeric);
  if (cUlpSymbol* entry = symbols.Define(variableName.toLatin1(), GetKind()))
    entry->value.node = this;
}

cUlpArrayVariableInit::~cUlpArrayVariableInit()
{
  delete initializers;
}

bool cUlpArrayVariableInit::Execute()
{
  cUlpElementStore* elements = GetElementStore();
  if (!elements)
    return false;
  int count = 0;
  if (initializers) {
    initializers->Execute();
    cUlpNode element(MakeUlpKind(type, ufExpression));
    cUlpNode* first = initializers->GetFlags() & ufSequence
                          ? static_cast<cUlpSequence*>(initializers)->GetFirst()
                          : initializers;
    for (cUlpNode* item = first; item; item = item->GetNext(), ++count) {
      // Each item goes through the scratch node to get the element type before it is written: 2.7
      // in an int array is stored as 2. Errors are shown at the item.
      element.AssignFrom(item, true);
      if (!WriteElement(count, &element, item))
        return false;
    }
  }
  if (!IsUlpObjectType(type))
    elements->ClearFrom(count);
  return false;
}

bool cUlpArrayVariableInit::LoadValue(int index)
{
  Q_UNUSED(index);
  return true;
}

// Fills a string array from the program's surroundings, replacing what it held. ClearFrom empties
// the rest and sets the used count, so a list of three makes exactly three used elements. Other
// arrays are left alone.
void cUlpArrayVariableInit::SetStrings(const QStringList& values)
{
  cUlpElementStore* elements = GetElementStore();
  if (!elements || elements->GetType() != utString)
    return;
  cUlpNode element(MakeUlpKind(utString, ufExpression));
  for (int k = 0; k < values.size(); ++k) {
    *element.GetStringValue() = values[k];
    WriteElement(k, &element);
  }
  elements->ClearFrom(values.size());
}

cUlpConstantInit::cUlpConstantInit(cUlpSymbol* name, cUlpNode* expression)
    : cUlpNode(MakeUlpKind(utInt, ufConstant))
{
  SetName(SymbolName(name));
  cUlpContext* context = GetUlpContext();
  // Without an expression an enumerator takes the running counter, and the counter then goes on
  // from its value. With the counter at 0, the list A, B = 5, C gives 0, 5 and 6. After an error
  // the enumerator keeps the counter's value, so parsing can go on.
  int v = context ? context->enumValue : 0;
  if (expression) {
    if (!IsIntegral(expression)) {
      expression->ReportError(TR("Enumerator '%1' must be integral").arg(GetName()));
    } else if (!expression->IsConstant()) {
      expression->ReportError(TR("Initialization for enumerator '%1' must be constant").arg(GetName()));
    } else {
      // The expression runs now, while parsing, which is why it has to be constant. Only its value
      // is kept and the expression is deleted.
      expression->Execute();
      v = expression->GetInt(false);
    }
    delete expression;
  }
  value.i = v;
  if (context)
    context->enumValue = v + 1;
  Attach(name, this);
}

bool cUlpConstantInit::Execute()
{
  return false;
}

// ---------------------------------------------------------------------------------
// Reading and writing variables and elements

cUlpVariable::cUlpVariable(cUlpSymbol* name)
    : cUlpNode(ElementKind(Definition(name), DefinitionType(Definition(name)))), variable(Definition(name))
{
  SetName(SymbolName(name));
  if (!variable) {
    ReportError(TR("Use of uninitialized variable '%1' during definition").arg(GetName()));
  } else if (variable->IsArray()) {
    ReportError(TR("Use of '%1' is only possible with an index").arg(GetName()));
    // Dropped after the error, so that running this node does nothing instead of copying from a
    // node whose value is an element store.
    variable = nullptr;
  } else if (variable->IsConstant() && !IsUlpObjectType(type)) {
    AssignFrom(variable, false);  // constant folding for case labels and enumerators
  }
}

bool cUlpVariable::Execute()
{
  if (!variable)
    return false;
  // Refreshes this node from the definition at each run. The expression above works on this copy,
  // so a later change of the variable doesn't alter a value already read.
  return AssignFrom(variable, false);
}

bool cUlpVariable::LoadValue(int index)
{
  Q_UNUSED(index);
  if (variable)
    AssignFrom(variable, false);
  return true;
}

cUlpArrayVariable::cUlpArrayVariable(cUlpSymbol* name, cUlpNode* indexNode)
    : cUlpNode(ElementKind(Definition(name), DefinitionType(Definition(name)))), array(Definition(name)),
      index(indexNode)
{
  SetName(SymbolName(name));
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpArrayVariable::~cUlpArrayVariable()
{
  delete index;
}

bool cUlpArrayVariable::Execute()
{
  // The index runs first, because ReadElementChecked reads its value without evaluating it. A
  // negative index is reported at the index node.
  index->Execute();
  if (array)
    array->ReadElementChecked(index, this);
  return IsTrue();
}

int cUlpArrayVariable::GetElementIndex()
{
  return index->GetInt(false);
}

// Reads an element chosen by the caller without running the index expression; the index node
// serves here just as the place for error messages.
bool cUlpArrayVariable::LoadValue(int i)
{
  if (array)
    array->ReadElement(i, this, index);
  return true;
}

cUlpArrayAssign::cUlpArrayAssign(cUlpSymbol* name, cUlpNode* indexNode, int assignOp, cUlpNode* sourceNode)
    : cUlpNode(ElementKind(Definition(name), DefinitionType(Definition(name)))), array(Definition(name)),
      source(sourceNode), index(indexNode), op(assignOp)
{
  SetName(SymbolName(name));
  if (!CheckWritable(this, array, GetName()))
    return;
  if (!CheckBinaryOperator('=', source, false)) {
    source->ReportError(TR("Incompatible types in assignment to '%1'").arg(GetName()));
    return;
  }
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpArrayAssign::~cUlpArrayAssign()
{
  delete source;
  delete index;
}

bool cUlpArrayAssign::Execute()
{
  // The source runs before the index. For a[i] = i++ with i at 1, the source yields 1 and raises i
  // to 2, so a[2] receives 1.
  source->Execute();
  index->Execute();
  if (!array)
    return false;
  if (op != '=' && type == utString)
    return UpdateStringElement();
  // A compound operator needs the old element as its left operand, so it is read into this node
  // first. A plain assignment skips the read. Either way the result is computed here and then
  // written back.
  if (op != '=' && !array->ReadElementChecked(index, this))
    return false;
  ApplyAssignment(source, op);
  array->WriteElementChecked(index, this);
  return IsTrue();
}

bool cUlpArrayAssign::UpdateStringElement()
{
  const int i = index->GetInt(false);
  if (i < 0) {
    index->ReportError(TR("Negative array index used"));
    return false;
  }
  cUlpElementStore* elements = array->GetElementStore();
  if (!elements || elements->GetType() != utString || !elements->Grow(i, index))
    return false;
  if (i >= elements->GetUsed())
    elements->SetUsed(i + 1);
  // Read into the node and written back, the element's text was held twice while it
  // grew, so that every append copied all of it. The node lends the text for the
  // assignment instead (its copy of the last run let go first) and gives it back.
  QString* text = GetStringValue();
  *text = QString();
  // The element is empty while the node holds its text. Nothing reads it in that time, because
  // source and index have already been run and hold values of their own; even a[i] += a[i] appends
  // a text read before.
  text->swap(elements->strings[size_t(i)]);
  ApplyAssignment(source, op);
  // Gives the text back whether or not the append succeeded. A refused append left it unchanged,
  // so the element then has its old text again.
  elements->strings[size_t(i)].swap(*text);
  *text = elements->strings[size_t(i)];
  return IsTrue();
}

void cUlpArrayAssign::ReleaseText()
{
  if (QString* text = GetStringValue())
    *text = QString();
}

cUlpArrayIncDec::cUlpArrayIncDec(cUlpSymbol* name, cUlpNode* indexNode, int incOp, bool isPostfix)
    : cUlpNode(ElementKind(Definition(name), DefinitionType(Definition(name)))), array(Definition(name)),
      index(indexNode), op(incOp), postfix(isPostfix)
{
  SetName(SymbolName(name));
  if (!CheckUnaryOperator(op))
    return;
  if (!CheckWritable(this, array, GetName()))
    return;
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpArrayIncDec::~cUlpArrayIncDec()
{
  delete index;
}

bool cUlpArrayIncDec::Execute()
{
  index->Execute();
  if (!array)
    return false;
  // The scratch node holds the element while it changes, apart from this node's own value. With 5
  // in the element, postfix leaves 5 as the value and prefix 6; the element becomes 6 in both
  // cases.
  cUlpNode work(MakeUlpKind(type, ufExpression));
  if (!array->ReadElementChecked(index, &work))
    return false;
  if (postfix)
    AssignFrom(&work, false);
  work.EvaluateUnary(op, &work);
  if (!postfix)
    AssignFrom(&work, false);
  array->WriteElementChecked(index, &work);
  return IsTrue();
}

cUlpStringElement::cUlpStringElement(cUlpSymbol* name, cUlpNode* indexNode)
    : cUlpNode(ElementKind(Definition(name), utInt)), variable(Definition(name)), index(indexNode)
{
  SetName(SymbolName(name));
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpStringElement::~cUlpStringElement()
{
  delete index;
}

bool cUlpStringElement::Execute()
{
  index->Execute();
  const int i = index->GetInt(false);
  if (i < 0) {
    index->ReportError(TR("Negative string index used"));
    return false;
  }
  const QString* text = variable ? variable->GetStringValue() : nullptr;
  // A character past the end of the text reads as 0, and the text isn't lengthened by reading,
  // unlike an array, which grows. The value is the full 16-bit code unit, as this node is an int.
  value.i = text && i < text->size() ? text->at(i).unicode() : 0;
  return IsTrue();
}

cUlpStringElementAssign::cUlpStringElementAssign(cUlpSymbol* name, cUlpNode* indexNode, int assignOp,
                                                 cUlpNode* sourceNode)
    : cUlpNode(ElementKind(Definition(name), utInt)), variable(Definition(name)), source(sourceNode),
      index(indexNode), op(assignOp)
{
  SetName(SymbolName(name));
  if (!CheckWritable(this, variable, GetName()))
    return;
  if (!CheckOperatorTypes('=', utInt, source->GetType(), nullptr)) {
    source->ReportError(TR("Incompatible types in assignment to '%1'").arg(GetName()));
    return;
  }
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpStringElementAssign::~cUlpStringElementAssign()
{
  delete source;
  delete index;
}

bool cUlpStringElementAssign::Execute()
{
  source->Execute();
  index->Execute();
  const int i = index->GetInt(false);
  if (i < 0) {
    index->ReportError(TR("Negative string index used"));
    return false;
  }
  QString* text = variable ? variable->GetStringValue() : nullptr;
  // The text is lengthened first so that a character exists at the index, both as the old value
  // for a compound operator and as the place to write to. It is the variable's own text that
  // changes.
  if (!text || !Lengthen(text, i, this))
    return false;
  // The node stands in for the character: it takes the present code, the assignment works on it,
  // and the result goes back. With "abc", adding 1 at index 1 turns 98 into 99 and gives "acc".
  value.i = text->at(i).unicode();
  ApplyAssignment(source, op);
  StoreCharacter(text, i, value.i);
  return IsTrue();
}

cUlpStringElementIncDec::cUlpStringElementIncDec(cUlpSymbol* name, cUlpNode* indexNode, int incOp, bool isPostfix)
    : cUlpNode(ElementKind(Definition(name), utChar)), variable(Definition(name)), index(indexNode), op(incOp),
      postfix(isPostfix)
{
  SetName(SymbolName(name));
  if (!CheckWritable(this, variable, GetName()))
    return;
  CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
}

cUlpStringElementIncDec::~cUlpStringElementIncDec()
{
  delete index;
}

bool cUlpStringElementIncDec::Execute()
{
  index->Execute();
  const int i = index->GetInt(false);
  if (i < 0) {
    index->ReportError(TR("Negative string index used"));
    return false;
  }
  QString* text = variable ? variable->GetStringValue() : nullptr;
  if (!text || !Lengthen(text, i, this))
    return false;
  const ushort before = text->at(i).unicode();
  // The text gets the full 16-bit result, while the value of this char node is its low byte: a
  // unit 0x0141 incremented is stored as 0x0142, and postfix yields 0x41.
  const ushort after = static_cast<ushort>(op == utIncrement ? before + 1 : before - 1);
  StoreCharacter(text, i, after);
  value.c = static_cast<uint8_t>(postfix ? before : after);
  return IsTrue();
}

namespace {

bool IsStringArray(const cUlpNode* definition)
{
  return definition && definition->IsArray() && definition->GetType() == utString;
}

// Both indexes of a string-array character, checked at run time; the element index is
// returned through the first.
bool RunIndexes(cUlpNode* elementIndex, cUlpNode* characterIndex, int* element, int* character)
{
  // Both index expressions run before either is tested, so their side effects happen even when the
  // first one turns out negative.
  elementIndex->Execute();
  characterIndex->Execute();
  *element = elementIndex->GetInt(false);
  *character = characterIndex->GetInt(false);
  if (*element < 0) {
    elementIndex->ReportError(TR("First array index is negative"));
    return false;
  }
  if (*character < 0) {
    characterIndex->ReportError(TR("Second array index is negative"));
    return false;
  }
  return true;
}

bool CheckStringArrayIndexes(const QString& name, cUlpNode* elementIndex, cUlpNode* characterIndex)
{
  // Stops at the first index that isn't integral, so one mistake gives one message.
  return CheckIndex(elementIndex, TR("First index used for '%1[][]' must be integral").arg(name)) &&
         CheckIndex(characterIndex, TR("Second index used for '%1[][]' must be integral").arg(name));
}

// A node reaching into a string-array character refuses (reported) any other array and
// drops it, so that running the node does nothing.
bool CheckStringArray(const cUlpNode* node, cUlpNode** array)
{
  if (IsStringArray(*array))
    return true;
  node->ReportError(TR("'%1' must be array of strings").arg(node->GetName()));
  *array = nullptr;
  return false;
}

// Runs both indexes and reads the addressed string into `text`; false when an index is
// negative, the array was refused or the element cannot be read.
bool ReadStringArrayElement(cUlpNode* array, cUlpNode* elementIndex, cUlpNode* characterIndex, cUlpNode* text,
                            int* element, int* character)
{
  // The indexes come before the test of the array, so they are run and reported on even when the
  // array was refused.
  return RunIndexes(elementIndex, characterIndex, element, character) && array &&
         array->ReadElement(*element, text, elementIndex);
}

// Runs both indexes and gives the addressed element's own text, to be changed where it
// is (a copy read out and written back made each change copy the whole text); null when
// an index is negative, the array was refused or the element cannot be reached.
QString* StringArrayElementToChange(cUlpNode* array, cUlpNode* elementIndex, cUlpNode* characterIndex, int* element,
                                    int* character)
{
  if (!RunIndexes(elementIndex, characterIndex, element, character) || !array)
    return nullptr;
  cUlpElementStore* elements = array->GetElementStore();
  if (!elements || elements->GetType() != utString || !elements->Grow(*element, elementIndex))
    return nullptr;
  if (*element >= elements->GetUsed())
    elements->SetUsed(*element + 1);
  // Points into the store and holds just until the array grows again, so the caller has to finish
  // its change without running further program code.
  QString* text = &elements->strings[size_t(*element)];
  // A text that something else holds as well is copied by the change.
  if (!text->isDetached())
    if (cUlpContext* context = GetUlpContext())
      if (!context->ChargeStrings(TextBytes(*text), elementIndex))
        return nullptr;
  return text;
}

} // namespace

cUlpArrayStringElementVariable::cUlpArrayStringElementVariable(cUlpSymbol* name, cUlpNode* elementIndexNode,
                                                               cUlpNode* characterIndexNode)
    : cUlpNode(ElementKind(Definition(name), utChar)), array(Definition(name)), elementIndex(elementIndexNode),
      characterIndex(characterIndexNode)
{
  SetName(SymbolName(name));
  if (!CheckStringArray(this, &array))
    return;
  CheckStringArrayIndexes(GetName(), elementIndex, characterIndex);
}

cUlpArrayStringElementVariable::~cUlpArrayStringElementVariable()
{
  delete elementIndex;
  delete characterIndex;
}

bool cUlpArrayStringElementVariable::Execute()
{
  int element = 0;
  int character = 0;
  cUlpNode text(MakeUlpKind(utString, ufExpression));
  if (!ReadStringArrayElement(array, elementIndex, characterIndex, &text, &element, &character))
    return false;
  const QString* s = text.GetStringValue();
  // A character past the end reads as 0. The value is a char and keeps the low byte alone: the
  // unit 0x20AC reads as 0xAC.
  value.c = character < s->size() ? static_cast<uint8_t>(s->at(character).unicode()) : 0;
  return IsTrue();
}

cUlpArrayStringElementAssign::cUlpArrayStringElementAssign(cUlpSymbol* name, cUlpNode* elementIndexNode,
                                                           cUlpNode* characterIndexNode, int assignOp,
                                                           cUlpNode* sourceNode)
    : cUlpNode(ElementKind(Definition(name), utChar)), array(Definition(name)), source(sourceNode),
      elementIndex(elementIndexNode), characterIndex(characterIndexNode), op(assignOp)
{
  SetName(SymbolName(name));
  if (!CheckWritable(this, array, GetName()))
    return;
  if (!CheckStringArray(this, &array))
    return;
  if (!CheckOperatorTypes('=', utChar, source->GetType(), nullptr)) {
    source->ReportError(TR("Incompatible types in assignment to '%1[][]'").arg(GetName()));
    return;
  }
  CheckStringArrayIndexes(GetName(), elementIndex, characterIndex);
}

cUlpArrayStringElementAssign::~cUlpArrayStringElementAssign()
{
  delete source;
  delete elementIndex;
  delete characterIndex;
}

bool cUlpArrayStringElementAssign::Execute()
{
  // Must run before the element's text is fetched: an expression that uses the same array could
  // grow it, and the pointer into its strings would then dangle.
  source->Execute();
  int element = 0;
  int character = 0;
  QString* s = StringArrayElementToChange(array, elementIndex, characterIndex, &element, &character);
  if (!s || !Lengthen(s, character, this))
    return false;
  value.c = static_cast<uint8_t>(s->at(character).unicode());
  ApplyAssignment(source, op);
  StoreCharacter(s, character, value.c);
  return IsTrue();
}

cUlpArrayStringElementIncDec::cUlpArrayStringElementIncDec(cUlpSymbol* name, cUlpNode* elementIndexNode,
                                                           cUlpNode* characterIndexNode, int incOp, bool isPostfix)
    : cUlpNode(ElementKind(Definition(name), utChar)), array(Definition(name)), elementIndex(elementIndexNode),
      characterIndex(characterIndexNode), op(incOp), postfix(isPostfix)
{
  SetName(SymbolName(name));
  if (!CheckWritable(this, array, GetName()))
    return;
  if (!CheckStringArray(this, &array))
    return;
  CheckStringArrayIndexes(GetName(), elementIndex, characterIndex);
}

cUlpArrayStringElementIncDec::~cUlpArrayStringElementIncDec()
{
  delete elementIndex;
  delete characterIndex;
}

bool cUlpArrayStringElementIncDec::Execute()
{
  int element = 0;
  int character = 0;
  QString* s = StringArrayElementToChange(array, elementIndex, characterIndex, &element, &character);
  if (!s || !Lengthen(s, character, this))
    return false;
  const uint8_t before = static_cast<uint8_t>(s->at(character).unicode());
  // The result is cut to a byte, so incrementing 255 gives 0, which StoreCharacter takes as the
  // end of the text.
  const uint8_t after = static_cast<uint8_t>(op == utIncrement ? before + 1 : before - 1);
  StoreCharacter(s, character, after);
  value.c = postfix ? before : after;
  return IsTrue();
}

// ---------------------------------------------------------------------------------
// References for built-ins

cUlpVarRef::cUlpVarRef(cUlpSymbol* name, cUlpNode* indexNode, bool wholeArray)
    : cUlpNode(Definition(name) ? Definition(name)->GetKind() : MakeUlpKind(utVoid, 0)), variable(Definition(name)),
      index(indexNode)
{
  if (flags & ufArray)  // a reference holds no store of its own
    SetKind(ElementKind(variable, type));
  SetName(SymbolName(name));
  if (!variable) {
    ReportError(TR("Use of uninitialized variable '%1' during definition").arg(GetName()));
    return;
  }
  if (!CheckWritable(this, variable, GetName()))
    return;
  if (index) {
    if (!variable->IsArray())
      ReportError(TR("'%1' is not an array").arg(GetName()));
    else
      CheckIndex(index, TR("Index used for '%1[]' must be integral").arg(GetName()));
  } else if (variable->IsArray() && !wholeArray) {
    ReportError(TR("Missing index for '%1[]'").arg(GetName()));
  }
}

cUlpVarRef::~cUlpVarRef()
{
  delete index;
}

bool cUlpVarRef::Execute()
{
  // Just brings the index up to date. The value itself is fetched later by a cUlpVarRefInstance,
  // which the built-in makes when it starts.
  RunNode(index);
  return false;
}

cUlpNode* cUlpVarRef::GetWholeArray() const
{
  return !index && variable && variable->IsArray() ? variable : nullptr;
}

// Gives -1 for a reference without an index, a value that ReadElement and WriteElement refuse. The
// reference must have been run before, since the index expression isn't evaluated here.
int cUlpVarRef::GetIndexValue() const
{
  return index ? index->GetInt(true) : -1;
}

cUlpVarRefInstance::cUlpVarRefInstance(cUlpVarRef* reference)
    : cUlpNode(reference->GetKind()), variable(reference->GetVariable()), array(reference->GetIndexedArray()),
      index(reference->GetIndexValue()), captured(new cUlpNode(reference->GetKind()))
{
  // The index was taken as a number, so the instance stays with the same element even if the
  // program changes the index variable meanwhile. The value at this moment is also captured, for
  // RestoreCapturedValue to go back to.
  FetchValue();
  captured->AssignFrom(this, true);
}

cUlpVarRefInstance::~cUlpVarRefInstance()
{
  delete captured;
}

void cUlpVarRefInstance::FetchValue()
{
  if (array)
    array->ReadElement(index, this);
  else if (variable)
    AssignFrom(variable, true);
}

// Since the setters end with this hook, a SetInt with store or a SetReal on the instance reaches
// the variable or element at once. RestoreCapturedValue uses AssignFrom, which doesn't call it,
// and therefore calls it itself.
void cUlpVarRefInstance::StoreValue()
{
  if (array)
    array->WriteElement(index, this);
  else if (variable && variable != this)
    variable->AssignFrom(this, true);
}

void cUlpVarRefInstance::RestoreCapturedValue()
{
  AssignFrom(captured, true);
  StoreValue();
}

cUlpReference::cUlpReference(cUlpSymbol* name)
    : cUlpNode(Definition(name) ? Definition(name)->GetKind() : MakeUlpKind(utVoid, 0)), variable(Definition(name))
{
  SetName(SymbolName(name));
}

bool cUlpReference::Execute()
{
  return false;
}

// ---------------------------------------------------------------------------------
// Statements

namespace {

// Asked before every statement and loop pass: keeps the editor responsive and lets the
// user stop the program.
bool Poll(cUlpContext* context)
{
  if (!context)
    return true;
  if (ClearStatusMessage())
    return true;
  context->SetRunFlags(urCanceled);
  return false;
}

// After a pass of a loop body: break and continue are consumed here; true when the
// loop goes on.
bool ContinueLoop(cUlpContext* context, cUlpNode* body)
{
  if (body)
    body->Clear();
  if (!context)
    return true;
  // Continue alone lets the loop go on. Break ends it, and so do return, exit, an error and
  // cancellation. The first two are cleared because they belong to this loop; the others stay set,
  // so the lists and calls outside end as well.
  const uint32_t set = context->GetRunFlags();
  if (!set)
    return true;
  context->ClearRunFlags(urBreak | urContinue);
  return set == urContinue;
}

} // namespace

cUlpIfElse::cUlpIfElse(cUlpNode* conditionNode, cUlpNode* whenTrueNode, cUlpNode* whenFalseNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), condition(conditionNode), whenTrue(whenTrueNode), whenFalse(whenFalseNode)
{
}

cUlpIfElse::~cUlpIfElse()
{
  delete condition;
  delete whenTrue;
  delete whenFalse;
}

bool cUlpIfElse::Execute()
{
  const bool result = condition->Execute();
  cUlpContext* context = GetUlpContext();
  // The condition can call a function that ends the program, or an evaluation can fail. Then
  // neither branch may run.
  if (context && context->GetRunFlags())
    return false;
  RunNode(result ? whenTrue : whenFalse);
  return false;
}

cUlpWhile::cUlpWhile(cUlpNode* conditionNode, cUlpNode* bodyNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), condition(conditionNode), body(bodyNode)
{
}

cUlpWhile::~cUlpWhile()
{
  delete condition;
  delete body;
}

bool cUlpWhile::Execute()
{
  cUlpContext* context = GetUlpContext();
  // The condition is evaluated before the user is polled, and again after a "continue", since
  // ContinueLoop returns true for it.
  while (condition->Execute()) {
    if (!Poll(context))
      break;
    RunNode(body);
    if (!ContinueLoop(context, body))
      break;
  }
  return false;
}

cUlpDoWhile::cUlpDoWhile(cUlpNode* conditionNode, cUlpNode* bodyNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), condition(conditionNode), body(bodyNode)
{
}

cUlpDoWhile::~cUlpDoWhile()
{
  delete condition;
  delete body;
}

bool cUlpDoWhile::Execute()
{
  cUlpContext* context = GetUlpContext();
  do {
    if (!Poll(context))
      break;
    RunNode(body);
    // A "continue" goes on to the condition, not to the start of the body; a "break" leaves
    // without evaluating it once more.
    if (!ContinueLoop(context, body))
      break;
  } while (condition->Execute());
  return false;
}

cUlpFor::cUlpFor(cUlpNode* initializationNode, cUlpNode* conditionNode, cUlpNode* stepNode, cUlpNode* bodyNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), initialization(initializationNode), condition(conditionNode),
      step(stepNode), body(bodyNode)
{
}

cUlpFor::~cUlpFor()
{
  delete initialization;
  delete condition;
  delete step;
  delete body;
}

bool cUlpFor::Execute()
{
  cUlpContext* context = GetUlpContext();
  RunNode(initialization);
  for (;;) {
    // A loop without a condition runs until a flag ends it. The step runs after a normal pass and
    // after "continue", but not after "break", because ContinueLoop then leaves the loop first.
    if (condition && !condition->Execute())
      break;
    if (!Poll(context))
      break;
    RunNode(body);
    if (!ContinueLoop(context, body))
      break;
    RunNode(step);
  }
  return false;
}

cUlpCase::cUlpCase(cUlpNode* expression, cUlpNode* statementList)
    : cUlpNode(MakeUlpKind(utInt, ufConstant)), statements(statementList), isDefault(expression == nullptr)
{
  // A case without an expression is the default one. Otherwise the label is evaluated once, while
  // parsing, and kept as a number; the expression is then deleted. This is why it has to be
  // constant.
  if (!expression)
    return;
  if (!IsIntegral(expression))
    expression->ReportError(TR("Case expression must be integral"));
  else if (!expression->IsConstant())
    expression->ReportError(TR("Case expression must be constant"));
  else {
    expression->Execute();
    value.i = expression->GetInt(false);
  }
  delete expression;
}

cUlpCase::~cUlpCase()
{
  delete statements;
}

bool cUlpCase::Execute()
{
  RunNode(statements);
  return false;
}

cUlpSwitch::cUlpSwitch(cUlpNode* expressionNode, cUlpNode* caseList)
    : cUlpNode(MakeUlpKind(utVoid, 0)), expression(expressionNode), cases(caseList)
{
  if (!IsIntegral(expression)) {
    expression->ReportError(TR("Switch expression must be integral"));
    return;
  }
  cUlpNode* first = cases && (cases->GetFlags() & ufSequence) ? static_cast<cUlpSequence*>(cases)->GetFirst() : cases;
  // Compares each case with those after it and stops at the first conflict, shown at the later
  // case. The list must consist of cUlpCase nodes, since they are cast without a test.
  for (cUlpNode* a = first; a; a = a->GetNext()) {
    auto* one = static_cast<cUlpCase*>(a);
    for (cUlpNode* b = a->GetNext(); b; b = b->GetNext()) {
      auto* other = static_cast<cUlpCase*>(b);
      if (one->IsDefault() && other->IsDefault()) {
        other->ReportError(TR("Only one 'default' per switch statement is allowed"));
        return;
      }
      if (!one->IsDefault() && !other->IsDefault() && one->GetInt(false) == other->GetInt(false)) {
        other->ReportError(TR("Duplicate 'case' value '%1' found").arg(other->GetInt(false)));
        return;
      }
    }
  }
}

cUlpSwitch::~cUlpSwitch()
{
  delete expression;
  delete cases;
}

bool cUlpSwitch::Execute()
{
  expression->Execute();
  const int selector = expression->GetInt(false);
  cUlpNode* first = cases && (cases->GetFlags() & ufSequence) ? static_cast<cUlpSequence*>(cases)->GetFirst() : cases;
  cUlpNode* entry = nullptr;
  cUlpNode* fallback = nullptr;
  // The search goes on past a default, so its place in the list doesn't matter: with default
  // before case 3, the selector 3 still reaches case 3, and 4 goes back to the default.
  for (cUlpNode* c = first; c && !entry; c = c->GetNext()) {
    auto* one = static_cast<cUlpCase*>(c);
    if (one->IsDefault()) {
      if (!fallback)
        fallback = c;
    } else if (one->GetInt(false) == selector) {
      entry = c;
    }
  }
  if (!entry)
    entry = fallback;
  cUlpContext* context = GetUlpContext();
  // Execution starts at the chosen case and falls through into the following ones until a flag is
  // set. Without a match and a default, entry is null and nothing runs.
  for (cUlpNode* c = entry; c; c = c->GetNext()) {
    c->Execute();
    if (context && context->GetRunFlags())
      break;
  }
  // The break ends here. A "continue" inside the switch stays set for the enclosing loop, and so
  // do return and exit.
  if (context)
    context->ClearRunFlags(urBreak);
  return false;
}

cUlpJumpStatement::cUlpJumpStatement(int kind, cUlpNode* valueNode)
    : cUlpNode(MakeUlpKind(utVoid, 0)), jumpKind(kind), value(valueNode)
{
  cUlpContext* context = GetUlpContext();
  if (!context)
    return;
  switch (jumpKind) {
  case ujBreak:
    // The depths are kept by the parser, so a misplaced jump is found when its node is made, not
    // when it runs.
    if (context->loopDepth <= 0 && context->switchDepth <= 0)
      ReportError(TR("'break' may only appear in a for, do, while or switch statement"));
    break;
  case ujContinue:
    if (context->loopDepth <= 0)
      ReportError(TR("'continue' may only appear in a for, do or while statement"));
    break;
  default:
    if (context->functionDepth <= 0)
      ReportError(TR("'return' may only appear inside a function"));
    else if (context->returnType == utVoid) {
      if (value)
        ReportError(TR("Not expecting a return value"));
    } else if (!value)
      ReportError(TR("Missing return value"));
    else if (!CheckOperatorTypes('=', static_cast<uint8_t>(context->returnType), value->GetType(), nullptr))
      ReportError(TR("Conversion of return value is impossible"));
    else
      context->SetRunFlags(urReturn);  // seen: the function definition checks for it
    break;
  }
}

cUlpJumpStatement::~cUlpJumpStatement()
{
  delete value;
}

bool cUlpJumpStatement::Execute()
{
  cUlpContext* context = GetUlpContext();
  if (!context)
    return false;
  if (value) {
    // The value is copied into the node of the running call, converted to the function's return
    // type. From there the calling expression reads it.
    value->Execute();
    if (context->currentCall)
      context->currentCall->AssignFrom(value, true);
  }
  // The kind is used as a run flag directly, so the codes for break, continue and return have to
  // match the flags of the context.
  context->SetRunFlags(static_cast<uint32_t>(jumpKind));
  return false;
}

cUlpFunctionDefinition::cUlpFunctionDefinition(cUlpSymbol* name, cUlpNode* parameterList)
    : cUlpNode(MakeUlpKind(static_cast<uint8_t>(GetUlpContext() ? GetUlpContext()->returnType : 0), ufFunction)),
      parameters(parameterList)
{
  SetName(SymbolName(name));
  if (name) {
    cUlpSymbolTable::SetKind(name, GetKind());
    // The symbol is attached before the body is parsed, so calls inside the body find the function
    // and it can call itself. SetBody hands in the statements later.
    name->value.node = this;
  }
  if (cUlpContext* context = GetUlpContext())
    context->ClearRunFlags(urReturn);
}

cUlpFunctionDefinition::~cUlpFunctionDefinition()
{
  delete parameters;
  delete body;
}

void cUlpFunctionDefinition::SetBody(cUlpNode* statements)
{
  body = statements;
  complete = true;
  cUlpContext* context = GetUlpContext();
  if (!context)
    return;
  // While parsing, the flag means that a valid return statement was seen. One such statement is
  // enough here; a path through the function that ends without a return is reported when the call
  // runs.
  if (type != utVoid && !(context->GetRunFlags() & urReturn))
    ReportError(TR("Missing return statement"));
  context->ClearRunFlags(urReturn);
}

cUlpFunction::cUlpFunction(cUlpSymbol* name, cUlpNode* argumentList)
    : cUlpNode(MakeUlpKind(utVoid, 0)), definition(nullptr), arguments(argumentList)
{
  // A name that doesn't lead to a function leaves the definition null, and running the call then
  // does nothing.
  if (cUlpNode* node = Definition(name))
    if (node->GetFlags() & ufFunction)
      definition = static_cast<cUlpFunctionDefinition*>(node);
  SetName(SymbolName(name));
  if (!definition)
    return;
  SetKind(MakeUlpKind(definition->GetType(), ufFunction));
  cUlpNode* parameter = definition->GetParameters();
  if (parameter && (parameter->GetFlags() & ufSequence))
    parameter = static_cast<cUlpSequence*>(parameter)->GetFirst();
  cUlpNode* argument = arguments;
  // An untyped sequence is the argument list. A typed one is a single comma expression and counts
  // as one argument, so it isn't opened. Execute makes the same distinction.
  if (argument && (argument->GetFlags() & ufSequence) && !static_cast<cUlpSequence*>(argument)->IsTyped())
    argument = static_cast<cUlpSequence*>(argument)->GetFirst();
  int position = 1;
  for (; parameter && argument; parameter = parameter->GetNext(), argument = argument->GetNext(), ++position) {
    if (!parameter->CheckBinaryOperator('=', argument, false)) {
      ReportError(TR("Can't convert argument %1 in call to function '%2'").arg(position).arg(GetName()));
      return;
    }
  }
  // Something left over on either side means that the counts differ. Since the loop walks both
  // lists together, equal counts leave both pointers null.
  if (parameter || argument) {
    if (GetName() == QLatin1String("main"))
      ReportError(TR("Function 'main()' can't have parameters.<br><br>Command line arguments are available "
                     "through<br>the global builtin variables 'argc' and 'argv'."));
    else
      ReportError(TR("Number of arguments for function '%1()' is incorrect").arg(GetName()));
  }
}

cUlpFunction::~cUlpFunction()
{
  delete arguments;
}

bool cUlpFunction::Execute()
{
  cUlpContext* context = GetUlpContext();
  if (!definition || !context)
    return false;
  // Every activation shares the nodes of the function, so recursion is allowed but
  // bounded: beyond the depth or the stack the program ends with an error.
  const char probe = 0;
  // The distance from where the program started to this local variable tells the stack used, for a
  // stack that grows toward lower addresses. The limit is tested only with a positive budget; the
  // nesting depth is tested in any case.
  const int64_t stackUsed = context->stackBase ? context->stackBase - &probe : 0;
  if (context->callDepth >= UlpMaxCallDepth || (context->stackBudget > 0 && stackUsed > context->stackBudget)) {
    ReportError(TR("Function calls nested too deeply (%1 levels)").arg(context->callDepth));
    context->SetRunFlags(urError);
    return false;
  }
  if (arguments) {
    // The arguments are all evaluated before the first parameter is assigned. In a function with
    // parameters a and b, the call f(b, a) thus passes the old values swapped, although it writes
    // to the very variables it reads.
    arguments->Execute();
    // An argument may itself end the program, for instance by a call to exit; the body must not
    // start then.
    if (context->GetRunFlags() & urStopping)
      return false;
    cUlpNode* parameter = definition->GetParameters();
    if (parameter && (parameter->GetFlags() & ufSequence))
      parameter = static_cast<cUlpSequence*>(parameter)->GetFirst();
    cUlpNode* argument = arguments;
    if ((argument->GetFlags() & ufSequence) && !static_cast<cUlpSequence*>(argument)->IsTyped())
      argument = static_cast<cUlpSequence*>(argument)->GetFirst();
    for (; parameter && argument; parameter = parameter->GetNext(), argument = argument->GetNext())
      parameter->AssignFrom(argument, true);
  }
  if (definition->HasBody()) {
    savedCall = context->currentCall;
    context->currentCall = this;
    ++context->callDepth;
    RunNode(definition->GetBody());
    --context->callDepth;
    // The flags are read before they are cleared, because the return flag tells whether the body
    // ended with a value. A program that is ending gets no message about a missing one.
    const uint32_t set = context->GetRunFlags();
    if (!(set & urStopping) && definition->GetType() != utVoid && !(set & urReturn))
      definition->ReportError(TR("Missing return value"));
    // Clears what belongs to this call, above all the return flag, or the caller's statements
    // would stop too. Exit, error and cancellation stay and go on ending the program.
    context->ClearRunFlags(~static_cast<uint32_t>(urStopping));
    context->currentCall = savedCall;
  }
  return IsTrue();
}

cUlpExit::cUlpExit(cUlpNode* argumentNode) : cUlpNode(MakeUlpKind(utVoid, 0)), argument(argumentNode)
{
  if (!IsIntegral(argument) && argument->GetType() != utString)
    argument->ReportError(TR("Argument 1 in call to 'exit()' must be a string or integral"));
}

cUlpExit::~cUlpExit()
{
  delete argument;
}

bool cUlpExit::Execute()
{
  argument->Execute();
  cUlpContext* context = GetUlpContext();
  if (!context)
    return false;
  // A text becomes the command to run afterwards, with error level 0; a number becomes the error
  // level. The exit flag then ends the enclosing lists, loops and calls one after another.
  if (const QString* text = argument->GetStringValue()) {
    context->SetExitCommand(*text);
    context->SetErrorLevel(0);
  } else {
    context->SetErrorLevel(argument->GetInt(false));
  }
  context->SetRunFlags(urExit);
  return false;
}

cUlpDirectiveUsage::cUlpDirectiveUsage(const QStringList& texts) : cUlpNode(MakeUlpKind(utVoid, 0))
{
  cUlpContext* context = GetUlpContext();
  if (!context || texts.isEmpty())
    return;
  // A program may set its usage text once; a second directive is reported and changes nothing.
  if (context->usageSet) {
    ReportError(TR("'#usage' is already set"));
    return;
  }
  context->usageSet = true;
  // Matches a language mark of two lowercase letters, a colon and the blanks after it, so "en:
  // Help" has the mark "en: ".
  static const QRegularExpression prefix(QStringLiteral("^[a-z]{2,2}: *"));
  // The first text is the fallback. From "en: Help" and "de: Hilfe", the language "de" chooses the
  // second and "fr" stays with the first. The mark is then cut off, so the usage variable gets
  // "Hilfe" or "Help".
  QString chosen = texts.first();
  for (const QString& text : texts) {
    const QRegularExpressionMatch match = prefix.match(text);
    if (match.hasMatch() && text.left(2) == context->GetLanguage()) {
      chosen = text;
      break;
    }
  }
  const QRegularExpressionMatch match = prefix.match(chosen);
  if (match.hasMatch())
    chosen = chosen.mid(match.capturedLength());
  if (cUlpNode* usage = context->GetBuiltinVariable("usage"))
    if (QString* text = usage->GetStringValue())
      *text = chosen;
}

cUlpPlaceholder::cUlpPlaceholder(const QString& construct, cUlpNode* operandNodes, uint8_t resultType)
    : cUlpNode(MakeUlpKind(resultType, ufExpression)), operands(operandNodes)
{
  // The error is shown when the node is made, so the construct is refused while the program is
  // parsed. The operands are kept just to be deleted, and the given result type lets the checks of
  // the surrounding expression work.
  ReportError(TR("'%1' is not available yet").arg(construct));
}

cUlpPlaceholder::~cUlpPlaceholder()
{
  delete operands;
}
