// A library window on a copy of tests/commands/data/connect.lbr with one of its device
// sets open: 74*00 (gates A to D of NAND, P of PWR added on request) or AMP (one gate
// G$1 of AMP, pins 1, 2 and I0); footprints DIL14 (pads 1 to 14), SO14 (SMDs 1 to 14)
// and SO8 (SMDs 1 to 8). Both sets start with the one empty-named variant without a
// package. Lines are typed into the window's queue; the device sets as the library file
// writes them tell what the commands left behind.
#pragma once

#include "Document/DocumentManager.h"
#include "commands/commands.h"
#include "commands/undo.h"
#include "editor/drawwindow.h"
#include "editor/editorwindow.h"
#include "file_contents.h"
#include "file_windows.h"
#include "message_answers.h"
#include "model/o_device.h"
#include "model/o_drawin.h"
#include "model/o_librar.h"
#include "model/o_macro.h"
#include "optionvariables.h"
#include "settings.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace DeviceCommandTest {

inline QString LibraryFixture()
{
  return QStringLiteral(KELVO_TEST_DATA_DIR "/commands/data/connect.lbr");
}

// The device sets of a written library file.
inline QString DeviceSetsOf(const QByteArray& file)
{
  const QString text = QString::fromUtf8(file);
  const int begin = text.indexOf(QLatin1String("<devicesets>"));
  const int end = text.indexOf(QLatin1String("</devicesets>"));
  return begin < 0 || end < begin ? QString() : text.mid(begin, end - begin);
}

class tDeviceWindow {
public:
  // Another fixture library may stand in for connect.lbr.
  explicit tDeviceWindow(const QString& deviceSet = QStringLiteral("74*00"), const QString& fixture = LibraryFixture())
  {
    path = folder.filePath(QStringLiteral("connect.lbr"));
    EXPECT_TRUE(QFile::copy(fixture, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    document = cDocumentManager::Instance().OpenDocumentByPath(path.toStdString(), 0);
    EXPECT_TRUE(document);
    OptionVariables.groupDefault = false;
    window = std::make_unique<cEditorWindow>(wkLibrary);
    window->SetDocument(document);
    ClearCommandQueue(window->GetQueue());
    if (!deviceSet.isEmpty())
      EXPECT_TRUE(window->EditDeviceSet(deviceSet));
    // Opening runs the start-up script, which has nothing to do here.
    ClearCommandQueue(window->GetQueue());
  }
  ~tDeviceWindow()
  {
    window->EndCommand(true);
    OptionVariables.groupDefault = savedGroupDefault;
  }

  void Type(const QString& text)
  {
    answers.Clear();
    TypeCommandLine(window.get(), text);
  }
  // The device sets as the library file has them now.
  QString DeviceSets()
  {
    const QString written = folder.filePath(QStringLiteral("written.lbr"));
    QString error;
    EXPECT_TRUE(drawing()->Save(written, false, false, error, false, false)) << error.toStdString();
    return DeviceSetsOf(ReadFileBytes(written));
  }
  oDrawing* drawing() { return window->GetDrawing(); }
  oDeviceSet* deviceSet() { return drawing()->GetCurrentDeviceSet(); }
  oDevice* device(const QString& name) { return deviceSet() ? deviceSet()->FindDevice(name) : nullptr; }
  cUndoHandler& undo() { return window->GetDrawWindow()->GetUndoHandler(); }
  int steps() { return undo().GetStepCount(); }
  QString currentVariant() { return drawing()->GetSettings().currentDeviceName; }
  QString currentTechnology() { return drawing()->GetSettings().currentTechnology; }
  QStringList messages() const { return answers.Texts(); }
  // The variants in list order as "NAME=PACKAGE", "''" for the empty name.
  QString Variants()
  {
    QStringList names;
    if (deviceSet())
      for (const oDevice* variant : LibraryLists::Of<oDevice>(deviceSet()->GetDevices()))
        names << (variant->GetName().isEmpty() ? QStringLiteral("''") : variant->GetName()) +
                     QLatin1Char('=') +
                     (variant->GetPackage() ? variant->GetPackage()->GetName() : QString());
    return names.join(QLatin1Char(' '));
  }
  // The variant's connects as "GATE.PIN route pads" lines.
  QStringList Connects(const QString& variant)
  {
    QStringList lines;
    if (const oDevice* found = device(variant))
      for (QString line : found->GetConnectLines()) {
        QStringList fields = line.split(QLatin1Char('\t'));
        lines << fields[0] + QLatin1Char('.') + fields[1] + QLatin1Char(' ') + fields[2] + QLatin1Char(' ') +
                     fields[3];
      }
    return lines;
  }

  QTemporaryDir folder;
  QString path;
  cMessageAnswers answers;
  ManagedRef document;
  std::unique_ptr<cEditorWindow> window;

private:
  bool savedGroupDefault = OptionVariables.groupDefault;
};

} // namespace DeviceCommandTest
