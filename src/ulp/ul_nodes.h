// The nodes of a user program's syntax tree and the value model they share. Every node
// is also a value holder: a kind word (flags and value type), a value slot and the
// source position it was parsed at. Operators are checked once, when their node is
// built, and computed by the base class, so that node classes never handle types
// themselves.
#pragma once

#include "geometry/primitiv.h"

#include <QString>

#include <cstdint>
#include <vector>

class oAny;
class cUlpSymbolTable;

// Value type codes (the type byte of a kind word).
enum : uint8_t {
  utVoid = 0,
  utChar = 1,
  utInt = 2,
  utReal = 3,
  utString = 4,
  utFirstObject = 6,  // UL_ARC
  utLastObject = 53,  // UL_WIRE
};

// Node flags (the low byte of a kind word).
enum : uint8_t {
  ufVariable = 0x01,
  ufConstant = 0x02,
  ufArray = 0x04,
  ufFunction = 0x08,
  ufExpression = 0x10,
  ufSequence = 0x40,
};

inline uint16_t MakeUlpKind(uint8_t type, uint8_t flags)
{
  return static_cast<uint16_t>(type << 8 | flags);
}
inline bool IsUlpObjectType(int type)
{
  return type >= utFirstObject && type <= utLastObject;
}

// What an object variable designates: one design object and how the program reached it.
struct cUlpObjectRef {
  bool owns = false;            // the object is a private copy, deleted with the record
  oAny* object = nullptr;
  cTransformation transformation;  // the object's coordinates into the drawing's
  oAny* context = nullptr;      // the object through which it was reached
  oAny* deviceContext = nullptr;  // maps the pins of a gate to pads
  QString technology;
};
// A new record for the object, or (without one) for the source's object; private
// copies are copied. adopt makes the source's object the context of a given object.
cUlpObjectRef* MakeObjectRef(const cUlpObjectRef* source, oAny* object, bool adopt, bool own);
cUlpObjectRef* MakeBlankObjectRef();
void SetRefContext(cUlpObjectRef* record, oAny* object);
// Deletes the record with its private copy; null is allowed.
void ReleaseObjectRef(cUlpObjectRef* record);

// The elements of an array: a vector of the declared element type that grows when an
// index at or beyond its end is used.
class cUlpElementStore {
public:
  explicit cUlpElementStore(uint8_t type, bool numeric = false);
  ~cUlpElementStore();
  cUlpElementStore(const cUlpElementStore&) = delete;
  cUlpElementStore& operator=(const cUlpElementStore&) = delete;

  uint8_t GetType() const { return type; }
  int64_t GetCapacity() const { return capacity; }
  // String stores: the highest index written or read plus one.
  int GetUsed() const { return used; }
  void SetUsed(int count) { used = count; }
  bool IsNumeric() const { return numeric; }
  // Makes room for the index within the run's memory budget; false (after the report
  // at the node) when it would exceed it.
  bool Grow(int index, const class cUlpNode* reporter);
  // Resets every element from n on to 0 or the empty string; strings: used becomes n.
  void ClearFrom(int n);

  std::vector<uint8_t> chars;
  std::vector<int32_t> ints;
  std::vector<double> reals;
  std::vector<QString> strings;
  std::vector<cUlpObjectRef*> objects;

  // The size the store grows to for an index at or beyond its capacity.
  static int64_t GrownCapacity(int64_t capacity, int index);

private:
  uint8_t type;
  bool numeric;
  int64_t capacity = 0;
  int used = 0;
};

class cUlpNode {
public:
  explicit cUlpNode(uint16_t kind);
  virtual ~cUlpNode();
  cUlpNode(const cUlpNode&) = delete;
  cUlpNode& operator=(const cUlpNode&) = delete;

  // Evaluates or runs the node; the truth of its value afterwards.
  virtual bool Execute();
  // Brings the value up to date from the storage the node stands for.
  virtual void FetchValue();
  // Writes the value back to the storage the node stands for.
  virtual void StoreValue();
  // The element index of an array access; -1 otherwise.
  virtual int GetElementIndex();
  // Loads the named data object (an array's element at index) into the node.
  virtual bool LoadValue(int index);

  uint16_t GetKind() const { return static_cast<uint16_t>(type << 8 | flags); }
  void SetKind(uint16_t kind);
  uint8_t GetType() const { return type; }
  uint8_t GetFlags() const { return flags; }
  bool IsConstant() const { return flags & ufConstant; }
  bool IsArray() const { return flags & ufArray; }
  int GetLine() const { return line; }
  int GetColumn() const { return column; }
  const QString& GetFileName() const { return fileName; }
  void SetPosition(const QString& file, int line, int column);
  cUlpNode* GetNext() const { return next; }
  void SetNext(cUlpNode* node) { next = node; }

