// The library directory and the sorted device list it walks.
#include "expnet_fixtures.h"

#include "model/o_device.h"
#include "model/o_librar.h"

using namespace ExportFixtures;

// The header holds the export time, so CheckHeader tests its six lines by their start and Body
// cuts them off before the byte comparison. A group is a blank and a text padded to ten, which
// puts the first group one column right of the Contents heading.
TEST(LibraryDirectoryExport, TheThreeRowsOfTheExampleByteForByte)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("directory.lbr");
  ASSERT_TRUE(drawing);
  // Set to the opposite of the expected answer, so the check below can pass only on what the
  // writer returned.
  bool written = false;
  const QByteArray bytes = ExportToBytes(ExportLibraryDirectory, drawing.get(), &written);
  EXPECT_TRUE(written);
  CheckHeader(bytes, QStringLiteral("Directory"), QStringLiteral("directory.lbr"), QString());
  // Each group of gates, the last of a row too, is padded to 11 before the line end.
  EXPECT_EQ(Body(bytes), QStringLiteral("Device     Prefix  Value Package  Contents\n"
                                        "\n"
                                        "GND                off   * none *  1*GND     \n"
                                        "QUADNAND-N IC      on    DIL14     4*NAND     1*PWR     \n"
                                        "R-0805     R       on    R0805     1*R       \n"
                                        "\n"
                                        "Packages:\n"
                                        "\n"
                                        "DIL14\n"
                                        "R0805\n"
                                        "\n"
                                        "Symbols:\n"
                                        "\n"
                                        "GND\n"
                                        "NAND\n"
                                        "PWR\n"
                                        "R\n"
                                        "\n"));
}

// In "74*00" the technology replaces the asterisk: LS gives 74LS00, the empty one 7400. P10 stands
// before P9 in the file but after it in the export, so digits sort by their number.
// DUAL-TRANSCEIVER has 16 characters plus a blank where the column has 11, so the rest of its row
// moves right by 6. EMPTY ends after the package column, with no padding for a group.
TEST(LibraryDirectoryExport, SectionsLeftOutAndRowsOfTechnologiesAndGates)
{
  // Both symbols are listed in each case that includes this text, whether or not a gate uses them.
  const QByteArray gates = "<symbols>\n<symbol name=\"A\">\n</symbol>\n<symbol name=\"B\">\n</symbol>\n</symbols>\n";
  const struct {
    const char* what;
    // Goes inside the library element, so an empty text still makes a valid library drawing.
    QByteArray content;
    const char* body;
  } cases[] = {
      {"an empty library has the header only", "", ""},
      {"without device sets the packages and symbols follow the header",
       "<packages>\n<package name=\"P10\">\n</package>\n<package name=\"P9\">\n</package>\n</packages>\n" + gates,
       "Packages:\n\nP9\nP10\n\nSymbols:\n\nA\nB\n\n"},
      // The empty technology's blank sorts it before the letters.
      {"one row per technology, the empty one first",
       gates + "<devicesets>\n<deviceset name=\"74*00\">\n<gates>\n<gate name=\"G\" symbol=\"A\" x=\"0\" y=\"0\"/>\n</gates>\n"
               "<devices>\n<device name=\"\">\n<technologies>\n<technology name=\"LS\"/>\n<technology name=\"\"/>\n"
               "</technologies>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n",
       "Device     Prefix  Value Package  Contents\n\n"
       "7400               off   * none *  1*A       \n"
       "74LS00             off   * none *  1*A       \n\n"
       "Symbols:\n\nA\nB\n\n"},
      {"gates of one symbol are counted, a long name pushes its row, no gates give no group",
       gates + "<devicesets>\n<deviceset name=\"DUAL-TRANSCEIVER\" prefix=\"U\">\n<gates>\n"
               "<gate name=\"G1\" symbol=\"B\" x=\"0\" y=\"0\"/>\n<gate name=\"G2\" symbol=\"A\" x=\"0\" y=\"10\"/>\n"
               "<gate name=\"G3\" symbol=\"A\" x=\"0\" y=\"20\"/>\n</gates>\n<devices>\n<device name=\"\">\n<technologies>\n"
               "<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n"
               "<deviceset name=\"EMPTY\">\n<gates>\n</gates>\n<devices>\n<device name=\"\">\n<technologies>\n"
               "<technology name=\"\"/>\n</technologies>\n</device>\n</devices>\n</deviceset>\n</devicesets>\n",
       "Device     Prefix  Value Package  Contents\n\n"
       "DUAL-TRANSCEIVER U       off   * none *  2*A        1*B       \n"
       "EMPTY              off   * none * \n\n"
       "Symbols:\n\nA\nB\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("cases.lbr"), LibraryXml(c.content));
    // A failure here leaves the whole test, so the cases after it do not run.
    ASSERT_TRUE(drawing);
    const QByteArray bytes = ExportToBytes(ExportLibraryDirectory, drawing.get());
    // CheckHeader returns the lines after the header, and joining them restores the text exactly,
    // final line end included.
    EXPECT_EQ(CheckHeader(bytes, QStringLiteral("Directory"), QStringLiteral("cases.lbr"), QString())
                  .join(QLatin1Char('\n')),
              QString::fromLatin1(c.body));
  }
}

// ExportToBytes opens the file before it calls the writer, so the file exists but must stay empty:
// the writer has to refuse before it prints even the header.
TEST(LibraryDirectoryExport, ADrawingThatIsNoLibraryWritesNothing)
{
  std::unique_ptr<oDrawing> drawing = Read(QStringLiteral("none.sch"), EmptySchematicXml());
  ASSERT_TRUE(drawing);
  bool written = true;
  EXPECT_EQ(ExportToBytes(ExportLibraryDirectory, drawing.get(), &written), QByteArray());
  EXPECT_FALSE(written);
}

// The list keeps the position of the walk itself: First rewinds it, Next moves it on and gives
// null at the end.
TEST(LibraryDeviceList, SortedAndReadToItsEndAndNoFurther)
{
  std::unique_ptr<oDrawing> drawing = ReadFixture("directory.lbr");
  ASSERT_TRUE(drawing);
  std::unique_ptr<LibraryDeviceList> list = drawing->GetLibrary()->GetDeviceList();
  // One entry for each row of the directory export of the same fixture.
  ASSERT_EQ(list->Count(), 3);
  list->Sort();
  QStringList names;
  // The blank belongs to the sort name only: "QUADNAND -N" is printed as QUADNAND-N.
  for (const LibraryDeviceEntry* entry = list->First(); entry; entry = list->Next())
    names << entry->sortName;
  // The empty technology stands as a blank in the sort name.
  EXPECT_EQ(names, (QStringList{"GND ", "QUADNAND -N", "R -0805"}));
  // The loop has already received the null that ends the walk, so these calls ask beyond it and
  // must not wrap round or run on.
  EXPECT_EQ(list->Next(), nullptr);
  EXPECT_EQ(list->Next(), nullptr);
  // First starts again.
  ASSERT_NE(list->First(), nullptr);
  // GND sorts first, and its device has an empty name.
  EXPECT_EQ(list->First()->device->GetName(), QStringLiteral(""));
  // A list without entries must give null from both calls, so a loop like the one above runs zero
  // times.
  LibraryDeviceList empty;
  EXPECT_EQ(empty.First(), nullptr);
  EXPECT_EQ(empty.Next(), nullptr);
}
