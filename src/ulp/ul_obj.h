// The nodes through which a user program reads the design: member access on object
// references, the group built-ins, the root statements and tests that bind the first
// reference to the open drawing, and the conversions between internal units and the
// units people use.
#pragma once

#include "model/o_list.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_sym.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class oAny;
class oDrawing;
class oText;

// The members that take an index, and the kind of index, for one object type.
enum eUlpIndexRule : int {
  uiNone = 0,      // no index accepted
  uiRequired = 1,  // an index must be given
  uiOptional = 2,  // an index may be given
};
eUlpIndexRule GetUlpIndexRule(int objectType, int member);
// Whether the index of the member is a string (else an int).
bool IsUlpStringIndex(int member);

// Text of a quoted value: an empty text reads as two apostrophes.
QString UlpQuoted(const QString& text);
// A frame column as its number and a row as its letter; "?" for an unknown cell (0).
QString UlpFrameColumnText(int column);
QString UlpFrameRowText(int row);
// The angle of a rotation word in degrees (its low twelve bits).
double UlpAngle(uint16_t word);

namespace UlpLoopDetail {
using cKind = bool (*)(oAny*);
// The objects of the list that are of the kind; all of them without a kind.
std::vector<oAny*> Collect(const cObjectList& list, cKind kind = nullptr);
// The objects of the kind in all the owner's child lists.
std::vector<oAny*> CollectAll(oAny* owner, cKind kind);
} // namespace UlpLoopDetail

namespace UlpObjectDetail {
// The text as shown: a placeholder is resolved through the element being placed.
QString UlpTextValue(const oText* text);
} // namespace UlpObjectDetail

// What one member access reads: the reference, the object and the index. Catalogue
// functions take it and store their result through the node.
class cUlpObjectMember;
struct cUlpMemberRead {
  cUlpObjectMember* node = nullptr;
  const cUlpObjectRef* record = nullptr;
  oAny* object = nullptr;
  int objectType = 0;
  int member = 0;
  bool hasIndex = false;
  int index = 0;
  QString indexText;

  // A copy of the object placed with the reference's transformation, made on first
  // use and deleted with the read; the object itself when the transformation places
  // nothing.
  oAny* Placed();
  ~cUlpMemberRead();

  void SetInt(int value) const;
  void SetReal(double value) const;
  void SetString(const QString& text) const;
  // A new record made from the reference (MakeObjectRef); null stores null.
  cUlpObjectRef* SetObject(oAny* target, bool adopt) const;
  // The reference itself under the member's type.
  void SetSameObject() const;
  // A reported error: the message at the member node, value 0 or empty.
  void Fail(const QString& text) const;

private:
  oAny* placedCopy = nullptr;
  bool placedMade = false;
};

// The library information members (library, libraryurn, libraryversion,
// librarylocallymodified, locallymodified, urn) of a device set, package or symbol, of a
// device through its device set and of a 3D package; false for any other member or
// object, which the caller then reads itself.
bool ReadUlpLibraryInfo(cUlpMemberRead& read);

// A size read with a layer number as index (diameter, shape, dx, dy): a copper layer
// gives what copperSize answers for it, 29 and 30 the stop mask over the copper size on
// layer 1 or 16, and with cream 31 and 32 the cream mask on layer 1 or 16, by the
// current drawing's design rules. copperSize answers false for a layer the object does
// not accept; such an index is reported ("Invalid layer while accessing '%1[%2]'") and
// the result is false with the value 0.
bool ReadUlpLayerIndexedSize(cUlpMemberRead& read, const std::function<bool(int layer, int* size)>& copperSize,
                             bool cream, int* size);

// object.member or object.member[index].
class cUlpObjectMember : public cUlpNode {
public:
  cUlpObjectMember(cUlpNode* object, int member, cUlpNode* index);
  ~cUlpObjectMember() override;
  bool Execute() override;

  int GetMember() const { return member; }

private:
  cUlpNode* object;
  int member;
  cUlpNode* index;
};

