#include "ulp/ul_nodes.h"

#include "kelvoassert.h"
#include "messages.h"
#include "model/o_any.h"
#include "ulp/ul_main.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QStringList>

#include <climits>
#include <new>

// ---------------------------------------------------------------------------------
// Object reference records

cUlpObjectRef* MakeObjectRef(const cUlpObjectRef* source, oAny* object, bool adopt, bool own)
{
  auto* record = new cUlpObjectRef;
  if (object) {
    record->owns = own;
    record->object = own ? object->DuplicateTree() : object;
  } else if (source) {
    record->owns = source->owns;
    record->object = source->owns && source->object ? source->object->DuplicateTree() : source->object;
  }
  if (source) {
    record->context = adopt && object ? source->object : source->context;
    record->deviceContext = source->deviceContext;
    record->transformation = source->transformation;
    record->technology = source->technology;
  }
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

void ReleaseObjectRef(cUlpObjectRef* record)
{
  if (!record)
    return;
  if (record->owns)
    delete record->object;
  delete record;
}

// ---------------------------------------------------------------------------------
// Element stores

namespace {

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

} // namespace

cUlpElementStore::cUlpElementStore(uint8_t type, bool numeric) : type(type), numeric(numeric)
{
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

cUlpElementStore::~cUlpElementStore()
{
  for (cUlpObjectRef* record : objects)
    ReleaseObjectRef(record);
}

int64_t cUlpElementStore::GrownCapacity(int64_t capacity, int index)
{
  const int64_t i = index;
  return capacity == 0 ? i + 1 : i + (i + 1) / 8 + 11;
}

bool cUlpElementStore::Grow(int index, const cUlpNode* reporter)
{
  if (index < capacity)
    return true;
  if (type == utVoid)
    return false;
  const int64_t grown = GrownCapacity(capacity, index);
  cUlpContext* context = GetUlpContext();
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
  capacity = grown;
  return true;
}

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
  value.r = 0;
  AllocateValue();
  if (cUlpContext* context = GetUlpContext()) {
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

void cUlpNode::AllocateValue()
{
  value.r = 0;
  if (flags & ufArray)
    return;  // the definition makes its store
  if (type == utString)
    value.s = new QString;
}

void cUlpNode::FreeValue()
{
  if (flags & ufArray) {
    delete value.store;
  } else if (type == utString) {
    delete value.s;
  } else if (IsUlpObjectType(type)) {
    ReleaseObjectRef(value.o);
  }
  value.r = 0;
}

void cUlpNode::SetKind(uint16_t kind)
{
  FreeValue();
  flags = kind & 0xff;
  type = kind >> 8;
  AllocateValue();
}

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

bool cUlpNode::Execute()
{
  return false;
}

void cUlpNode::FetchValue() {}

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

void cUlpNode::SetInt(int v, bool store)
{
  if (!(flags & ufArray))
    SetNumeric(v);
  if (store)
    StoreValue();
}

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

void cUlpNode::SetObjectRef(cUlpObjectRef* record)
{
  if (!IsUlpObjectType(type) || (flags & ufArray)) {
    ReleaseObjectRef(record);
    return;
  }
  if (value.o != record)
    ReleaseObjectRef(value.o);
  value.o = record;
}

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
    if (source != this)
      *value.s = *source->value.s;
    break;
  default:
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

bool cUlpNode::CheckStringSize(int64_t length) const
{
  cUlpContext* context = GetUlpContext();
  return !context || context->CheckStringSize(length * static_cast<int64_t>(sizeof(QChar)), this);
}

// ---------------------------------------------------------------------------------
// Checks

namespace {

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

uint8_t cUlpNode::CheckOperatorTypes(int op, uint8_t left, uint8_t right, QString* message)
{
  auto fail = [message](const QString& text) -> uint8_t {
    if (message)
      *message = text;
    return 0;
  };
  if (left == utVoid || right == utVoid)
    return fail(TR("Invalid combination of operator and operands"));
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
  const int column = leftKind == okNumeric ? 0 : leftKind == okReal ? 1 : 2;
  if (!(accepted[column] & OperandKind(right)))
    return fail(TR("Invalid combination of operator and operands"));
  if (IsComparison(op))
    return utInt;
  return left > right ? left : right;
}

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
  const int kind = (flags & ufArray) ? okObject : IsUlpObjectType(type) ? okObject : OperandKind(type);
  if (!(accepted & kind)) {
    ReportError(TR("Invalid combination of operator and operand"));
    return 0;
  }
  return type;
}

uint8_t cUlpNode::CheckBinaryOperator(int op, cUlpNode* right, bool report)
{
  QString message;
  const uint8_t result = CheckOperatorTypes(op, type, right ? right->type : static_cast<uint8_t>(utVoid), &message);
  if (!result && report && right)
    right->ReportError(message);
  return result;
}

bool cUlpNode::CheckModifiable(const cUlpNode* target)
{
  if (!target || !(target->flags & ufConstant))
    return true;
  target->ReportError(TR("Can't modify constant '%1'").arg(target->GetName()));
  return false;
}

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

bool cUlpNode::Divide(int op, int32_t a, int32_t b, int32_t* result) const
{
  if (b == 0) {
    ReportError(TR("Division by zero"));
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

void cUlpNode::EvaluateBinary(cUlpNode* left, int op, cUlpNode* right)
{
  if (!left || !right)
    return;
  const uint8_t common = left->type > right->type ? left->type : right->type;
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
      if (!Divide(op, a, b, &result))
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
      const int64_t length = static_cast<int64_t>(a->size()) + (b ? b->size() : 1);
      if (!CheckStringSize(length))
        return;
      try {
        QString result = *a;
        if (b)
          result += *b;
        else
          result += QChar(static_cast<ushort>(right->GetInt(false)));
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

void cUlpNode::ApplyAssignment(cUlpNode* source, int op)
{
  if (!source)
    return;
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
      int32_t result = d;
      if (Divide(base, d, e, &result))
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
        ReportError(TR("Division by zero"));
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
    if (!CheckStringSize(length))
      return;
    try {
      if (text)
        value.s->append(*text);
      else
        value.s->append(QChar(static_cast<ushort>(source->GetInt(false))));
    } catch (const std::bad_alloc&) {
      if (cUlpContext* context = GetUlpContext())
        context->ReportOutOfMemory(this);
      return;
    }
    StoreValue();
  }
}

// ---------------------------------------------------------------------------------
// Elements

bool cUlpNode::ReadElement(int index, cUlpNode* destination, const cUlpNode* reporter)
{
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
    if (index >= elements->GetUsed())
      elements->SetUsed(index + 1);
    if (QString* text = destination->GetStringValue())
      *text = elements->strings[index];
    break;
  default: {
    cUlpObjectRef* record = elements->objects[index];
    destination->SetObjectRef(record ? MakeObjectRef(record, nullptr, false, false) : nullptr);
    break;
  }
  }
  return true;
}

bool cUlpNode::WriteElement(int index, cUlpNode* source, const cUlpNode* reporter)
{
  cUlpElementStore* elements = GetElementStore();
  if (index < 0 || !elements || !source || elements->GetType() == utVoid)
    return false;
  const cUlpNode* at = reporter ? reporter : source;
  if (elements->GetType() == utString) {
    const QString* text = source->GetStringValue();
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
    if (const QString* text = source->GetStringValue())
      elements->strings[index] = *text;
    break;
  default: {
    cUlpObjectRef*& slot = elements->objects[index];
    cUlpObjectRef* record = source->GetObjectRef();
    ReleaseObjectRef(slot);
    slot = record ? MakeObjectRef(record, nullptr, false, false) : nullptr;
    break;
  }
  }
  return true;
}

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
  if (item)
    Append(item);
}

cUlpSequence::~cUlpSequence()
{
  cUlpNode* node = first;
  while (node) {
    cUlpNode* following = node->GetNext();
    delete node;
    node = following;
  }
}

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
    if (context && !CheckForCancel()) {
      context->SetRunFlags(urCanceled);
      return false;
    }
    node->Execute();
    if (context && context->GetRunFlags())
      return false;
  }
  if (!typed || !last)
    return false;
  return AssignFrom(last, false);
}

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
// Variable definitions

cUlpVariableInit::cUlpVariableInit(cUlpSymbolTable& symbols, const QString& variableName, uint16_t kind)
    : cUlpNode(kind)
{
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
  if (initializer) {
    initializer->Execute();
    AssignFrom(initializer, true);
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
  return false;
}

bool cUlpArrayVariableInit::LoadValue(int index)
{
  Q_UNUSED(index);
  return true;
}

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
