// The design-object classes that oAny can cast to, in the order of oAny's cast slots.
// A new class adds one line here and KELVO_OBJECT_CAST(Name) in its own declaration;
// the forward declarations and oAny's two casts per class (ToName for a constant and
// a non-constant object) are generated from this list.
#pragma once

#define KELVO_OBJECT_CLASSES(X) \
  X(Attribute)                  \
  X(BaseGroup)                  \
  X(Board)                      \
  X(BoardGroup)                 \
  X(Bus)                        \
  X(Circle)                     \
  X(ContactRef)                 \
  X(Contact)                    \
  X(Designblock)                \
  X(Device)                     \
  X(DeviceSet)                  \
  X(Dimension)                  \
  X(Drawing)                    \
  X(Editable)                   \
  X(Element)                    \
  X(Frame)                      \
  X(Gate)                       \
  X(Grid)                       \
  X(Group)                      \
  X(Hole)                       \
  X(Instance)                   \
  X(Junction)                   \
  X(Layer)                      \
  X(Label)                      \
  X(Library)                    \
  X(LibraryAsset)               \
  X(Package)                    \
  X(ModInst)                    \
  X(Module)                     \
  X(Multiple)                   \
  X(Net)                        \
  X(Package3d)                  \
  X(Pad)                        \
  X(Part)                       \
  X(Pin)                        \
  X(PinRef)                     \
  X(Polygon)                    \
  X(Port)                       \
  X(PortRef)                    \
  X(Probe)                      \
  X(Project)                    \
  X(Error)                      \
  X(QueryFilter)                \
  X(Rectangle)                  \
  X(SchematicBase)              \
  X(Schematic)                  \
  X(SchematicGroup)             \
  X(Segment)                    \
  X(Sheet)                      \
  X(SheetGroup)                 \
  X(Signal)                     \
  X(Smd)                        \
  X(Structured)                 \
  X(SpicePinMapping)            \
  X(Bounded)                    \
  X(Bend)                       \
  X(Spline)                     \
  X(Symbol)                     \
  X(Text)                       \
  X(VariantDef)                 \
  X(Variant)                    \
  X(Via)                        \
  X(Wire)                       \
  X(HalcynSyncModel)            \
  X(HalcynTeamModel)

#define KELVO_FORWARD_OBJECT_CLASS(name) class o##name;
KELVO_OBJECT_CLASSES(KELVO_FORWARD_OBJECT_CLASS)
#undef KELVO_FORWARD_OBJECT_CLASS

// In oAny: both casts answer null.
#define KELVO_BASE_OBJECT_CAST(name)                         \
  virtual const o##name* To##name() const { return nullptr; } \
  virtual o##name* To##name() { return nullptr; }

// In the class oName (and inherited by every class derived from it): both casts
// answer the object.
#define KELVO_OBJECT_CAST(name)                                  \
  const o##name* To##name() const override { return this; }      \
  o##name* To##name() override { return this; }
