/*
 * Builds a shell script that plays the installer, signs it with gpg and hands both out over HTTP.
 * Serve fixes the script and its signature for one behaviour, and Answer then picks the reply by
 * the request's path alone. The script reports back through files in the marks folder, which Ran
 * looks up. The two signers are shared by all fakes of the process, while scripts and marks belong
 * to one fake.
 */
#include "installer_service_fake.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

// Each step needs the one before it, and valid stays false unless the key was made, exported and
// written in full.
tThrowawaySigner::tThrowawaySigner()
{
  if (!home.isValid())
    return;
  bool ok = false;
  Run({"--quick-generate-key", "Installer Publisher <publisher@example.invalid>", "ed25519", "sign", "never"}, &ok);
  if (!ok)
    return;
  const QByteArray key = Run({"--export"}, &ok);
  QFile keyring(KeyringPath());
  valid = ok && !key.isEmpty() && keyring.open(QIODevice::WriteOnly) && keyring.write(key) == key.size();
}

// This body runs before the member home is destroyed, so the folder still exists when gpgconf
// looks for the agent in it.
tThrowawaySigner::~tThrowawaySigner()
{
  // The agent that gpg started for this home only.
  QProcess::execute(QStringLiteral("gpgconf"), {"--homedir", home.path(), "--kill", "gpg-agent"});
}

// Sets ok only for a normal exit with code 0 within the time limits; the output is returned either
// way, so callers must check ok first.
QByteArray tThrowawaySigner::Run(const QStringList& arguments, bool* ok) const
{
  QProcess gpg;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("GNUPGHOME"), home.path());
  gpg.setProcessEnvironment(environment);
  // With these options gpg runs without a terminal and cannot stop a test with a question.
  QStringList all{"--batch", "--yes", "--no-tty", "--pinentry-mode", "loopback", "--passphrase", ""};
  all << arguments;
  gpg.start(QStringLiteral("gpg"), all);
  *ok = gpg.waitForStarted(10000) && gpg.waitForFinished(60000) && gpg.exitStatus() == QProcess::NormalExit &&
        gpg.exitCode() == 0;
  return gpg.readAllStandardOutput();
}

QByteArray tThrowawaySigner::Sign(const QByteArray& content) const
{
  const QString input = home.filePath(QStringLiteral("content"));
  QFile file(input);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
    return QByteArray();
  // Closing flushes the buffered bytes; gpg, a process of its own, could otherwise sign a
  // shortened file.
  file.close();
  bool ok = false;
  const QByteArray signature = Run({"--detach-sign", "--output", "-", input}, &ok);
  return ok ? signature : QByteArray();
}

tInstallerServiceFake::tInstallerServiceFake() = default;
tInstallerServiceFake::~tInstallerServiceFake() = default;

// Made on first use and kept until the process ends, so the slow key generation happens once.
tThrowawaySigner& tInstallerServiceFake::Signer()
{
  static tThrowawaySigner signer;
  return signer;
}

// A second key pair, which the keyring named by the fake's setting does not hold.
tThrowawaySigner& tInstallerServiceFake::OtherSigner()
{
  static tThrowawaySigner signer;
  return signer;
}

// Drops an earlier raw answer, so ServeRaw has to come after this call. Marks of earlier runs
// stay.
void tInstallerServiceFake::Serve(const tBehaviour& behaviour, eSignature kind, const QByteArray& contentDisposition)
{
  raw.clear();
  disposition = contentDisposition;
  QByteArray info = behaviour.infoFile;
  // Closes the quoted text, adds an escaped quote and opens it again: it's becomes it'\''s inside
  // the script's single quotes.
  info.replace('\'', "'\\''");
  script = "#!/bin/sh\n"
           "# The fake installer: a query writes the info file, anything else installs.\n"
           "if [ \"$3\" = query ]; then\n"
           "  echo query >> \"$HALCYN_FAKE_MARKS/query\"\n";
  // Once the install mark exists, a query ends here with exit code 0, before the sleep and
  // queryExit. Null leaves this branch out, while an empty but non-null value writes an empty
  // file.
  if (!behaviour.infoAfterInstall.isNull()) {
    QByteArray after = behaviour.infoAfterInstall;
    after.replace('\'', "'\\''");
    script += "  if [ -f \"$HALCYN_FAKE_MARKS/install\" ]; then printf '%s' '" + after + "' > \"$5\"; exit 0; fi\n";
  }
  if (!behaviour.infoFile.isNull())
    script += "  printf '%s' '" + info + "' > \"$5\"\n";
  // exec keeps the process number, so the pid file names the sleeping process itself. The shell is
  // gone by then, and the exit line below is not reached.
  if (behaviour.sleepSeconds)
    script += "  echo $$ > \"$HALCYN_FAKE_MARKS/pid\"\n  exec sleep " + QByteArray::number(behaviour.sleepSeconds) + "\n";
  script += "  exit " + QByteArray::number(behaviour.queryExit) + "\nfi\n";
  // The mark is written before the exit code is given, so a failing install counts as run too.
  script += "echo install >> \"$HALCYN_FAKE_MARKS/install\"\n";
  script += "exit " + QByteArray::number(behaviour.installExit) + "\n";
  // The script must be complete by now, since the signature covers its exact bytes.
  hasSignature = kind != Unsigned;
  if (kind == Signed)
    signature = Signer().Sign(script);
  else if (kind == SignedByAnother)
    signature = OtherSigner().Sign(script);
  else if (kind == SignatureOfOtherContent)
    signature = Signer().Sign(script + "\n# another build\n");
}

bool tInstallerServiceFake::Ran(const char* mark) const
{
  return QFile::exists(QDir(marks.path()).filePath(QLatin1String(mark)));
}

// The signature is looked up before the raw answer, so ServeRaw changes only the download itself.
QByteArray tInstallerServiceFake::Answer(const tHttpRequest& request)
{
  // Leaves out the query, so parameters added to the address do not matter.
  const QString path = QUrl(request.path).path();
  if (path == DownloadPath() + QStringLiteral(".sig")) {
    if (!hasSignature)
      return HttpReply("404 Not Found", "Content-Type: text/plain\r\n", "none");
    return HttpReply("200 OK", "Content-Type: application/pgp-signature\r\n", signature);
  }
  if (path == PagePath())
    return HttpReply("200 OK", "Content-Type: text/html; charset=utf-8\r\n",
                     "<html><head><title>Halcyn</title></head><body style='margin:0;font-family:sans-serif;background:#f4f6f8'>"
                     "<div id='full' style='height:260px;background:#1b6b3a;color:white;padding:20px' "
                     "onclick='document.documentElement.requestFullscreen()'>"
                     "<h1>Halcyn</h1><p>Mechanical design in the cloud, linked with your boards.</p></div>"
                     "<p style='padding:20px'>The installer takes a few minutes.</p></body></html>");
  if (path != DownloadPath())
    return HttpReply("404 Not Found", "Content-Type: text/plain\r\n", "no route");
  if (!raw.isEmpty())
    return raw;
  QByteArray headers = "Content-Type: application/octet-stream\r\n";
  if (!disposition.isEmpty())
    headers += "Content-Disposition: " + disposition + "\r\n";
  return HttpReply("200 OK", headers, script);
}
