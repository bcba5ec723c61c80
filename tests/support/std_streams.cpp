/*
 * Redirects file descriptors 0 and 2 to files in a temporary folder, keeping a duplicate of the
 * old descriptor to put back at the end.
 */
#include "std_streams.h"

#include "file_contents.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

cStderrCapture::cStderrCapture() : file(QDir(dir.path()).filePath(QStringLiteral("stderr")))
{
  // Text buffered earlier still goes to the old target.
  std::fflush(stderr);
  saved = ::dup(2);
  const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, 2);
  ::close(fd);
}

cStderrCapture::~cStderrCapture()
{
  Restore();
}

QByteArray cStderrCapture::Text()
{
  Restore();
  return ReadFileBytes(file);
}

void cStderrCapture::Restore()
{
  // Makes a second call harmless, as when the destructor follows Text.
  if (saved < 0)
    return;
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  saved = -1;
}

cStdinFeed::cStdinFeed(const QByteArray& input)
{
  const QString name = QDir(dir.path()).filePath(QStringLiteral("stdin"));
  WriteFileBytes(name, input);
  saved = ::dup(0);
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY);
  ::dup2(fd, 0);
  ::close(fd);
  // Nothing read ahead from the old input may come first.
  std::clearerr(stdin);
  std::fseek(stdin, 0, SEEK_SET);
}

cStdinFeed::~cStdinFeed()
{
  ::dup2(saved, 0);
  ::close(saved);
  // Clears the end-of-file mark the fed input may have left.
  std::clearerr(stdin);
}
