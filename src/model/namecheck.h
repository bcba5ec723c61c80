// The checks every object name goes through: characters the command language uses to
// separate or qualify words may not appear in names. Also the input validators of
// name, alias and free-text fields.
#pragma once

#include <QString>
#include <QValidator>

// Name check modes: which characters are reserved.
enum eNameCheckMode {
  ncmPlain = 0,        // blank and ";"
  ncmNoColon = 1,      // also ":"
  ncmNoAmpersand = 2,  // also ":" and "&"
};

// True when the name is not empty and holds no reserved character of the mode and no
// control character. With a kind word ("name", "signal", ...) a failure makes a
// message, which goes to `message` when given and to an error box otherwise; with an
// empty kind word the check is silent.
bool IsValidObjectName(const QString& name, const QString& kind, QString* message = nullptr,
                       int mode = ncmPlain);

// True when the text holds a control character (a line break, a tab, ...): names may
// not, whatever the mode.
bool HasControlCharacter(const QString& text);
// The text with each control character replaced by the given one.
QString ReplaceControlCharacters(const QString& text, QChar replacement);
// The text with each control character written as its code ("<U+0009>"), for messages:
// shown as it is, a tab could not be seen and a line break would split the line.
QString ShowControlCharacters(const QString& text);

class oAny;

// The mode a new name of the object is checked with. Modules, and parts, module
// instances and the elements of a board paired with a schematic, reserve "&" as well,
// since their names address gates and instances; nets, and signals whose net exists in
// the partner schematic, reserve ":" since hierarchical net names use it. A name that
// holds ":" itself is checked plainly, so qualified names can be given.
int GetNameCheckMode(oAny* object, const QString& newName);

// Characters that cannot be printed become blanks; such characters at either end are
// cut off. The cursor (a character index) follows the text.
void NormalizePrintable(QString& text, int& position);

// True when the alias validator accepts the name; otherwise an error box says so.
bool CheckAliasName(const QString& name);

class cObjectNameValidator : public QValidator {
public:
  static cObjectNameValidator* Instance();
  State validate(QString& text, int& position) const override;
};

class cAliasNameValidator : public QValidator {
public:
  static cAliasNameValidator* Instance();
  State validate(QString& text, int& position) const override;
};

class cStringPrintableValidator : public QValidator {
public:
  static cStringPrintableValidator* Instance();
  State validate(QString& text, int& position) const override;
};
