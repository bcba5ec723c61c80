// The names of a user program: keywords and built-in names, object types, the members
// of object types, built-in constants and the program's own names in up to 100 nested
// scopes. One table exists per run.
#pragma once

#include <QByteArray>
#include <QString>

#include <bitset>
#include <cstdint>
#include <vector>

class cUlpNode;

// Class bits of a symbol entry's flags byte.
enum : uint8_t {
  usProgram = 0x00,
  usKeyword = 0x80,
  usMember = 0xa0,
  usObjectType = 0xc0,
  usConstant = 0xe0,
  usClassMask = 0xe0,
};

enum : int {
  UlpHashBuckets = 257,
  UlpMaxScopes = 100,
  UlpMemberCount = 193,
  UlpObjectTypeCount = 54,  // codes 0 to 53
};

struct cUlpSymbol {
  cUlpSymbol* next = nullptr;
  QByteArray name;
  uint8_t flags = 0;
  uint8_t code = 0;
  union {
    cUlpNode* node;          // program names: the definition
    const int* intValue;     // built-in constants, by type
    const double* realValue;
    const QByteArray* stringValue;
  } value{nullptr};

  uint8_t GetClass() const { return flags & usClassMask; }
  uint16_t GetKind() const { return static_cast<uint16_t>(code << 8 | flags); }
  // Keywords: the token (class byte low bits above the code byte).
  int GetToken() const { return (flags & 0x1f) << 8 | code; }
  bool IsUndefined() const { return flags == 0; }
};

// The bucket of a name: the ELF hash of its bytes modulo 257.
unsigned UlpHash(const QByteArray& name);

class cUlpSymbolTable {
public:
  cUlpSymbolTable();
  ~cUlpSymbolTable();
  cUlpSymbolTable(const cUlpSymbolTable&) = delete;
  cUlpSymbolTable& operator=(const cUlpSymbolTable&) = delete;

  cUlpSymbol* LookupOrDeclare(const QByteArray& name);
  cUlpSymbol* Define(const QByteArray& name, uint16_t kind);
  static void SetKind(cUlpSymbol* entry, uint16_t kind);
  bool PushScope();
  void PopScope();
  void SetMemberContext(int objectType) { memberContext = objectType; }
  int GetMemberContext() const { return memberContext; }
  QString GetKeywordName(int token) const;
  QString GetMemberName(int member) const;

  // Open scopes above the outermost one.
  int GetScopeDepth() const { return static_cast<int>(scopes.size()) - 1; }
  // The program names of the innermost scope.
  cUlpSymbol* FindInScope(const QByteArray& name) const { return Find(scopes.back().buckets, name); }
  // The member's value type: 2 int, 3 real, 4 string, an object type, or an object
  // type plus 0x80 for a loop member; 0 for a number out of range.
  static uint8_t GetMemberType(int member);
  bool IsMemberOf(int objectType, int member) const;
  // Built-in constants by name, for tests and messages; null when there is none.
  const cUlpSymbol* FindConstant(const QByteArray& name) const;
  // The entries of a class (usProgram: of the innermost scope).
  int CountEntries(uint8_t symbolClass) const;

private:
  using cBuckets = std::vector<cUlpSymbol*>;
  struct cScope {
    cBuckets buckets;
    int declarationType = 0;
  };

  static cUlpSymbol* Find(const cBuckets& table, const QByteArray& name);
  static cUlpSymbol* Enter(cBuckets& table, const QByteArray& name, uint8_t flags, uint8_t code);
  static void FreeTable(cBuckets& table);
  void BuildMemberSets();

  std::vector<cScope> scopes;
  cBuckets keywords;
  cBuckets objectTypes;
  cBuckets members;
  cBuckets constants;
  std::vector<std::bitset<UlpMemberCount>> memberSets;
  int memberContext = 0;
  // Scopes the parser opened beyond the limit: they hold nothing and close first.
  int refusedScopes = 0;
  QByteArray kelvoEpf;
};

// The value-type table of the members checked against its end marker; false when it
// is inconsistent (the table's builder then stops the program).
bool CheckUlpMemberTypes(const uint8_t* types, int size);
