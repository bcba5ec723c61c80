/*
 * Has the openssl command line tool make an authority and a server certificate with past dates,
 * and lets a scope trust such an authority. The steps depend on each other through files in one
 * folder: the configuration files come first, then the authority's key and certificate, then the
 * server's key and request, and last the signing that needs them all. The first step that fails
 * ends the work with its message in the error text. The trust is put into Qt's default SSL
 * configuration, which the whole process shares.
 */
#include "expired_certificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QStringList>

namespace ExpiredCertificate {

// Runs openssl inside the folder, so arguments and the configuration name their files without a
// path. A program that is missing, takes over 60 seconds, crashes or exits with a code other than
// 0 gives false.
bool Run(const QString& folder, const QStringList& arguments, QString& error)
{
  QProcess openssl;
  openssl.setWorkingDirectory(folder);
  openssl.start(QStringLiteral("openssl"), arguments);
  if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
    error = QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
    return false;
  }
  return true;
}

// A file that cannot be read gives an empty array; the certificate or key built from it is null,
// which MakeExpiredCertificate checks for.
QByteArray Read(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ExpiredCertificate

tExpiredCertificate MakeExpiredCertificate(const QString& folder)
{
  using namespace ExpiredCertificate;
  tExpiredCertificate made;
  const QDir dir(folder);
  {
    // The files live in a block of their own so that they are closed, and their contents written
    // out, before openssl reads them.
    QFile config(dir.filePath(QStringLiteral("ca.cnf")));
    if (!config.open(QIODevice::WriteOnly)) {
      made.error = config.errorString();
      return made;
    }
    // openssl ca is the one tool of openssl 3.0 that takes dates in the past.
    config.write("[ca]\ndefault_ca = test\n"
                 "[test]\ndir = .\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\ndefault_md = sha256\n"
                 "policy = anything\nunique_subject = no\n"
                 "[anything]\ncommonName = supplied\n"
                 "[req]\ndistinguished_name = dn\nprompt = no\n"
                 "[dn]\nCN = 127.0.0.1\n"
                 "[ext]\nsubjectAltName = IP:127.0.0.1\nbasicConstraints = critical,CA:FALSE\n");
    // The signing step expects its database to exist even with no certificate issued yet, so
    // opening the file to create it empty is enough.
    QFile index(dir.filePath(QStringLiteral("index.txt")));
    QFile serial(dir.filePath(QStringLiteral("serial")));
    if (!index.open(QIODevice::WriteOnly) || !serial.open(QIODevice::WriteOnly)) {
      made.error = QStringLiteral("cannot write the CA's files");
      return made;
    }
    // The number the first signed certificate gets; openssl reads it as hexadecimal.
    serial.write("01\n");
  }
  // The authority is valid (the network layer trusts no expired one); the server's
  // certificate it signs ran out in 2020.
  if (!Run(folder,
           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
            QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
            QStringLiteral("/CN=Kelvo Test CA/O=Kelvo Test")},
           made.error) ||
      !Run(folder,
           {QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
            QStringLiteral("req.pem"), QStringLiteral("-config"), QStringLiteral("ca.cnf")},
           made.error) ||
      !Run(folder,
           {QStringLiteral("ca"), QStringLiteral("-batch"), QStringLiteral("-config"), QStringLiteral("ca.cnf"),
            QStringLiteral("-cert"), QStringLiteral("ca.pem"), QStringLiteral("-keyfile"), QStringLiteral("ca.key"),
            QStringLiteral("-in"),
            QStringLiteral("req.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"), QStringLiteral("-startdate"),
            QStringLiteral("20200101000000Z"), QStringLiteral("-enddate"), QStringLiteral("20200102000000Z"),
            QStringLiteral("-extensions"), QStringLiteral("ext")},
           made.error))
    return made;
  // The names match the "-out" and "-keyout" arguments above and must change together with them.
  made.authority = QSslCertificate(Read(dir.filePath(QStringLiteral("ca.pem"))));
  made.certificate = QSslCertificate(Read(dir.filePath(QStringLiteral("cert.pem"))));
  // The key was made with "-nodes", hence unencrypted, and loads without a passphrase.
  made.key = QSslKey(Read(dir.filePath(QStringLiteral("key.pem"))), QSsl::Rsa);
  // The constructors report no error for data they cannot parse; a null object is the only sign.
  if (made.authority.isNull() || made.certificate.isNull() || made.key.isNull())
    made.error = QStringLiteral("openssl made no usable certificate");
  return made;
}

cTrustedCertificate::cTrustedCertificate(const QSslCertificate& certificate)
{
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  // Saved before the addition, as this list is what the destructor puts back.
  previous = configuration.caCertificates();
  configuration.addCaCertificate(certificate);
  // The configuration above is a copy, so nothing is trusted until it is set again.
  QSslConfiguration::setDefaultConfiguration(configuration);
}

cTrustedCertificate::~cTrustedCertificate()
{
  // Starts from the current configuration and replaces only the authorities, so other settings
  // changed in the meantime survive. Nested scopes must end in reverse order: if the outer one
  // ended first, the inner one would afterwards bring the outer authority back.
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setCaCertificates(previous);
  QSslConfiguration::setDefaultConfiguration(configuration);
}
