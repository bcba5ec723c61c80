/*
 * Turns the bytes of a user program into tokens, one for each call of UlpScanAction, and leaves
 * the token's value in the global UlpTokenValue. The state is a stack of open inputs plus a mark
 * for being inside an include name; Peek looks ahead in the top input and Consume moves through
 * it. Names go through UlpNameToken, which asks the symbol table and may enter a new symbol there,
 * so the token of a name depends on the scopes open at that moment. The run context opens and
 * closes files and pushes or pops the inputs here. SaveUlpScanner and RestoreUlpScanner bracket a
 * nested run.
 */
#include "ulp/ul_scan.h"

#include "kelvoassert.h"
#include "messages.h"
#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_sym.h"

#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

// The next UlpScanAction overwrites this, so the parser has to take what it needs before it scans
// on.
cUlpTokenValue UlpTokenValue;

namespace UlpScanner {

// One open input file: its bytes, the read position and where the current line began.
struct cInput {
  QByteArray data;
  int pos = 0;
  // Index of the first byte of the current line; a token's column is pos - lineStart + 1.
  int lineStart = 0;
  // The last character consumed was a newline (or nothing was read yet): directives
  // are recognised only here.
  bool atLineStart = true;
};

// ssIncludeName is entered twice for an included file: after the opening quote, to read the name,
// and after the file has ended, to take the closing quote still waiting in the including file.
enum eState { ssNormal, ssIncludeName };

struct cState {
  // The innermost file is at the back, and reading happens there; the files below keep their
  // positions until it is popped.
  std::vector<cInput> inputs;
  eState state = ssNormal;
  bool ended = false;
  // Filled by SaveUlpScanner; while a run is active its token lives in UlpTokenValue.
  cUlpTokenValue token;
};

// Returns the owner itself, not the state, so that Save and Restore can exchange the whole state.
std::unique_ptr<cState>& Slot()
{
  static std::unique_ptr<cState> state = std::make_unique<cState>();
  return state;
}

cState& State()
{
  return *Slot();
}

// The pointer goes stale when an input is pushed or popped, because the vector may move its
// elements. Fetch it again after anything that can open or close a file.
cInput* Current()
{
  cState& s = State();
  return s.inputs.empty() ? nullptr : &s.inputs.back();
}

// Bytes come back as 0 to 255, so a 0xFF byte in the text is not mistaken for -1, which means the
// end of this input or no input at all.
int Peek(int offset = 0)
{
  cInput* in = Current();
  if (!in || in->pos + offset >= in->data.size())
    return -1;
  return static_cast<uint8_t>(in->data[in->pos + offset]);
}

// Keeps lineStart and atLineStart in step with pos but does not tell the context about lines. A
// newline therefore has to go through ConsumeNewline, or the line numbers in messages fall behind.
void Consume(int count = 1)
{
  cInput* in = Current();
  for (int k = 0; k < count && in->pos < in->data.size(); ++k) {
    const char ch = in->data[in->pos++];
    in->atLineStart = ch == '\n';
    if (ch == '\n')
      in->lineStart = in->pos;
  }
}

// A newline: counted for the current file.
void ConsumeNewline()
{
  Consume();
  if (cUlpContext* context = GetUlpContext())
    context->CountLine();
}

// Uses the column where the current token began, not the read position. Without a run context the
// message is dropped.
void Report(const QString& text)
{
  if (cUlpContext* context = GetUlpContext())
    context->ReportError(text, QString(), 0, mkError | mbOk, UlpTokenValue.column);
}

bool IsDigit(int c)
{
  return c >= '0' && c <= '9';
}
bool IsOctal(int c)
{
  return c >= '0' && c <= '7';
}
bool IsHex(int c)
{
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Needs a character that IsHex accepts. Setting bit 0x20 folds case: 'B' (0x42) becomes 'b'
// (0x62), which gives 11.
int HexValue(int c)
{
  return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
}
bool IsNameStart(int c)
{
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool IsNameChar(int c)
{
  return IsNameStart(c) || IsDigit(c);
}

// The length of an exponent ("e", optional sign, digits) at the offset; 0 when there
// is no complete one.
int ExponentLength(int offset)
{
  int c = Peek(offset);
  if (c != 'e' && c != 'E')
    return 0;
  int length = 1;
  c = Peek(offset + length);
  if (c == '+' || c == '-')
    ++length;
  // Without a digit there is no exponent: "2e" scans as the integer 2 followed by the name e. For
  // "e+5" the length is 3.
  if (!IsDigit(Peek(offset + length)))
    return 0;
  while (IsDigit(Peek(offset + length)))
    ++length;
  return length;
}

// Which directive starts at the beginning of a line: 1 include (length up to and with
// the quote), 2 usage (length without the quote), 3 require; 0 none.
int MatchDirective(int* length)
{
  int k = 0;
  auto blanks = [&k] {
    while (Peek(k) == ' ' || Peek(k) == '\t')
      ++k;
  };
  blanks();
  if (Peek(k) != '#')
    return 0;
  ++k;
  blanks();
  // Moves k only on a full match, so a failed word leaves the position for the next attempt.
  auto word = [&k](const char* text) {
    int n = 0;
    for (; text[n]; ++n)
      if (Peek(k + n) != text[n])
        return false;
    k += n;
    return true;
  };
  const int start = k;
  // For #include "a.h" the length is 10: the '#', seven letters, one blank and the quote. An
  // include without a quote matches nothing, and its '#' is later reported as an unknown
  // character.
  if (word("include")) {
    blanks();
    if (Peek(k) == '"') {
      *length = k + 1;
      return 1;
    }
  }
  k = start;
  if (word("usage")) {
    blanks();
    // The quote is left in the input so that the usage text arrives as an ordinary string constant
    // token.
    if (Peek(k) == '"') {
      *length = k;
      return 2;
    }
  }
  k = start;
  if (word("require")) {
    *length = k;
    return 3;
  }
  return 0;
}

// Reads one character of a character or string constant after the opening quote;
// false at the closing quote (consumed) or at an unterminated end. escaped tells
// whether the code came from an escape.
bool ReadConstantCharacter(int quote, int* code, bool* escaped)
{
  for (;;) {
    const int c = Peek();
    if (c == quote) {
      Consume();
      return false;
    }
    if (c < 0 || c == '\n') {
      // The newline stays in the input and is counted when read again.
      Report(TR("unterminated string"));
      return false;
    }
    *escaped = false;
    if (c != '\\') {
      Consume();
      *code = c;
      return true;
    }
    const int e = Peek(1);
    // A backslash before a line end joins the lines: neither character enters the constant, but
    // the line is still counted.
    if (e == '\n') {
      Consume();
      ConsumeNewline();
      continue;
    }
    if (e == '\r' && Peek(2) == '\n') {
      Consume(2);
      ConsumeNewline();
      continue;
    }
    if (e < 0) {
      Consume();
      continue;  // reported as unterminated
    }
    *escaped = true;
    Consume(2);
    switch (e) {
    case 'a':
      *code = 7;
      return true;
    case 'b':
      *code = 8;
      return true;
    case 'f':
      *code = 12;
      return true;
    case 'n':
      *code = 10;
      return true;
    case 'r':
      *code = 13;
      return true;
    case 't':
      *code = 9;
      return true;
    case 'v':
      *code = 11;
      return true;
    case 'x': {
      int value = 0;
      int digits = 0;
      // Takes up to three digits, so "\x41" is 4 * 16 + 1 = 65. With no digit the escape stands
      // for the letter x.
      while (digits < 3 && IsHex(Peek())) {
        value = value * 16 + HexValue(Peek());
        Consume();
        ++digits;
      }
      *code = digits ? value : 'x';
      return true;
    }
    default:
      // The first digit is already in e: "\101" runs 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 = 65.
      if (IsOctal(e)) {
        int value = e - '0';
        for (int digits = 1; digits < 4 && IsOctal(Peek()); ++digits) {
          value = value * 8 + Peek() - '0';
          Consume();
        }
        *code = value;
        return true;
      }
      *code = e;
      return true;
    }
  }
}

// Collects the items up to the closing quote and wants exactly one character from them. On an
// error it still returns an integer constant, so parsing can go on: '' yields the code of '?', and
// 'ab' yields 97 after the report.
int ScanCharacterConstant()
{
  Consume();  // the quote
  struct cItem {
    int code;
    bool escaped;
  };
  QVector<cItem> items;
  int code = 0;
  bool escaped = false;
  while (ReadConstantCharacter('\'', &code, &escaped))
    items.append(cItem{code, escaped});
  int value = '?';
  int count = 0;
  // A lone escape skips the text decoding. '\0' would otherwise be cut away as the end of the text
  // and count as no character.
  if (items.size() == 1 && items[0].escaped) {
    value = items[0].code;
    count = 1;
  } else if (!items.isEmpty()) {
    QByteArray bytes;
    for (const cItem& item : items)
      bytes.append(static_cast<char>(item.code & 0xff));
    // Characters are counted after decoding, so the UTF-8 bytes C3 A9 form one character with the
    // value 233.
    const QVector<uint> characters = DecodeUlpText(bytes).toUcs4();
    count = characters.size();
    if (count > 0)
      value = static_cast<int>(characters[0]);
  }
  if (count != 1)
    Report(TR("error in character constant"));
  UlpTokenValue.intValue = value;
  return utIntConst;
}

int ScanStringConstant()
{
  Consume();  // the quote
  cUlpContext* context = GetUlpContext();
  QByteArray local;
  QByteArray& buffer = context ? context->GetStringBuffer() : local;
  buffer.clear();
  int code = 0;
  bool escaped = false;
  while (ReadConstantCharacter('"', &code, &escaped)) {
    // Grows in steps of 256 bytes instead of with each appended character.
    if (buffer.size() >= buffer.capacity())
      buffer.reserve(buffer.capacity() + 256);
    buffer.append(static_cast<char>(code & 0xff));
  }
  // The buffer is reused by the next constant; Qt's copy-on-write keeps the text of this token
  // unchanged.
  UlpTokenValue.text = buffer;
  return utStringConst;
}

// Tries hexadecimal, then real, then decimal. A sign is not part of the number, and a leading zero
// does not mean octal: "010" is 10.
int ScanNumber()
{
  int length = 0;
  while (IsDigit(Peek(length)))
    ++length;
  cInput* in = Current();
  // Hexadecimal: "0x" and at least one digit.
  if (length == 1 && Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && IsHex(Peek(2))) {
    uint64_t value = 0;
    int k = 2;
    while (IsHex(Peek(k))) {
      value = value * 16 + HexValue(Peek(k));
      if (value > 0xFFFFFFFFull)
        value = 0x100000000ull;  // saturates: does not fit
      ++k;
    }
    Consume(k);
    // The 32 bits are taken as a signed pattern: 0x80000000 becomes the smallest int and
    // 0xFFFFFFFF becomes -1. Larger values also give -1, without a message.
    UlpTokenValue.intValue = value > 0xFFFFFFFFull ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
    return utIntConst;
  }
  int realLength = 0;
  // "1.5e3" has length 1; the fraction takes realLength to 3 and the exponent to 5. "1." counts as
  // a real too.
  if (Peek(length) == '.') {
    realLength = length + 1;
    while (IsDigit(Peek(realLength)))
      ++realLength;
    realLength += ExponentLength(realLength);
  } else if (length > 0) {
    const int exponent = ExponentLength(length);
    if (exponent)
      realLength = length + exponent;
  }
  if (realLength > 0 && (length > 0 || realLength > 1)) {
    const QByteArray text = in->data.mid(in->pos, realLength);
    Consume(realLength);
    UlpTokenValue.realValue = text.toDouble();
    return utRealConst;
  }
  uint64_t value = 0;
  for (int k = 0; k < length; ++k) {
    value = value * 10 + (Peek(k) - '0');
    if (value > 0xFFFFFFFFull)
      value = 0x100000000ull;
  }
  Consume(length);
  // 2147483648 itself passes and wraps to the smallest int, since the minus of -2147483648 is a
  // separate token. 3000000000 is reported.
  if (value > 2147483648ull) {
    Report(TR("error in constant"));
    UlpTokenValue.intValue = value > 0xFFFFFFFFull ? -1 : static_cast<int32_t>(static_cast<uint32_t>(value));
  } else {
    UlpTokenValue.intValue = static_cast<int32_t>(static_cast<uint32_t>(value));
  }
  return utIntConst;
}

int ScanName()
{
  cInput* in = Current();
  int length = 0;
  while (IsNameChar(Peek(length)))
    ++length;
  const QByteArray name = in->data.mid(in->pos, length);
  Consume(length);
  return UlpNameToken(name);
}

} // namespace UlpScanner

// Looking up an unknown name enters it in the innermost scope as undefined, so this call changes
// the symbol table. Without a table the symbol stays null and the name counts as new.
int UlpNameToken(const QByteArray& name)
{
  cUlpSymbolTable* symbols = GetUlpSymbolTable();
  cUlpSymbol* entry = symbols ? symbols->LookupOrDeclare(name) : nullptr;
  UlpTokenValue.symbol = entry;
  if (!entry)
    return utNewName;
  switch (entry->GetClass()) {
  case usKeyword:
    UlpTokenValue.intValue = entry->GetToken();
    return entry->GetToken();
  case usMember:
    UlpTokenValue.intValue = entry->code;
    return utMemberName;
  case usObjectType:
    UlpTokenValue.intValue = entry->code;
    return utObjectTypeName;
  case usConstant:
    // Built-in constants are replaced by their values here, so the parser sees a literal.
    switch (entry->code) {
    case utInt:
      UlpTokenValue.intValue = *entry->value.intValue;
      return utIntConst;
    case utReal:
      UlpTokenValue.realValue = *entry->value.realValue;
      return utRealConst;
    default:
      UlpTokenValue.text = *entry->value.stringValue;
      return utStringConst;
    }
  default:
    // Tested before IsUndefined, so the function flag alone is enough to get the function token.
    if (entry->flags & ufFunction)
      return utFunctionName;
    if (entry->IsUndefined())
      return utNewName;
    return utVariableName;
  }
}

namespace UlpScanner {

int ScanOperator()
{
  static const struct {
    const char* text;
    int token;
  } operators[] = {
      {"<<=", utShiftLeftAssign}, {">>=", utShiftRightAssign}, {"<=", utLessEqual},   {"==", utEqual},
      {">=", utGreaterEqual},     {"!=", utNotEqual},          {"<<", utShiftLeft},   {">>", utShiftRight},
      {"&&", utAnd},              {"||", utOr},                {"++", utIncrement},   {"--", utDecrement},
      {"*=", utMultiplyAssign},   {"/=", utDivideAssign},      {"%=", utModuloAssign}, {"+=", utAddAssign},
      {"-=", utSubtractAssign},   {"&=", utAndAssign},         {"^=", utXorAssign},   {"|=", utOrAssign},
      {"<", utLess},              {">", utGreater},
  };
  // Longer operators stand before their own beginnings: with "<" first, "<<=" would break into
  // three tokens.
  for (const auto& op : operators) {
    int n = 0;
    while (op.text[n] && Peek(n) == op.text[n])
      ++n;
    if (!op.text[n]) {
      Consume(n);
      return op.token;
    }
  }
  static const char singles[] = "()[]{},;.:?!~+-*/%&^|=";
  const int c = Peek();
  for (const char* s = singles; *s; ++s) {
    if (c == *s) {
      Consume();
      return c;
    }
  }
  return -1;
}

// The end of the current input: back to the including file, or the end of the program.
bool EndOfInput()
{
  cState& s = State();
  if (s.state == ssIncludeName) {
    Report(TR("Missing closing \" in include statement"));
    s.state = ssNormal;
  }
  cUlpContext* context = GetUlpContext();
  // True means that an including file goes on. Its read position is at the closing quote of the
  // directive, hence the change of state.
  if (context && context->CloseSourceFile()) {
    s.state = ssIncludeName;
    return true;
  }
  if (!context && !s.inputs.empty())
    s.inputs.pop_back();
  s.ended = true;
  return false;
}

// The include-name state: the name up to the closing quote, then the included file.
void ScanIncludeName()
{
  cState& s = State();
  const int c = Peek();
  // Reached when the included file has ended, and also when it was not opened, because the
  // branches below leave the quote in place.
  if (c == '"') {
    Consume();
    s.state = ssNormal;
    return;
  }
  cInput* in = Current();
  int length = 0;
  while (Peek(length) >= 0 && Peek(length) != '"' && Peek(length) != '\n')
    ++length;
  const QByteArray name = in->data.mid(in->pos, length);
  if (Peek(length) != '"') {
    Consume(length);
    Report(TR("Missing closing \" in include statement"));
    s.state = ssNormal;
    return;
  }
  Consume(length);
  cUlpContext* context = GetUlpContext();
  // A check-only run skips the file; the state stays as it is and the next round takes the closing
  // quote.
  if (!context || context->IsCheckOnly())
    return;
  const QString fileName = QString::fromLocal8Bit(name);
  if (!context->OpenSourceFile(fileName, true))
    Report(TR("Unable to open the include file '%1'").arg(fileName));
}

} // namespace UlpScanner

using namespace UlpScanner;

void ResetUlpScanner()
{
  cState& s = State();
  s.inputs.clear();
  s.state = ssNormal;
  s.ended = false;
  UlpTokenValue = cUlpTokenValue();
}

// The shared_ptr<void> still remembers how to delete a cState, so a saved state that is never
// restored is freed as well.
std::shared_ptr<void> SaveUlpScanner()
{
  Slot()->token = UlpTokenValue;
  std::shared_ptr<cState> saved(Slot().release());
  Slot() = std::make_unique<cState>();
  UlpTokenValue = cUlpTokenValue();
  return saved;
}

void RestoreUlpScanner(const std::shared_ptr<void>& saved)
{
  if (!saved)
    return;
  // The contents are moved out, so one saved state serves for one restore. Whatever the nested run
  // left behind is discarded.
  auto* state = static_cast<cState*>(saved.get());
  Slot() = std::make_unique<cState>(std::move(*state));
  UlpTokenValue = Slot()->token;
}

void PushUlpScanInput(const QByteArray& bytes)
{
  cState& s = State();
  cInput input;
  input.data = bytes;
  s.inputs.push_back(input);
  // The new file starts with ordinary text although its name was being read a moment ago;
  // EndOfInput sets the include state again.
  s.state = ssNormal;
  s.ended = false;
}

void PopUlpScanInput()
{
  cState& s = State();
  if (!s.inputs.empty())
    s.inputs.pop_back();
}

int UlpScanAction()
{
  cState& s = State();
  UlpTokenValue.symbol = nullptr;
  UlpTokenValue.text.clear();
  UlpTokenValue.intValue = 0;
  UlpTokenValue.realValue = 0;
  // Blanks, comments, directives of included files and unknown characters go round again; each
  // round fetches the input anew because an include may have changed it.
  for (;;) {
    cInput* in = Current();
    if (s.ended || !in) {
      UlpTokenValue.column = 0;
      return utEnd;
    }
    if (cUlpContext* context = GetUlpContext())
      UlpTokenValue.line = context->GetCurrentLine();
    UlpTokenValue.column = in->pos - in->lineStart + 1;
    const int c = Peek();
    if (c < 0) {
      if (!EndOfInput())
        return utEnd;
      continue;
    }
    // Comes before the tests for blanks and comments, since a file name may contain blanks or
    // "//".
    if (s.state == ssIncludeName) {
      ScanIncludeName();
      continue;
    }
    // Comes before blanks are skipped: MatchDirective accepts them in front of '#', and consuming
    // one would clear atLineStart.
    if (in->atLineStart) {
      int length = 0;
      switch (MatchDirective(&length)) {
      case 1:
        Consume(length);
        s.state = ssIncludeName;
        continue;
      case 2:
        Consume(length);
        return utUsageDirective;
      case 3:
        Consume(length);
        return utRequireDirective;
      default:
        break;
      }
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      Consume();
      continue;
    }
    if (c == '\n') {
      ConsumeNewline();
      continue;
    }
    if (c == '/' && Peek(1) == '/') {
      Consume(2);
      while (Peek() >= 0 && Peek() != '\n')
        Consume();
      if (Peek() < 0)
        Report(TR("end of file in comment"));
      else
        ConsumeNewline();
      continue;
    }
    if (c == '/' && Peek(1) == '*') {
      Consume(2);
      while (Peek() >= 0 && !(Peek() == '*' && Peek(1) == '/')) {
        if (Peek() == '\n')
          ConsumeNewline();
        else
          Consume();
      }
      if (Peek() < 0) {
        Report(TR("end of file in comment"));
      } else {
        Consume(2);
        in->atLineStart = false;
      }
      continue;
    }
    // A dot with a digit after it starts a number; any other dot is left to ScanOperator.
    if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
      return ScanNumber();
    if (c == '\'')
      return ScanCharacterConstant();
    if (c == '"')
      return ScanStringConstant();
    if (IsNameStart(c))
      return ScanName();
    const int token = ScanOperator();
    if (token >= 0)
      return token;
    // Consuming the character before going on keeps the loop from meeting it again.
    Consume();
    Report(TR("unknown character '%1'").arg(QChar(static_cast<ushort>(c))));
  }
}

QString GetUlpTokenText(int token)
{
  switch (token) {
  case utEnd:
    return QStringLiteral("end of file");
  case utIntConst:
    return QStringLiteral("integer constant");
  case utRealConst:
    return QStringLiteral("real constant");
  case utStringConst:
    return QStringLiteral("string constant");
  case utNewName:
  case utVariableName:
  case utFunctionName:
  case utMemberName:
  case utObjectTypeName:
    return QStringLiteral("identifier");
  default:
    break;
  }
  if (token > 0 && token < 256)
    return QString(QChar(token));
  // Indexed by token - utLess, so the order must follow the enum: utGreater is the fifth and gives
  // ">".
  static const char* const operators[] = {"<",  "<=", "==", ">=", ">",  "!=", "<<", ">>",  "&&",  "||", "++",
                                          "--", "*=", "/=", "%=", "+=", "-=", "<<=", ">>=", "&=", "^=", "|="};
  if (token >= utLess && token <= utOrAssign)
    return QString::fromLatin1(operators[token - utLess]);
  if (const cUlpSymbolTable* symbols = GetUlpSymbolTable())
    return symbols->GetKeywordName(token);
  return QString();
}

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(const QByteArray& bytes)
{
  const int n = bytes.size();
  for (int k = 0; k < n;) {
    const uint8_t b = static_cast<uint8_t>(bytes[k]);
    int extra = 0;
    uint32_t code = 0;
    if (b < 0x80) {
      ++k;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      code = b & 0x07;
    } else {
      return false;
    }
    if (k + extra >= n)
      return false;
    for (int j = 1; j <= extra; ++j) {
      const uint8_t c = static_cast<uint8_t>(bytes[k + j]);
      if ((c & 0xC0) != 0x80)
        return false;
      code = code << 6 | (c & 0x3F);
    }
    // The smallest code that needs this many extra bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static const uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    k += extra + 1;
  }
  return true;
}

} // namespace

QString DecodeUlpText(const QByteArray& bytes)
{
  const int zero = bytes.indexOf('\0');
  const QByteArray text = zero >= 0 ? bytes.left(zero) : bytes;
  // One invalid sequence switches the whole text to Latin-1, which has a character for each byte
  // value and so cannot fail.
  return IsUtf8(text) ? QString::fromUtf8(text) : QString::fromLatin1(text);
}
