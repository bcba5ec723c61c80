// Boards and helpers of the CAM job builder tests: a board with a layer setup of its
// own, JSON from text, and the output files an exporter names.
#pragma once

#include "cam_ui/parser/symbolreplacer.h"
#include "checks/designrules.h"
#include "output/camjob.h"

#include "../../model/board_file.h"
#include "../json_object.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace BuilderTest {

// An empty board whose layer setup is the text given, e.g. "((1*2)+(15*16))" with a
// blind span on each side.
inline BoardFileTest::tLoadedBoard SetupBoard(const QString& setup)
{
  auto loaded =
      BoardFileTest::LoadBoard(BoardFileTest::BoardDocument([](const QString& empty) { return empty; }));
  if (loaded.drawing) {
    loaded.drawing->GetDesignRules()->SetLayerSetup(setup);
    loaded.drawing->ApplyLayerStack();
  }
  return loaded;
}

using CamTestJson::Json;

// The files the exporter will write, once it has taken the names its builder gave.
inline QStringList OutputFiles(CamExporter::ICamExporter& exporter)
{
  exporter.SetOutputFileName();
  return exporter.GetOutputFiles();
}

// What a placeholder stands for in the table now.
inline QString Symbol(const SymbolReplacer& replacer, const char* placeholder)
{
  return replacer.Expand(QString::fromLatin1(placeholder));
}

} // namespace BuilderTest
