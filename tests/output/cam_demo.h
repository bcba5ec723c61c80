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

}  // namespace output_test
