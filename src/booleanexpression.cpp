/*
 * Turns a text into a tree of constants, terminals and operators that can be evaluated repeatedly
 * with changing terminal values. The calls go in order: SetText cuts the text into tokens, Parse
 * builds the tree by recursive descent, SetTerminalValues fills in the terminals and Evaluate on
 * the root gives the result. The parser owns the tree, so the pointer from Parse is valid only
 * until the next SetText or Parse.
 */
#include "booleanexpression.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

bool BooleanExpression::Evaluate() const
{
  switch (kind) {
  case bkConstant:
  case bkTerminal:
    return value;
  case bkNot:
    return left && left->Evaluate();
  case bkAnd:
    // A node lacking a child is false; the parser itself builds no such node.
    return left && right && left->Evaluate() && right->Evaluate();
  case bkOr:
    return left && right && (left->Evaluate() || right->Evaluate());
  }
  return false;
}

void BooleanExpressionParser::SetText(const QString& text)
{
  QString spaced = text;
  // The two-character operators first, so that "<=" is not cut into "<" and "=".
  static const char* const separators[] = {"!=", "<=", ">=", "!", "(", ")", "<", ">", "="};
  QString marked;
  for (int i = 0; i < spaced.size();) {
    bool matched = false;
    for (const char* separator : separators) {
      const QLatin1String token(separator);
      if (spaced.midRef(i, token.size()) == token) {
        marked += QLatin1Char(' ') + token + QLatin1Char(' ');
        i += token.size();
        matched = true;
        break;
      }
    }
    if (!matched)
      marked += spaced.at(i++);
  }
  // Doubled blanks around operators leave no empty tokens: "0 AND (1 OR !2)" becomes 0, AND, (, 1,
  // OR, !, 2, ).
  m_tokens = marked.split(QRegularExpression(QStringLiteral("\\s+")), QString::SkipEmptyParts);
  m_position = 0;
  m_root.reset();
  m_terminals.clear();
}

bool BooleanExpressionParser::IsWord(const char* word) const
{
  return !AtEnd() && m_tokens.at(m_position).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

BooleanExpression* BooleanExpressionParser::Parse()
{
  m_position = 0;
  m_failed = false;
  m_terminals.clear();
  m_root = ParseExpression();
  if (m_failed || !AtEnd())
    m_root.reset();
  // A failed parse may already have destroyed nodes that m_terminals points to, so the map must
  // not outlive the tree.
  if (!m_root)
    m_terminals.clear();
  return m_root.get();
}

// Operands of OR are whole terms, so AND binds tighter: "0 OR 1 AND 2" reads as 0 OR (1 AND 2).
// Equal operators group from the left.
std::unique_ptr<BooleanExpression> BooleanExpressionParser::ParseExpression()
{
  std::unique_ptr<BooleanExpression> node = ParseTerm();
  while (node && IsWord("OR")) {
    ++m_position;
    auto join = std::make_unique<BooleanExpression>(BooleanExpression::bkOr);
    join->left = std::move(node);
    join->right = ParseTerm();
    if (!join->right)
      return nullptr;
    node = std::move(join);
  }
  return node;
}

std::unique_ptr<BooleanExpression> BooleanExpressionParser::ParseTerm()
{
  std::unique_ptr<BooleanExpression> node = ParseFactor();
  while (node && IsWord("AND")) {
    ++m_position;
    auto join = std::make_unique<BooleanExpression>(BooleanExpression::bkAnd);
    join->left = std::move(node);
    join->right = ParseFactor();
    if (!join->right)
      return nullptr;
    node = std::move(join);
  }
  return node;
}

std::unique_ptr<BooleanExpression> BooleanExpressionParser::ParseFactor()
{
  if (AtEnd()) {
    m_failed = true;
    return nullptr;
  }
  const QString token = m_tokens.at(m_position++);
  // Unlike AND and OR, these are matched with case: "t" falls through to the number check and
  // fails.
  if (token == QLatin1String("T") || token == QLatin1String("F")) {
    auto node = std::make_unique<BooleanExpression>(BooleanExpression::bkConstant);
    node->value = token == QLatin1String("T");
    return node;
  }
  if (token == QLatin1String("!")) {
    auto node = std::make_unique<BooleanExpression>(BooleanExpression::bkNot);
    node->left = ParseFactor();
    return node->left ? std::move(node) : nullptr;
  }
  if (token == QLatin1String("(")) {
    std::unique_ptr<BooleanExpression> inner = ParseExpression();
    if (!inner || AtEnd()) {
      m_failed = true;
      return nullptr;
    }
    // Whatever follows the inner expression stands for the closing parenthesis.
    ++m_position;
    return inner;
  }
  bool ok = false;
  const int index = token.toInt(&ok, 10);
  if (!ok || index < 0) {
    m_failed = true;
    return nullptr;
  }
  auto node = std::make_unique<BooleanExpression>(BooleanExpression::bkTerminal);
  node->index = index;
  // A multimap, since an index may occur repeatedly: "0 AND (1 OR 0)" registers two nodes under 0,
  // and both must receive the value.
  m_terminals.emplace(index, node.get());
  return node;
}

void BooleanExpressionParser::SetTerminalValues(const std::vector<bool>& values)
{
  // An index beyond the vector becomes false, so no value from an earlier call lingers.
  for (auto& [index, node] : m_terminals)
    node->value = size_t(index) < values.size() && values[size_t(index)];
}
