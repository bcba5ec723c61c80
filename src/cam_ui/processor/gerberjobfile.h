// The Gerber job file written beside the layer files of a Gerber output: a small JSON
// document that describes the board as a whole for the manufacturer (layer count,
// thickness, size, owner, project).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class oDrawing;
struct cGerberX2ConfigHeader;
struct cGerberX2LayerConfig;

// The job file's path: the output folder joined with "gerber_job.gbrjob", below the
// output's file name prefix when it has one (a leading "/" of the prefix is dropped).
QString GetGerberJobFilePath(const QString& outputDirectory, const QString& filenamePrefix);
// Internal units as millimetres rounded half away from zero at the sixth decimal.
double GerberJobMillimetres(int64_t internalUnits);
// Whether the drawing's layer stack has only the built-in copper and insulation
// thicknesses (or the drawing no rules): the job file then gives no board thickness.
bool HasBuiltInStack(oDrawing& drawing);

class cGerberJobFile {
public:
  // The file is the header's job file; the layer configurations stay the caller's and
  // must outlive the writer.
  cGerberJobFile(oDrawing& drawing, const cGerberX2ConfigHeader& header,
                 const std::vector<cGerberX2LayerConfig>& layerConfigs);

  // The document as written; the creation date is the time of the call.
  QJsonObject BuildDocument() const;
  // Writes the document through a file beside the target that replaces it only when
  // complete; on failure the message is shown and an earlier file stays.
  bool Write() const;
  QStringList GetOutputFiles() const;

private:
  oDrawing& drawing;
  const cGerberX2ConfigHeader& header;
  const std::vector<cGerberX2LayerConfig>& layerConfigs;
};
