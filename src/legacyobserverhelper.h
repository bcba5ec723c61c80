// The process-wide broadcaster of coarse, application-wide changes: settings, recent
// files, design objects, the drawing an editor window shows, board outlines and
// ratsnest runs. Emitters and listeners do not know each other; both use the one
// object that GetSettingsObserver returns.
#pragma once

#include <QObject>
#include <QString>

class oAny;
class oBoardShape;
class oDrawing;
class cEditorWindow;
class cSettingsStore;

// The pointers are only passed on, never followed here.
Q_DECLARE_OPAQUE_POINTER(const oAny*)
Q_DECLARE_OPAQUE_POINTER(const oBoardShape*)
Q_DECLARE_OPAQUE_POINTER(const oDrawing*)
Q_DECLARE_OPAQUE_POINTER(const cEditorWindow*)
Q_DECLARE_OPAQUE_POINTER(cSettingsStore*)

class cLegacyObserverHelper : public QObject {
  Q_OBJECT

public:
  cLegacyObserverHelper() : QObject(nullptr) {}

signals:
  void InformMod(const oAny* Source);
  void BoardShapeChanged(const oBoardShape* Source);
  // After the store was changed: listeners read the new value.
  void KelvoRcChanged(cSettingsStore* Source);
  // Category: the list's name, a file-name extension such as ".brd", in lower case.
  void RecentFilesChanged(QString Category);
  void EditorWindowDrawingChanged(const cEditorWindow* Source, const oDrawing* Drawing);
  void RatsnestFinished(const oDrawing* Source);
};

// Created on the first call, by an emitter or a listener; lives until the process ends.
cLegacyObserverHelper* GetSettingsObserver();
