// Devices made from sections of a device description file: the section by name in any
// case, the type first, the class by type, the rest read by the device, and the CAM
// option defaults offered at the caller's level.
#include "output/plotting.h"

#include "legacy_device.h"

#include "output/p_drill.h"
#include "output/p_gneric.h"
#include "output/p_pen.h"
#include "output/p_photo.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace plotting_create_test {

using namespace legacy_device;

class CreatePlotDeviceTest : public LegacyDeviceTest {
protected:
  QString DescriptionFile(const QByteArray& content)
  {
    const QString path = folder.filePath(QStringLiteral("kelvo.def"));
    Write(path, content);
    return path;
  }
};

// Key and type name are matched in any case, and the type may be in quotes. In a dynamic_cast a
// CALCOMPEDevice passes for a CALCOMPDevice, and that for a PenPlotDevice, so the checks for the
// two base classes must also exclude the class below them.
TEST_F(CreatePlotDeviceTest, TheTypeChoosesTheClass)
{
  const struct {
    const char* type;
    std::function<bool(cPlotDevice*)> isClass;
  } cases[] = {
      {"Type = GENERIC", [](cPlotDevice* d) { return dynamic_cast<GenericDevice*>(d) != nullptr; }},
      {"TYPE = PenPlotter", [](cPlotDevice* d) {
         return dynamic_cast<PenPlotDevice*>(d) != nullptr && dynamic_cast<CALCOMPDevice*>(d) == nullptr;
       }},
      {"type = photoplotter", [](cPlotDevice* d) { return dynamic_cast<PhotoPlotDevice*>(d) != nullptr; }},
      {"Type = \"DrillStation\"", [](cPlotDevice* d) { return dynamic_cast<DrillStationDevice*>(d) != nullptr; }},
      {"Type = calcomp", [](cPlotDevice* d) {
         return dynamic_cast<CALCOMPDevice*>(d) != nullptr && dynamic_cast<CALCOMPEDevice*>(d) == nullptr;
       }},
      {"Type = CalCompE", [](cPlotDevice* d) { return dynamic_cast<CALCOMPEDevice*>(d) != nullptr; }},
      {"Type = PhotoPlotter\nWheel = \"board.whl\"", [](cPlotDevice* d) {
         return dynamic_cast<PhotoPlotDevice*>(d) != nullptr;
       }},
  };
  for (const auto& c : cases) {
    UseOptions({});
    // [Other] comes first and is a Generic section, so taking the wrong section would show up in
    // the class or in the description text.
    const QString path = DescriptionFile(QByteArray("[Other]\nType = Generic\nLONG = \"other\"\n\n[MyDevice]\n") +
                                         c.type + "\nLONG = \"Mine\"\n");
    // The name is sought in any case.
    const std::unique_ptr<cPlotDevice> device = CreatePlotDevice(path, QStringLiteral("mydevice"), 4);
    ASSERT_TRUE(device) << c.type << ": " << qPrintable(answers.Texts().join('|'));
    EXPECT_TRUE(c.isClass(device.get())) << c.type;
    EXPECT_EQ(device->description, QStringLiteral("Mine")) << c.type;
    // A file device is made as one: what only the screen shows stays off it.
    EXPECT_EQ(device->mode, 3) << c.type;
    EXPECT_FALSE(device->IsScreenMode()) << c.type;
    EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
  }
}

// Type has to be the first entry of its section, since it decides the class that reads the rest.
// The same key can thus be refused here and accepted elsewhere: BAR belongs to a generic device,
// SYNC to CalComp, MOVE to a pen plotter. The number in brackets counts lines of the file, [DEV]
// being 1.
TEST_F(CreatePlotDeviceTest, FailuresGiveNoDevice)
{
  const struct {
    const char* section;
    const char* name;
    QString message; // empty: none shown
  } cases[] = {
      {"LONG = \"First\"\nType = Generic\n", "DEV", QStringLiteral("(2): 'Type = ...' expected!")},
      {"Type = Laser\n", "DEV", QStringLiteral("Unknown device type: Laser")},
      {"Type = PhotoPlotter\nBAR = \"%d\"\n", "DEV", QStringLiteral("(3): Unknown parameter or invalid value")},
      {"Type = PhotoPlotter\nEMULATEAPERTURES = maybe\n", "DEV",
       QStringLiteral("(3): Unknown parameter or invalid value")},
      {"Type = PenPlotter\nSYNC = \"x\"\n", "DEV", QStringLiteral("(3): Unknown parameter or invalid value")},
      {"Type = CalComp\nRADIX = 1\n", "DEV", QStringLiteral("(3): Unknown parameter or invalid value")},
      {"Type = Generic\nMOVE = \"M\"\n", "DEV", QStringLiteral("(3): Unknown parameter or invalid value")},
      {"Type = Generic\n", "x", QStringLiteral("Unknown plot device: 'x'")},
  };
  for (const auto& c : cases) {
    UseOptions({});
    answers.Clear();
    const QString path = DescriptionFile(QByteArray("[DEV]\n") + c.section);
    EXPECT_FALSE(CreatePlotDevice(path, QString::fromLatin1(c.name), 4)) << c.section;
    // One failure gives exactly one message; a second one that only reports the missing device
    // must not follow.
    ASSERT_EQ(answers.Texts().size(), 1) << c.section << qPrintable(answers.Texts().join('|'));
    EXPECT_TRUE(answers.Texts()[0].endsWith(c.message)) << qPrintable(answers.Texts()[0]);
  }
  // No file, or one that cannot be read.
  answers.Clear();
  // Without a readable file there is no device either, but nothing is shown, so the caller can
  // tell only from the empty result.
  EXPECT_FALSE(CreatePlotDevice(QString(), QStringLiteral("DEV"), 4));
  EXPECT_FALSE(CreatePlotDevice(folder.filePath(QStringLiteral("missing.def")), QStringLiteral("DEV"), 4));
  EXPECT_TRUE(answers.Texts().isEmpty()) << qPrintable(answers.Texts().join('|'));
}

