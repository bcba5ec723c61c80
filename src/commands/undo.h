// The undo log of a drawing shown in a window.
#pragma once

// Records only while its active count is above zero; counts the recorded changes and
// remembers the count at the last save, so that the drawing counts as modified while
// the two differ.
class cUndoHandler
{
public:
  explicit cUndoHandler(bool ownedByWindow) : m_active(ownedByWindow ? 1 : 0) {}

  bool IsActive() const { return m_active > 0; }
  int GetActiveCount() const { return m_active; }
  void Suspend() { --m_active; }
  void Resume() { ++m_active; }

  int GetChangeCount() const { return m_changeCount; }
  bool IsModified() const { return m_changeCount != m_savedChangeCount; }
  void SetSavedPosition() { m_savedChangeCount = m_changeCount; }
  void SetUnsavedPosition() { m_savedChangeCount = -1; }

  // The handler of objects outside any window: created at program start without a
  // window, so it never records.
  static cUndoHandler& Dummy();

private:
  int m_active;
  int m_changeCount = 0;
  int m_savedChangeCount = 0;
};
