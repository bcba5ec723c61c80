/*
 * Turns the scanner's tokens into a tree of cUlpNode objects and, unless the context asks only for
 * a check, executes that tree. UlpParse sets the stack limits, runs one cParser and puts the
 * shared context back in order afterwards. Inside the parser Next supplies the tokens; a Parse
 * method normally starts at the first token of its construct and leaves the token behind the
 * construct as the current one. The context carries the declaration state, the loop and switch
 * depths and the node positions, while the symbol table holds the scopes that decide how a name is
 * scanned. An early stop is thrown as a cStop and unwinds to UlpParse, which turns it into the
 * return value.
 */
#include "ulp/ul_parse.h"

#include "kelvoassert.h"
#include "messages.h"
#include "ulp/ul_dlg.h"
#include "ulp/ul_main.h"
#include "ulp/ul_nodes.h"
#include "ulp/ul_nodes_builtins.h"
#include "ulp/ul_obj.h"
#include "ulp/ul_scan.h"
#include "ulp/ul_sym.h"

#include <QStringList>

#include <sys/resource.h>

#include <memory>
#include <new>
#include <utility>

// A recursive-descent parser with one token of lookahead. Scopes are opened and closed
// at the same tokens as an LR parser of the language would, before the next token is
// read, because the scanner resolves every name against the scopes as it reads it.
namespace {

using Ptr = std::unique_ptr<cUlpNode>;

enum : int {
  // The deepest nesting the parser accepts, as the stack of an LR parser would allow.
  MaxNesting = 10000,
};

// Where a token begins. The parser's position member describes the current token alone, so a
// method copies it before calling Next if a node or a message has to refer to that token later.
struct cPosition {
  QString file;
  int line = 0;
  int column = 0;
};

// Parsing stops: a syntax error (1), exhausted memory (2) or a directive (0).
struct cStop {
  int result;
};

// Relies on the compound assignment tokens being numbered without gaps from utMultiplyAssign to
// utOrAssign. A new token placed inside that range would count as an assignment operator.
bool IsAssignOperator(int token)
{
  return token == '=' || (token >= utMultiplyAssign && token <= utOrAssign);
}

// The binding of a binary operator, 10 the tightest; 0 for other tokens.
int Precedence(int token)
{
  // ParseBinary compares these numbers, so only their order matters. In a + b * c the "*" (10)
  // outranks the "+" (9), and b * c becomes the right operand. Assignment operators, "?" and ","
  // yield 0, which ends a binary expression.
  switch (token) {
  case '*':
  case '/':
  case '%':
    return 10;
  case '+':
  case '-':
    return 9;
  case utShiftLeft:
  case utShiftRight:
    return 8;
  case utLess:
  case utLessEqual:
  case utGreater:
  case utGreaterEqual:
    return 7;
  case utEqual:
  case utNotEqual:
    return 6;
  case '&':
    return 5;
  case '^':
    return 4;
  case '|':
    return 3;
  case utAnd:
    return 2;
  case utOr:
    return 1;
  default:
    return 0;
  }
}

bool IsBasicTypeToken(int token)
{
  return token == kwChar || token == kwInt || token == kwReal || token == kwString || token == kwNumeric;
}

// Includes kwProject, which is only a prefix: the callers that build a root step over it to the
// board or schematic keyword behind the dot.
bool IsRootName(int token)
{
  switch (token) {
  case kwProject:
  case kwBoard:
  case kwSchematic:
  case kwSheet:
  case kwModule:
  case kwLibrary:
  case kwDeviceset:
  case kwFootprint:
  case kwSymbol:
    return true;
  default:
    return false;
  }
}

// Maps a root keyword to the object type number used for variable kinds and for root nodes.
// Callers pass the keyword behind a "project." prefix, so kwProject itself does not arrive here
// and fall into the default.
int RootType(int token)
{
  switch (token) {
  case kwBoard:
    return 9;
  case kwSchematic:
    return 42;
  case kwSheet:
    return 44;
  case kwModule:
    return 29;
  case kwLibrary:
    return 28;
  case kwDeviceset:
    return 16;
  case kwFootprint:
    return 32;
  default:
    return 48;  // symbol
  }
}

// Keywords that ParseStatement hands to ParseDialogStatement. IsBuiltinCall excludes them, so one
// of them inside an expression ends as a syntax error.
bool IsDialogStatement(int token)
{
  switch (token) {
  case kwDlgLabel:
  case kwDlgTextView:
  case kwDlgPushButton:
  case kwDlgHBoxLayout:
  case kwDlgVBoxLayout:
  case kwDlgGroup:
  case kwDlgGridLayout:
  case kwDlgTabWidget:
  case kwDlgTabPage:
  case kwDlgCell:
  case kwDlgSpinBox:
  case kwDlgIntEdit:
  case kwDlgRealEdit:
  case kwDlgTextEdit:
  case kwDlgStringEdit:
  case kwDlgCheckBox:
  case kwDlgRadioButton:
  case kwDlgComboBox:
  case kwDlgListBox:
  case kwDlgListView:
    return true;
  default:
    return false;
  }
}

// Built-ins whose nodes read objects or convert units.
bool IsObjectBuiltin(int token)
{
  // Depends on the unit conversions being numbered in one run from kwU2inch to kwMm2u.
  // ParseObjectBuiltinCall splits the same run again at kwInch2u.
  return (token >= kwU2inch && token <= kwMm2u) || token == kwIngroup || token == kwClrgroup || token == kwSetgroup;
}

// The dialog functions: called like built-ins, built by the dialog parser.
bool IsDialogFunction(int token)
{
  switch (token) {
  case kwDlgMessageBox:
  case kwDlgAccept:
  case kwDlgReject:
  case kwDlgReset:
  case kwDlgRedisplay:
  case kwDlgSelectionChanged:
  case kwDlgStretch:
  case kwDlgSpacing:
    return true;
  default:
    return false;
  }
}

// Keywords that are called like functions inside expressions.
bool IsBuiltinCall(int token)
{
  // Everything between kwFileerror and kwLast counts as callable unless the next test takes it
  // out. A new keyword in this range that is a statement or has its own parser must be excluded
  // there or be caught earlier in ParsePrimary.
  if (token < kwFileerror || token > kwLast)
    return false;
  if (token == kwExit || token == kwSort || token == kwOutput || IsDialogStatement(token) || IsRootName(token))
    return false;
  return true;
}

// Holds the state of one parse. Finished nodes sit in Ptr locals until release() hands them to the
// node that is to contain them, so a cStop thrown halfway frees what the locals still hold.
// Methods return raw pointers that the caller must take over at once, and null stands for an empty
// statement or an empty list.
class cParser {
public:
  cParser(cUlpContext& context, cUlpSymbolTable& symbols) : context(context), symbols(symbols) {}

  int Run();

private:
  // ---- Tokens ----
  void Next()
  {
    // Reading a token also resolves a name against the scopes open at this moment. Whatever
    // affects that lookup, such as opening or closing a scope, defining a name or setting the
    // member context, must therefore happen before the call. The previous token's value is
    // overwritten, so callers copy a symbol or number they still need.
    token = UlpScanAction();
    current = UlpTokenValue;
    position.file = context.GetCurrentFileName();
    position.line = current.line;
    position.column = current.column;
    // Gives every token read its own number. Two equal serials mean the same token, which is how
    // ParseVariablePrimary recognises the start of an assignment.
    ++serial;
  }
  [[noreturn]] void SyntaxError()
  {
    // The message points at the column of the current token, the one that does not fit. There is
    // no resynchronisation: the throw ends the whole parse with result 1.
    context.ReportError(QStringLiteral("syntax error"), QString(), 0, mkError | mbOk, current.column);
    throw cStop{1};
  }
  void Expect(int expected)
  {
    if (token != expected)
      SyntaxError();
    Next();
  }
  // The token is checked but not yet passed, so that an action runs before the next
  // name is read.
  void Require(int expected)
  {
    if (token != expected)
      SyntaxError();
  }
  void ReportAt(const QString& text, const cPosition& at)
  {
    // Unlike SyntaxError this returns, so the caller must supply some node in place of the faulty
    // construct and carry on.
    context.ReportError(text, at.file, at.line, mkError | mbOk, at.column);
  }

  // Closes the scope of a block whose end the scanner has passed: the token after the
  // block was read with the block's names in view. A name found there, a variable of
  // the block or a new name the block took in, is read again once the scope is gone,
  // so that it neither points into the freed scope nor sees a variable beyond it.
  void PopScopeBehindToken()
  {
    // Compares symbol pointers, not just names: a token that refers to an outer symbol of the same
    // spelling is left as it is. Take "board(B) ++n;" followed by a statement that starts with B.
    // That B was scanned as the block's variable and has to be looked up again after the scope is
    // gone.
    const bool inScope = (token == utNewName || token == utVariableName || token == utFunctionName) &&
                         current.symbol && symbols.FindInScope(current.symbol->name) == current.symbol;
    // The name is copied here because closing the scope frees the symbol it belongs to.
    const QByteArray name = inScope ? current.symbol->name : QByteArray();
    symbols.PopScope();
    if (!inScope)
      return;
    // Only the classification of the name changes. It is still the same token at the same place,
    // so serial and position stay untouched.
    token = UlpNameToken(name);
    current = UlpTokenValue;
  }

