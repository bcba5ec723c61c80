/*
 * Types WRITE lines into board, schematic and library windows, then checks which messages came up
 * and that no command is still current. Each case here is a refusal.
 */
#include "command_window.h"
#include "commands/d_write.h"

#include <gtest/gtest.h>

using namespace CommandTest;

TEST(WriteCommand, OptionsThatNeedABoardOrSchematic)
{
  const struct {
    const char* type;
    int kind;
    const char* line;
    QStringList messages;
  } cases[] = {
    {"library", wkLibrary, "write d", {"Option DBL only supported in schematic or board."}},
    {"library", wkLibrary, "write SEL", {"Option SELECTION only supported in schematic or board context."}},
    {"board", wkBoard, "write dbl", {"There is no Design Block to save!"}},
    {"schematic", wkSchematic, "write d s", {"There is no Design Block to save!"}},
  };
  for (const auto& c : cases) {
    // A new window per case keeps messages from an earlier line out of this comparison.
    tDrawingWindow window(c.kind, c.type);
    window.Type(QString::fromLatin1(c.line));
    EXPECT_EQ(window.answers.Texts(), c.messages) << c.line;
    EXPECT_EQ(window.window->GetCurrentCommand(), nullptr) << c.line;
  }
}
