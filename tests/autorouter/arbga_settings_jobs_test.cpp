/*
 * Follows BGA settings from element attributes to autorouter jobs and back into a written board,
 * starting from one board generated as text. One test loads it, creates the jobs and checks the
 * single job's settings, number, file and attached objects. The other applies new records to the
 * elements, writes the drawing out, loads it again and looks at which attributes came through. In
 * both, the call that works on the drawing sits between BeginUndoStep and EndUndoStep.
 */
#include "autorouter/arbga.h"
#include "autorouter/arbga_settings.h"
#include "autorouter/armain.h"
#include "autorouter/arstat.h"
#include "autorouter/arstore.h"
#include "editor/drawwindow.h"
#include "model/o_attribute.h"
#include "model/o_board.h"
#include "model/o_drawin.h"
#include "model/o_elemen.h"

#include "../model/board_file.h"
#include "ar_board_text.h"
#include "message_answers.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Four elements of nine SMD pads in an outline, two signals on U1: U1 an active BGA,
// U2 an active one whose text is broken, U3 switched off, U4 none.
QString BgaJobBoardText()
{
  // The callback turns an empty document into the test board by swapping out its empty sections.
  // The search texts must match to the line break, because replace leaves the text as it is when
  // nothing matches and the section would silently stay empty.
  return BoardFileTest::BoardDocument([](const QString& empty) {
    QString body = empty;
    body.replace(QLatin1String("<plain>\n</plain>\n"),
                 ArOutlinePlainText(40, 40));
    QString pads;
    // Pads 1 to 9 are laid row by row at a pitch of 1, the remainder giving the column and the
    // integer quotient the row: i = 5 is pad 6 at x 2, y 1.
    for (int i = 0; i < 9; ++i)
      pads += QStringLiteral("<smd name=\"%1\" x=\"%2\" y=\"%3\" dx=\"0.4\" dy=\"0.4\" layer=\"1\"/>\n")
                  .arg(i + 1)
                  .arg((i % 3) * 1.0)
                  .arg((i / 3) * 1.0);
    body.replace(QLatin1String("<libraries>\n</libraries>\n"),
                 QStringLiteral("<libraries>\n<library name=\"lib\">\n<packages>\n<package name=\"B9\">\n") + pads +
                     QStringLiteral("</package>\n</packages>\n</library>\n</libraries>\n"));
    const auto element = [](const char* name, int x, const char* attribute, const char* value) {
      QString text = QStringLiteral("<element name=\"%1\" library=\"lib\" package=\"B9\" value=\"\" x=\"%2\" y=\"10\">\n")
                         .arg(QString::fromLatin1(name))
                         .arg(x);
      // A null attribute name leaves the element without any attribute, as for U4.
      if (attribute)
        text += QStringLiteral("<attribute name=\"%1\" value=\"%2\" x=\"0\" y=\"0\" size=\"1\" layer=\"27\" "
                               "display=\"off\"/>\n")
                    .arg(QString::fromLatin1(attribute), QString::fromLatin1(value));
      return text + QStringLiteral("</element>\n");
    };
    // U2's text lacks its closing parenthesis, which makes it unreadable. U3 carries its
    // declaration under the backup name, the mark of a switched-off BGA.
    body.replace(QLatin1String("<elements>\n</elements>\n"),
                 QStringLiteral("<elements>\n") + element("U1", 5, "BGA", "(NETS A)(MICROVIAS OFF)") +
                     element("U2", 15, "BGA", "(NETS A") + element("U3", 25, "BGA_BACKUP", "") +
                     element("U4", 32, nullptr, nullptr) + QStringLiteral("</elements>\n"));
    // Signal A connects two pads of U1 with each other, while B leaves U1 for U4.
    body.replace(QLatin1String("<signals>\n</signals>\n"),
                 QStringLiteral("<signals>\n<signal name=\"A\">\n<contactref element=\"U1\" pad=\"1\"/>\n"
                                "<contactref element=\"U1\" pad=\"9\"/>\n</signal>\n"
                                "<signal name=\"B\">\n<contactref element=\"U1\" pad=\"5\"/>\n"
                                "<contactref element=\"U4\" pad=\"5\"/>\n</signal>\n</signals>\n"));
    return body;
  });
}

} // namespace

