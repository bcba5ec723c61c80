// UPDATE: brings the library objects embedded in a design (or a library's footprints)
// up to date from library files, renames embedded libraries by "+@"/"-@" or
// "oldname = newname", and reports what stayed behind.
#pragma once

#include "commands/commands.h"
#include "filelocation.h"
#include "model/o_librar.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>

class oBoard;
class oDrawing;
class oLibrary;
class oSchematic;

Q_DECLARE_METATYPE(cLibraryRef)

// Names kept per library identity, in the order of URN, then name.
using tLibraryNameTable = std::map<std::pair<QString, QString>, std::pair<cLibraryRef, QStringList>>;

class cCmdUpdate : public cCommand
{
public:
  // The result bits of a run; those of the update engines use the same values.
  enum : int {
    ufSchematicModified = 0x1,
    ufBoardModified = 0x2,
    ufLibraryModified = 0x4,
    ufUpdated = 0x100,
    ufCanceled = 0x1000,
    ufFailedUsed = 0x2000,
    ufFailed = 0x8000,
  };

  cCmdUpdate();
  ~cCmdUpdate() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState AfterParameters() override;
  void Finish() override;

  // Turn one entry of the list into the library file and the identities: 1 found, 0
  // skipped, -1 cancelled by the user. Schematic and board may be null.
  int ResolveLibrary(const QVariant& entry, oSchematic* schematic, oBoard* board);
  int ResolveLibraryReference(const cLibraryRef& reference, oSchematic* schematic, oBoard* board);
  int ResolveLibraryLocation(const cFileLocation& location, oSchematic* schematic, oBoard* board);
  int ResolveLibraryText(const QString& text, oSchematic* schematic, oBoard* board);
  // Loads the chosen library file, unless it is loaded already; true when the update
  // library is there.
  bool LoadUpdateLibrary();
  // "+@" and "-@": the version suffix added to or taken from embedded library names.
  void RenameVersionedLibraries();

  int GetFlags() const { return m_flags; }

private:
  void AddEntry(const QVariant& entry);
  void RunDesign();
  void RunLibrary();
  void Report() const;
  // "failed", "canceled" or "finished".
  QString StatusStart() const;

  QList<QVariant> m_updateList;
  QString m_oldName;
  QString m_objectName;
  cFileLocation m_libraryFile;
  cLibraryRef m_newRef;
  cLibraryRef m_oldRef;
  std::unique_ptr<oDrawing> m_updateDrawing;
  oLibrary* m_updateLibrary = nullptr;
  int m_mode = 0;
  int m_flags = 0;
  tLibraryNameTable m_missingDeviceSets;
  tLibraryNameTable m_keptPackages;
  tLibraryNameTable m_keptPackages3d;
};

// Whether the schematic or the board embeds a library of that identity.
bool IsLibraryUsedInDrawing(const cLibraryRef& reference, const oSchematic* schematic, const oBoard* board);
// The embedded library of exactly that name (of the schematic, else the board): 1 one
// found or picked in a list with the title and text, 0 none, -1 cancelled.
int PickUsedLibrary(const QString& name, const QString& title, const QString& text, const oSchematic* schematic,
                    const oBoard* board, cLibraryRef& reference);
// The report form of a table: per identity a line with its names, four to a line.
QString FormatLibraryNameTable(const tLibraryNameTable& table);
