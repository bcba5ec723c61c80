// Boolean expressions over numbered terminals: "0 AND (1 OR !2)". The query filters
// split their conditions off and hand the rest, with each condition replaced by its
// index, to this parser; each object then sets the terminals and evaluates the tree.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class BooleanExpression
{
public:
  enum eKind { bkConstant, bkTerminal, bkNot, bkAnd, bkOr };

  explicit BooleanExpression(eKind kind) : kind(kind) {}

  // AND and OR look at their right side only when the left side does not decide. A
  // "!" passes its operand's value on unchanged: negation is the conditions' business.
  bool Evaluate() const;

  eKind kind;
  bool value = false;
  int index = -1;
  std::unique_ptr<BooleanExpression> left;
  std::unique_ptr<BooleanExpression> right;
};

class BooleanExpressionParser
{
public:
  // Blanks go around "!", "(", ")" and the comparison operators, and the text is split
  // at blanks.
  void SetText(const QString& text);
  // expression = term { OR term }; term = factor { AND factor }; factor = "T", "F", a
  // number, "!" factor or "(" expression ")". Null when tokens are left over or a
  // token is missing.
  BooleanExpression* Parse();
  // Terminal i takes bit i.
  void SetTerminalValues(const std::vector<bool>& values);

  const QStringList& GetTokens() const { return m_tokens; }
  BooleanExpression* GetRoot() const { return m_root.get(); }

private:
  std::unique_ptr<BooleanExpression> ParseExpression();
  std::unique_ptr<BooleanExpression> ParseTerm();
  std::unique_ptr<BooleanExpression> ParseFactor();
  bool AtEnd() const { return m_position >= m_tokens.size(); }
  bool IsWord(const char* word) const;

  QStringList m_tokens;
  int m_position = 0;
  bool m_failed = false;
  std::unique_ptr<BooleanExpression> m_root;
  std::multimap<int, BooleanExpression*> m_terminals;
};