// @Common puts the entries of that section in its place. It stands after Type, which has to stay
// the first entry, and INIT and RESET are keys that both device types accept.
TEST_F(CreatePlotDeviceTest, IncludedSectionsShareTheirKeys)
{
  UseOptions({});
  const QString path = DescriptionFile("[Common]\nINIT = \"IN;\"\nRESET = \"END;\"\n\n"
                                       "[Pen]\nType = PenPlotter\n@Common\nMOVE = \"M%d,%d;\"\n\n"
                                       "[Gen]\nType = Generic\n@Common\nLINE = \"L;\"\n");
  for (const char* name : {"Pen", "Gen"}) {
    const std::unique_ptr<cPlotDevice> device = CreatePlotDevice(path, QString::fromLatin1(name), 4);
    ASSERT_TRUE(device) << name << ": " << qPrintable(answers.Texts().join('|'));
    EXPECT_EQ(QByteArray(device->initCommand.Terminate()), QByteArray("IN;")) << name;
    EXPECT_EQ(QByteArray(device->resetCommand.Terminate()), QByteArray("END;")) << name;
  }
}

// The output file of the section is a default, and the level decides whether it replaces a given
// name. At level 4 it replaces one from the command line but not one that was itself set at level
// 4; at level 3 the name from the command line stays.
TEST_F(CreatePlotDeviceTest, DefaultsGoToTheCamOptionsAtTheCallersLevel)
{
  const QString section = QStringLiteral("[DEV]\nType = PhotoPlotter\nOUTPUT = \"described.gbr\"\nWHEEL = \".whl\"\n");
  const QString given = QStringLiteral("given.gbr");
  const struct {
    QStringList options;
    int givenAt; // source of a value set from outside the command line, 0: none
    int level;
    bool givenStays;
  } cases[] = {
      {{}, 0, 4, false},
      // The CAM window's sections give their values at level 4.
      {{}, 4, 4, true},
      // The console run protects what the command line gave.
      {{QStringLiteral("-ogiven.gbr")}, 0, 3, true},
      {{QStringLiteral("-ogiven.gbr")}, 0, 4, false},
  };
  for (const auto& c : cases) {
    UseOptions(c.options);
    if (c.givenAt)
      args->SetOptionValue(&given, &args->plotParameters.outputFile, c.givenAt);
    const QString path = DescriptionFile(section.toLatin1());
    const std::unique_ptr<cPlotDevice> device = CreatePlotDevice(path, QStringLiteral("DEV"), c.level);
    ASSERT_TRUE(device);
    EXPECT_EQ(args->plotParameters.outputFile, c.givenStays ? given : QStringLiteral("described.gbr"))
        << c.givenAt << " " << c.level;
    EXPECT_EQ(args->plotParameters.apertureWheelFile, QStringLiteral(".whl"));
    // The level passed in holds only while the section is read: a call at level 3 must leave 4
    // behind, or later option settings would be judged by the wrong level.
    EXPECT_EQ(args->GetProtectionLevel(), 4);
  }
  // Also after a failed reading.
  UseOptions({});
  // BAR is no key of a photo plotter, so the reading fails there while level 2 is in force; the
  // level must return to 4 on this way out too.
  const QString path = DescriptionFile("[DEV]\nType = PhotoPlotter\nOUTPUT = \"described.gbr\"\nBAR = 1\n");
  EXPECT_FALSE(CreatePlotDevice(path, QStringLiteral("DEV"), 2));
  EXPECT_EQ(args->GetProtectionLevel(), 4);
}

// This is the whole path from section to file, in one pass as there is no PENSELECT. In the second
// record the pen goes down (2), draws 100 units as 34, 1, 36 and goes up (3). With the bias 0x20
// these add up to 236, 236 % 32 = 12, and 96 - 12 = 84 is the checksum 0x54.
TEST_F(CreatePlotDeviceTest, ACreatedDevicePlotsADrawing)
{
  UseOptions({QStringLiteral("-O-")});
  const QString path = DescriptionFile("[CAL]\nType = CalComp\nOUTPUT = \".cal\"\nRESET = \"R\"\n");
  const std::unique_ptr<cPlotDevice> device = CreatePlotDevice(path, QStringLiteral("CAL"), 4);
  ASSERT_TRUE(device);
  EXPECT_EQ(Plot(*device, [](AnyPlotDevice& d) { d.Line(0, 0, 100 * Mil, 0, 0, 1); }), 1);
  // Start, the draw, the reset text and the end of the plot.
  EXPECT_EQ(ReadFileBytes(InFolder(QStringLiteral("demo.cal"))),
            QByteArray("\x20\x21\x20\x20\x21\x27\x5F\x58\x03"
                       "\x20\x22\x42\x21\x44\x23\x54\x03"
                       "\x20\x72\x4e\x03"
                       "\x20\x21\x22\x3C\x2F\x2F\x43\x03"));
}

} // namespace plotting_create_test
