// Colours a filter expression: AND and OR, property names, comparison operators and the
// object type names used as values. The filter tab switches it off while the text is
// not a valid expression, so that half-typed text shows no colours.
#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QVector>

class QTextDocument;
class oDrawing;

class FilterTabSyntaxHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  struct HighlightingRule {
    QRegularExpression pattern;
    QTextCharFormat format;
  };

  // The rules come from the drawing's kind once; a later drawing keeps them.
  FilterTabSyntaxHighlighter(const oDrawing* drawing, QTextDocument* document);

  void SetEnabled(bool on) { enabled = on; }
  bool IsEnabled() const { return enabled; }
  void SetDrawing(const oDrawing* newDrawing) { drawing = newDrawing; }
  const QVector<HighlightingRule>& GetRules() const { return rules; }

  const QTextCharFormat& KeywordFormat() const { return keywordFormat; }
  const QTextCharFormat& PropertyFormat() const { return propertyFormat; }
  const QTextCharFormat& OperatorFormat() const { return operatorFormat; }
  const QTextCharFormat& ValueFormat() const { return valueFormat; }

protected:
  void highlightBlock(const QString& text) override;

private:
  void AddRule(const QString& pattern, const QTextCharFormat& format);

  QVector<HighlightingRule> rules;
  QTextCharFormat keywordFormat;
  QTextCharFormat propertyFormat;
  QTextCharFormat operatorFormat;
  QTextCharFormat valueFormat;
  bool enabled = true;
  const oDrawing* drawing = nullptr;
};
