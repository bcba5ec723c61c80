// Packs every file of a folder tree into a new ZIP archive: the CAM window's export,
// the manufacturing command and the team space upload let a job write into a folder
// and pack it afterwards.
#pragma once

#include <QString>

struct zip;

class cOutputZipper {
public:
  cOutputZipper() = default;
  ~cOutputZipper();
  cOutputZipper(const cOutputZipper&) = delete;
  cOutputZipper& operator=(const cOutputZipper&) = delete;

  void SetSourceFolder(const QString& folder) { sourceFolder = folder; }
  void SetZipFilePath(const QString& path) { zipFilePath = path; }
  QString GetZipFilePath() const { return zipFilePath; }

  // A new archive each time, one Deflate entry per file, named by its path relative
  // to the source folder; an empty folder gives an empty archive. False when the
  // archive could not be made or a file not be added; it shows nothing, its callers do.
  bool CreateArchive();

private:
  // Drops an archive that a failed packing left open.
  void DiscardArchive();
  bool WriteEmptyArchive() const;

  QString zipFilePath;
  QString sourceFolder;
  zip* archive = nullptr;
};