// object.member(variable [, argument]) statement: runs the statement once for every
// object the loop member yields, with the variable bound to it.
class cUlpObjectLoop : public cUlpNode {
public:
  // variable is the definition of the loop variable; the loop owns every node.
  cUlpObjectLoop(cUlpNode* object, int member, cUlpNode* variable, cUlpNode* argument, cUlpNode* body);
  ~cUlpObjectLoop() override;
  bool Execute() override;

  // Runs the body for the item the loop value holds now; false when the loop ends.
  bool RunBody();
  // Stores the item (with the loop's transformation, context and device context) and
  // runs the body.
  bool Yield(oAny* item);
  void LoopLayers(oAny* start);
  void LoopClasses();

  int GetMember() const { return member; }
  // The object loops that run now, across nested loops and function calls.
  static int GetRunningCount();

  // What the items of one execution are read through; changed by the loops that say so.
  struct cState {
    cTransformation transformation;
    oAny* context = nullptr;
    oAny* deviceContext = nullptr;
    QString technology;
  };
  cState& State() { return state; }
  cUlpNode* GetArgument() const { return argument; }

private:
  void Dispatch(const cUlpObjectRef* record, int objectType);

  cUlpNode* object;
  int member;
  cUlpNode* variable;
  cUlpNode* argument;
  cUlpNode* body;
  cState state;
};

// The loops over a schematic's connectivity and hierarchy: "nets", "allnets" and
// "allparts" of a schematic, "segments", "portrefs" and "pinrefs" of a net, "instances"
// of a part, "xrefs" of a gate instance and "nets" of a port. Errors are reported at the
// object expression. False when the pair is none of them.
bool RunUlpConnectivityLoop(cUlpObjectLoop& loop, cUlpNode* objectNode, const cUlpObjectRef* record, int objectType,
                            int member);

// Composes the placement of a placed object (element, instance, gate, pin, module
// instance, text) into the transformation; other objects leave it as it is.
void ApplyUlpPlacement(const oAny* object, cTransformation& transformation);

// ingroup, setgroup and clrgroup.
class cUlpObjectAccess : public cUlpNode {
public:
  cUlpObjectAccess(int token, cUlpNode* object, cUlpNode* flags);
  ~cUlpObjectAccess() override;
  bool Execute() override;

private:
  int token;
  cUlpNode* object;
  cUlpNode* flags;
};

// board (B) statement and the other root keywords: binds the variable to the drawing's
// object and runs the statement.
class cUlpRootObject : public cUlpNode {
public:
  // The declaration's initialiser is a plain holder that the root fills before it runs
  // the declaration.
  cUlpRootObject(int objectType, cUlpNode* declaration, cUlpNode* holder, cUlpNode* statement);
  ~cUlpRootObject() override;
  bool Execute() override;

private:
  cUlpNode* declaration;
  cUlpNode* statement;
  bool project;
  int objectType;
  cUlpNode* holder;
};

// The root keyword as an expression: 1 when the drawing is of that kind. Computed once,
// when the program is parsed.
class cUlpRootTest : public cUlpNode {
public:
  explicit cUlpRootTest(int objectType);
  bool Execute() override;
};

// The object a root keyword designates in the drawing, or null with the message why.
oAny* FindUlpRootObject(oDrawing* drawing, int objectType, bool project, QString* message);

// u2inch, u2mil, u2mic, u2mm.
class cUlpUnitFromEU : public cUlpNode {
public:
  cUlpUnitFromEU(int token, cUlpNode* argument);
  ~cUlpUnitFromEU() override;
  bool Execute() override;

private:
  int token;
  cUlpNode* argument;
};

// inch2u, mil2u, mic2u, mm2u.
class cUlpUnitToEU : public cUlpNode {
public:
  cUlpUnitToEU(int token, cUlpNode* argument);
  ~cUlpUnitToEU() override;
  bool Execute() override;

private:
  int token;
  cUlpNode* argument;
};

// The conversions themselves, for the nodes and for tests.
double UlpUnitFromEU(int token, int value);
int UlpUnitToEU(int token, double value);
