// Editor windows of each kind for the tests of the controls around the canvas, on
// fresh documents, with the board window's CAM and autorouter calls counted. The
// layout that the windows keep in the settings goes back to what it was.
#pragma once

#include "Document/DocumentManager.h"
#include "Document/ManagedRef.h"
#include "commands/commands.h"
#include "editor/editorwindows.h"
#include "controls/iconset.h"
#include "kelvorc.h"
#include "process_runner.h"
#include "scoped_setting.h"

#include <QFileInfo>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace ControlWindows {

// Loads the program's icon set beside the test program. Whether every file was found
// counts over the whole run, and other tests load from incomplete folders on purpose:
// what counts here is that the icons now draw.
inline bool LoadIconSet()
{
  LoadSvgIcons(QFileInfo(KelvoBinary()).absolutePath());
  return !GetSvgIcon(QStringLiteral("FileOpen")).pixmap(20, 20).isNull();
}

// The icon set, loaded before the windows that take their icons from it.
struct tIcons {
  tIcons() { EXPECT_TRUE(LoadIconSet()); }
};

inline ManagedRef NewDocument(const char* type)
{
  cDocumentManager& manager = cDocumentManager::Instance();
  return manager.CreateNewDocument(manager.FindTypeById(type));
}

// Keeps the layout keys that a window kind writes when it goes.
struct tLayoutKeys {
  explicit tLayoutKeys(const char* kind)
    : layout(Key(kind, "Layout"), KelvoRc.GetString(Key(kind, "Layout"))),
      position(Key(kind, "Position"), KelvoRc.GetString(Key(kind, "Position")))
  {
  }
  static QString Key(const char* kind, const char* what)
  {
    return QStringLiteral("Window.%1.%2").arg(QLatin1String(kind), QLatin1String(what));
  }
  cScopedSetting layout;
  cScopedSetting position;
};

class tSpyBoardWindow : public cBoardEditorWindow {
public:
  explicit tSpyBoardWindow(ManagedRef document) : cBoardEditorWindow(document) {}
  ~tSpyBoardWindow() override { EndCommand(true); }

  void slotCamProcessor() override { ++camCalls; }
  void slotDirectCamProcessor() override { ++directCamCalls; }
  void EvaluateAutorouterJobs() override { ++evaluations; }

  int camCalls = 0;
  int directCamCalls = 0;
  int evaluations = 0;
};

// A window of the kind ("Brd", "Sch" or "Lbr" in the settings) on a new document, its
// start-up script dropped.
template <class Window>
struct tWindow {
  template <class... Args>
  tWindow(const char* kind, const char* type, Args... args)
    : keys(kind), document(NewDocument(type)), window(std::make_unique<Window>(document, args...))
  {
    ClearCommandQueue(window->GetQueue());
  }
  ~tWindow() { window->EndCommand(true); }
  Window* operator->() const { return window.get(); }

  tLayoutKeys keys;
  ManagedRef document;
  std::unique_ptr<Window> window;
};

struct tBoardWindow : tWindow<tSpyBoardWindow> {
  tBoardWindow() : tWindow("Brd", "board") {}
};
struct tSchematicWindow : tWindow<cSchematicEditorWindow> {
  tSchematicWindow() : tWindow("Sch", "schematic", 1) {}
};
struct tLibraryWindow : tWindow<cLibraryEditorWindow> {
  tLibraryWindow() : tWindow("Lbr", "library", false) {}
};

}  // namespace ControlWindows
