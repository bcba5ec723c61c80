// LOCK: lock position of a part.
#pragma once

#include "commands/commands.h"
#include "geometry/decomposer.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class oAny;

// Sets the locked state of every object a walk reaches whose pick mask shares a bit
// with the kind mask, optionally only of those on one layer. Texts, elements, holes,
// dimensions, frames and polygons are not walked into: their parts go with them.
class cLockDecomposer : public cDecomposer
{
public:
  cLockDecomposer(bool lock, uint32_t kindMask, bool layerFilter, int layer);
  bool Visit(oAny* object, const cTransformation& transformation) override;
  bool IgnoresGeneratedObjects() const override { return true; }

private:
  bool m_lock;
  uint32_t m_kindMask;
  bool m_layerFilter;
  uint8_t m_layer;
};

class cCmdLock : public cCommand
{
public:
  // The pick classes of the objects LOCK acts on.
  static constexpr uint32_t LockKindMask = 8647;

  cCmdLock();
  void Finish() override;
  eCommandState Start() override;
  eCommandState AfterParameters() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState RightClick(int32_t x, int32_t y, uint32_t flags) override;

  // One object, or the drawing's group object, in one undo step with a status text.
  void LockObject(oAny* object, bool lock);
  // Every object of the drawing, or every object on the layer (0: on any layer); the
  // buttons of the parameter bar call these.
  void LockAll(bool lock);
  void LockAllOnLayer(int layer, bool lock);
  void LockCurrentLayer();
  void LockByName(const QString& name, bool lock);
  // The layer the text names, by number (1 to 255) or name; 0 otherwise, with a
  // message unless the number was out of range.
  int ParseLayer(const QString& text);
  void SetLockPrompt(uint32_t modifiers);

private:
  bool m_parametersDone = false;
  QStringList m_words;
};
