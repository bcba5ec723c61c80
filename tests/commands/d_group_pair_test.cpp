// GROUP's design-block selection over a board and its schematic, each in its editor
// window: the first editor's selection is carried to the partner, which goes on with
// "@@CON" and finishes with the write of the block queued in the first editor.
#include "Document/DocumentLink.h"
#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/d_group.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "linked_pair_windows.h"
#include "message_answers.h"
#include "model/o_drawin.h"
#include "model/o_schema.h"
#include "model/o_sheet.h"
#include "optionvariables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DesignBlockTest {

// The entries of a queue as "code" or "code:text", for comparing.
QStringList Entries(CommandQueue& queue)
{
  QStringList entries;
  for (int i = 0; i < queue.Count(); ++i) {
    const cEvent* entry = queue.At(i);
    const QString text = entry->GetText();
    entries << (text.isNull() ? QString::number(entry->code) : QStringLiteral("%1:%2").arg(entry->code).arg(text));
  }
  return entries;
}

class tPairWindows : public cLinkedPairWindows
{
public:
  tPairWindows()
  {
    const QString board = dir.filePath(QStringLiteral("pair.brd"));
    const QString schematic = dir.filePath(QStringLiteral("pair.sch"));
    WriteFileBytes(board, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.brd")));
    WriteFileBytes(schematic, ReadFileBytes(QStringLiteral(KELVO_TEST_DATA_DIR "/output/data/cam-demo.sch")));
    Open(board, schematic);
  }
  // The windows close while the message answers still stand.
  ~tPairWindows() override { Close(); }

  cMessageAnswers answers;
};

} // namespace DesignBlockTest

TEST(DesignBlockSelection, TheSelectionGoesOnInThePartnerAndEndsWithTheBlockWrite)
{
  DesignBlockTest::tPairWindows pair;
  ASSERT_TRUE(pair.boardDocument && pair.schematicDocument);
  ASSERT_TRUE(pair.boardWindow->GetDrawing()->GetPartner()) << "the board and its schematic are one project";
  ASSERT_EQ(pair.boardWindow->GetPartnerWindow(), pair.schematicWindow.get());
  ASSERT_EQ(pair.schematicWindow->GetPartnerWindow(), pair.boardWindow.get());

  // Everything of the board is one independent block.
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("GROUP @CON ALL"));
  auto* group = dynamic_cast<cCmdGroup*>(pair.boardWindow->GetCurrentCommand());
  ASSERT_TRUE(group) << "GROUP takes more areas";
  TypeCommandLine(pair.boardWindow.get(), QStringLiteral("(> 1 1)"));
  EXPECT_TRUE(pair.answers.Messages().isEmpty()) << pair.answers.Texts().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(pair.boardWindow->GetCurrentCommand(), nullptr);
  EXPECT_TRUE(pair.boardWindow->IsWaitingForPartner());
  ASSERT_TRUE(pair.schematicWindow->GetDrawing()->GetGroup()) << "the partner got the corresponding group";
  EXPECT_FALSE(pair.schematicWindow->GetDrawing()->GetGroup()->Empty());
  EXPECT_EQ(DesignBlockTest::Entries(pair.schematicWindow->GetQueue()),
            (QStringList{QString::number(cmdGroup), QStringLiteral("%1:@@CON").arg(evWord), QString::number(evEndOfLine)}));

  pair.schematicWindow->ProcessEvents();
  auto* partnerGroup = dynamic_cast<cCmdGroup*>(pair.schematicWindow->GetCurrentCommand());
  ASSERT_TRUE(partnerGroup);
  EXPECT_EQ(partnerGroup->GetMode(), cCmdGroup::gmPartnerContinuation);
  TypeCommandLine(pair.schematicWindow.get(), QStringLiteral("(> 1 1)"));
  EXPECT_FALSE(pair.boardWindow->IsWaitingForPartner());
  EXPECT_EQ(DesignBlockTest::Entries(pair.boardWindow->GetQueue()),
            (QStringList{QString::number(cmdWrite), QStringLiteral("%1:dbl").arg(evWord),
                         QStringLiteral("%1:selection").arg(evWord), QString::number(evEndOfLine)}));
  ClearCommandQueue(pair.boardWindow->GetQueue());
}
