// The operations on the package variants of the device set being edited: delete,
// rename, make current and give a package, each a small object that runs once inside
// the caller's undo step and tells what went wrong. Also the table of export kinds and
// the header the list and netlist exports write.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

class QNetworkReply;
class QWidget;
class oDeviceSet;
class oDrawing;
class oLibrary;
class oPackage;
class oPackage3d;

class iVariantStrategy
{
public:
  iVariantStrategy(const QString& variantName, const QString& argument) : argument(argument), variantName(variantName)
  {
  }
  virtual void SetVariantName(const QString& name) { variantName = name; }
  virtual void SetArgument(const QString& text) { argument = text; }
  // True on success; otherwise GetError tells why.
  virtual bool Execute() = 0;
  virtual ~iVariantStrategy() = default;
  iVariantStrategy(const iVariantStrategy&) = delete;
  iVariantStrategy& operator=(const iVariantStrategy&) = delete;

  QString GetError() const { return error; }

protected:
  QString argument;
  QString variantName;
  QString error;
  oDeviceSet* deviceSet = nullptr;
};

// The operations built for an editor work on its drawing's current device set; the
// drawing's settings hold the current package variant and technology, which change
// outside the undo log.
class cVariantOperation : public iVariantStrategy
{
public:
  cVariantOperation(oDrawing* editor, const QString& variantName, const QString& argument);

protected:
  void SetCurrentVariant(const QString& name);
  oDrawing* editor;
};

class DeleteVariant : public cVariantOperation
{
public:
  DeleteVariant(oDrawing* editor, const QString& name, bool confirm);
  // On a device set (the variant list of the library editor): the names come later.
  DeleteVariant(oDeviceSet* set, bool confirm);
  void SetNames(const QStringList& list) { names = list; }
  // Stops at the first name that is not there; the ones before stay deleted.
  bool Execute() override;
  bool DeleteOne(QString name);

private:
  bool confirm;
  QStringList names;
};

class ModifyVariant : public cVariantOperation
{
public:
  ModifyVariant(oDrawing* editor, const QString& oldName, const QString& newName)
      : cVariantOperation(editor, oldName, newName)
  {
  }
  bool Execute() override;
};

class SwitchVariant : public cVariantOperation
{
public:
  SwitchVariant(oDrawing* editor, const QString& name) : cVariantOperation(editor, name, QString()) {}
  bool Execute() override;
};

// Gives a variant the package (and 3D package) the text names: a URN, NAME.p3d,
// NAME.pac or NAME.fpt, or a package name.
class UpdateVariant : public cVariantOperation
{
public:
  UpdateVariant(oDrawing* editor, const QString& variantName, const QString& packageText)
      : cVariantOperation(editor, variantName, packageText)
  {
  }
  bool Execute() override;
};

// An operation that fails with a message of the command's.
class FailureStrategy : public iVariantStrategy
{
public:
  explicit FailureStrategy(const QString& message) : iVariantStrategy(QString(), QString()) { error = message; }
  bool Execute() override { return false; }
};

// Creates package variants in the device set being edited from a package reference:
// a package name (with its one 3D package when exactly one is made for it alone),
// NAME.fpt or NAME.pac, NAME.p3d (a variant for each of its packages), a 3D package's
// URN (downloaded from the library service when the library lacks it), or any of these
// followed by "@" and the library to copy it from. The window is the parent of the
// download's progress dialog.
class cCreateVariant : public cVariantOperation
{
public:
  cCreateVariant(oDrawing* editor, const QString& variantName, const QString& packageText,
                 QWidget* window = nullptr)
      : cVariantOperation(editor, variantName, packageText), window(window)
  {
  }
  // False also when no variant was made and the user has been told why already (a
  // failed download, a refused copy): the error text is empty then.
  bool Execute() override;

  void CreateFromPackageName(oLibrary* library, oDrawing* source);
  // The variants are named base, base2, base3, ..., skipping names of variants that
  // have a package.
  void CreateFrom3dPackage(oPackage3d* package3d, bool copy);
  void CreateForPackage(oDrawing* source, oPackage* package, oPackage3d* package3d);
  void CreateFromOtherLibrary();
  void CreateFromUrn();
  void OnPackageDownloaded(QNetworkReply* reply);

private:
  oLibrary* EditedLibrary() const;

  QWidget* window;
  // Set where the user was told already and nothing was made.
  bool failedSilently = false;
};

// The export kinds in index order; the EXPORT command uses 8 while none is chosen.
extern const char* const ExportKindNames[];
// The kind the text names or abbreviates, in any case; false leaves kind alone.
bool FindExportKind(const QString& text, int& kind);
// The six commented lines at the top of a list or netlist file.
void WriteExportHeader(std::FILE* file, const char* title, const QString& sourceFileName, const char* prefix);
