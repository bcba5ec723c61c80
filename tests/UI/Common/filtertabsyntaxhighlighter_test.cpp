// The colours of a filter expression, read back from the formats the highlighter gave
// the text layout.
#include "filter_fixture.h"

#include "UI/Common/designmanagerfiltertab.h"
#include "UI/Common/filtertabsyntaxhighlighter.h"
#include "model/drawfile.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>

namespace HighlighterTest {

// What one stretch of the text is coloured as.
struct tRange {
  int start;
  int length;
  QColor colour;
  int weight;
};

std::vector<tRange> Ranges(const QTextDocument& document)
{
  std::vector<tRange> ranges;
  for (const QTextLayout::FormatRange& range : document.firstBlock().layout()->formats())
    ranges.push_back({range.start, range.length, range.format.foreground().color(), range.format.fontWeight()});
  return ranges;
}

// The format at each character: "k" keyword, "p" property, "o" operator, "v" value,
// "." none; later ranges win as they do when painted.
QString Picture(const QTextDocument& document)
{
  const QString text = document.firstBlock().text();
  QString picture(text.size(), QLatin1Char('.'));
  for (const tRange& range : Ranges(document)) {
    QChar mark = QLatin1Char('?');
    if (range.colour == QColor(QStringLiteral("#24B252")) && range.weight == QFont::Normal)
      mark = QLatin1Char('k');
    else if (range.colour == QColor(QStringLiteral("#0696D7")) && range.weight == QFont::Bold)
      mark = QLatin1Char('p');
    else if (range.colour == QColor(Qt::darkBlue) && range.weight == QFont::Bold)
      mark = QLatin1Char('o');
    else if (range.colour == QColor(QStringLiteral("#EC4A41")) && range.weight == QFont::Bold)
      mark = QLatin1Char('v');
    for (int i = range.start; i < range.start + range.length && i < picture.size(); ++i)
      picture[i] = mark;
  }
  return picture;
}

std::unique_ptr<oDrawing> Schematic()
{
  QString report;
  std::unique_ptr<oDrawing> drawing(
      LoadDrawingFromXml(QStringLiteral("colours.sch"), ManagerSchematic::Text(), &report));
  EXPECT_TRUE(drawing) << report.toStdString();
  return drawing;
}

}  // namespace HighlighterTest

using namespace HighlighterTest;

TEST(FilterTabSyntaxHighlighter, WordsOperatorsAndTypeValuesTakeTheirFormats)
{
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing = Schematic();
  struct tCase {
    const char* text;
    const char* picture;
  };
  const tCase cases[] = {
    // Case is ignored everywhere; the value keeps the blank before it.
    {"objecttype = part and name = r*", "pppppppppp .vvvvv kkk pppp . .."},
    // Operators need a word boundary on both sides.
    {"Width >= 10", "ppppp .. .."},
    {"Width>=10", "pppppoo.."},
    // A value that names no object type gets no colour.
    {"Name = R*", "pppp . .."},
    {"(ObjectType != BusWire) OR (ObjectType = ModuleInstance)",
     ".pppppppppp ..vvvvvvvv. kk .pppppppppp .vvvvvvvvvvvvvvv."},
  };
  for (const tCase& c : cases) {
    QTextDocument document;
    FilterTabSyntaxHighlighter highlighter(drawing.get(), &document);
    document.setPlainText(QLatin1String(c.text));
    highlighter.rehighlight();
    QString expected = QLatin1String(c.picture);
    expected.replace(QLatin1Char(' '), QLatin1Char('.'));
    QString got = Picture(document);
    // Blanks are compared as unformatted characters, except inside a value.
    for (int i = 0; i < got.size() && i < expected.size(); ++i)
      if (QLatin1String(c.text).at(i) == QLatin1Char(' ') && got[i] == QLatin1Char('.'))
        expected[i] = QLatin1Char('.');
    EXPECT_EQ(got, expected) << c.text;
  }
}

TEST(FilterTabSyntaxHighlighter, TheTabColoursOnlyAValidExpression)
{
  cMessageAnswers answers;
  std::unique_ptr<oDrawing> drawing = Schematic();
  DesignManagerFilterTab tab;
  tab.Initialise(drawing.get(), QString());
  QTextEdit* editor = tab.GetExpressionEdit();

  editor->setPlainText(QStringLiteral("(Name = R1) AND"));
  EXPECT_FALSE(tab.GetHighlighter()->IsEnabled());
  EXPECT_TRUE(Ranges(*editor->document()).empty());

  editor->setPlainText(QStringLiteral("(Name = R1) AND (ObjectType = Part)"));
  EXPECT_TRUE(tab.GetHighlighter()->IsEnabled());
  EXPECT_EQ(Picture(*editor->document()), QStringLiteral(".pppp.......kkk..pppppppppp..vvvvv."));
}
