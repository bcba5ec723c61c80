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
  bool guarded = false;         // remembered for a temporary object
};
// A new record for the object, or (without one) for the source's object; private
// copies are copied. adopt makes the source's object the context of a given object.
cUlpObjectRef* MakeObjectRef(const cUlpObjectRef* source, oAny* object, bool adopt, bool own);
cUlpObjectRef* MakeBlankObjectRef();
void SetRefContext(cUlpObjectRef* record, oAny* object);
// Deletes the record with its private copy; null is allowed.
void ReleaseObjectRef(cUlpObjectRef* record);
// Objects that a loop makes for its run only. While one is registered, every record
// made that designates it is remembered; when the loop lets it go, those records
// designate nothing, so that a copy kept past the loop reports an uninitialised
// reference instead of reading freed memory.
void RegisterUlpTemporary(const oAny* object);
void ForgetUlpTemporary(const oAny* object);
// Whether a loop has the object registered as one of its temporary objects now.
bool IsUlpTemporary(const oAny* object);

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
  // Failures are reported at the reporter, the node itself without one.
  void ApplyAssignment(cUlpNode* source, int op, const cUlpNode* reporter = nullptr);

  // ---- Elements (on the array definition that owns the store) ----
  bool ReadElement(int index, cUlpNode* destination, const cUlpNode* reporter = nullptr);
  bool WriteElement(int index, cUlpNode* source, const cUlpNode* reporter = nullptr);
  bool ReadElementChecked(cUlpNode* indexNode, cUlpNode* destination);
  bool WriteElementChecked(cUlpNode* indexNode, cUlpNode* source);

  // Whether a string of this many characters would fit the run's memory budget; else
  // reported here.
  bool CheckStringSize(int64_t length) const;
  // The node's string is about to take the text: what that adds to the strings of the
  // run is charged to its budget (the old text goes when nothing else holds it).
  void ChargeStringChange(const QString& text) const;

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
  static bool Divide(int op, int32_t a, int32_t b, int32_t* result, const cUlpNode* reporter);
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

// The bytes that the strings of all live nodes and string arrays hold, each shared
// text counted once.
int64_t CountUlpStringBytes();
// The bytes a text adds when a slot that held old takes it: nothing for a text held
// elsewhere already, less what old frees when nothing else holds it.
int64_t UlpStringGrowth(const QString& old, const QString& text);

struct cUlpSymbol;

// Literals: their value never changes.
class cUlpLiteralString : public cUlpNode {
public:
  explicit cUlpLiteralString(const QString& text);
  bool Execute() override;
};

class cUlpLiteralInt : public cUlpNode {
public:
  explicit cUlpLiteralInt(int v);
  bool Execute() override;
};

class cUlpLiteralReal : public cUlpNode {
public:
  explicit cUlpLiteralReal(double v);
  bool Execute() override;
};

class cUlpUnaryExpr : public cUlpNode {
public:
  cUlpUnaryExpr(int op, cUlpNode* operand);
  ~cUlpUnaryExpr() override;
  bool Execute() override;

private:
  int op;
  cUlpNode* operand;
};

// '&&' and '||' evaluate their right operand only when the left one leaves the result
// open. Left-associative operators nest a chain one level per operator, as deep as the
// program is long: a chain is evaluated and freed in a loop over its left spine, never
// by recursion.
class cUlpBinaryExpr : public cUlpNode {
public:
  cUlpBinaryExpr(cUlpNode* left, int op, cUlpNode* right);
  ~cUlpBinaryExpr() override;
  bool Execute() override;

private:
  // Completes this node once its left operand has been evaluated to the given truth.
  bool Combine(bool leftTruth);
  // A string "+" whose left operand is the chain's node below.
  void AppendToTextBelow();

  int op;
  cUlpNode* left;
  cUlpNode* right;
  // The node whose left operand this one is; null at the top of a chain.
  cUlpBinaryExpr* chainParent = nullptr;
  // The left operand is a binary node of the same chain.
  bool chained = false;
};

