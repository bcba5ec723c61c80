#include "cam_ui/processor/outputzipper.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <zip.h>

cOutputZipper::~cOutputZipper()
{
  DiscardArchive();
}

void cOutputZipper::DiscardArchive()
{
  if (archive)
    zip_discard(archive);
  archive = nullptr;
}

bool cOutputZipper::CreateArchive()
{
  DiscardArchive();
  int error = 0;
  archive = zip_open(QFile::encodeName(zipFilePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    return false;
  const QDir root(sourceFolder);
  if (sourceFolder.isEmpty() || !root.exists())
    return false;
  QStringList files;
  QDirIterator walk(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
  while (walk.hasNext())
    files << walk.next();
  // The same folder gives the same archive.
  files.sort();
  // The library writes nothing for an archive without entries, and would remove an
  // earlier file of that name: the end record alone is the empty archive.
  if (files.isEmpty()) {
    DiscardArchive();
    return WriteEmptyArchive();
  }
  for (const QString& file : files) {
    zip_source_t* source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
    if (!source)
      return false;
    const QByteArray name = root.relativeFilePath(file).toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      return false;
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) < 0)
      return false;
  }
  // The archive is written only now: a folder that cannot take it fails here.
  if (zip_close(archive) < 0)
    return false;
  archive = nullptr;
  return QFileInfo(zipFilePath).isFile();
}

bool cOutputZipper::WriteEmptyArchive() const
{
  // The end of central directory record of an archive with no entries: its signature
  // and eighteen zero bytes (no disks, no entries, no directory, no comment).
  const QByteArray record = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
  QSaveFile file(zipFilePath);
  if (!file.open(QIODevice::WriteOnly) || file.write(record) != record.size())
    return false;
  return file.commit() && QFileInfo(zipFilePath).isFile();
}
