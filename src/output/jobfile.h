// The sectioned CAM jobs of the legacy CAM processor: a description and a list of
// sections, each one complete plot run (device, output, layers, sheet and every plot
// parameter), kept in the program's sectioned text format.
#pragma once

#include "cfgparser.h"
#include "kelvoopt.h"
#include "model/layerset.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// One section of a job.
class cJobSection {
public:
  // Name "*", the current values of the command line's CAM options, no layers, sheet 0.
  cJobSection();
  cJobSection(const cJobSection& other);
  cJobSection& operator=(const cJobSection& other);

  void SetName(const QString& text) { name = text; }
  // The prompt in the user-interface language.
  QString GetPrompt() const;
  // The output file moves into the folder; the devices find the folder in the CAM
  // options' working folder.
  void SetOutputFolder(const QString& folder);
  const QString& GetOutputFolder() const { return parameters.workingFolder; }
  // Tells whether the section changed: over the plot parameters, the name, the prompt
  // in the current language, the sheet and the layer set.
  uint32_t Checksum() const;

  QString name;    // multi-language
  QString prompt;  // multi-language
  cPlotParameters parameters;
  cLayerSet layers;
  // The layers in the order the file named them.
  QVector<int> layerOrder;
  int sheet = 0;  // counted from 0
};

// Reads and writes one section of a job file.
class cJobSectionParser : public cCfgParser {
public:
  explicit cJobSectionParser(cJobSection& section);
  cJobSectionParser(cJobSection& section, std::FILE* stream, const QString& fileName);

  // Every key of a section; other keys are passed over.
  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  // The section's header and its lines, in the file's order.
  bool Write(std::FILE* stream, const QString& label, const QString& type = QString());

private:
  cJobSection& section;
};

// A job file with its sections.
class cJobHandler : public cCfgParser {
public:
  explicit cJobHandler(const QString& fileName);
  ~cJobHandler() override;

  bool ParseParameter(const QString& name, const QString& value, const QString& index) override;
  // Writes the whole job into a file the caller opened.
  bool Write(std::FILE* stream);
  // Reads the whole job from the file; IsLoaded tells whether it was a job.
  void Read();

  // The description in the user-interface language, read again from the file first
  // when asked (the sections stay as they are).
  QString GetDescription(bool reread);
  void SetDescription(const QString& text) { description = text; }
  const QString& GetDescriptionText() const { return description; }
  // An empty job gets a default section first; a negative index counts as 0; null
  // beyond the last section.
  cJobSection* GetSection(int index);
  int GetSectionCount() const { return int(sections.size()); }
  // A copy of the section, inserted right after it.
  cJobSection* InsertSectionCopy(const cJobSection* section);
  void RemoveSection(const cJobSection* section);
  int IndexOf(const cJobSection* section) const;
  bool IsLoaded() const { return readOk; }
  bool HasFileName() const { return !fileName.isEmpty(); }
  // Saving under another name: the sections stay as they are.
  void SetFileName(const QString& name) { fileName = name; }
  const QString& GetJobFileName() const { return fileName; }
  // With store: remembers the present state and answers false. Otherwise whether the
  // job changed since then.
  bool IsModified(bool store);

private:
  uint32_t Checksum() const;

  QString fileName;
  std::vector<std::unique_ptr<cJobSection>> sections;
  QString description;  // multi-language
  bool descriptionOnly = false;
  bool readOk = false;
  int32_t storedChecksum = 0;
};