class cUlpTernaryExpr : public cUlpNode {
public:
  cUlpTernaryExpr(cUlpNode* condition, cUlpNode* first, cUlpNode* second);
  ~cUlpTernaryExpr() override;
  bool Execute() override;

private:
  cUlpNode* condition;
  cUlpNode* first;
  cUlpNode* second;
};

class cUlpTypeCast : public cUlpNode {
public:
  cUlpTypeCast(uint8_t castType, cUlpNode* operand);
  ~cUlpTypeCast() override;
  bool Execute() override;

private:
  cUlpNode* operand;
};

// Assignment to a plain variable; its value is the variable's new value.
class cUlpAssign : public cUlpNode {
public:
  cUlpAssign(cUlpSymbol* name, int op, cUlpNode* source);
  ~cUlpAssign() override;
  bool Execute() override;
  // Lets go of the node's copy of the variable's text once nobody reads it.
  void ReleaseText();

private:
  cUlpNode* variable;
  int op;
  cUlpNode* source;
};

class cUlpIncDec : public cUlpNode {
public:
  cUlpIncDec(cUlpSymbol* name, int op, bool postfix);
  bool Execute() override;

private:
  cUlpNode* variable;
  int op;
  bool postfix;
};

// The definition of a variable: its value lives in this node. Programs define theirs
// through the grammar; the run context defines the built-in variables with the second
// form.
class cUlpVariableInit : public cUlpNode {
public:
  cUlpVariableInit(cUlpSymbol* name, cUlpNode* initializer);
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
  cUlpArrayVariableInit(cUlpSymbol* name, cUlpNode* initializers);
  cUlpArrayVariableInit(cUlpSymbolTable& symbols, const QString& name, uint16_t kind, bool numeric = false);
  ~cUlpArrayVariableInit() override;
  bool Execute() override;
  bool LoadValue(int index) override;

  // Fills a string array from index 0, clearing the rest.
  void SetStrings(const QStringList& values);

protected:
  cUlpNode* initializers = nullptr;
};

// An enumerator: an int constant fixed when it is parsed.
class cUlpConstantInit : public cUlpNode {
public:
  cUlpConstantInit(cUlpSymbol* name, cUlpNode* expression);
  bool Execute() override;
};

class cUlpVariable : public cUlpNode {
public:
  explicit cUlpVariable(cUlpSymbol* name);
  bool Execute() override;
  bool LoadValue(int index) override;

private:
  cUlpNode* variable;
};

class cUlpArrayVariable : public cUlpNode {
public:
  cUlpArrayVariable(cUlpSymbol* name, cUlpNode* index);
  ~cUlpArrayVariable() override;
  bool Execute() override;
  int GetElementIndex() override;
  bool LoadValue(int index) override;

private:
  cUlpNode* array;
  cUlpNode* index;
};

class cUlpArrayAssign : public cUlpNode {
public:
  cUlpArrayAssign(cUlpSymbol* name, cUlpNode* index, int op, cUlpNode* source);
  ~cUlpArrayAssign() override;
  bool Execute() override;
  // Lets go of the node's copy of the element's text once nobody reads it.
  void ReleaseText();

private:
  // "+=" and its kin on a string element, worked on the element's own text.
  bool UpdateStringElement();

  cUlpNode* array;
  cUlpNode* source;
  cUlpNode* index;
  int op;
};

class cUlpArrayIncDec : public cUlpNode {
public:
  cUlpArrayIncDec(cUlpSymbol* name, cUlpNode* index, int op, bool postfix);
  ~cUlpArrayIncDec() override;
  bool Execute() override;

private:
  cUlpNode* array;
  cUlpNode* index;
  int op;
  bool postfix;
};

