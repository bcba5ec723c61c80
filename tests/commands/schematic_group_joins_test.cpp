// What a group of parts joins when it is put down on a sheet at once: every part's pins
// land on wires or pins that stay where they are, ends of wires, the middle of wires that
// an earlier join of the same group has cut, and pins of standing parts. The joins of
// one member change what the next finds, so each net is checked in the file written,
// read back with the program's reader.
#include "design_growth.h"
#include "headless_run.h"

#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"
#include "model/o_net.h"
#include "model/o_pinref.h"
#include "model/o_schema.h"
#include "model/o_segmen.h"
#include "model/o_sheet.h"
#include "model/o_instan.h"
#include "model/o_part.h"
#include "model/o_pin.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace schematic_group_joins_test {

using design_growth::Mm;
using design_growth::ReplaceBetween;
using design_growth::TestData;

constexpr int kParts = 30;
constexpr double kPitch = 15.24, kPin = 5.08, kDrop = 25.4;

double PartX(int i)
{
  return kPitch * i;
}

// Parts R1..Rn in a row at y = 0 with nothing joined, and below them where they will be
// put down: for i % 3 == 0 a wire of net S$i from the place of Ri's pin 2 to that of
// R(i+1)'s pin 1, for i % 3 == 1 a wire of S$i from Ri's centre to R(i+1)'s, which both
// pins land in the middle of, and for i % 3 == 2 a standing part Pi whose pin 1 is
// where Ri's pin 2 lands.
QByteArray Design()
{
  QByteArray partList, instances, nets;
  const auto part = [&](const QByteArray& name, double x, double y) {
    partList += "<part name=\"" + name + "\" library=\"fix\" deviceset=\"R\" device=\"0805\" value=\"10k\"/>\n";
    instances += "<instance part=\"" + name + "\" gate=\"G$1\" x=\"" + Mm(x) + "\" y=\"" + Mm(y) + "\"/>\n";
  };
  const auto net = [&](int i, double x1, double x2) {
    nets += "<net name=\"S$" + QByteArray::number(i) + "\" class=\"0\">\n<segment>\n<wire x1=\"" + Mm(x1) +
            "\" y1=\"" + Mm(-kDrop) + "\" x2=\"" + Mm(x2) + "\" y2=\"" + Mm(-kDrop) +
            "\" width=\"0.1524\" layer=\"91\"/>\n</segment>\n</net>\n";
  };
  for (int i = 1; i <= kParts; ++i) {
    part("R" + QByteArray::number(i), PartX(i), 0);
    if (i == kParts)
      continue;
    if (i % 3 == 0)
      net(i, PartX(i) + kPin, PartX(i + 1) - kPin);
    else if (i % 3 == 1)
      net(i, PartX(i), PartX(i + 1));
    else
      part("P" + QByteArray::number(i), PartX(i) + 2 * kPin, -kDrop);
  }
  QByteArray text = TestData("design.sch");
  text = ReplaceBetween(text, "<parts>", "</parts>", partList);
  text = ReplaceBetween(text, "<instances>", "</instances>", instances);
  text = ReplaceBetween(text, "<busses>", "</busses>", QByteArray());
  text = ReplaceBetween(text, "<nets>", "</nets>", nets);
  return text;
}

// Each net's pins as "part.pin", sorted, one entry per segment, keyed by the net's
// name unless it is a name the program made up for a contact net.
QStringList NetsOf(const oSheet* sheet)
{
  QStringList nets;
  for (cObjectListIterator it(const_cast<oSheet*>(sheet)->GetNets()); oAny* net = it.Current(); it.Next())
    for (cObjectListIterator segments(const_cast<cObjectList&>(net->ToNet()->GetChildren()));
         oAny* segment = segments.Current(); segments.Next()) {
      QStringList pins;
      for (cObjectListIterator children(const_cast<cObjectList&>(segment->ToSegment()->GetChildren()));
           oAny* child = children.Current(); children.Next())
        if (const oPinRef* reference = child->ToPinRef())
          pins << reference->GetInstance()->GetPart()->GetName() + QLatin1Char('.') + reference->GetPin()->GetName();
      pins.sort();
      const QString name = net->GetName().startsWith(QLatin1String("S$")) ? net->GetName() : QStringLiteral("*");
      nets << name + QLatin1Char(' ') + pins.join(QLatin1Char(','));
    }
  nets.sort();
  return nets;
}

QStringList Expected()
{
  QStringList nets;
  for (int i = 1; i < kParts; ++i) {
    const QString here = QStringLiteral("R%1.2").arg(i), next = QStringLiteral("R%1.1").arg(i + 1);
    QStringList pins = i % 3 == 2 ? QStringList{QStringLiteral("P%1.1").arg(i), here} : QStringList{here, next};
    pins.sort();
    nets << (i % 3 == 2 ? QStringLiteral("* ") : QStringLiteral("S$%1 ").arg(i)) + pins.join(QLatin1Char(','));
  }
  nets.sort();
  return nets;
}

TEST(SchematicGroupJoins, PartsPutDownTogetherJoinEveryWireAndPinTheyLandOn)
{
  struct tCase {
    const char* what;
    const char* commands;
  };
  const double right = PartX(kParts) + 10;
  const QString box = QStringLiteral("GROUP (5 -6) (%1 -6) (%1 6) (5 6 >)").arg(right);
  for (const tCase& run : {tCase{"move", "GRID MM; %1; MOVE (> 0 0) (0 -25.4); WRITE; QUIT"},
                           tCase{"move and undo and redo", "GRID MM; %1; MOVE (> 0 0) (0 -25.4); UNDO; REDO; WRITE; QUIT"}}) {
    SCOPED_TRACE(run.what);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("joins.sch"));
    ASSERT_TRUE(WriteFileBytes(path, Design()));
    const cProcessResult ran = commands_test::ExpectRunEnded(
        RunKelvo({QStringLiteral("-C"), QString::fromLatin1(run.commands).arg(box), path},
                 commands_test::HeadlessRunOptions(home.path())));
    EXPECT_EQ(ran.exitCode, 0) << ran.standardError.constData();
    std::unique_ptr<oDrawing> read(LoadDrawingFile(path, cFileLocation(path), false, true));
    ASSERT_TRUE(read);
    const oSheet* sheet = read->GetSchematic()->GetSheet(1);
    ASSERT_TRUE(sheet);
    const QStringList nets = NetsOf(sheet);
    EXPECT_EQ(nets, Expected()) << nets.join(QLatin1Char('\n')).toStdString();
  }
}

} // namespace schematic_group_joins_test