  // Nodes begin at their first token.
  template <typename T, typename... Args>
  T* Make(const cPosition& at, Args&&... args)
  {
    // The position travels through the context rather than as a constructor argument, and it is
    // valid only while the constructor runs. The flag is dropped on the exception path too, so a
    // later message cannot pick up the position of a node that failed to build.
    context.hasNodePosition = true;
    context.nodeFile = at.file;
    context.nodeLine = at.line;
    context.nodeColumn = at.column;
    T* node = nullptr;
    try {
      node = new T(std::forward<Args>(args)...);
    } catch (...) {
      context.hasNodePosition = false;
      throw;
    }
    context.hasNodePosition = false;
    return node;
  }

  // Counts nesting against the limit of the parser and of the thread's stack.
  struct cNesting {
    // ParseStatement and ParseAssignment each create one of these, and recursion through blocks,
    // loop bodies, parentheses and indexes passes through one of the two. The 10000th open level
    // is still accepted and the next one stops the parse with result 2.
    explicit cNesting(cParser& parser) : parser(parser)
    {
      const char probe = 0;
      // The distance between the address noted in UlpParse and a local variable here approximates
      // the stack in use, given a stack that grows towards lower addresses. Without a base the
      // figure is 0 and the level count alone decides.
      const int64_t used = parser.context.stackBase ? parser.context.stackBase - &probe : 0;
      if (++parser.nesting > MaxNesting || (parser.context.stackBudget > 0 && used > parser.context.stackBudget)) {
        parser.context.ReportError(QStringLiteral("memory exhausted"), QString(), 0, mkError | mbOk,
                                   parser.current.column);
        throw cStop{2};
      }
    }
    // Leaving a statement or assignment gives its level back, so the limit applies to depth and
    // not to the length of a program.
    ~cNesting() { --parser.nesting; }
    cParser& parser;
  };

  // ---- Program and declarations ----
  cUlpNode* ParseTopItem();
  cUlpNode* ParseFunctionDefinition(cUlpSymbol* name, const cPosition& at);
  bool ParseType();
  // The declarator list after the type; a first name already read comes defined.
  cUlpNode* ParseDeclarators(cUlpSymbol* first, const cPosition& firstAt);
  cUlpNode* ParseDeclarator(cUlpSymbol* entry, const cPosition& at);
  cUlpNode* ParseEnum();
  // Defines the declared name in the innermost scope and passes it.
  cUlpSymbol* DeclareName(uint16_t kind);
  // The kind of a declared variable: an array when the token after its name is "[".
  uint16_t DeclaratorKind() const;
  void ParseDirective();

  // ---- Statements ----
  cUlpNode* ParseStatement(bool topLevel = false);
  cUlpNode* ParseTypedItem(const cPosition& at, bool isVoid, bool topLevel);
  cUlpNode* ParseParenthesisStart(bool topLevel);
  cUlpNode* ParseStatementList(bool inSwitch);
  cUlpNode* ParseCompound();
  cUlpNode* ParseDeclarationStatement(bool topLevel);
  cUlpNode* ParseIf();
  cUlpNode* ParseSwitch();
  cUlpNode* ParseWhile();
  cUlpNode* ParseDo();
  cUlpNode* ParseFor();
  cUlpNode* ParseJump();
  cUlpNode* ParseExit();
  cUlpNode* ParseLoopBody();
  // The parenthesised condition of if, while and do-while.
  cUlpNode* ParseCondition();
  cUlpNode* ParseRootStatement();

  // ---- Expressions ----
  cUlpNode* ParseExpression();
  cUlpNode* ParseAssignment();
  cUlpNode* ParseConditional();
  cUlpNode* ParseBinary(int minimum);
  cUlpNode* ParseUnary();
  cUlpNode* ParsePrimary();
  cUlpNode* ParseVariablePrimary(int prefix, const cPosition& at);
  cUlpNode* ParseNamePrimary(cUlpSymbol* name, int prefix, const cPosition& at, bool canAssign);
  cUlpNode* ParseMemberChain(cUlpNode* reference, int objectType, const cPosition& at);
  cUlpNode* ParseArguments(bool allowWholeArrays);
  cUlpNode* ParseArgument(bool allowWholeArray);
  cUlpNode* ParseBuiltinCall();
  cUlpNode* ParseObjectBuiltinCall();
  QString ParseStringLiteral();

  // ---- Leaf built-ins: strings, sorting, output, files, system, network ----
  cUlpNode* ParseLeafBuiltin();
  cUlpNode* ParseSprintf();
  cUlpNode* ParseSortStatement();
  cUlpNode* ParseOutputStatement();
  // A variable name with an optional index, through which a built-in writes.
  cUlpNode* ParseVariableReference(bool wholeArray);
  // A bare array name.
  cUlpNode* ParseArrayReference();

  // ---- Dialogs ----
  cUlpNode* ParseDialog();
  cUlpNode* ParseDialogStatement();
  cUlpNode* ParseDialogFunction();