  // ---- Value access ----
  int GetInt(bool fetch);
  double GetReal();
  void SetInt(int value, bool store);
  void SetReal(double x);
  bool IsTrue() const;
  void Clear();
  bool AssignFrom(cUlpNode* source, bool copy);
  uint8_t CommonType(uint8_t t) const { return type > t ? type : t; }
  QString GetName() const { return name; }
  void SetName(const QString& text) { name = text; }
  // Strings and objects: null for other types.
  QString* GetStringValue() const { return type == utString ? value.s : nullptr; }
  cUlpObjectRef* GetObjectRef() const { return IsUlpObjectType(type) ? value.o : nullptr; }
  // Replaces the held record (the old one is released).
  void SetObjectRef(cUlpObjectRef* record);
  cUlpElementStore* GetElementStore() const { return flags & ufArray ? value.store : nullptr; }
  // Array definitions: the node's slot holds the store instead of a value.
  void MakeElementStore(bool numeric);

  void ReportError(const QString& text) const;
  int ReportMessage(int flags, const QString& text) const;

  // ---- Checks made when a node is built ----
  uint8_t CheckUnaryOperator(int op);
  uint8_t CheckBinaryOperator(int op, cUlpNode* right, bool report);
  static bool CheckModifiable(const cUlpNode* target);
  static bool CheckArgument(int functionToken, int argument, uint8_t requiredType, cUlpNode* node);
  // The check without nodes: result type or 0, and the message of a failure.
  static uint8_t CheckOperatorTypes(int op, uint8_t left, uint8_t right, QString* message);

  // ---- Run time ----
  void EvaluateUnary(int op, cUlpNode* operand);
  void EvaluateBinary(cUlpNode* left, int op, cUlpNode* right);
  void ApplyAssignment(cUlpNode* source, int op);

  // ---- Elements (on the array definition that owns the store) ----
  bool ReadElement(int index, cUlpNode* destination, const cUlpNode* reporter = nullptr);
  bool WriteElement(int index, cUlpNode* source, const cUlpNode* reporter = nullptr);
  bool ReadElementChecked(cUlpNode* indexNode, cUlpNode* destination);
  bool WriteElementChecked(cUlpNode* indexNode, cUlpNode* source);

  // A string value that grew: within the run's memory budget, else reported here.
  bool CheckStringSize(int64_t length) const;

protected:
  union {
    uint8_t c;
    int32_t i;
    double r;
    QString* s;
    cUlpObjectRef* o;
    cUlpElementStore* store;
  } value;
  uint8_t flags;
  uint8_t type;
  int line = 0;
  QString fileName;
  cUlpNode* next = nullptr;
  // Where the node's first token starts, from 1; 0 when unknown.
  int column = 0;
  // The identifier a name node carries.
  QString name;

private:
  void FreeValue();
  void AllocateValue();
  void SetNumeric(int32_t v);
  bool Divide(int op, int32_t a, int32_t b, int32_t* result) const;
};

// A list of nodes joined through their next links. A typed list (expressions joined
// by commas) takes the type and value of its last element.
class cUlpSequence : public cUlpNode {
public:
  cUlpSequence(cUlpNode* first, bool typed);
  ~cUlpSequence() override;
  bool Execute() override;

  void Append(cUlpNode* item);
  cUlpNode* GetFirst() const { return first; }
  int GetCount() const { return count; }
  bool IsTyped() const { return typed; }

private:
  cUlpNode* last = nullptr;
  bool typed;
  int count = 0;
  cUlpNode* first = nullptr;
};

cUlpNode* MakeUlpSequence(cUlpNode* list, cUlpNode* item, bool typed);

// The definition of a variable: its value lives in this node. Programs define theirs
// through the grammar; the run context defines the built-in variables with the second
// form.
class cUlpVariableInit : public cUlpNode {
public:
  cUlpVariableInit(cUlpSymbolTable& symbols, const QString& name, uint16_t kind);
  ~cUlpVariableInit() override;
  bool Execute() override;
  bool LoadValue(int index) override;

protected:
  cUlpNode* initializer = nullptr;
};

// The definition of an array: it owns the element store.
class cUlpArrayVariableInit : public cUlpNode {
public:
  cUlpArrayVariableInit(cUlpSymbolTable& symbols, const QString& name, uint16_t kind, bool numeric = false);
  ~cUlpArrayVariableInit() override;
  bool Execute() override;
  bool LoadValue(int index) override;

  // Fills a string array from index 0, clearing the rest.
  void SetStrings(const QStringList& values);

protected:
  cUlpNode* initializers = nullptr;
};
