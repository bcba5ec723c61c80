// Boolean expressions over numbered terminals: "0 AND (1 OR !2)". The query filters
// split their conditions off and hand the rest, with each condition replaced by its
// index, to this parser; each object then sets the terminals and evaluates the tree.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class BooleanExpression
{
public:
  // bkConstant: "T" or "F"; bkTerminal: a condition's leaf; the rest are inner nodes.
  enum eKind { bkConstant, bkTerminal, bkNot, bkAnd, bkOr };

  // A leaf keeps its token. Only the text "true" starts a terminal true; a constant
  // keeps the value its letter gives it.
  explicit BooleanExpression(eKind kind, const QString& text = QString());

  // AND and OR look at their right side only when the left side does not decide. A
  // "!" negates its operand. The query filters' conditions take a "!" before them into
  // their operators, so what reaches the tree stands before a group.
  bool Evaluate() const;
  // "(%1 AND %2)", "(%1 OR %2)", "!(%1)"; a leaf its text.
  QString ToString() const;

  eKind kind;
  QString text;
  bool value = false;
  // Not owned: the parser owns every node once, and one node may be both operands of
  // a join whose right factor built nothing ("(0 1 AND )" is AND(0, 0)).
  BooleanExpression* left = nullptr;
  BooleanExpression* right = nullptr;
  // Set for the operands of AND and OR; nothing reads them.
  BooleanExpression* parent = nullptr;
  bool isLeftChild = true;
  // Levels below and including this node; bounds the recursion of evaluation.
  int depth = 1;
};

class BooleanExpressionParser
{
public:
  // Blanks go around "!", "(", ")" and then the comparison operators, and the text is
  // split at blanks: a criterion that was never cut out, such as (Foo=1), stays several
  // tokens instead of one.
  void SetText(const QString& text);
  // expression = term { OR term }; term = factor { AND factor }; factor = "T", "F", a
  // number, "!" factor or "(" expression and one more token in place of ")". A token
  // that is none of these builds nothing, and the tree built so far stands in for it.
  // Null when tokens are left over, nothing was built, or an AND, OR or "!" has no
  // operand at all.
  BooleanExpression* Parse();
  // Terminal i takes bit i; terminals without a bit and bits without a terminal are
  // left alone.
  void SetTerminalValues(const std::vector<bool>& values);

  const QStringList& GetTokens() const { return m_tokens; }
  BooleanExpression* GetRoot() const { return m_root; }
  // Entry i is the leaf of condition i.
  const std::vector<BooleanExpression*>& GetTerminals() const { return m_terminals; }

  // Nesting of parentheses and "!" and the height of the tree beyond which a parse
  // fails; far beyond any expression a user writes, well within the stack.
  static constexpr int kMaxDepth = 2048;

private:
  void ParseOrTerm();
  void ParseAndTerm();
  void ParseFactor();
  void Join(BooleanExpression::eKind kind, void (BooleanExpressionParser::*operand)());
  BooleanExpression* Make(BooleanExpression::eKind kind, const QString& text = QString());
  void NextToken();
  bool CurrentIs(const char* word) const;

  QStringList m_tokens;
  int m_position = 0;
  QString m_current;
  // The tree built so far; what a factor that builds nothing leaves in place.
  BooleanExpression* m_tree = nullptr;
  int m_nesting = 0;
  bool m_failed = false;
  BooleanExpression* m_root = nullptr;
  std::vector<std::unique_ptr<BooleanExpression>> m_nodes;
  std::vector<BooleanExpression*> m_terminals;
};