// s[i]: the code of one character of a string variable.
class cUlpStringElement : public cUlpNode {
public:
  cUlpStringElement(cUlpSymbol* name, cUlpNode* index);
  ~cUlpStringElement() override;
  bool Execute() override;

private:
  cUlpNode* variable;
  cUlpNode* index;
};

class cUlpStringElementAssign : public cUlpNode {
public:
  cUlpStringElementAssign(cUlpSymbol* name, cUlpNode* index, int op, cUlpNode* source);
  ~cUlpStringElementAssign() override;
  bool Execute() override;

private:
  cUlpNode* variable;
  cUlpNode* source;
  cUlpNode* index;
  int op;
};

class cUlpStringElementIncDec : public cUlpNode {
public:
  cUlpStringElementIncDec(cUlpSymbol* name, cUlpNode* index, int op, bool postfix);
  ~cUlpStringElementIncDec() override;
  bool Execute() override;

private:
  cUlpNode* variable;
  cUlpNode* index;
  int op;
  bool postfix;
};

// a[i][j]: one character of an element of a string array.
class cUlpArrayStringElementVariable : public cUlpNode {
public:
  cUlpArrayStringElementVariable(cUlpSymbol* name, cUlpNode* elementIndex, cUlpNode* characterIndex);
  ~cUlpArrayStringElementVariable() override;
  bool Execute() override;

private:
  cUlpNode* array;
  cUlpNode* elementIndex;
  cUlpNode* characterIndex;
};

class cUlpArrayStringElementAssign : public cUlpNode {
public:
  cUlpArrayStringElementAssign(cUlpSymbol* name, cUlpNode* elementIndex, cUlpNode* characterIndex, int op,
                               cUlpNode* source);
  ~cUlpArrayStringElementAssign() override;
  bool Execute() override;

private:
  cUlpNode* array;
  cUlpNode* source;
  cUlpNode* elementIndex;
  cUlpNode* characterIndex;
  int op;
};

class cUlpArrayStringElementIncDec : public cUlpNode {
public:
  cUlpArrayStringElementIncDec(cUlpSymbol* name, cUlpNode* elementIndex, cUlpNode* characterIndex, int op,
                               bool postfix);
  ~cUlpArrayStringElementIncDec() override;
  bool Execute() override;

private:
  cUlpNode* array;
  cUlpNode* elementIndex;
  cUlpNode* characterIndex;
  int op;
  bool postfix;
};

// A variable or array element handed to a built-in that writes its result into it.
class cUlpVarRef : public cUlpNode {
public:
  cUlpVarRef(cUlpSymbol* name, cUlpNode* index, bool wholeArray);
  ~cUlpVarRef() override;
  bool Execute() override;
  virtual cUlpNode* GetVariable() const { return variable; }
  virtual cUlpNode* GetIndexedArray() const { return index ? variable : nullptr; }
  virtual cUlpNode* GetWholeArray() const;
  virtual int GetIndexValue() const;

private:
  cUlpNode* variable;
  cUlpNode* index;
};

// One variable or element bound for the lifetime of a dialog control, with the value it
// had when the control was made.
class cUlpVarRefInstance : public cUlpNode {
public:
  explicit cUlpVarRefInstance(cUlpVarRef* reference);
  ~cUlpVarRefInstance() override;
  void FetchValue() override;
  void StoreValue() override;
  virtual void RestoreCapturedValue();

private:
  cUlpNode* variable;
  cUlpNode* array;
  int index;
  cUlpNode* captured;
};

// A whole variable or array named as an argument; the built-in uses the definition.
class cUlpReference : public cUlpNode {
public:
  explicit cUlpReference(cUlpSymbol* name);
  bool Execute() override;
  cUlpNode* GetVariable() const { return variable; }

private:
  cUlpNode* variable;
};

// ---- Statements ----