  // Both are shared with the scanner and the nodes and outlive the parser. Changes made here, such
  // as an open scope or a raised loop depth, remain after a cStop until UlpParse undoes them.
  cUlpContext& context;
  cUlpSymbolTable& symbols;
  int token = utEnd;
  cUlpTokenValue current;
  cPosition position;
  int serial = 0;
  int nesting = 0;
  // The serial of the token that starts the assignment expression being parsed.
  int assignmentStart = -1;
  // A member loop was parsed as a whole statement inside an expression statement.
  bool loopStatementParsed = false;
  // What a statement parser read before it knew that an expression begins: a type
  // cast's type, or a root test.
  int pendingCast = 0;
  cPosition pendingCastAt;
  // Handed over by ParseParenthesisStart or ParseRootStatement and taken by the next ParsePrimary,
  // which becomes its owner. At most one of pendingCast and pendingPrimary is waiting when an
  // expression starts.
  cUlpNode* pendingPrimary = nullptr;
};

// Builds the complete program before executing anything, then runs the top-level items and after
// them main, if there is one. The return value speaks only for the parse; what happens during the
// run shows in the run flags and the error level.
int cParser::Run()
{
  // Loads the first token, since every method expects one to be current. A program without any
  // token is a syntax error, whereas a lone ";" is accepted and leaves an empty tree.
  Next();
  if (token == utEnd)
    SyntaxError();
  Ptr program;
  while (token != utEnd) {
    Ptr item(ParseTopItem());
    // The usual way a list grows in this parser: the list so far, null at first, is released into
    // MakeUlpSequence and its result becomes the new list. The last argument is false for lists of
    // items and true for a comma expression.
    if (item)
      program.reset(MakeUlpSequence(program.release(), item.release(), false));
  }
  // The start rule: the program runs only when all of it was built without an error.
  Ptr mainCall(context.mainCall);
  // The local pointer now owns the call node. Without clearing the member, the delete in UlpParse
  // would free it a second time.
  context.mainCall = nullptr;
  if (!context.IsCheckOnly() && !context.GetRunFlags()) {
    if (program)
      program->Execute();
    // The flags are tested again because the top-level statements may have exited or failed, and
    // main must not start after that.
    if (mainCall && !context.GetRunFlags()) {
      mainCall->Execute();
      // The value of an int main becomes the error level: 3 sets level 3 and raises urExit, 0 sets
      // level 0 and raises nothing. An error or a cancelled run leaves no value worth reading.
      if (mainCall->GetType() == utInt && !(context.GetRunFlags() & (urError | urCanceled))) {
        const int level = mainCall->GetInt(false);
        // If exit was called during the run, urExit is already set and the level given there must
        // not be replaced by main's value.
        if (!(context.GetRunFlags() & urExit)) {
          context.SetErrorLevel(level);
          if (level != 0)
            context.SetRunFlags(urExit);
        }
      }
    }
  }
  return 0;
}

uint16_t cParser::DeclaratorKind() const
{
  // Must be called when the name has been passed, because the token behind it makes the
  // difference. In "int a, b[];" the comma behind a gives a plain variable and the bracket behind
  // b gives an array.
  const uint8_t type = static_cast<uint8_t>(context.declarationType & 0x7f);
  return MakeUlpKind(type, token == '[' ? ufVariable | ufArray : ufVariable);
}

cUlpSymbol* cParser::DeclareName(uint16_t kind)
{
  Q_UNUSED(kind);
  // Names that are already known are accepted as well, so an inner scope can declare a variable
  // that hides an outer one.
  if (token != utNewName && token != utVariableName && token != utFunctionName)
    SyntaxError();
  // Copied before Next replaces the current value. The new symbol is defined once the following
  // token is read, which is harmless to lookup because a valid declaration has punctuation there,
  // not a name.
  const QByteArray name = current.symbol ? current.symbol->name : QByteArray();
  Next();
  return symbols.Define(name, kind == 0 ? DeclaratorKind() : kind);
}

// Stops on the last token of the type instead of passing it, and the caller calls Next. A loop of
// parameters or a function definition can thus open its scope or note the type before the declared
// name is scanned.
bool cParser::ParseType()
{
  // Sets the declaration type; the token is the type's last one.
  switch (token) {
  case kwChar:
  case kwInt:
  case kwReal:
  case kwString:
    context.declarationType = token == kwChar ? utChar : token == kwInt ? utInt : token == kwReal ? utReal : utString;
    // Written for every type, not just for numeric strings, so that the setting of an earlier
    // declaration does not carry over to this one.
    context.numericDeclaration = false;
    return true;
  case kwNumeric:
    Next();
    Require(kwString);
    context.declarationType = utString;
    context.numericDeclaration = true;
    return true;
  case utObjectTypeName:
    context.declarationType = current.intValue;
    context.numericDeclaration = false;
    return true;
  // The form "(char*)" is another spelling of string. Inside these parentheses nothing else is
  // accepted.
  case '(':
    Next();
    Expect(kwChar);
    Expect('*');
    Require(')');
    context.declarationType = utString;
    context.numericDeclaration = false;
    return true;
  default:
    SyntaxError();
  }
}

cUlpNode* cParser::ParseTopItem()
{
  return ParseStatement(true);
}

// Starts at the declared name, with the type already stored in the context. One token more tells a
// function from a variable: "(" means a function, which is allowed at the top level only, and
// anything else starts a declarator list. That list cannot have the type void.
cUlpNode* cParser::ParseTypedItem(const cPosition& at, bool isVoid, bool topLevel)
{
  if (token != utNewName && token != utVariableName && token != utFunctionName)
    SyntaxError();
  const QByteArray name = current.symbol ? current.symbol->name : QByteArray();
  const cPosition nameAt = position;
  Next();
  if (topLevel && token == '(') {
    context.returnType = isVoid ? utVoid : context.declarationType & 0x7f;
    // The function is defined before its parameters and body are read, so the body can call the
    // function itself.
    cUlpSymbol* entry = symbols.Define(name, MakeUlpKind(static_cast<uint8_t>(context.returnType), ufFunction));
    return ParseFunctionDefinition(entry, at);
  }
  if (isVoid)
    SyntaxError();
  // Defined before the initialiser is scanned. A use of the same name inside the initialiser
  // therefore refers to the new variable.
  cUlpSymbol* first = symbols.Define(name, DeclaratorKind());
  Ptr list(ParseDeclarators(first, nameAt));
  Expect(';');
  return list.release();
}

cUlpNode* cParser::ParseParenthesisStart(bool topLevel)
{
  // "(" begins an expression, or the type "(char*)" of a declaration.
  const cPosition at = position;
  Next();
  if (token == kwChar) {
    const cPosition charAt = position;
    Next();
    if (token == '*') {
      Next();
      Require(')');
      context.declarationType = utString;
      context.numericDeclaration = false;
      Next();
      return ParseTypedItem(at, false, topLevel);
    }
    // The word char has been consumed and turned out to be a cast, as in "(char(n) + 1) * 2;".
    // ParsePrimary picks it up from here and continues at the "(" of the cast.
    pendingCast = kwChar;
    pendingCastAt = charAt;
  }
  Ptr inner(ParseExpression());
  Expect(')');
  // The closed parenthesis may be just the first operand. For "(a + b) * c;" the node of a + b
  // waits here, the second ParseExpression takes it as its leftmost primary and goes on with "*
  // c".
  pendingPrimary = inner.release();
  Ptr expression(ParseExpression());
  Expect(';');
  return expression.release();
}

// Enters at the "(" behind the name with the return type in the context. The scope is opened
// before Expect reads the first parameter token and closed before Next passes the final "}", so
// the parameters are visible in exactly that stretch.
cUlpNode* cParser::ParseFunctionDefinition(cUlpSymbol* name, const cPosition& at)
{
  // The function's scope holds its parameters and the outermost names of its body.
  symbols.PushScope();
  ++context.functionDepth;
  const int returnType = context.returnType;
  Expect('(');
  Ptr parameters;
  if (token == kwVoid) {
    Next();
  } else if (token != ')') {
    // Each parameter needs its own type. The list is either empty, the single word void or one or
    // more typed names; array parameters are not accepted, as "[" matches neither "," nor ")".
    for (;;) {
      const cPosition parameterAt = position;
      if (!IsBasicTypeToken(token) && token != utObjectTypeName && token != '(')
        SyntaxError();
      ParseType();
      Next();
      const uint8_t type = static_cast<uint8_t>(context.declarationType & 0x7f);
      cUlpSymbol* entry = DeclareName(MakeUlpKind(type, ufVariable));
      Ptr parameter(Make<cUlpVariableInit>(parameterAt, entry, nullptr));
      parameters.reset(MakeUlpSequence(parameters.release(), parameter.release(), false));
      if (token != ',')
        break;
      Next();
    }
  }
  Expect(')');
  Require('{');
  context.returnType = returnType;
  // Built while "{" is still the current token, so the definition exists before any name of the
  // body is scanned. SetBody adds the statements once they are parsed.
  std::unique_ptr<cUlpFunctionDefinition> definition(
      Make<cUlpFunctionDefinition>(at, name, parameters.release()));
  Next();
  Ptr body(ParseStatementList(false));
  Require('}');
  definition->SetBody(body.release());
  // The call node is prepared without arguments and merely stored. The context owns it until Run
  // takes it over or, after an early stop, UlpParse deletes it.
  if (name && name->name == "main") {
    context.mainCall = Make<cUlpFunction>(at, name, nullptr);
  }
  symbols.PopScope();
  --context.functionDepth;
  Next();
  return definition.release();
}

// Handles what follows the name. Arrays take empty brackets and optionally a braced list with at
// least one element; a scalar takes one value. The values go through ParseConditional, so a comma
// separates elements or declarators and does not form a comma expression.
cUlpNode* cParser::ParseDeclarator(cUlpSymbol* entry, const cPosition& at)
{
  if (token == '[') {
    Next();
    Expect(']');
    Ptr initializers;
    if (token == '=') {
      Next();
      Expect('{');
      for (;;) {
        Ptr element(ParseConditional());
        initializers.reset(MakeUlpSequence(initializers.release(), element.release(), false));
        if (token != ',')
          break;
        Next();
      }
      Expect('}');
    }
    return Make<cUlpArrayVariableInit>(at, entry, initializers.release());
  }
  Ptr initializer;
  if (token == '=') {
    Next();
    initializer.reset(ParseConditional());
  }
  return Make<cUlpVariableInit>(at, entry, initializer.release());
}

// The first name may arrive already defined, because ParseTypedItem had to read past it to rule
// out a function. For the following names entry is null and the loop reads and defines them
// itself, each with its own scalar or array kind.
cUlpNode* cParser::ParseDeclarators(cUlpSymbol* first, const cPosition& firstAt)
{
  Ptr list;
  cUlpSymbol* entry = first;
  cPosition at = firstAt;
  for (;;) {
    if (!entry) {
      at = position;
      if (token != utNewName && token != utVariableName && token != utFunctionName)
        SyntaxError();
      const QByteArray name = current.symbol ? current.symbol->name : QByteArray();
      Next();
      entry = symbols.Define(name, DeclaratorKind());
    }
    Ptr declarator(ParseDeclarator(entry, at));
    list.reset(MakeUlpSequence(list.release(), declarator.release(), false));
    entry = nullptr;
    if (token != ',')
      break;
    Next();
  }
  return list.release();
}

// Counting restarts at 0 for each enum, and the constants are built in source order. A ";" behind
// the closing brace is not consumed here: ParseStatement reads it next as an empty statement.
cUlpNode* cParser::ParseEnum()
{
  Next();
  Expect('{');
  context.enumValue = 0;
  Ptr list;
  for (;;) {
    const cPosition at = position;
    cUlpSymbol* entry = DeclareName(MakeUlpKind(utInt, ufConstant));
    Ptr value;
    if (token == '=') {
      Next();
      value.reset(ParseConditional());
    }
    Ptr constant(Make<cUlpConstantInit>(at, entry, value.release()));
    list.reset(MakeUlpSequence(list.release(), constant.release(), false));
    if (token != ',')
      break;
    Next();
  }
  Expect('}');
  return list.release();
}

// Serves the top level, blocks and the head of a for loop. Apart from an enum it consumes the
// final ";" itself, and ParseFor depends on that.
cUlpNode* cParser::ParseDeclarationStatement(bool topLevel)
{
  if (token == kwEnum)
    return ParseEnum();
  const cPosition at = position;
  const int typeToken = token;
  const bool isVoid = token == kwVoid;
  if (!isVoid)
    ParseType();
  Next();
  if (token == '(' && (typeToken == kwChar || typeToken == kwInt || typeToken == kwReal || typeToken == kwString)) {
    // int(...) at the start of a statement is a type cast.
    pendingCast = typeToken;
    pendingCastAt = at;
    Ptr expression(ParseExpression());
    Expect(';');
    return expression.release();
  }
  return ParseTypedItem(at, isVoid, topLevel);
}

void cParser::ParseDirective()
{
  if (token == utRequireDirective) {
    Next();
    if (token != utRealConst)
      SyntaxError();
    // The number packs three parts into its decimals: 2.0304 gives major 2, minor 3 and patch 4,
    // and 2 * 65536 + 3 * 256 + 4 = 131844. Half a unit of the fourth decimal is added first,
    // because a literal stored slightly below its decimal value would otherwise truncate to the
    // next lower part.
    const double g = current.realValue + 0.00005;
    const int major = static_cast<int>(g);
    const double f = (g - major) * 100;
    const int minor = static_cast<int>(f);
    const int patch = static_cast<int>((f - minor) * 100);
    const uint32_t version = static_cast<uint32_t>(major * 65536 + minor * 256 + patch);
    // A program that asks for a newer version ends the parse at once with result 0. The caller
    // learns the reason from the required version stored in the context.
    if (version > static_cast<uint32_t>(UlpOwnVersion)) {
      context.SetRequiredVersion(version);
      throw cStop{0};
    }
    Next();
    return;
  }
  const cPosition at = position;
  // Only the main file's usage counts; an included file's is read past.
  const bool mainFile = context.GetIncludeDepth() == 0;
  Next();
  QStringList texts;
  for (;;) {
    if (token != utStringConst)
      SyntaxError();
    texts << ParseStringLiteral();
    if (token != ',')
      break;
    Next();
  }
  if (mainFile)
    delete Make<cUlpDirectiveUsage>(at, texts);
  if (context.IsCheckOnly())
    throw cStop{0};
}

// ---------------------------------------------------------------------------------
// Statements

cUlpNode* cParser::ParseStatement(bool topLevel)
{
  cNesting guard(*this);
  switch (token) {
  case '(':
    return ParseParenthesisStart(topLevel);
  case '{':
    return ParseCompound();
  case ';':
    Next();
    return nullptr;
  case kwIf:
    return ParseIf();
  case kwSwitch:
    return ParseSwitch();
  case kwWhile:
    return ParseWhile();
  case kwDo:
    return ParseDo();
  case kwFor:
    return ParseFor();
  case kwBreak:
  case kwContinue:
  case kwReturn:
    return ParseJump();
  case kwExit:
    return ParseExit();
  case kwEnum:
  case kwChar:
  case kwInt:
  case kwReal:
  case kwString:
  case kwNumeric:
  case utObjectTypeName:
    return ParseDeclarationStatement(topLevel);
  case kwVoid:
    if (!topLevel)
      SyntaxError();
    return ParseDeclarationStatement(true);
  case utUsageDirective:
  case utRequireDirective:
    ParseDirective();
    return nullptr;
  case kwSort:
    return ParseSortStatement();
  case kwOutput:
    return ParseOutputStatement();
  default:
    break;
  }
  if (IsDialogStatement(token))
    return ParseDialogStatement();
  if (IsRootName(token))
    return ParseRootStatement();
  // Cleared first because an earlier expression may have left it set. After a member loop such as
  // "B.elements(E) { }" there is no ";" to expect, since the loop's body has already ended the
  // statement.
  loopStatementParsed = false;
  Ptr expression(ParseExpression());
  if (loopStatementParsed) {
    loopStatementParsed = false;
    return expression.release();
  }
  Expect(';');
  return expression.release();
}

// Stops in front of the closing token and leaves its check to the caller, so a missing "}" at the
// end of the program is reported there. The words case and default end the list only directly
// inside a switch; in a nested block they are a syntax error.
cUlpNode* cParser::ParseStatementList(bool inSwitch)
{
  Ptr list;
  while (token != '}' && token != utEnd && !(inSwitch && (token == kwCase || token == kwDefault))) {
    Ptr statement(ParseStatement());
    if (statement)
      list.reset(MakeUlpSequence(list.release(), statement.release(), false));
  }
  return list.release();
}

cUlpNode* cParser::ParseCompound()
{
  Require('{');
  // Opened while "{" is current and closed while "}" is current. The first name inside is thus
  // scanned with the new scope in place, and the first name behind it with the scope gone.
  symbols.PushScope();
  Next();
  Ptr list(ParseStatementList(false));
  Require('}');
  symbols.PopScope();
  Next();
  return list.release();
}

cUlpNode* cParser::ParseIf()
{
  const cPosition at = position;
  Next();
  Ptr condition(ParseCondition());
  Ptr whenTrue(ParseStatement());
  Ptr whenFalse;
  // The innermost open if sees the else first and takes it. In "if (a) if (b) x; else y;" the else
  // belongs to "if (b)".
  if (token == kwElse) {
    Next();
    whenFalse.reset(ParseStatement());
  }
  return Make<cUlpIfElse>(at, condition.release(), whenTrue.release(), whenFalse.release());
}

cUlpNode* cParser::ParseSwitch()
{
  const cPosition at = position;
  Next();
  Expect('(');
  Ptr expression(ParseExpression());
  Require(')');
  ++context.switchDepth;
  // One scope covers the whole switch, so a variable declared under one case is also visible in
  // the cases that follow it.
  symbols.PushScope();
  Next();
  Expect('{');
  Ptr cases;
  // The first token in the braces must be case or default, and at least one group is required. A
  // default group is a cUlpCase whose value is null.
  while (token == kwCase || token == kwDefault) {
    const cPosition caseAt = position;
    Ptr value;
    if (token == kwCase) {
      Next();
      // A conditional expression stops at the ":" that ends the label, because its own ":" is
      // consumed together with a "?".
      value.reset(ParseConditional());
    } else {
      Next();
    }
    Expect(':');
    Ptr statements(ParseStatementList(true));
    Ptr one(Make<cUlpCase>(caseAt, value.release(), statements.release()));
    cases.reset(MakeUlpSequence(cases.release(), one.release(), false));
  }
  if (!cases)
    SyntaxError();
  Require('}');
  symbols.PopScope();
  --context.switchDepth;
  Next();
  return Make<cUlpSwitch>(at, expression.release(), cases.release());
}

cUlpNode* cParser::ParseLoopBody()
{
  // Raised around the body alone, so the conditions and steps of while, do and for do not count as
  // inside the loop.
  ++context.loopDepth;
  Ptr body(ParseStatement());
  --context.loopDepth;
  return body.release();
}

cUlpNode* cParser::ParseCondition()
{
  Expect('(');
  Ptr condition(ParseExpression());
  Expect(')');
  return condition.release();
}

cUlpNode* cParser::ParseWhile()
{
  const cPosition at = position;
  Next();
  Ptr condition(ParseCondition());
  Ptr body(ParseLoopBody());
  return Make<cUlpWhile>(at, condition.release(), body.release());
}

cUlpNode* cParser::ParseDo()
{
  const cPosition at = position;
  Next();
  Ptr body(ParseLoopBody());
  Expect(kwWhile);
  Ptr condition(ParseCondition());
  Expect(';');
  return Make<cUlpDoWhile>(at, condition.release(), body.release());
}

cUlpNode* cParser::ParseFor()
{
  const cPosition at = position;
  Next();
  Expect('(');
  Ptr initialization;
  Ptr condition;
  Ptr step;
  if (IsBasicTypeToken(token) || token == utObjectTypeName || token == kwEnum) {
    // The declaration form: its variables belong to the enclosing scope.
    initialization.reset(ParseDeclarationStatement(false));
    if (token != ';')
      condition.reset(ParseExpression());
    Expect(';');
    if (token != ')')
      step.reset(ParseExpression());
  } else {
    if (token != ';')
      initialization.reset(ParseExpression());
    Expect(';');
    if (token != ';')
      condition.reset(ParseExpression());
    Expect(';');
    if (token != ')')
      step.reset(ParseExpression());
  }
  Expect(')');
  Ptr body(ParseLoopBody());
  return Make<cUlpFor>(at, initialization.release(), condition.release(), step.release(), body.release());
}

cUlpNode* cParser::ParseJump()
{
  const cPosition at = position;
  const int keyword = token;
  Next();
  Ptr value;
  // Only return may carry a value. After break or continue anything but ";" is a syntax error.
  if (keyword == kwReturn && token != ';')
    value.reset(ParseExpression());
  Expect(';');
  const int kind = keyword == kwBreak ? ujBreak : keyword == kwContinue ? ujContinue : ujReturn;
  return Make<cUlpJumpStatement>(at, kind, value.release());
}

cUlpNode* cParser::ParseExit()
{
  const cPosition at = position;
  Next();
  Expect('(');
  Ptr argument(ParseConditional());
  Expect(')');
  Expect(';');
  return Make<cUlpExit>(at, argument.release());
}

// A root keyword at the start of a statement is one of two things. With "(" it is a root statement
// that binds a variable for its body, as in "board(B) { }"; otherwise it is a root test that
// begins an expression.
cUlpNode* cParser::ParseRootStatement()
{
  const cPosition at = position;
  bool project = false;
  if (token == kwProject) {
    project = true;
    Next();
    Expect('.');
    if (token != kwBoard && token != kwSchematic)
      SyntaxError();
  }
  // Written for every root, with false for a bare one, so that the prefix of an earlier root does
  // not stick.
  context.projectPrefix = project;
  const int root = token;
  const QString name = symbols.GetKeywordName(root);
  Next();
  Q_UNUSED(name);
  if (token != '(') {
    // A root test inside an expression statement.
    Ptr test(Make<cUlpRootTest>(at, RootType(root)));
    // The test is the leftmost operand of an expression whose first token is already consumed.
    // ParseExpression finds it here and continues with whatever operator follows.
    pendingPrimary = test.release();
    Ptr expression(ParseExpression());
    Expect(';');
    return expression.release();
  }
  // The current token is "(", so the variable name behind it is read with the new scope already
  // open.
  symbols.PushScope();
  const int type = RootType(root);
  context.declarationType = type;
  Next();
  const cPosition nameAt = position;
  cUlpSymbol* entry = DeclareName(MakeUlpKind(static_cast<uint8_t>(type), ufVariable));
  // The variable's initialiser holds the reference that the root binds when it runs.
  cUlpNode* holder = Make<cUlpNode>(nameAt, MakeUlpKind(static_cast<uint8_t>(type), 0));
  Ptr declaration(Make<cUlpVariableInit>(nameAt, entry, holder));
  Expect(')');
  Ptr body(ParseStatement());
  // The body may be any statement, and ParseStatement has read the token behind it while the root
  // variable was still in view. Closing the scope before that token, as ParseCompound does, is not
  // possible here.
  PopScopeBehindToken();
  return Make<cUlpRootObject>(at, type, declaration.release(), holder, body.release());
}

// ---------------------------------------------------------------------------------
// Expressions

cUlpNode* cParser::ParseExpression()
{
  const cPosition at = position;
  Ptr first(ParseAssignment());
  if (token != ',')
    return first.release();
  Ptr list(Make<cUlpSequence>(at, first.release(), true));
  while (token == ',') {
    Next();
    Ptr item(ParseAssignment());
    static_cast<cUlpSequence*>(list.get())->Append(item.release());
  }
  return list.release();
}

cUlpNode* cParser::ParseAssignment()
{
  cNesting guard(*this);
  // Notes which token starts this assignment and restores the outer note afterwards. An assignment
  // is accepted only for a variable that begins here: "a = 1" qualifies, but in "a + b = 1" the b
  // has a later serial, the "=" remains unread and the statement fails.
  const int saved = assignmentStart;
  assignmentStart = serial;
  Ptr node(ParseConditional());
  assignmentStart = saved;
  return node.release();
}

cUlpNode* cParser::ParseConditional()
{
  const cPosition at = position;
  Ptr condition(ParseBinary(1));
  if (token != '?')
    return condition.release();
  Next();
  // The middle part may be a full expression because the ":" closes it. The last part recurses
  // into ParseConditional, so "a ? b : c ? d : e" groups as a ? b : (c ? d : e).
  Ptr first(ParseExpression());
  Expect(':');
  Ptr second(ParseConditional());
  return Make<cUlpTernaryExpr>(at, condition.release(), first.release(), second.release());
}

cUlpNode* cParser::ParseBinary(int minimum)
{
  const cPosition at = position;
  Ptr left(ParseUnary());
  for (;;) {
    const int op = token;
    const int precedence = Precedence(op);
    if (precedence < minimum || precedence == 0)
      break;
    Next();
    // Asking for a higher precedence on the right makes equal operators group to the left. In "a -
    // b - c" the right side is parsed with minimum 10 and returns just b, then the loop combines a
    // - b with c.
    Ptr right(ParseBinary(precedence + 1));
    left.reset(Make<cUlpBinaryExpr>(at, left.release(), op, right.release()));
  }
  return left.release();
}

cUlpNode* cParser::ParseUnary()
{
  // A pending cast or primary comes before the current token in the source. If it were not taken
  // first, a following "-" would be read as a sign instead of a subtraction.
  if (pendingPrimary || pendingCast)
    return ParsePrimary();
  if (token == '-' || token == '+' || token == '~' || token == '!') {
    const cPosition at = position;
    const int op = token;
    Next();
    // The operand is a primary, so a sign binds tighter than any binary operator: -a * b is (-a) *
    // b. Two prefix operators in a row need parentheses, as in -(!a).
    Ptr operand(ParsePrimary());
    return Make<cUlpUnaryExpr>(at, op, operand.release());
  }
  return ParsePrimary();
}

QString cParser::ParseStringLiteral()
{
  QString text;
  // Neighbouring literals form one string, so "ab" "cd" yields abcd. Each piece is decoded on its
  // own before it is appended.
  while (token == utStringConst) {
    text += DecodeUlpText(current.text);
    Next();
  }
  return text;
}

cUlpNode* cParser::ParsePrimary()
{
  const cPosition at = position;
  if (pendingPrimary) {
    Ptr node(pendingPrimary);
    // Cleared before anything else is parsed, because the primaries of an index or a loop body
    // further along the chain would otherwise take the same node again.
    pendingPrimary = nullptr;
    return ParseMemberChain(node.release(), 0, at);
  }
  if (pendingCast) {
    // The type was read by the statement parser; "(" follows.
    const int typeToken = pendingCast;
    const cPosition castAt = pendingCastAt;
    // Must be reset before the operand is parsed, since the operand runs through ParseUnary as
    // well and would find the same cast waiting.
    pendingCast = 0;
    const uint8_t type = typeToken == kwChar ? utChar : typeToken == kwInt ? utInt : typeToken == kwReal ? utReal : utString;
    Expect('(');
    Ptr operand(ParseAssignment());
    Expect(')');
    return Make<cUlpTypeCast>(castAt, type, operand.release());
  }
  switch (token) {
  case utIntConst: {
    const int v = current.intValue;
    Next();
    return Make<cUlpLiteralInt>(at, v);
  }
  case utRealConst: {
    const double v = current.realValue;
    Next();
    return Make<cUlpLiteralReal>(at, v);
  }
  case utStringConst: {
    const QString text = ParseStringLiteral();
    return Make<cUlpLiteralString>(at, text);
  }
  case '(': {
    Next();
    Ptr inner(ParseExpression());
    Expect(')');
    return inner.release();
  }
  case kwChar:
  case kwInt:
  case kwReal:
  case kwString:
  case kwNumeric: {
    uint8_t type = token == kwChar ? utChar : token == kwInt ? utInt : token == kwReal ? utReal : utString;
    // A "numeric string" cast needs both words and gives the same cast node type as string alone.
    if (token == kwNumeric) {
      Next();
      Require(kwString);
      type = utString;
    }
    Next();
    Expect('(');
    Ptr operand(ParseAssignment());
    Expect(')');
    return Make<cUlpTypeCast>(at, type, operand.release());
  }
  case utIncrement:
  case utDecrement: {
    const int op = token;
    Next();
    // The operator is consumed and passed on as a prefix, while the node keeps the position of the
    // operator.
    return ParseVariablePrimary(op, at);
  }
  case utNewName:
  case utVariableName:
    return ParseVariablePrimary(0, at);
  case utFunctionName: {
    // Saved before Next, because the symbol is part of the current token's value and is gone with
    // the next token.
    cUlpSymbol* name = current.symbol;
    Next();
    Expect('(');
    Ptr arguments;
    if (token != ')')
      arguments.reset(ParseArguments(false));
    Expect(')');
    return Make<cUlpFunction>(at, name, arguments.release());
  }
  default:
    break;
  }
  if (IsRootName(token)) {
    bool project = false;
    if (token == kwProject) {
      project = true;
      Next();
      Expect('.');
      if (token != kwBoard && token != kwSchematic)
        SyntaxError();
    }
    context.projectPrefix = project;
    const int type = RootType(token);
    Next();
    return ParseMemberChain(Make<cUlpRootTest>(at, type), 0, at);
  }
  // The order of these tests matters. IsBuiltinCall accepts nearly any keyword in its range, so
  // keywords with a parser of their own have to be recognised before it.
  if (IsObjectBuiltin(token))
    return ParseObjectBuiltinCall();
  if (token == kwDlgDialog)
    return ParseDialog();
  if (IsDialogFunction(token))
    return ParseDialogFunction();
  if (IsBuiltinCall(token))
    return ParseBuiltinCall();
  SyntaxError();
}

// The unit conversions and the group built-ins: one object or unit argument each, and
// the flags of setgroup.
cUlpNode* cParser::ParseObjectBuiltinCall()
{
  const cPosition at = position;
  const int keyword = token;
  Next();
  Expect('(');
  Ptr first(ParseArgument(false));
  Ptr second;
  const bool group = keyword == kwIngroup || keyword == kwSetgroup || keyword == kwClrgroup;
  if (group && token == ',') {
    Next();
    second.reset(ParseArgument(false));
  }
  Expect(')');
  // Group names are dealt with first because they lie outside the numbering of the conversions.
  // From kwInch2u upwards the conversion goes to internal units, below it goes from them.
  if (group)
    return Make<cUlpObjectAccess>(at, keyword, first.release(), second.release());
  if (keyword >= kwInch2u)
    return Make<cUlpUnitToEU>(at, keyword, first.release());
  return Make<cUlpUnitFromEU>(at, keyword, first.release());
}

// Tries sprintf first, whose first argument is a variable to be written, and then the built-ins
// with a known argument shape. When ParseLeafBuiltin returns null it has not consumed a token, so
// the general call syntax can still start at the keyword.
cUlpNode* cParser::ParseBuiltinCall()
{
  if (token == kwSprintf)
    return ParseSprintf();
  if (cUlpNode* node = ParseLeafBuiltin())
    return node;
  const cPosition at = position;
  const int keyword = token;
  const QString name = symbols.GetKeywordName(keyword);
  Next();
  Expect('(');
  Ptr operands;
  if (token != ')')
    operands.reset(ParseArguments(true));
  Expect(')');
  return Make<cUlpPlaceholder>(at, name, operands.release(), utInt);
}

namespace {

// What the grammar lets a leaf built-in's parentheses hold: the number of arguments
// (maximum -1: a list of any length) and what the first one is (0 an argument, 1 a
// variable reference, 2 an array reference). False for other keywords.
bool LeafShape(int keyword, int* minimum, int* maximum, int* first)
{
  *first = 0;
  // Stores the limits and returns true, so that one return statement per keyword group gives the
  // complete answer. The ranges below depend on the order in which the keywords are numbered.
  auto shape = [&](int low, int high) {
    *minimum = low;
    *maximum = high;
    return true;
  };
  if (keyword >= kwIsalnum && keyword <= kwTolower)
    return shape(1, 1);
  if ((keyword >= kwStrchr && keyword <= kwStrsub && keyword != kwStrxstr) || keyword == kwUrnbase ||
      keyword == kwUrnversion)
    return shape(1, -1);
  if (keyword >= kwAbs && keyword <= kwSqrt)
    return shape(1, 2);
  if (keyword >= kwFilesize && keyword <= kwFilesetext)
    return shape(1, 2);
  if (keyword >= kwT2day && keyword <= kwT2string)
    return shape(1, 2);
  switch (keyword) {
  case kwStrsplit:
    *first = 1;
    return shape(3, 3);
  case kwStrjoin:
    *first = 2;
    return shape(2, 2);
  case kwStrxstr:
    return shape(2, 4);
  case kwLookup:
    *first = 2;
    return shape(2, -1);
  case kwFileglob:
  case kwFileread:
    *first = 1;
    return shape(2, 2);
  case kwNetget:
  case kwNetpost:
  case kwXmlattributes:
  case kwXmlelements:
  case kwXmltags:
    *first = 1;
    return shape(2, -1);
  case kwXmlattribute:
  case kwXmlelement:
  case kwXmltext:
  case kwPrintf:
  case kwDlgFileOpen:
  case kwDlgFileSave:
  case kwDlgDirectory:
    return shape(1, -1);
  case kwFileerror:
  case kwNeterror:
  case kwCountry:
  case kwLanguage:
  case kwVariant:
  case kwTime:
  case kwTimems:
    return shape(0, 0);
  case kwCfgget:
  case kwPalette:
    return shape(1, 2);
  case kwCfgset:
  case kwFdlsignature:
    return shape(2, 2);
  case kwStatus:
  case kwSleep:
  case kwSystem:
  case kwSetvariant:
    return shape(1, 1);
  default:
    return false;
  }
}

} // namespace

cUlpNode* cParser::ParseLeafBuiltin()
{
  int minimum = 0;
  int maximum = -1;
  int first = 0;
  // Null here means "not a leaf built-in". It is returned before any token is passed, and the
  // caller depends on that.
  if (!LeafShape(token, &minimum, &maximum, &first))
    return nullptr;
  const cPosition at = position;
  const int keyword = token;
  Next();
  Expect('(');
  std::unique_ptr<cUlpSequence> list(new cUlpSequence(nullptr, false));
  if (token != ')') {
    for (;;) {
      // The number of arguments read so far is also the index of the coming one. The first may
      // have to be a variable or an array, and the fourth argument of strxstr is a variable
      // reference too.
      const int count = list->GetCount();
      Ptr argument;
      if (count == 0 && first == 1)
        argument.reset(ParseVariableReference(true));
      else if (count == 0 && first == 2)
        argument.reset(ParseArrayReference());
      else if (count == 3 && keyword == kwStrxstr)
        argument.reset(ParseVariableReference(false));
      else if (keyword == kwSystem || keyword == kwSetvariant)
        argument.reset(ParseConditional());
      else
        argument.reset(ParseArgument(false));
      list->Append(argument.release());
      if (token != ',')
        break;
      // Checked at the comma, before another argument is parsed. With a maximum of 4, strxstr
      // fails at the comma behind its fourth argument; a maximum of -1 switches the test off.
      if (maximum >= 0 && list->GetCount() >= maximum)
        SyntaxError();
      Next();
    }
  }
  if (list->GetCount() < minimum)
    SyntaxError();
  Expect(')');
  // Sets the node position by hand because the node comes from a factory function, while Make can
  // only call a constructor. The flag has to be cleared on both ways out, just as in Make.
  context.hasNodePosition = true;
  context.nodeFile = at.file;
  context.nodeLine = at.line;
  context.nodeColumn = at.column;
  cUlpNode* node = nullptr;
  try {
    node = MakeUlpLeafBuiltin(keyword, list.release());
  } catch (...) {
    context.hasNodePosition = false;
    throw;
  }
  context.hasNodePosition = false;
  return node;
}

cUlpNode* cParser::ParseSprintf()
{
  const cPosition at = position;
  Next();
  Expect('(');
  // The target must be a declared variable, optionally with an index. An unknown name stops the
  // parse here, whereas in an ordinary expression it is reported and parsing goes on.
  if (token != utVariableName)
    SyntaxError();
  cUlpSymbol* name = current.symbol;
  Next();
  Ptr index;
  if (token == '[') {
    Next();
    index.reset(ParseExpression());
    Expect(']');
  }
  Expect(',');
  std::unique_ptr<cUlpSequence> list(new cUlpSequence(nullptr, false));
  for (;;) {
    Ptr argument(ParseArgument(false));
    list->Append(argument.release());
    if (token != ',')
      break;
    Next();
  }
  Expect(')');
  return Make<cUlpPrintf>(at, name, index.release(), list.release());
}

// The list holds the element count first and then one or more arrays, in source order, as in
// "sort(n, a, b);".
cUlpNode* cParser::ParseSortStatement()
{
  const cPosition at = position;
  Next();
  Expect('(');
  std::unique_ptr<cUlpSequence> list(new cUlpSequence(nullptr, false));
  Ptr count(ParseConditional());
  list->Append(count.release());
  Expect(',');
  for (;;) {
    Ptr array(ParseArrayReference());
    list->Append(array.release());
    if (token != ',')
      break;
    Next();
  }
  Expect(')');
  Expect(';');
  return Make<cUlpSort>(at, list.release());
}

cUlpNode* cParser::ParseOutputStatement()
{
  const cPosition at = position;
  Next();
  Expect('(');
  Ptr name(ParseArgument(false));
  Ptr mode;
  if (token == ',') {
    Next();
    mode.reset(ParseArgument(false));
  }
  Expect(')');
  // The statement that output applies to is parsed like a loop body and brings its own ending, so
  // no ";" is expected after it.
  Ptr statement(ParseStatement());
  return Make<cUlpOutput>(at, name.release(), mode.release(), statement.release());
}

// Used where a built-in needs the variable itself and not its value. New names and function names
// are refused, and wholeArray is passed on to the node unchanged.
cUlpNode* cParser::ParseVariableReference(bool wholeArray)
{
  const cPosition at = position;
  if (token != utVariableName)
    SyntaxError();
  cUlpSymbol* name = current.symbol;
  Next();
  Ptr index;
  if (token == '[') {
    Next();
    index.reset(ParseExpression());
    Expect(']');
  }
  return Make<cUlpVarRef>(at, name, index.release(), wholeArray);
}

cUlpNode* cParser::ParseArrayReference()
{
  const cPosition at = position;
  if (token != utVariableName)
    SyntaxError();
  cUlpSymbol* name = current.symbol;
  Next();
  return Make<cUlpReference>(at, name);
}

cUlpNode* cParser::ParseVariablePrimary(int prefix, const cPosition& at)
{
  // Worked out before Next, as the serial moves on with every token. A variable behind "++" or
  // "--" cannot be assigned to.
  const bool canAssign = prefix == 0 && serial == assignmentStart;
  if (token == utNewName) {
    // An undeclared name: reported, and 0 goes on in its place.
    const QString name = current.symbol ? QString::fromLatin1(current.symbol->name) : QString();
    // The literal 0 keeps the tree complete, so parsing continues and further errors can be
    // reported in the same pass.
    ReportAt(TR("Unknown identifier '%1'").arg(name), position);
    Next();
    return Make<cUlpLiteralInt>(at, 0);
  }
  if (token != utVariableName)
    SyntaxError();
  cUlpSymbol* name = current.symbol;
  Next();
  return ParseNamePrimary(name, prefix, at, canAssign);
}

// Decides by the tokens behind the name what kind of access it is: none, one or two indexes, each
// of them read, assigned, incremented or followed by a member. With one index the symbol's kind
// then separates an array element from a character of a string.
cUlpNode* cParser::ParseNamePrimary(cUlpSymbol* name, int prefix, const cPosition& at, bool canAssign)
{
  const cUlpNode* definition = name ? name->value.node : nullptr;
  const QString text = name ? QString::fromLatin1(name->name) : QString();
  const bool isArray = name && (name->flags & ufArray);
  const bool isString = name && name->code == utString && !isArray;
  if (token != '[') {
    if (token == '.' && !prefix) {
      Ptr reference(Make<cUlpVariable>(at, name));
      return ParseMemberChain(reference.release(), name ? name->code : 0, at);
    }
    if (prefix)
      return Make<cUlpIncDec>(at, name, prefix, false);
    if (token == utIncrement || token == utDecrement) {
      const int op = token;
      Next();
      return Make<cUlpIncDec>(at, name, op, true);
    }
    if (canAssign && IsAssignOperator(token)) {
      const int op = token;
      Next();
      // A plain variable takes a whole assignment as its source, so "a = b = 1" assigns from right
      // to left. The indexed forms further down take a conditional expression, and "a[0] = b = 1"
      // stops at the second "=".
      Ptr source(ParseAssignment());
      return Make<cUlpAssign>(at, name, op, source.release());
    }
    return Make<cUlpVariable>(at, name);
  }
  Q_UNUSED(definition);
  Next();
  Ptr index(ParseExpression());
  Expect(']');
  // Two indexes address one character of a string in an array: the first selects the element, the
  // second the position in its text.
  if (token == '[') {
    Next();
    Ptr second(ParseExpression());
    Expect(']');
    if (prefix)
      return Make<cUlpArrayStringElementIncDec>(at, name, index.release(), second.release(), prefix, false);
    if (token == utIncrement || token == utDecrement) {
      const int op = token;
      Next();
      return Make<cUlpArrayStringElementIncDec>(at, name, index.release(), second.release(), op, true);
    }
    if (canAssign && IsAssignOperator(token)) {
      const int op = token;
      Next();
      Ptr source(ParseConditional());
      return Make<cUlpArrayStringElementAssign>(at, name, index.release(), second.release(), op, source.release());
    }
    return Make<cUlpArrayStringElementVariable>(at, name, index.release(), second.release());
  }
  if (token == '.' && !prefix) {
    if (!isArray) {
      ReportAt(TR("'%1' is not an array").arg(text), at);
      // The member chain is still parsed, with the index as a substitute object of type 0, so that
      // parsing can continue behind it.
      return ParseMemberChain(index.release(), 0, at);
    }
    Ptr reference(Make<cUlpArrayVariable>(at, name, index.release()));
    return ParseMemberChain(reference.release(), name->code, at);
  }
  if (!isArray && !isString) {
    ReportAt(TR("'%1' is neither array nor string").arg(text), at);
    // The message is out, but the operator and a possible source still have to be consumed.
    // Otherwise the leftover tokens would cause a syntax error and end the parse.
    if (token == utIncrement || token == utDecrement)
      Next();
    else if (canAssign && IsAssignOperator(token)) {
      Next();
      Ptr source(ParseConditional());
    }
    return index.release();
  }
  int op = prefix;
  bool postfix = false;
  if (!op && (token == utIncrement || token == utDecrement)) {
    op = token;
    postfix = true;
    Next();
  }
  if (op) {
    if (isArray)
      return Make<cUlpArrayIncDec>(at, name, index.release(), op, postfix);
    return Make<cUlpStringElementIncDec>(at, name, index.release(), op, postfix);
  }
  if (canAssign && IsAssignOperator(token)) {
    const int assignOp = token;
    Next();
    Ptr source(ParseConditional());
    if (isArray)
      return Make<cUlpArrayAssign>(at, name, index.release(), assignOp, source.release());
    return Make<cUlpStringElementAssign>(at, name, index.release(), assignOp, source.release());
  }
  if (isArray)
    return Make<cUlpArrayVariable>(at, name, index.release());
  return Make<cUlpStringElement>(at, name, index.release());
}

// Member access, and member loops.
cUlpNode* cParser::ParseMemberChain(cUlpNode* reference, int objectType, const cPosition& at)
{
  Ptr node(reference);
  while (token == '.') {
    // Tells the scanner which object type the next name belongs to, and must therefore come before
    // Next. After each step the type of the member just read becomes the context for the one
    // behind it.
    symbols.SetMemberContext(objectType);
    Next();
    if (token != utMemberName)
      SyntaxError();
    const int member = current.intValue;
    const QString name = symbols.GetMemberName(member);
    const uint8_t memberType = cUlpSymbolTable::GetMemberType(member);
    Next();
    if (token == '(') {
      // A member loop: name ( variable [, argument] ) statement. A member that is no
      // loop member is built all the same, so that the loop node says what it is.
      symbols.PushScope();
      Next();
      context.declarationType = memberType & 0x7f;
      const cPosition nameAt = position;
      cUlpSymbol* entry = DeclareName(MakeUlpKind(static_cast<uint8_t>(memberType & 0x7f), ufVariable));
      Ptr variable(Make<cUlpVariableInit>(nameAt, entry, nullptr));
      Ptr argument;
      if (token == ',') {
        Next();
        argument.reset(ParseArgument(false));
      }
      Expect(')');
      ++context.loopDepth;
      Ptr body(ParseStatement());
      --context.loopDepth;
      PopScopeBehindToken();
      // Set after the body, not before, because the statements in the body reset this flag
      // themselves. ParseStatement reads it to know that no ";" follows.
      loopStatementParsed = true;
      return Make<cUlpObjectLoop>(at, node.release(), member, variable.release(), argument.release(), body.release());
    }
    Ptr index;
    if (token == '[') {
      Next();
      index.reset(ParseArgument(false));
      Expect(']');
    }
    node.reset(Make<cUlpObjectMember>(at, node.release(), member, index.release()));
    objectType = memberType & 0x7f;
  }
  return node.release();
}

cUlpNode* cParser::ParseArgument(bool allowWholeArray)
{
  // A bare array name is a whole array where built-ins take one.
  if (allowWholeArray && token == utVariableName && current.symbol && (current.symbol->flags & ufArray)) {
    const cPosition at = position;
    cUlpSymbol* name = current.symbol;
    Next();
    // Only a name directly followed by "," or ")" means the whole array. Otherwise the name is
    // already consumed, so the access continues in ParseNamePrimary, without the right to assign.
    if (token == ',' || token == ')')
      return Make<cUlpReference>(at, name);
    return ParseNamePrimary(name, 0, at, false);
  }
  return ParseAssignment();
}

cUlpNode* cParser::ParseArguments(bool allowWholeArrays)
{
  Ptr list;
  for (;;) {
    Ptr argument(ParseArgument(allowWholeArrays));
    list.reset(MakeUlpSequence(list.release(), argument.release(), false));
    if (token != ',')
      break;
    Next();
  }
  return list.release();
}

// ---------------------------------------------------------------------------------
// Dialogs

cUlpNode* cParser::ParseDialog()
{
  // The title is any assignment expression and the body must be a braced block. The node is made
  // between the push and the pop of the dialog nesting, so calls inside the block are kept apart
  // from those of an enclosing dialog or list.
  const cPosition at = position;
  Next();
  Expect('(');
  Ptr title(ParseAssignment());
  Expect(')');
  // The dlgSelectionChanged calls of the block that belong to no list stay untied.
  PushDialogNesting();
  Ptr block(ParseCompound());
  Ptr node(Make<cUlpDialog>(at, title.release(), block.release()));
  PopDialogNesting();
  return node.release();
}

cUlpNode* cParser::ParseDialogStatement()
{
  const cPosition at = position;
  const int keyword = token;
  Next();
  // These layouts have no "(" or treat it in their own way. All other dialog statements share the
  // Expect behind this switch.
  switch (keyword) {
  case kwDlgHBoxLayout:
  case kwDlgVBoxLayout: {
    Ptr body(ParseStatement());
    return Make<cUlpBoxLayout>(at, keyword, body.release(), nullptr);
  }
  case kwDlgGridLayout: {
    Ptr body(ParseStatement());
    return Make<cUlpGridLayout>(at, body.release());
  }
  case kwDlgTabWidget: {
    Ptr index;
    if (token == '(') {
      Next();
      // The optional variable is passed by reference rather than by value, as for the other
      // controls that are tied to a variable.
      index.reset(ParseVariableReference(false));
      Expect(')');
    }
    Ptr block(ParseCompound());
    return Make<cUlpTabWidget>(at, block.release(), index.release());
  }
  case kwDlgCell: {
    Expect('(');
    Ptr arguments(ParseArguments(false));
    Expect(')');
    Ptr body(ParseStatement());
    return Make<cUlpGridCell>(at, arguments.release(), body.release());
  }
  default:
    break;
  }
  Expect('(');
  switch (keyword) {
  case kwDlgGroup:
  case kwDlgTabPage:
  case kwDlgPushButton: {
    Ptr text(ParseAssignment());
    Expect(')');
    Ptr body(ParseStatement());
    // Group, tab page and push button share one syntax, a text and a statement, and differ only in
    // the node that is built.
    if (keyword == kwDlgGroup)
      return Make<cUlpBoxLayout>(at, keyword, body.release(), text.release());
    if (keyword == kwDlgTabPage)
      return Make<cUlpTabPage>(at, text.release(), body.release());
    return Make<cUlpPushButton>(at, text.release(), body.release());
  }
  case kwDlgLabel: {
    Ptr text(ParseAssignment());
    Ptr update;
    if (token == ',') {
      Next();
      update.reset(ParseAssignment());
    }
    Expect(')');
    Expect(';');
    return Make<cUlpLabelNode>(at, text.release(), update.release());
  }
  case kwDlgTextView: {
    Ptr text(ParseAssignment());
    // Without a link variable the view is a simple statement that ends with ";". With one, an
    // action statement follows instead.
    if (token != ',') {
      Expect(')');
      Expect(';');
      return Make<cUlpTextViewNode>(at, text.release(), nullptr, nullptr);
    }
    Next();
    Ptr link(ParseVariableReference(false));
    Expect(')');
    Ptr action(ParseStatement());
    return Make<cUlpTextViewNode>(at, text.release(), link.release(), action.release());
  }
  case kwDlgCheckBox:
  case kwDlgRadioButton: {
    Ptr text(ParseAssignment());
    Expect(',');
    Ptr variable(ParseVariableReference(false));
    Expect(')');
    Ptr action(ParseStatement());
    return Make<cUlpAdjustButton>(at, keyword, text.release(), variable.release(), action.release());
  }
  case kwDlgComboBox: {
    Ptr array(ParseArrayReference());
    Expect(',');
    Ptr variable(ParseVariableReference(false));
    Expect(')');
    Ptr action(ParseStatement());
    return Make<cUlpComboBoxNode>(at, array.release(), variable.release(), action.release());
  }
  case kwDlgListBox:
  case kwDlgListView: {
    Ptr header;
    // A list view differs from a list box by its header in front and by an optional sort variable
    // at the end; both stay null for a list box.
    if (keyword == kwDlgListView) {
      header.reset(ParseAssignment());
      Expect(',');
    }
    Ptr array(ParseArrayReference());
    Expect(',');
    Ptr variable(ParseVariableReference(false));
    Ptr sortVariable;
    if (keyword == kwDlgListView && token == ',') {
      Next();
      sortVariable.reset(ParseVariableReference(false));
    }
    Expect(')');
    // The dlgSelectionChanged calls of the action belong to this list.
    PushDialogNesting();
    Ptr action(ParseStatement());
    // The node must be built before the nesting is popped, while the calls found in the action are
    // still grouped under this list.
    Ptr node(Make<cUlpListNode>(at, header.release(), array.release(), variable.release(), sortVariable.release(),
                                action.release()));
    PopDialogNesting();
    return node.release();
  }
  case kwDlgStringEdit: {
    Ptr variable(ParseVariableReference(false));
    // One argument gives a simple edit field. A second one names the history variable and selects
    // a different node, optionally with a size as third argument.
    if (token != ',') {
      Expect(')');
      return Make<cUlpSimpleEditNode>(at, keyword, variable.release(), nullptr);
    }
    Next();
    Ptr history(ParseVariableReference(true));
    Ptr size;
    if (token == ',') {
      Next();
      size.reset(ParseAssignment());
    }
    Expect(')');
    return Make<cUlpHistoryEditNode>(at, keyword, variable.release(), history.release(), size.release());
  }
  default: {
    // dlgSpinBox, dlgIntEdit, dlgRealEdit and dlgTextEdit.
    Ptr variable(ParseVariableReference(false));
    Ptr arguments;
    if (token == ',') {
      Next();
      arguments.reset(ParseArguments(false));
    }
    Expect(')');
    return Make<cUlpSimpleEditNode>(at, keyword, variable.release(), arguments.release());
  }
  }
}

cUlpNode* cParser::ParseDialogFunction()
{
  const cPosition at = position;
  const int keyword = token;
  Next();
  Expect('(');
  Ptr argument;
  // The number of arguments depends on the function: a list for the message box, an optional value
  // for accept and reject, exactly one for stretch and spacing, and none for the others.
  switch (keyword) {
  case kwDlgMessageBox:
    argument.reset(ParseArguments(false));
    Expect(')');
    return Make<cUlpMessageBox>(at, argument.release());
  case kwDlgSelectionChanged:
    Expect(')');
    return Make<cUlpDlgSelectionChanged>(at);
  case kwDlgAccept:
  case kwDlgReject:
    if (token != ')')
      argument.reset(ParseAssignment());
    break;
  case kwDlgStretch:
  case kwDlgSpacing:
    argument.reset(ParseAssignment());
    break;
  default:
    break;
  }
  Expect(')');
  return Make<cUlpDlgFunction>(at, keyword, argument.release());
}

} // namespace

