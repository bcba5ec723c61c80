// A via or a wire reports its signal's name first; the via's own diameter texts and a
// rectangle's width text have their own fields, so that the name stays the signal's.
#include "UI/Inspector/PropertySet.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_signal.h"
#include "model/o_via.h"
#include "model/parsexml.h"
#include "model/properties.h"

#include "../../model/test_objects.h"
#include "message_answers.h"

#include <gtest/gtest.h>

#include <memory>

TEST(PropertyRecordSignalName, AViaKeepsItsSignalsNameAndApplyingAllLeavesTheSignal)
{
  cMessageAnswers answers;
  oDrawing drawing;
  drawing.InitNewDrawing(QStringLiteral("board"), emBoard);
  cXmlReadContext reader(QStringLiteral("<signals><signal name=\"GND\">\n"
                                        "<via x=\"1\" y=\"0\" extent=\"1-16\" drill=\"0.3\" diameter=\"0.6\"/>\n"
                                        "</signal></signals>"));
  reader.readNextStartElement();
  ASSERT_TRUE(reader.readNextStartElement());
  oSignal* signal = oSignal::ReadXmlSignal(reader, drawing.GetBoard());
  ASSERT_NE(signal, nullptr) << reader.errorString().toStdString();
  oAny* first = signal->GetChildren().First();
  oVia* via = first ? first->ToVia() : nullptr;
  ASSERT_NE(via, nullptr);
  const QString before = TestObjects::WrittenXml(*signal);

  PrimitiveAttributeValues record;
  via->GetProperties(record, false);
  EXPECT_EQ(record.name, QStringLiteral("GND"));
  EXPECT_TRUE(record.Has(pkName) && record.Has(pkViaDiameters));
  EXPECT_FALSE(record.viaOuterDiameter.isEmpty());
  EXPECT_FALSE(record.viaInnerDiameter.isEmpty());
  EXPECT_NE(record.viaOuterDiameter, record.name);

  // Applying every kind the record holds, as an Apply of all kinds does.
  drawing.BeginUndoStep(QStringLiteral("Changing Properties"));
  EXPECT_TRUE(via->ApplyPaintRoller(record));
  drawing.EndUndoStep();
  EXPECT_EQ(signal->GetName(), QStringLiteral("GND"));
  EXPECT_EQ(drawing.GetBoard()->FindSignal(QStringLiteral("GND")), signal);
  EXPECT_EQ(TestObjects::WrittenXml(*signal), before);
  EXPECT_TRUE(answers.Messages().isEmpty()) << "no question to connect the signal to itself";
}