TEST(BgaSettingsJobs, OneJobPerReadableActiveBga)
{
  QTemporaryDir folder;
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(BgaJobBoardText());
  ASSERT_NE(loaded.Board(), nullptr) << loaded.report.toStdString();
  // The job file name is derived from this path, so the file lands in the temporary folder and
  // disappears with it.
  loaded.drawing->SetFilePath(folder.filePath(QStringLiteral("escape board.brd")));
  cDrawWindow window;
  window.SetDrawing(loaded.drawing.get());
  cMessageAnswers answers;
  // The counter is shared by all jobs of the process; resetting it makes number 0 and the suffix
  // _00 independent of tests that ran before.
  cAutoMain::ResetJobCounter();
  QList<cAutoBGAMain*> jobs;
  jobs << nullptr; // the list is emptied first
  loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  CreateBgaJobs(&window, jobs);
  loaded.drawing->EndUndoStep();
  // Takes ownership of the created jobs, so they are deleted at the end of the test, also when an
  // assertion returns early. Being declared last, they go before the window and the drawing.
  std::vector<std::unique_ptr<cAutoBGAMain>> owned(jobs.begin(), jobs.end());

  ASSERT_EQ(jobs.size(), 1) << "the broken text and the switched-off BGA get none";
  cAutoBGAMain* job = jobs.front();
  EXPECT_EQ(job->bgaElement, loaded.Board()->FindElement(QStringLiteral("U1")));
  // Composing the parsed record again must give U1's attribute text, which checks its fields in
  // one comparison.
  EXPECT_EQ(ComposeBgaSettings(*job->bgaSettings), QStringLiteral("(NETS A)(MICROVIAS OFF)"));
  EXPECT_EQ(job->JobNumber(), 0);
  const QString file = folder.filePath(QStringLiteral("escape board_00.bga"));
  EXPECT_EQ(job->JobFileName(), file);
  EXPECT_TRUE(IsJobFile(file)) << "the job file was written";
  EXPECT_EQ(job->GetPasses().size(), loaded.Board()->GetAutorouterParams().GetPasses().size());
  ASSERT_NE(job->statistics, nullptr);
  EXPECT_GT(job->statistics->jobStart, 0);
  EXPECT_NE(job->layout, nullptr);
  EXPECT_EQ(job->RouterDrawWindow(), nullptr);
  ASSERT_NE(job->DisplayObject(), nullptr);
  // As a child of the job, the display object is deleted along with it.
  EXPECT_EQ(job->DisplayObject()->parent(), job);
  // With auto-delete on, a thread pool would delete the job after running it, although the vector
  // above owns it.
  EXPECT_FALSE(job->autoDelete());
  EXPECT_FALSE(job->NetClassKeys().empty());
  // Detaches the drawing, which belongs to the loaded board, before the locals are destroyed.
  window.SetDrawing(nullptr);
}

TEST(BgaSettingsJobs, DeclarationsSurviveWritingTheBoard)
{
  BoardFileTest::tLoadedBoard loaded = BoardFileTest::LoadBoard(BgaJobBoardText());
  ASSERT_NE(loaded.Board(), nullptr) << loaded.report.toStdString();
  oBoard* board = loaded.Board();
  // U1 and U2 get no record, so their BGA attributes have to disappear, the broken one included.
  tBgaSettingsMap records;
  // A default record composes to the empty text, yet it still declares the BGA: U3 must end up
  // with an attribute whose value is empty, not without one.
  records[board->FindElement(QStringLiteral("U3"))] = std::make_unique<tBgaSettings>();
  auto& off = records[board->FindElement(QStringLiteral("U4"))] = std::make_unique<tBgaSettings>();
  off->inactive = true;
  off->nets << QStringLiteral("B");
  // The fields are layer, exclude flag and names, so this entry is written as (16 B).
  off->layers.emplace_back(new tBgaLayerEntry{16, false, {QStringLiteral("B")}});
  loaded.drawing->BeginUndoStep(QStringLiteral("AUTO"));
  ApplyBgaSettings(board, records);
  loaded.drawing->EndUndoStep();

  // Reading the written text back shows that the attributes reached the file and not just the
  // objects in memory.
  BoardFileTest::tLoadedBoard again = BoardFileTest::LoadBoard(loaded.drawing->WriteString());
  ASSERT_NE(again.Board(), nullptr) << again.report.toStdString();
  const struct {
    const char* element;
    const char* attribute;
    const char* value; // null: the element has no such attribute
  } cases[] = {
      {"U1", "BGA", nullptr},
      {"U2", "BGA", nullptr},
      {"U3", "BGA", ""},
      {"U3", "BGA_BACKUP", nullptr},
      {"U4", "BGA_BACKUP", "(-NETS B)(LAYERS (16 B))"},
      {"U4", "BGA", nullptr},
  };
  for (const auto& c : cases) {
    const oElement* element = again.Board()->FindElement(QString::fromLatin1(c.element));
    ASSERT_NE(element, nullptr);
    const oAttribute* attribute = element->FindAttribute(QString::fromLatin1(c.attribute), false);
    EXPECT_EQ(attribute != nullptr, c.value != nullptr) << c.element << " " << c.attribute;
    // A missing or surplus attribute was reported above; the value is compared where both sides
    // have one.
    if (attribute && c.value)
      EXPECT_EQ(attribute->GetEffectiveValue(), QString::fromLatin1(c.value)) << c.element << " " << c.attribute;
  }
}