class cUlpIfElse : public cUlpNode {
public:
  cUlpIfElse(cUlpNode* condition, cUlpNode* whenTrue, cUlpNode* whenFalse);
  ~cUlpIfElse() override;
  bool Execute() override;

private:
  cUlpNode* condition;
  cUlpNode* whenTrue;
  cUlpNode* whenFalse;
};

class cUlpWhile : public cUlpNode {
public:
  cUlpWhile(cUlpNode* condition, cUlpNode* body);
  ~cUlpWhile() override;
  bool Execute() override;

private:
  cUlpNode* condition;
  cUlpNode* body;
};

class cUlpDoWhile : public cUlpNode {
public:
  cUlpDoWhile(cUlpNode* condition, cUlpNode* body);
  ~cUlpDoWhile() override;
  bool Execute() override;

private:
  cUlpNode* condition;
  cUlpNode* body;
};

class cUlpFor : public cUlpNode {
public:
  cUlpFor(cUlpNode* initialization, cUlpNode* condition, cUlpNode* step, cUlpNode* body);
  ~cUlpFor() override;
  bool Execute() override;

private:
  cUlpNode* initialization;
  cUlpNode* condition;
  cUlpNode* step;
  cUlpNode* body;
};

class cUlpCase : public cUlpNode {
public:
  cUlpCase(cUlpNode* expression, cUlpNode* statements);
  ~cUlpCase() override;
  bool Execute() override;
  bool IsDefault() const { return isDefault; }

private:
  cUlpNode* statements;
  bool isDefault;
};

class cUlpSwitch : public cUlpNode {
public:
  cUlpSwitch(cUlpNode* expression, cUlpNode* cases);
  ~cUlpSwitch() override;
  bool Execute() override;

private:
  cUlpNode* expression;
  cUlpNode* cases;
};

enum : int { ujBreak = 1, ujContinue = 2, ujReturn = 4 };

class cUlpJumpStatement : public cUlpNode {
public:
  cUlpJumpStatement(int jumpKind, cUlpNode* value);
  ~cUlpJumpStatement() override;
  bool Execute() override;

private:
  int jumpKind;
  cUlpNode* value;
};

// A user function. The grammar makes it once the parameters are read, so that calls in
// its own body find them, and hands it the body at the closing brace.
class cUlpFunctionDefinition : public cUlpNode {
public:
  cUlpFunctionDefinition(cUlpSymbol* name, cUlpNode* parameters);
  ~cUlpFunctionDefinition() override;
  void SetBody(cUlpNode* statements);
  cUlpNode* GetParameters() const { return parameters; }
  cUlpNode* GetBody() const { return body; }
  bool HasBody() const { return complete; }

private:
  cUlpNode* parameters;
  cUlpNode* body = nullptr;
  bool complete = false;
};

enum : int {
  // Nested user-function calls a run may make before it is stopped.
  UlpMaxCallDepth = 5000,
};

class cUlpFunction : public cUlpNode {
public:
  cUlpFunction(cUlpSymbol* name, cUlpNode* arguments);
  ~cUlpFunction() override;
  bool Execute() override;

private:
  cUlpNode* savedCall = nullptr;
  cUlpFunctionDefinition* definition;
  cUlpNode* arguments;
};

class cUlpExit : public cUlpNode {
public:
  explicit cUlpExit(cUlpNode* argument);
  ~cUlpExit() override;
  bool Execute() override;

private:
  cUlpNode* argument;
};

// Sets the program's usage text from the strings of a #usage directive.
class cUlpDirectiveUsage : public cUlpNode {
public:
  explicit cUlpDirectiveUsage(const QStringList& texts);
};

// A construct whose implementation comes later: reports so when it is built, which keeps
// the program from running.
class cUlpPlaceholder : public cUlpNode {
public:
  cUlpPlaceholder(const QString& construct, cUlpNode* operands, uint8_t resultType = utInt);
  ~cUlpPlaceholder() override;

private:
  cUlpNode* operands;
};
