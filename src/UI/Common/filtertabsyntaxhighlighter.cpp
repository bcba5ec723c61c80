/*
 * Turns the constructor's patterns into one list of rules and runs the whole list over each text
 * block that Qt passes to highlightBlock. The rules run in list order and a later match repaints
 * an earlier one, so the order of the AddRule calls decides which colour wins.
 */
#include "UI/Common/filtertabsyntaxhighlighter.h"

#include "UI/QueryFilter/filterproperties.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRegularExpressionMatchIterator>
#include <QString>
#include <QStringList>
#include <QTextDocument>

FilterTabSyntaxHighlighter::FilterTabSyntaxHighlighter(const oDrawing* drawing, QTextDocument* document)
    : QSyntaxHighlighter(document), drawing(drawing)
{
  // Each rule stores its own copy of a format, so the formats must be complete before the first
  // AddRule.
  keywordFormat.setForeground(QColor(QStringLiteral("#24B252")));
  keywordFormat.setFontWeight(QFont::Normal);
  propertyFormat.setForeground(QColor(QStringLiteral("#0696D7")));
  propertyFormat.setFontWeight(QFont::Bold);
  operatorFormat.setForeground(QColor(Qt::darkBlue));
  operatorFormat.setFontWeight(QFont::Bold);
  valueFormat.setForeground(QColor(QStringLiteral("#EC4A41")));
  valueFormat.setFontWeight(QFont::Bold);

  AddRule(QStringLiteral("\\bAND\\b"), keywordFormat);
  AddRule(QStringLiteral("\\bOR\\b"), keywordFormat);
  // The names come without blanks and the value is inserted as it is: every type name
  // is a plain word.
  for (const QString& name : GetFilterObjectTypeNames(drawing))
    for (const QString& op : {QStringLiteral("="), QStringLiteral("!=")})
      AddRule(QStringLiteral("(?<=") + op + QStringLiteral(")[\\w\\s]*(") + name + QStringLiteral("\\b)"), valueFormat);
  for (const auto& entry : FilterPropertyRegistry::Instance().GetProperties())
    AddRule(QStringLiteral("\\b") + entry.first + QStringLiteral("\\b"), propertyFormat);
  for (const QString& op : FilterPropertyRegistry::Instance().OrderingOperators())
    AddRule(QStringLiteral("\\b") + QRegularExpression::escape(op) + QStringLiteral("\\b"), operatorFormat);
}

void FilterTabSyntaxHighlighter::AddRule(const QString& pattern, const QTextCharFormat& format)
{
  rules.append({QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption), format});
}

void FilterTabSyntaxHighlighter::highlightBlock(const QString& text)
{
  // Qt resets a block's formats before this call, so returning here leaves the text plain. Text
  // already shown changes only when it is highlighted again.
  if (!enabled)
    return;
  for (const HighlightingRule& rule : rules) {
    QRegularExpressionMatchIterator matches = rule.pattern.globalMatch(text);
    while (matches.hasNext()) {
      const QRegularExpressionMatch match = matches.next();
      // The whole match is coloured, not just the bracketed name: after "=" the blanks before a
      // type name get the value format too.
      setFormat(match.capturedStart(), match.capturedLength(), rule.format);
    }
  }
}
