// The common ground of the findings of the design and electrical rule checks and of
// their lists: the errors window and the user programs read both through these bases.
#pragma once

#include <QString>

#include <cstdint>

// One finding. The virtual operations keep this order: readers of the object model
// rely on it.
class cError
{
public:
  enum eType : int {
    ERROR_TYPE_NONE = 0,
    ERROR_TYPE_WARNING = 1,
    ERROR_TYPE_ERROR = 2,
    ERROR_TYPE_CONSISTENCY = 3,
  };
  enum eState : int { ERROR_STATE_ACTIVE = 0, ERROR_STATE_PROCESSED = 1, ERROR_STATE_APPROVED = 2 };

  cError() = default;
  cError(const cError&) = delete;
  cError& operator=(const cError&) = delete;
  virtual ~cError() = default;
  virtual int GetType() const = 0;
  virtual int GetState() const = 0;
  virtual void SetState(int state) = 0;
  // The area to show on a schematic sheet or on the board; false when there is none.
  virtual bool GetSchematicArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
  {
    return false;
  }
  virtual bool GetBoardArea(int32_t& left, int32_t& bottom, int32_t& right, int32_t& top) const
  {
    return false;
  }
  // The description with the finding's code and its location (the layer of a design
  // rule finding, the sheet of an electrical one).
  virtual QString GetText(int& code, int& location) const = 0;
  virtual QString GetDescription(int& location) const = 0;
  // What identifies the finding from one check run to the next.
  virtual QString GetSignatureText() const = 0;

  bool IsApproved() const { return GetState() == ERROR_STATE_APPROVED; }
};

// A list of findings that owns them.
class cErrorHandler
{
public:
  cErrorHandler() = default;
  cErrorHandler(const cErrorHandler&) = delete;
  cErrorHandler& operator=(const cErrorHandler&) = delete;
  virtual ~cErrorHandler() = default;
  virtual int GetErrorCount(bool notApprovedOnly) const = 0;
  // Null for an index out of range.
  virtual cError* GetError(int index) const = 0;
  // Removes and deletes the finding; an index out of range is passed over.
  virtual void RemoveError(int index) = 0;
  virtual void ClearErrors(bool all) = 0;

  // Whether the list holds the result of a check: the errors window runs the check
  // first when it does not.
  bool IsValid() const { return m_valid != 0; }
  void SetValid(bool on) { m_valid = on; }
  bool IsConsistencyChecked() const { return m_consistencyChecked != 0; }
  void SetConsistencyChecked(bool on) { m_consistencyChecked = on; }
  bool IsConsistent() const { return m_consistent != 0; }
  void SetConsistent(bool on) { m_consistent = on; }
  // Set when the user cleared the list, cleared by the next check that leaves findings.
  bool IsClearedByUser() const { return m_clearedByUser != 0; }
  void SetClearedByUser(bool on) { m_clearedByUser = on; }
  // The finding the errors window shows; -1 for none.
  int GetCurrentError() const { return m_currentError; }
  void SetCurrentError(int index) { m_currentError = index; }

protected:
  uint8_t m_valid = 0;
  uint8_t m_consistencyChecked = 0;
  uint8_t m_consistent = 0;
  uint8_t m_clearedByUser = 0;
  int m_currentError = -1;
};
