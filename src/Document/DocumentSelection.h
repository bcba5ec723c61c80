// The set of selected objects of a drawing or view, and the selection filter that
// says which object types and layers may be picked.
#pragma once

#include "model/layerset.h"

#include <QSet>

#include <vector>

class oAny;

using cSelectionSet = QSet<oAny*>;

class iDocumentSelection
{
public:
  virtual ~iDocumentSelection() = default;
  virtual void Clear() = 0;
  virtual void Add(oAny* object) = 0;
  virtual int Remove(oAny* object) = 0;
  virtual bool Toggle(oAny* object) = 0;
  virtual bool Contains(oAny* object) const = 0;
  virtual int GetCount() const = 0;
  virtual bool IsEmpty() const = 0;
  virtual const cSelectionSet& GetObjects() const = 0;
  virtual cSelectionSet& GetObjects() = 0;
  virtual cSelectionSet CopyObjects() const = 0;
  virtual void SetObjects(cSelectionSet& objects) = 0;
};

// Holds pointers only; its order is not defined. Taking over another selection's
// objects empties that selection, so it is a move and never a copy.
class cDocumentSelection : public iDocumentSelection
{
public:
  cDocumentSelection() = default;
  // Takes over the objects of the set, which is left empty.
  explicit cDocumentSelection(cSelectionSet& objects);
  // Takes over the objects of the other selection, which is left empty.
  cDocumentSelection(cDocumentSelection&& other);
  cDocumentSelection& operator=(cDocumentSelection&& other);
  cDocumentSelection(const cDocumentSelection&) = default;
  cDocumentSelection& operator=(const cDocumentSelection&) = default;

  void Clear() override { m_objects.clear(); }
  void Add(oAny* object) override { m_objects.insert(object); }
  int Remove(oAny* object) override { return m_objects.remove(object) ? 1 : 0; }
  bool Toggle(oAny* object) override;
  bool Contains(oAny* object) const override { return m_objects.contains(object); }
  int GetCount() const override { return m_objects.size(); }
  bool IsEmpty() const override { return m_objects.isEmpty(); }
  const cSelectionSet& GetObjects() const override { return m_objects; }
  cSelectionSet& GetObjects() override { return m_objects; }
  cSelectionSet CopyObjects() const override { return m_objects; }
  void SetObjects(cSelectionSet& objects) override;

  std::vector<oAny*> GetObjectsOfType(int type) const;

private:
  cSelectionSet m_objects;
};

// Object types (codes of oAny::GetTypeId) and layers whose objects may be picked.
class cSelectionFilter
{
public:
  cSelectionFilter(const cLayerSet& types, const cLayerSet& layers) : m_types(types), m_layers(layers) {}

  bool AllowsLayer(uint8_t layer) const { return m_layers.Contains(layer); }
  bool AllowsType(int type) const { return m_types.Contains(type); }
  bool AllowsObject(const oAny* object) const;
  // The origin layers stay selectable whatever the given set holds.
  void SetSelectableLayers(const cLayerSet& layers);
  // One layer on or off; the origin layers cannot be switched off.
  void SetLayer(uint8_t layer, bool selectable);

  const cLayerSet& GetTypes() const { return m_types; }
  void SetTypes(const cLayerSet& types) { m_types = types; }
  void SetType(int type, bool selectable);
  const cLayerSet& GetLayers() const { return m_layers; }

private:
  cLayerSet m_types;
  cLayerSet m_layers;
};
