/*
 * Turns text into a tree of AND, OR and "!" nodes over numbered leaves and evaluates it. SetText()
 * cuts the text into tokens, Parse() builds the tree by recursive descent, and SetTerminalValues()
 * then fills the leaves before each Evaluate(). The parse methods return nothing: they hand over
 * their result in m_tree, leave the next unread token in m_current and report failure through
 * m_failed. The parser owns the nodes, so a tree lives until the next Parse() or the parser's end.
 */
#include "UI/QueryFilter/booleanexpression.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

namespace BooleanExpressionDetail {

// A decimal integer with an optional sign; the index of a condition.
bool ReadIndex(const QString& token, int& index)
{
  // A lone sign is refused, and so is a number too large for an int: "99999999999" passes the
  // digit check but fails in toInt().
  int at = token.startsWith(QLatin1Char('+')) || token.startsWith(QLatin1Char('-')) ? 1 : 0;
  if (at >= token.size())
    return false;
  for (; at < token.size(); ++at)
    if (token.at(at) < QLatin1Char('0') || token.at(at) > QLatin1Char('9'))
      return false;
  bool ok = false;
  index = token.toInt(&ok, 10);
  return ok;
}

} // namespace BooleanExpressionDetail

BooleanExpression::BooleanExpression(eKind kind, const QString& text) : kind(kind), text(text)
{
  value = kind == bkConstant ? text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 : text == QLatin1String("true");
}

// A missing operand makes any inner node false, "!" included. The recursion goes as deep as the
// tree, which Parse() limits to kMaxDepth.
bool BooleanExpression::Evaluate() const
{
  switch (kind) {
  case bkConstant:
  case bkTerminal:
    return value;
  case bkNot:
    return left && !left->Evaluate();
  case bkAnd:
    return left && right && left->Evaluate() && right->Evaluate();
  case bkOr:
    return left && right && (left->Evaluate() || right->Evaluate());
  }
  return false;
}

QString BooleanExpression::ToString() const
{
  switch (kind) {
  case bkConstant:
  case bkTerminal:
    return text;
  case bkNot:
    return QStringLiteral("!(%1)").arg(left ? left->ToString() : QString());
  case bkAnd:
  case bkOr: {
    const QString join = kind == bkAnd ? QStringLiteral("(%1 AND %2)") : QStringLiteral("(%1 OR %2)");
    // Both operands go in with one call, so a "%2" inside the left text would not be taken for a
    // placeholder.
    return join.arg(left ? left->ToString() : QString(), right ? right->ToString() : QString());
  }
  }
  return QString();
}

