/*
 * Checks that design rules and net classes survive being written as XML and read back, and how
 * damaged input is dealt with. Small helpers stand in for the board reader and writer: they supply
 * the enclosing element, run the rules' own read or write call inside it, and return the text or
 * the collected warnings and error. Most tests compare exact text, exact warnings and the stored
 * lengths. Two outcomes are kept apart throughout: a warning lets reading go on, while an error
 * means the element was unusable.
 */
#include "checks/designrules.h"
#include "languages.h"
#include "model/parsexml.h"

#include <gtest/gtest.h>

#include <QTextStream>

namespace designrules_xml_test {

struct tReadResult {
  // Warnings carry the line of the element they belong to. The error text has no line and is empty
  // when reading got through.
  QStringList warnings;
  QString error;
};

// Reads a <designrules> element into the rules.
tReadResult ReadRules(cDesignRules& rules, const QString& xml)
{
  cXmlReadContext reader(xml);
  // ReadXml expects the reader to stand on the opening tag already, since it reads the name
  // attribute from there.
  reader.readNextStartElement();
  rules.ReadXml(reader);
  return {reader.GetWarnings(), reader.hasError() ? reader.errorString() : QString()};
}

// Reads a <classes> element as the board and schematic readers do.
tReadResult ReadClasses(cDesignRules& rules, const QString& xml)
{
  cXmlReadContext reader(xml);
  reader.readNextStartElement();
  // This must come before the loop, because the attributes of the opening tag can no longer be
  // reached once the reader has moved to a child.
  reader.ReportXmlUnknownAttributes();
  while (reader.ReadNextXmlChild()) {
    // The step to the next child can also stop at something that is not an opening tag, which is
    // passed over here.
    if (!reader.isStartElement())
      continue;
    // Either branch has to use up the whole element, otherwise the next round would start inside
    // it and take its children for classes.
    if (reader.name() == QLatin1String("class"))
      rules.ReadXmlNetClass(reader);
    else
      reader.SkipUnexpectedXmlElement(true);
  }
  return {reader.GetWarnings(), reader.hasError() ? reader.errorString() : QString()};
}

QString WriteRules(const cDesignRules& rules)
{
  QString text;
  QTextStream out(&text);
  // WriteXml produces only the content, so the caller writes the enclosing element and the name of
  // the rules.
  out << "<designrules" << XmlStringAttribute("name", rules.GetName()) << ">\n";
  rules.WriteXml(out);
  out << "</designrules>\n";
  out.flush();
  return text;
}

QString WriteClasses(const cDesignRules& rules)
{
  QString text;
  QTextStream out(&text);
  out << "<classes>\n";
  rules.WriteXmlNetClasses(out);
  out << "</classes>\n";
  out.flush();
  return text;
}

QString Params(const char* params)
{
  return QStringLiteral("<designrules name=\"x\">\n") + QLatin1String(params) + QStringLiteral("</designrules>\n");
}

// The changed values are picked to be hard to store: characters that need escaping, a length of a
// single unit, a ratio with six decimals and a nested layer setup.
TEST(DesignRulesXml, RulesRoundTripByteForByte)
{
  cDesignRules rules;
  rules.SetName(QStringLiteral("fab <4>"));
  rules.SetLayerSetup(QStringLiteral("[2:(1+(2*3)+(14*15)+16):15]"));
  // 12345 / 320000 is 0.038578125 mm. It is no whole number of mils, so it is written in
  // millimetres with all its digits, while 48768 is written as 6mil.
  rules.mdWireWire = 12345;
  // One unit is 0.000003125 mm, the smallest step; fewer decimals would turn it into 0 when read
  // back.
  rules.mtIsolate[14] = 1;
  rules.rvMicroViaInner = 0.123456;
  rules.psFirst = 4;
  rules.checkPolygonWidth = true;
  rules.useDiameter = 31;
  const QString written = WriteRules(rules);
  for (const char* line :
       {"<designrules name=\"fab &lt;4&gt;\">\n",
        "<param name=\"layerSetup\" value=\"[2:(1+(2*3)+(14*15)+16):15]\"/>\n",
        "<param name=\"mdWireWire\" value=\"0.038578125mm\"/>\n", "<param name=\"mdWirePad\" value=\"6mil\"/>\n",
        "<param name=\"mnLayersViaInSmd\" value=\"2\"/>\n", "<param name=\"msBlindViaRatio\" value=\"0.5\"/>\n",
        "<param name=\"rvPadTop\" value=\"0.25\"/>\n", "<param name=\"rvMicroViaInner\" value=\"0.123456\"/>\n",
        "<param name=\"mvStopFrame\" value=\"1\"/>\n", "<param name=\"mvCreamFrame\" value=\"0\"/>\n",
        "<param name=\"dpGapFactor\" value=\"2.5\"/>\n", "<param name=\"checkPolygonWidth\" value=\"1\"/>\n",
        "<param name=\"psElongationLong\" value=\"100\"/>\n",
        "<param name=\"maxErrors\" value=\"999999\"/>\n</designrules>\n"})
    EXPECT_TRUE(written.contains(QLatin1String(line))) << line;
  EXPECT_TRUE(written.contains(QStringLiteral("0.15mm 0.2mm 0.15mm 0.000003125mm\"/>\n")));
  // The order of the parameters is fixed: copper thicknesses come before the distances, and
  // maxErrors closes the list.
  EXPECT_LT(written.indexOf(QStringLiteral("\"mtCopper\"")), written.indexOf(QStringLiteral("\"mdWireWire\"")));
  EXPECT_LT(written.indexOf(QStringLiteral("\"useDiameter\"")), written.indexOf(QStringLiteral("\"maxErrors\"")));

  cDesignRules read;
  const tReadResult result = ReadRules(read, written);
  EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
  EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  EXPECT_EQ(read.GetName(), rules.GetName());
  // The descriptions are compared by the text for one language, because reading puts the language
  // tags around the text anew and the raw strings need not be equal.
  EXPECT_EQ(SelectLanguageText(read.GetDescription(), QStringLiteral("en")),
            SelectLanguageText(rules.GetDescription(), QStringLiteral("en")));
  // With the description made equal, the comparison below depends on the remaining rule values
  // only.
  read.SetDescription(rules.GetDescription());
  EXPECT_FALSE(read.Differs(rules));
  EXPECT_EQ(read.GetSetupLayers(), rules.GetSetupLayers());
  // Writing the result once more must give the same text, so saving a file repeatedly cannot let
  // values drift.
  EXPECT_EQ(WriteRules(read), written);
}

TEST(DesignRulesXml, Descriptions)
{
  struct Case {
    const char* what;
    QString description;
    const char* written;
    QString readBack;
  };
  // Text without language tags is written as English and comes back with tags around it. Sections
  // are sorted by language code, so "de" comes before "en" whatever their order was. Since both
  // changes happen on writing, the text read back differs from the one set, but would be written
  // the same way again.
  const Case cases[] = {
      {"no language sections", "plain <b>bold</b> & \"quoted\"",
       "<description language=\"en\">plain &lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;</description>\n",
       "<language en>plain <b>bold</b> & \"quoted\"</language en>"},
      {"two languages in order of their codes", "<language en>Two</language en><language de>Zwei</language de>",
       "<description language=\"de\">Zwei</description>\n<description language=\"en\">Two</description>\n",
       "<language de>Zwei</language de><language en>Two</language en>"},
      {"a character no XML file holds is dropped", QStringLiteral("a\u0001b"),
       "<description language=\"en\">ab</description>\n", "<language en>ab</language en>"},
      {"a backslash and n become a line break", "<language en>a\\nb</language en>",
       "<description language=\"en\">a\nb</description>\n", "<language en>a\nb</language en>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    rules.SetDescription(c.description);
    const QString written = WriteRules(rules);
    EXPECT_TRUE(written.contains(QLatin1String(c.written))) << written.left(200).toStdString();
    cDesignRules read;
    ReadRules(read, written);
    EXPECT_EQ(read.GetDescription(), c.readBack);
  }

  // A designrules element without a description keeps the one the rules had; one
  // without a language is the user's language.
  cDesignRules rules;
  rules.SetDescription(QStringLiteral("kept"));
  ReadRules(rules, Params("<param name=\"mdDrill\" value=\"1mil\"/>\n"));
  EXPECT_EQ(rules.GetDescription(), QStringLiteral("kept"));
  // The first description in the input discards the old text for good; the further ones are added
  // to it. Without that step "kept" would remain next to the new texts.
  ReadRules(rules, Params("<description>first</description>\n<description language=\"de\">zweite</description>\n"));
  EXPECT_EQ(SelectLanguageText(rules.GetDescription(), GetUiLanguage()), QStringLiteral("first"));
  EXPECT_EQ(SelectLanguageText(rules.GetDescription(), QStringLiteral("de")), QStringLiteral("zweite"));
  EXPECT_FALSE(rules.GetDescription().contains(QStringLiteral("kept")));
}

// An element with faults, and what reading it reports.
struct tFaultCase {
  const char* what;
  const char* xml;
  // An empty list means that nothing may be reported, which is also checked.
  QStringList warnings;
  QString error;
};

TEST(DesignRulesXml, ParamsThatAreNotUsable)
{
  // Obsolete names are skipped silently so that older files load without complaint, while unknown
  // ones are reported. Inside a parameter only the first unexpected child is reported, so <y>
  // gives no second warning. A missing or empty name or value is an error, whereas a value that is
  // present but cannot be read is only a warning.
  const tFaultCase cases[] = {
      {"an obsolete name", "<param name=\"checkGrid\" value=\"1\"/>\n", {}, {}},
      {"an unknown name", "<param name=\"foo\" value=\"1\"/>\n",
       {"line 2: invalid value 'foo' for attribute 'name' in tag <param>"}, {}},
      {"a value of the wrong kind", "<param name=\"msDrill\" value=\"x\"/>\n",
       {"line 2: invalid value 'x' for attribute 'value' in tag <param>"}, {}},
      {"an unknown attribute and a child", "<param name=\"msDrill\" value=\"1mil\" unit=\"mm\"><x/><y/></param>\n",
       {"line 2: unknown attribute 'unit' in tag <param>", "line 2: skipped unexpected tag <x>"}, {}},
      {"an unknown child of designrules", "<rule/>\n<param name=\"msDrill\" value=\"1mil\"/>\n",
       {"line 2: skipped unexpected tag <rule>"}, {}},
      {"an empty value", "<param name=\"msDrill\" value=\"\"/>\n", {}, "invalid/missing attribute 'value' in tag <param>"},
      {"no value", "<param name=\"msDrill\"/>\n", {}, "invalid/missing attribute 'value' in tag <param>"},
      {"no name", "<param value=\"1\"/>\n", {}, "invalid/missing attribute 'name' in tag <param>"},
  };
  for (const tFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules rules;
    const tReadResult result = ReadRules(rules, Params(c.xml));
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(result.error, c.error);
    // A value of 1mil is 8128 units and must arrive even when the same element or an earlier one
    // caused a warning. In the other cases the default of 112000 (0.35 mm) stays.
    EXPECT_EQ(rules.msDrill, result.error.isEmpty() && QByteArray(c.xml).contains("1mil") ? 8128 : 112000);
  }
}

TEST(DesignRulesXml, ParamValues)
{
  cDesignRules rules;
  // The parameters cover the lenient side of reading, which gives no warnings. A list ends at its
  // first bad part, so the 3mm after the "x" is not used. Extra blanks between parts do not
  // matter, and entries that are not given keep their values. A suffix in brackets after a name is
  // ignored.
  const tReadResult result = ReadRules(rules, Params("<param name=\"mtCopper\" value=\"1mm x 3mm\"/>\n"
                                                     "<param name=\"mtIsolate\" value=\"  1mm   2mm \"/>\n"
                                                     "<param name=\"mdWireWire[de]\" value=\"8\"/>\n"
                                                     "<param name=\"useDiameter\" value=\"257\"/>\n"
                                                     "<param name=\"checkAngle\" value=\"-3\"/>\n"
                                                     "<param name=\"msDrill\" value=\"1mil\"/>\n"
                                                     "<param name=\"msDrill\" value=\"2mil\"/>\n"
                                                     "<param name=\"layerSetup\" value=\"(1*2*15*16)\"/>\n"));
  EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
  EXPECT_EQ(rules.mtCopper[0], 320000);
  EXPECT_EQ(rules.mtCopper[1], 11200) << "the bad part keeps its value";
  EXPECT_EQ(rules.mtCopper[2], 11200) << "and so does the rest";
  EXPECT_EQ(rules.mtIsolate[0], 320000);
  EXPECT_EQ(rules.mtIsolate[1], 640000);
  EXPECT_EQ(rules.mtIsolate[2], 64000);
  // A number without a unit is taken as inches: 25.4 x 320000 = 8128000 units each.
  EXPECT_EQ(rules.mdWireWire, 8 * 8128000);
  // The field holds 8 bits, so 257 wraps to 257 - 256 = 1.
  EXPECT_EQ(rules.useDiameter, 1);
  // Any number other than 0 switches a check on, negative ones included.
  EXPECT_TRUE(rules.checkAngle);
  EXPECT_EQ(rules.msDrill, 2 * 8128) << "the later one counts";
  // The set of layers has to be worked out again when the setup arrives as a parameter, just as
  // with SetLayerSetup.
  EXPECT_EQ(rules.GetSetupLayers(), cLayerSet({1, 2, 15, 16, cLayerSet::BSEND}));
}

class NetClassesXml : public ::testing::Test
{
protected:
  // The test framework builds a new fixture for every test, so changes to these classes do not
  // reach the next one. Class 2 has values in every field, and class 5 has only a name.
  NetClassesXml()
  {
    cNetClass* power = rules.GetNetClass(2);
    power->SetName(QStringLiteral("Power & <Ground>"));
    power->SetWidth(64000);
    // A single unit again, this time to test the number of decimals for class sizes, which are
    // written in millimetres without a unit.
    power->SetDrill(1);
    power->SetClearance(0, 48768);
    power->SetClearance(2, 64000);
    // Only the entries up to the class's own number are its row.
    power->SetClearance(5, 99999);
    rules.GetNetClass(5)->SetName(QStringLiteral("HV"));
  }

  cDesignRules rules;
};

TEST_F(NetClassesXml, ClassesRoundTripByteForByte)
{
  const QString written = WriteClasses(rules);
  // Only classes with a name are written, here 0, 2 and 5. Within a class, clearances of 0 are
  // left out, so class 2 has no line for class 1, and its entry for class 5 is dropped because 5
  // is above 2.
  EXPECT_EQ(written, QStringLiteral("<classes>\n"
                                    "<class number=\"0\" name=\"default\" width=\"0\" drill=\"0\">\n"
                                    "</class>\n"
                                    "<class number=\"2\" name=\"Power &amp; &lt;Ground&gt;\" width=\"0.2\" "
                                    "drill=\"0.000003125\">\n"
                                    "<clearance class=\"0\" value=\"0.1524\"/>\n"
                                    "<clearance class=\"2\" value=\"0.2\"/>\n"
                                    "</class>\n"
                                    "<class number=\"5\" name=\"HV\" width=\"0\" drill=\"0\">\n"
                                    "</class>\n"
                                    "</classes>\n"));
  cDesignRules read;
  const tReadResult result = ReadClasses(read, written);
  EXPECT_TRUE(result.warnings.isEmpty());
  EXPECT_TRUE(result.error.isEmpty());
  EXPECT_EQ(WriteClasses(read), written);
  EXPECT_EQ(read.GetNetClassConst(2)->GetName(), QStringLiteral("Power & <Ground>"));
  EXPECT_EQ(read.GetNetClassConst(2)->GetDrill(), 1);
  // The entry of 99999 never reached the text, so the class read back has the 0 of fresh rules
  // there.
  EXPECT_EQ(read.GetNetClassConst(2)->GetClearance(5), 0);

  // A class whose name was emptied is no longer written; read back it keeps the
  // values of fresh rules.
  rules.GetNetClass(2)->SetName(QString());
  // The name decides whether a class is saved: without one its width, drill and clearances are
  // lost too, even though they are still set in memory.
  EXPECT_FALSE(WriteClasses(rules).contains(QStringLiteral("number=\"2\"")));
  cDesignRules fresh;
  ReadClasses(fresh, WriteClasses(rules));
  EXPECT_EQ(fresh.GetNetClassConst(2)->GetWidth(), 0);
  EXPECT_EQ(fresh.GetNetClassConst(2)->GetClearance(0), 0);
}

TEST_F(NetClassesXml, ClassesWithFaults)
{
  // A class number has to lie between 0 and 15. A number that is present but unusable gives both a
  // warning with its value and the error, while a missing one gives the error alone. The same
  // holds for the class of a clearance, since neither entry could be stored without knowing its
  // place.
  const tFaultCase cases[] = {
      {"class 16", "<class number=\"16\" name=\"x\"/>",
       {"line 2: invalid value '16' for attribute 'number' in tag <class>"},
       "invalid/missing attribute 'number' in tag <class>"},
      {"no number", "<class name=\"x\"/>", {}, "invalid/missing attribute 'number' in tag <class>"},
      {"a clearance of no class", "<class number=\"3\" name=\"x\"><clearance class=\"x\" value=\"1\"/></class>",
       {"line 2: invalid value 'x' for attribute 'class' in tag <clearance>"},
       "invalid/missing attribute 'class' in tag <clearance>"},
      {"unknown attributes and children", "<class number=\"3\" name=\"x\" colour=\"1\"><rule/></class>",
       {"line 2: unknown attribute 'colour' in tag <class>", "line 2: skipped unexpected tag <rule>"}, {}},
      {"an unknown element", "<group/>", {"line 2: skipped unexpected tag <group>"}, {}},
  };
  for (const tFaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    cDesignRules read;
    const tReadResult result =
        ReadClasses(read, QStringLiteral("<classes>\n") + QLatin1String(c.xml) + QStringLiteral("\n</classes>"));
    EXPECT_EQ(result.warnings, c.warnings);
    EXPECT_EQ(result.error, c.error);
  }
}

TEST_F(NetClassesXml, SizesOutOfRangeAreKeptAndBadOnesAreZero)
{
  cDesignRules read;
  // Set before reading and not mentioned in the input, this entry shows whether reading a class
  // clears what it held.
  read.GetNetClass(4)->SetClearance(1, 777);
  const tReadResult result = ReadClasses(
      read, QStringLiteral("<classes>\n"
                           "<class number=\"3\" name=\"a\" width=\"-1\" drill=\"250\">\n"
                           "<clearance class=\"1\" value=\"250\"/>\n"
                           "<clearance class=\"2\" value=\"0.5\"/>\n"
                           "<clearance class=\"2\" value=\"0.25\"/>\n"
                           "<clearance class=\"9\" value=\"0.1\"/>\n"
                           "</class>\n"
                           "<class number=\"4\" name=\"b\" width=\"abc\">\n"
                           "<clearance class=\"3\"/>\n"
                           "</class>\n"
                           "</classes>\n"));
  EXPECT_EQ(result.warnings, QStringList({"line 2: invalid value '250' for attribute 'drill' in tag <class>",
                                          "line 2: invalid value '-1' for attribute 'width' in tag <class>",
                                          "line 3: invalid value '250' for attribute 'value' in tag <clearance>",
                                          "line 8: invalid value 'abc' for attribute 'width' in tag <class>"}));
  EXPECT_TRUE(result.error.isEmpty());
  const cNetClass* a = read.GetNetClassConst(3);
  EXPECT_EQ(a->GetName(), QStringLiteral("a"));
  // A width or drill outside the allowed range is reported but still stored: -1 mm becomes -320000
  // and 250 mm becomes 80000000.
  EXPECT_EQ(a->GetWidth(), -320000);
  EXPECT_EQ(a->GetDrill(), 80000000);
  // A clearance of 250 mm is reported as well, but the entry is 0 afterwards, unlike the drill
  // with the same number.
  EXPECT_EQ(a->GetClearance(1), 0);
  EXPECT_EQ(a->GetClearance(2), 80000) << "a later entry replaces an earlier one";
  EXPECT_EQ(a->GetClearance(9), 32000) << "stored, though above the class's own number";
  const cNetClass* b = read.GetNetClassConst(4);
  // Text that is no number gives 0, and so does the clearance without a value below.
  EXPECT_EQ(b->GetWidth(), 0);
  EXPECT_EQ(b->GetClearance(3), 0);
  EXPECT_EQ(b->GetClearance(1), 777) << "the row is not emptied first";
  // Writing applies the limit that reading does not: 9 is above 3, so that entry exists in memory
  // only.
  const QString written = WriteClasses(read);
  EXPECT_TRUE(written.contains(QStringLiteral("<clearance class=\"2\" value=\"0.25\"/>")));
  EXPECT_FALSE(written.contains(QStringLiteral("<clearance class=\"9\""))) << "a higher class is not written back";
}

TEST_F(NetClassesXml, SizesWithoutA32BitLengthAreNoNumber)
{
  // Such a value was kept as the invalid length and written back as -6710.8864.
  const struct {
    const char* value;
    int kept;
  } cases[] = {
      {"nan", 0}, {"inf", 0}, {"-inf", 0}, {"7000", 0}, {"-7000", 0}, {"1e300", 0},
      // The largest lengths of 32 bits stay as read.
      {"6710", 2147200000}, {"-6710", -2147200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    cDesignRules read;
    const QString value = QLatin1String(c.value);
    // The same placeholder stands for width and drill, so one argument fills both attributes.
    const tReadResult result = ReadClasses(
        read, QStringLiteral("<classes>\n<class number=\"1\" name=\"a\" width=\"%1\" drill=\"%1\">\n</class>\n"
                             "</classes>\n")
                  .arg(value));
    // The warnings are the same for all values, because even 6710 mm is outside the allowed range;
    // only the stored length tells the cases apart.
    EXPECT_EQ(result.warnings,
              QStringList({QStringLiteral("line 2: invalid value '%1' for attribute 'drill' in tag <class>").arg(value),
                           QStringLiteral("line 2: invalid value '%1' for attribute 'width' in tag <class>").arg(value)}));
    EXPECT_EQ(read.GetNetClassConst(1)->GetWidth(), c.kept);
    EXPECT_EQ(read.GetNetClassConst(1)->GetDrill(), c.kept);
    const QString written = WriteClasses(read);
    // -6710.8864 x 320000 is -2147483648, the smallest 32-bit number, which must not end up in a
    // file as if it were a size.
    EXPECT_FALSE(written.contains(QStringLiteral("-6710.8864"))) << written.toStdString();
    cDesignRules again;
    ReadClasses(again, written);
    // A second round must give the same width, so a value that was kept stays stable from then on
    // and a rejected one stays 0.
    EXPECT_EQ(again.GetNetClassConst(1)->GetWidth(), c.kept);
  }
}

}  // namespace designrules_xml_test
