// The autorouter section of a board file as AUTO reads it: a section the program wrote
// reads back exactly; a section made by a script whose Default element gives only a
// grid routes with the Route pass's defaults, as AUTO SAVE shows them.
#include "autorouter/arparams.h"
#include "model/drawfile.h"
#include "model/o_board.h"
#include "model/o_drawin.h"

#include "ar_run_board.h"
#include "file_contents.h"
#include "message_answers.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace ArRunBoard;

namespace {

QString WithAutorouterSection(QString text, const QString& section)
{
  const int from = text.indexOf(QLatin1String("<autorouter>"));
  const int to = text.indexOf(QLatin1String("</autorouter>"));
  if (from < 0 || to < from)
    return QString();
  return text.replace(from, to - from + int(qstrlen("</autorouter>")),
                      QStringLiteral("<autorouter>\n") + section + QStringLiteral("</autorouter>"));
}

// The value of the first line of the key in a control file's text: the [Default]
// section's, which holds the Route pass; -1 without one.
long FirstValue(const QString& control, const char* key)
{
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("\\n  %1 *= *([0-9]+)\\n").arg(QLatin1String(key))).match(control);
  return m.hasMatch() ? m.captured(1).toLong() : -1;
}

// The general values live in the first record only; the others' copies of them are
// not part of the file.
bool SameList(const tArPassList& a, const tArPassList& b)
{
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i) {
    tArPassParams left = a[i], right = b[i];
    if (i > 0)
      CopyGeneralBlock(left, right);
    if (std::memcmp(&left, &right, sizeof left) != 0)
      return false;
  }
  return true;
}

} // namespace

TEST(ArParamsBoard, ADefaultElementOfAGridAloneRoutesWithTheRoutePassesDefaults)
{
  const QString text = WithAutorouterSection(
      BoardText({QStringLiteral("A"), QStringLiteral("B")}),
      QStringLiteral("<pass name=\"Default\">\n<param name=\"RoutingGrid\" value=\"0.25mm\"/>\n</pass>\n"));
  ASSERT_FALSE(text.isEmpty());
  tArRunBoard board(text, QStringLiteral("script.brd"), 0);
  ASSERT_TRUE(board.board());
  cMessageAnswers answers;
  board.Type(QStringLiteral("AUTO SAVE '%1';").arg(board.File(QStringLiteral("out.ctl"))));
  EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
  const QString control = QString::fromUtf8(ReadFileBytes(board.File(QStringLiteral("out.ctl"))));
  ASSERT_TRUE(control.contains(QLatin1String("[Default]"))) << control.toStdString();
  EXPECT_TRUE(control.contains(QLatin1String("RoutingGrid     = 0.25mm"))) << control.toStdString();
  const struct {
    const char* key;
    long value;
  } route[] = {
      {"cfVia", 8}, {"cfExtdStep", 0}, {"cfHugging", 3}, {"mnExtdSteps", 9999}, {"mnRipupLevel", 10}};
  for (const auto& r : route)
    EXPECT_EQ(FirstValue(control, r.key), r.value) << r.key << " in\n" << control.toStdString();
}

// Files the program writes carry every parameter: they read back as they were, changed
// values and all, and so does a script's section once the program has written it.
TEST(ArParamsBoard, ASectionTheProgramWroteReadsBackTheSame)
{
  const QString base = BoardText({QStringLiteral("A"), QStringLiteral("B")});
  const QString script = WithAutorouterSection(
      base, QStringLiteral("<pass name=\"Default\">\n<param name=\"RoutingGrid\" value=\"0.25mm\"/>\n"
                           "<param name=\"cfAvoid\" value=\"7\"/>\n</pass>\n<pass name=\"Optimize1\"/>\n"));
  ASSERT_FALSE(script.isEmpty());
  for (const QString* source : {&base, &script}) {
    SCOPED_TRACE(source == &base ? "a board as the program makes it" : "a script's section");
    std::unique_ptr<oDrawing> first(LoadDrawingFromXml(QStringLiteral("a.brd"), *source, nullptr));
    ASSERT_TRUE(first && first->GetBoard());
    cArParams& params = first->GetBoard()->GetAutorouterParams();
    if (source == &base) {
      // Every kind of value away from its default: the passes the program writes out.
      params.ClearPasses();
      params.InitPasses(false);
      tArPassList& list = params.Passes();
      list[0].RoutingGrid = 160000;
      list[0].Efforts = 2;
      list[2].cfVia = 12;
      list[2].cfBase[3] = 7;
      list[2].mnRipupLevel = 3;
      list[3].cfHugging = 0;
      list[5].Active = 0;
      list[6].mnExtdSteps = 5;
    }
    const QString written = first->WriteString();
    std::unique_ptr<oDrawing> second(LoadDrawingFromXml(QStringLiteral("b.brd"), written, nullptr));
    ASSERT_TRUE(second && second->GetBoard());
    const cArParams& back = second->GetBoard()->GetAutorouterParams();
    EXPECT_TRUE(SameList(back.GetPasses(), params.GetPasses()));
    EXPECT_EQ(back.XmlText(), params.XmlText());
    EXPECT_EQ(second->WriteString(), written);
  }
}