void BooleanExpressionParser::SetText(const QString& text)
{
  m_tokens.clear();
  m_position = 0;
  if (text.isEmpty())
    return;
  QString spaced = text;
  // "!" first: "!=" is then already "! =", and every sign ends as a token of its own.
  for (const char* sign : {"!", "(", ")", "!=", "<=", ">=", "<", ">", "="}) {
    const QLatin1String token(sign);
    spaced.replace(token, QLatin1Char(' ') + token + QLatin1Char(' '));
  }
  // Blanks left over in a row are dropped by the split: "0 AND(1 OR !2)" gives 0, AND, (, 1, OR,
  // !, 2, ).
  spaced.replace(QLatin1String("  "), QLatin1String(" "));
  m_tokens = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void BooleanExpressionParser::NextToken()
{
  // An empty token marks the end; the split lets no empty token through, so the two cannot be
  // confused.
  m_current = m_position < m_tokens.size() ? m_tokens.at(m_position) : QString();
  ++m_position;
}

bool BooleanExpressionParser::CurrentIs(const char* word) const
{
  return m_current.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

BooleanExpression* BooleanExpressionParser::Make(BooleanExpression::eKind kind, const QString& text)
{
  // Each node is allocated on its own, so pointers to nodes stay valid while the vector grows.
  m_nodes.push_back(std::make_unique<BooleanExpression>(kind, text));
  return m_nodes.back().get();
}

BooleanExpression* BooleanExpressionParser::Parse()
{
  // Destroys the previous tree; roots and terminals fetched earlier must not be used after this.
  m_nodes.clear();
  m_terminals.clear();
  m_root = nullptr;
  m_tree = nullptr;
  m_position = 0;
  m_current.clear();
  m_nesting = 0;
  m_failed = false;
  ParseOrTerm();
  // In "0 1" the parse stops with "1" still current, and the whole text is refused. The terminals
  // point into the nodes, so both are cleared together.
  if (m_failed || !m_current.isEmpty() || !m_tree) {
    m_terminals.clear();
    m_nodes.clear();
    m_tree = nullptr;
    return nullptr;
  }
  m_root = m_tree;
  return m_root;
}

// AND binds tighter because each operand here is a whole AND term: "0 OR 1 AND 2" becomes (0 OR (1
// AND 2)). Equal operators group from the left.
void BooleanExpressionParser::ParseOrTerm()
{
  ParseAndTerm();
  while (!m_failed && CurrentIs("OR"))
    Join(BooleanExpression::bkOr, &BooleanExpressionParser::ParseAndTerm);
}

void BooleanExpressionParser::ParseAndTerm()
{
  ParseFactor();
  while (!m_failed && CurrentIs("AND"))
    Join(BooleanExpression::bkAnd, &BooleanExpressionParser::ParseFactor);
}

void BooleanExpressionParser::Join(BooleanExpression::eKind kind, void (BooleanExpressionParser::*operand)())
{
  // Has to be read before the operand is parsed, which replaces m_tree.
  BooleanExpression* left = m_tree;
  // An AND or OR before anything was built has no left operand.
  if (!left) {
    m_failed = true;
    return;
  }
  (this->*operand)();
  if (m_failed)
    return;
  BooleanExpression* right = m_tree;
  BooleanExpression* join = Make(kind);
  join->left = left;
  join->right = right;
  join->depth = 1 + std::max(left->depth, right->depth);
  left->parent = join;
  left->isLeftChild = true;
  right->parent = join;
  right->isLeftChild = false;
  // A chain without parentheses also grows one level per operator, which m_nesting does not count:
  // 2047 ORs in a row still pass, one more fails.
  m_failed = join->depth > kMaxDepth;
  m_tree = join;
}

void BooleanExpressionParser::ParseFactor()
{
  NextToken();
  if (CurrentIs("T") || CurrentIs("F")) {
    m_tree = Make(BooleanExpression::bkConstant, m_current.toUpper());
    NextToken();
    return;
  }
  if (m_current == QLatin1String("!") || m_current == QLatin1String("(")) {
    // Bounds the parser's own recursion while the tree is still unbuilt. The early return may
    // leave the count raised, since Parse() resets it.
    if (++m_nesting > kMaxDepth) {
      m_failed = true;
      return;
    }
    if (m_current == QLatin1String("(")) {
      ParseOrTerm();
      // Whatever ended the inner expression stands for the closing parenthesis.
      if (!m_failed)
        NextToken();
    } else {
      // The operand has moved on to the next token itself.
      ParseFactor();
      if (!m_failed && !m_tree)
        m_failed = true;
      if (!m_failed) {
        BooleanExpression* negation = Make(BooleanExpression::bkNot);
        negation->left = m_tree;
        negation->depth = 1 + m_tree->depth;
        m_failed = negation->depth > kMaxDepth;
        m_tree = negation;
      }
    }
    --m_nesting;
    return;
  }
  int index = 0;
  if (BooleanExpressionDetail::ReadIndex(m_current, index)) {
    BooleanExpression* leaf = Make(BooleanExpression::bkTerminal, m_current);
    if (index >= 0 && size_t(index) < m_terminals.size())
      m_terminals[size_t(index)] = leaf;
    else
      m_terminals.push_back(leaf);
    m_tree = leaf;
  }
  // Moves on even when the token built nothing, so m_current is the token after the factor, where
  // the callers look for AND and OR.
  NextToken();
}

void BooleanExpressionParser::SetTerminalValues(const std::vector<bool>& values)
{
  // Values stay in the leaves until they are set again: with three terminals and two bits, the
  // third keeps what it had.
  const size_t count = std::min(values.size(), m_terminals.size());
  for (size_t i = 0; i < count; ++i)
    if (m_terminals[i])
      m_terminals[i]->value = values[i];
}
