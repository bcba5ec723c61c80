// Looking at a design object as it would stand under a transformation without touching
// the drawing: for one scope the caller's pointer leads to a transformed duplicate.
#pragma once

class cTransformation;
class oAny;

// Puts a transformed duplicate of the object the place points to into the place and,
// when the scope ends, deletes it and puts the object back. Nothing is made (and the
// place keeps its object) for an object that cannot be transformed or a transformation
// that changes nothing. Nobody else may change the place while the guard lives.
class cTransformedCopyGuard {
public:
  cTransformedCopyGuard(oAny** place, const cTransformation& transformation);
  ~cTransformedCopyGuard();
  cTransformedCopyGuard(const cTransformedCopyGuard&) = delete;
  cTransformedCopyGuard& operator=(const cTransformedCopyGuard&) = delete;

  // The object that was in the place.
  oAny* GetSource() const { return source; }
  // Null when the place kept the source.
  oAny* GetDuplicate() const { return duplicate; }

private:
  oAny** place = nullptr;
  oAny* source = nullptr;
  oAny* duplicate = nullptr;
};
