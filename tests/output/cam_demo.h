// The CAM demonstration board of the output tests (tests/output/data/cam-demo.brd): a
// 100 mm x 80 mm outline with a milled cut-out, two copper layers of 1.6 mm, R1 on top
// and C10 below, the header J1 turned by 90 degrees (round, long and octagon pads), a
// mounting hole, a track, a via, a solid pour on the top with a thermal at J1's first
// pad and a hatched pour below.
#pragma once

#include "file_contents.h"
#include "filelocation.h"
#include "model/drawfile.h"
#include "model/o_drawin.h"

#include <QString>

#include <memory>

namespace output_test {

inline QString CamDemoPath()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd");
}

inline QString CamDemoText()
{
  return QString::fromUtf8(ReadFileBytes(CamDemoPath()));
}

// The board of the text, read as the program reads a file of that name.
inline std::unique_ptr<oDrawing> LoadBoardText(const QString& text, QString* report)
{
  return std::unique_ptr<oDrawing>(LoadDrawingFromXml(QStringLiteral("cam-demo.brd"), text, report));
}

// The demonstration board with what the editor shows and no file may hold: a 1.5 mm
// wide track of SIG on the top (signal names along tracks), a cutout in the top pour
// (an outline the screen shows and the copper only loses), and a SIG pour on the bottom
// that lies inside C10's GND pad, so that its calculation leaves it empty (the screen
// shows its outline). Every pad, SMD and via carries its name labels on the screen, and
// the legend's text its origin cross.
inline QString CamDemoWithScreenOnlyDrawing()
{
  QString text = CamDemoText();
  // The legend is in use, so that its text and its origin are drawn.
  text.replace(QStringLiteral("name=\"tPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"no\""),
               QStringLiteral("name=\"tPlace\" color=\"7\" fill=\"1\" visible=\"yes\" active=\"yes\""));
  text.replace(QStringLiteral("</polygon>\n<polygon width=\"0.254\" layer=\"16\""),
               QStringLiteral("</polygon>\n"
                              "<polygon width=\"0.254\" layer=\"1\" pour=\"cutout\">\n"
                              "<vertex x=\"54\" y=\"28\"/>\n<vertex x=\"63\" y=\"28\"/>\n"
                              "<vertex x=\"63\" y=\"34\"/>\n<vertex x=\"54\" y=\"34\"/>\n"
                              "</polygon>\n"
                              "<polygon width=\"0.254\" layer=\"16\""));
  text.replace(QStringLiteral("<wire x1=\"60\" y1=\"60\" x2=\"60\" y2=\"42.54\" width=\"0.4064\" layer=\"1\"/>\n"),
               QStringLiteral("<wire x1=\"60\" y1=\"60\" x2=\"60\" y2=\"42.54\" width=\"0.4064\" layer=\"1\"/>\n"
                              "<wire x1=\"40\" y1=\"77\" x2=\"70\" y2=\"77\" width=\"1.5\" layer=\"1\"/>\n"
                              "<polygon width=\"0.254\" layer=\"16\">\n"
                              "<vertex x=\"18.8\" y=\"19.7\"/>\n<vertex x=\"19.3\" y=\"19.7\"/>\n"
                              "<vertex x=\"19.3\" y=\"20.3\"/>\n<vertex x=\"18.8\" y=\"20.3\"/>\n"
                              "</polygon>\n"));
  return text;
}

// Where J1's name stands: its package's >NAME at (-3.81, 1.905), 1.27 mm high, turned by
// 90 degrees with J1 about (60, 40), reads upwards from (58.095, 36.19) with its letters
// standing to the left of x = 58.095. The limits leave room for the strokes' ends.
struct tCamDemoNameBox {
  double left = 58.095 - 1.27 - 0.2;
  double bottom = 36.19 - 0.2;
  double right = 58.095 + 0.2;
  double top = 36.19 + 3;
};
constexpr tCamDemoNameBox J1NameBox;

}  // namespace output_test