// Entry point of a parse and, for a normal run, of the execution too, since Run does both. It
// returns 0 after a complete parse or a stop by a directive, 1 for a syntax error or a missing
// context or symbol table, and 2 when the nesting is too deep.
int UlpParse()
{
  cUlpContext* context = GetUlpContext();
  cUlpSymbolTable* symbols = GetUlpSymbolTable();
  if (!context || !symbols)
    return 1;
  // Nesting in the program and in its calls is measured from here, against half the
  // thread's stack.
  const char base = 0;
  context->stackBase = &base;
  rlimit limit{};
  // The figure used when the limit cannot be read or is unlimited: 8 MB, which leaves a budget of
  // 4194304 bytes.
  int64_t stack = 8 << 20;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    stack = static_cast<int64_t>(limit.rlim_cur);
  context->stackBudget = stack / 2;
  context->callDepth = 0;
  // Remembered because a stop may come from deep inside nested blocks whose scopes are still open.
  // Scopes above this level are removed at the end, and those that existed before the call stay.
  const int scopeDepth = symbols->GetScopeDepth();
  int result = 0;
  try {
    cParser parser(*context, *symbols);
    result = parser.Run();
  } catch (const cStop& stop) {
    result = stop.result;
  }
  // Still set only if parsing stopped after main was defined and before Run took the node over.
  delete context->mainCall;
  context->mainCall = nullptr;
  context->currentCall = nullptr;
  // This is the address of a local variable, so it must not remain in the context after the
  // function returns.
  context->stackBase = nullptr;
  context->hasNodePosition = false;
  // A stop skips the decrements in the parse methods, so the depths are set back here for the next
  // parse.
  context->loopDepth = context->switchDepth = context->functionDepth = 0;
  while (symbols->GetScopeDepth() > scopeDepth)
    symbols->PopScope();
  return result;
}
