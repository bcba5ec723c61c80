// The scanner of user programs: turns the text of a program and of the files it
// includes into tokens for the parser. Every name is resolved against the symbol table
// while it is read, so keywords, object type names, variables, functions, members and
// built-in constants reach the parser as distinct tokens; built-in constants come as
// literals. Include directives switch to the included file in place.
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

struct cUlpSymbol;

// Token kinds. Single characters are their own code; everything else counts from 258
// as parser generators do. Keyword tokens must stay below 0x2000: a symbol entry keeps
// a keyword's token in its kind word (high bits in the class byte, low byte as code).
enum eUlpToken : int {
  utEnd = 0,
  utIntConst = 258,
  utRealConst,
  utStringConst,
  utUsageDirective,
  utRequireDirective,
  utNewName,
  utVariableName,
  utFunctionName,
  utMemberName,
  utObjectTypeName,
  // Operators of more than one character ("<" and ">" alone are tokens too).
  utLess,
  utLessEqual,
  utEqual,
  utGreaterEqual,
  utGreater,
  utNotEqual,
  utShiftLeft,
  utShiftRight,
  utAnd,
  utOr,
  utIncrement,
  utDecrement,
  utMultiplyAssign,
  utDivideAssign,
  utModuloAssign,
  utAddAssign,
  utSubtractAssign,
  utShiftLeftAssign,
  utShiftRightAssign,
  utAndAssign,
  utXorAssign,
  utOrAssign,
  // Not produced by the scanner: the operator code with which a type cast asks the
  // value model whether its operand converts.
  utTypeCast,
  // Keywords and built-in names, each its own token; "package" is kwFootprint.
  kwFirst = 0x120,
  kwVoid = kwFirst,
  kwChar,
  kwInt,
  kwReal,
  kwNumeric,
  kwString,
  kwBreak,
  kwContinue,
  kwDo,
  kwElse,
  kwEnum,
  kwFor,
  kwIf,
  kwWhile,
  kwSwitch,
  kwCase,
  kwDefault,
  kwReturn,
  kwOutput,
  kwFileerror,
  kwExit,
  kwSort,
  kwSystem,
  kwCountry,
  kwLanguage,
  kwLookup,
  kwStatus,
  kwPalette,
  kwCfgget,
  kwCfgset,
  kwPrintf,
  kwSprintf,
  kwFilesize,
  kwFiletime,
  kwFiledir,
  kwFilename,
  kwFileext,
  kwFilesetext,
  kwFileglob,
  kwFileread,
  kwFdlsignature,
  kwNeterror,
  kwNetget,
  kwNetpost,
  kwXmlattribute,
  kwXmlattributes,
  kwXmlelement,
  kwXmlelements,
  kwXmltags,
  kwXmltext,
  kwIsalnum,
  kwIsalpha,
  kwIscntrl,
  kwIsdigit,
  kwIsgraph,
  kwIslower,
  kwIsprint,
  kwIspunct,
  kwIsspace,
  kwIsupper,
  kwIsxdigit,
  kwToupper,
  kwTolower,
  kwStrchr,
  kwStrrchr,
  kwStrstr,
  kwStrrstr,
  kwStrxstr,
  kwStrupr,
  kwStrlwr,
  kwStrlen,
  kwStrtol,
  kwStrtod,
  kwStrsub,
  kwStrsplit,
  kwStrjoin,
  kwSleep,
  kwTime,
  kwTimems,
  kwT2day,
  kwT2dayofweek,
  kwT2hour,
  kwT2minute,
  kwT2month,
  kwT2second,
  kwT2year,
  kwT2string,
  kwUrnbase,
  kwUrnversion,
  kwU2inch,
  kwU2mil,
  kwU2mic,
  kwU2mm,
  kwInch2u,
  kwMil2u,
  kwMic2u,
  kwMm2u,
  kwAbs,
  kwMin,
  kwMax,
  kwCeil,
  kwFloor,
  kwRound,
  kwTrunc,
  kwFrac,
  kwSin,
  kwCos,
  kwTan,
  kwAsin,
  kwAcos,
  kwAtan,
  kwExp,
  kwLog,
  kwLog10,
  kwPow,
  kwSqrt,
  kwDlgFileOpen,
  kwDlgFileSave,
  kwDlgDirectory,
  kwDlgMessageBox,
  kwDlgAccept,
  kwDlgReject,
  kwDlgReset,
  kwDlgRedisplay,
  kwDlgSelectionChanged,
  kwDlgCell,
  kwDlgCheckBox,
  kwDlgComboBox,
  kwDlgDialog,
  kwDlgGridLayout,
  kwDlgGroup,
  kwDlgHBoxLayout,
  kwDlgIntEdit,
  kwDlgLabel,
  kwDlgListBox,
  kwDlgListView,
  kwDlgPushButton,
  kwDlgRadioButton,
  kwDlgRealEdit,
  kwDlgSpacing,
  kwDlgSpinBox,
  kwDlgStretch,
  kwDlgStringEdit,
  kwDlgTabPage,
  kwDlgTabWidget,
  kwDlgTextEdit,
  kwDlgTextView,
  kwDlgVBoxLayout,
  kwProject,
  kwBoard,
  kwSchematic,
  kwSheet,
  kwModule,
  kwLibrary,
  kwDeviceset,
  kwFootprint,
  kwSymbol,
  kwIngroup,
  kwClrgroup,
  kwSetgroup,
  kwVariant,
  kwSetvariant,
  kwLast = kwVoid + 161,
};

// The value of the token just scanned, as the parser reads it.
struct cUlpTokenValue {
  int intValue = 0;        // integer and character constants, type codes, keywords
  double realValue = 0;    // real constants
  QByteArray text;         // string constants as read (bytes, not yet decoded)
  cUlpSymbol* symbol = nullptr;  // names
  int line = 0;            // where the token starts
  int column = 0;          // from 1
};
extern cUlpTokenValue UlpTokenValue;

// The next token kind (utEnd at the end of the main file); its value is in
// UlpTokenValue.
int UlpScanAction();
// The token of a name as it reads in the scopes open now (a keyword, member, type,
// constant, program name or new name), its value in UlpTokenValue.
int UlpNameToken(const QByteArray& name);
// Forgets the state of an earlier run; the run context calls it when it makes a main
// file the input.
void ResetUlpScanner();
// The scanner of the current run set aside while another run (a usage request) reads
// its own program, and put back afterwards.
std::shared_ptr<void> SaveUlpScanner();
void RestoreUlpScanner(const std::shared_ptr<void>& saved);
// The run context hands the scanner the bytes of each file it opens (they become the
// input until they end) and takes the file back when it closes it.
void PushUlpScanInput(const QByteArray& bytes);
void PopUlpScanInput();
// The name of a token for messages: the text of an operator or a character token,
// "end of file", or the kind of a constant or name.
QString GetUlpTokenText(int token);

// The text of string and character constants: UTF-8 when the bytes form UTF-8, else
// Latin-1; a zero byte ends the text.
QString DecodeUlpText(const QByteArray& bytes);
