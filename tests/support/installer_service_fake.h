// A stand-in for the MCAD product's download service on 127.0.0.1 and the installer it
// hands out: a small shell script that answers the query by writing the info file the
// test asks for, or installs by leaving a marker, signed with a throwaway OpenPGP key made
// in a private GNUPGHOME. While it is in scope the download address of the deployment
// table points at it, the keyring setting names the key's public keyring and the
// installer's runs leave their marks in the fake's folder.
#pragma once

#include "local_http_server.h"
#include "scoped_deployment.h"
#include "scoped_environment.h"
#include "scoped_setting.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// One key pair in a GNUPGHOME of its own; its agent is stopped with it.
class tThrowawaySigner {
public:
  tThrowawaySigner();
  ~tThrowawaySigner();
  tThrowawaySigner(const tThrowawaySigner&) = delete;
  tThrowawaySigner& operator=(const tThrowawaySigner&) = delete;

  bool IsValid() const { return valid; }
  // The detached binary signature of the bytes.
  QByteArray Sign(const QByteArray& content) const;
  // The public key as a keyring file for gpgv.
  QString KeyringPath() const { return home.filePath(QStringLiteral("publisher.gpg")); }

private:
  QByteArray Run(const QStringList& arguments, bool* ok) const;
  QTemporaryDir home;
  bool valid = false;
};

class tInstallerServiceFake {
public:
  // What the installer's query writes: null for no info file; its exit codes.
  struct tBehaviour {
    QByteArray infoFile;
    int queryExit = 0;
    int installExit = 0;
    // The installer waits this long before it ends (for a run that is cut short).
    int sleepSeconds = 0;
    // What a query writes once the installer has run (null: the same as before).
    QByteArray infoAfterInstall;
  };

  tInstallerServiceFake();
  ~tInstallerServiceFake();

  // The installer script for the behaviour and the way its signature is served.
  enum eSignature { Signed, Unsigned, SignedByAnother, SignatureOfOtherContent };
  void Serve(const tBehaviour& behaviour, eSignature signature = Signed,
             const QByteArray& disposition = "attachment; filename=\"halcyn-installer.sh\"");
  // A raw answer of the service to the download request (status line, headers, body).
  void ServeRaw(const QByteArray& answer) { raw = answer; }

  QString DownloadPath() const { return QStringLiteral("/dl/api/kelvo-halcyn-streamer-download"); }
  // The product's web page about the install: a title, an install button that calls the
  // page object, and an area whose click asks for full screen.
  QString PagePath() const { return QStringLiteral("/dl/content/kelvo-halcyn-streamer/index.html"); }
  const tHttpServer& Server() const { return server; }
  // The marks the installer's runs leave: "query" and "install".
  bool Ran(const char* mark) const;
  QString MarkFolder() const { return marks.path(); }
  static tThrowawaySigner& Signer();
  static tThrowawaySigner& OtherSigner();

private:
  QByteArray Answer(const tHttpRequest& request);

  QByteArray script;
  QByteArray signature;
  bool hasSignature = false;
  QByteArray disposition;
  QByteArray raw;
  QTemporaryDir marks;
  tHttpServer server{[this](const tHttpRequest& request) { return Answer(request); }};
  cScopedDeployment address{{QStringLiteral("halcynStreamer"), server.Url(QStringLiteral("/dl"))}};
  cScopedEnvironment environment{"KELVODEVENVIRONMENT", QStringLiteral("STAGING")};
  cScopedEnvironment markEnvironment{"HALCYN_FAKE_MARKS", marks.path()};
  cScopedSetting keyring{"Halcyn.InstallerKeyring", Signer().KeyringPath()};
};
