// The bill of materials of a CAM job's board. The list comes from the board's
// schematic: a user program built into the program reads the parts and writes a parts
// or values list as plain text, CSV or HTML.
#pragma once

#include "output/camjob.h"

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryFile;
class oDrawing;

class cBOMEngine : public CamExporter::ICamExporter {
public:
  explicit cBOMEngine(oDrawing* drawing);
  ~cBOMEngine() override;
  cBOMEngine(const cBOMEngine&) = delete;
  cBOMEngine& operator=(const cBOMEngine&) = delete;

  // The file name without extension, relative to the output folder; may hold folders.
  void SetName(const QString& name) { this->name = name; }
  // The format word, both the format and the file extension.
  void SetOutputFormat(const QString& format) { outputFormat = format; }
  // "parts" or "values".
  void SetListType(const QString& type) { listType = type; }
  void SetListAttributes(bool on) { listAttributes = on ? QStringLiteral("true") : QStringLiteral("false"); }
  void SetOutputFolder(const QString& folder) { outputFolder = folder; }

  // The format word when it is "html", "csv" or "txt", else empty.
  QString GetFileExtension() const;
  // Runs the user program on the schematic beside the board in its default assembly
  // variant. A board without a schematic gets no list and no message: a board-only
  // design has none.
  void Export() override;
  QStringList GetOutputFiles() const override;
  void SetOutputFileName() override {}

  // A fresh disk copy of the user program, which replaces the previous one and lives
  // until the next copy or the exporter's end; empty when it cannot be written.
  QString ExtractUserProgram();
  // The program's argv: its own path, list type, list attributes, format, output
  // folder, and the file name with the format word as extension.
  QStringList GetUserProgramArguments(const QString& programPath) const;

private:
  oDrawing* drawing;
  QString outputFolder;
  QString name;
  QString outputFormat;
  QString listType;
  QString listAttributes;
  std::unique_ptr<QTemporaryFile> userProgramFile;
};
