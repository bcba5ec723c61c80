// The drawing: one open design file in memory (a library, a schematic or a board), the
// end of every object's owner chain, and the layers it holds.
#pragma once

#include "Document/DesignDocument.h"
#include "filelocation.h"
#include "model/o_any.h"
#include "model/o_grid.h"
#include "settings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class cDesignRules;
class cNetClass;
class cEvent;
struct cDrawOptions;
class cDocumentSelection;
class cDrawWindow;
class cFile;
class cLocator;
class cLayerInfo;
class cLockFile;
class cObserverManager;
class cXmlReadContext;

// One layer of a drawing: number, name, display attributes, and the index of the
// drawing's objects that lie on it.
class oLayer : public oAny
{
public:
  explicit oLayer(oAny* owner = nullptr);
  // Without the source's index: a copy starts with an empty one.
  oLayer(const oLayer& other);
  oLayer& operator=(const oLayer&) = delete;
  ~oLayer() override;

  KELVO_OBJECT_CAST(Layer)

  QString GetName() const override { return m_name; }
  // A layer always keeps a name: an empty one is refused.
  void SetName(const QString& name) override;
  // Undoable; nothing happens for the present name or an empty one.
  void ChangeName(const QString& name) override;
  // Writes the layer's display state into the drawing's layer table; paints nothing.
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oLayer(*this); }
  bool Equals(const oAny* other) const override { return false; }
  // Swaps the attributes; each layer keeps its own index, which lists the objects that
  // lie on that layer of the live drawing.
  void Exchange(oAny* other) override;
  int GetLayer() const override { return m_number; }
  QString GetTypeName() const override { return QStringLiteral("Layer"); }
  void WriteXml(cXmlWriter& writer) const override;
  // The oAny part and every attribute; the target gets a new, empty index.
  virtual void CopyFrom(const oLayer& other);

  // flags: the layer-table encoding; any of bits 0..3 makes the layer active, bit 2
  // visible. An empty name leaves the present one.
  void Set(int number, const QString& name, uint8_t flags, int fill, int colour);
  void SetNumber(int number) { m_number = uint8_t(number); }
  void SetColour(int colour) { m_colour = uint8_t(colour); }
  void SetFill(int fill) { m_fill = uint8_t(fill); }
  void SetActive(bool on) { m_active = on; }
  void SetVisible(bool on) { m_visible = on; }
  int GetColour() const { return m_colour; }
  int GetFill() const { return m_fill; }
  bool IsActive() const { return m_active; }
  bool IsLayerVisible() const { return m_visible; }

  // The layer table of the owner drawing and the layer's own state.
  void UpdateTable() const;
  void UpdateFromTable();

  void AddObject(oAny* object);
  // The same with the object's present box worked out by the caller already.
  void AddObject(oAny* object, const cBox& box);
  bool RemoveObject(oAny* object);
  void ClearObjects();
  void FindObjects(const cBox& area, std::vector<oAny*>& result) const;
  void FindObjects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<oAny*>& result) const;
  int GetObjectCount() const;

  // Reads one <layer> element into the drawing: the first definition of a number wins.
  static void ReadXmlLayer(cXmlReadContext& reader, oDrawing* drawing);

private:
  void CopyAttributes(const oLayer& other);

  QString m_name;
  uint8_t m_colour = 0;
  uint8_t m_fill = 0;
  uint8_t m_number = 0;
  bool m_active = true;
  bool m_visible = true;
  std::unique_ptr<cLocator> m_index;
};

class oDrawing : public oAny, public DesignDocument
{
public:
  // mode: the kind of drawing that the settings block starts with (0: not yet known).
  explicit oDrawing(int mode = 0, oAny* owner = nullptr);
  // Shares the source's lists, observer manager and design rules; gets its own
  // selection and no lock file, group or remembered object. The undo log keeps such
  // copies of a drawing that changed as a whole.
  oDrawing(const oDrawing& other);
  oDrawing& operator=(const oDrawing&) = delete;
  ~oDrawing() override;

  KELVO_OBJECT_CAST(Drawing)

  // ---- oAny ----
  QString GetName() const override { return m_name; }
  void SetName(const QString& name) override { m_name = name; }
  // Layers without a position go before the next higher number.
  void Add(oAny* child, oAny* before = nullptr) override;
  bool Accept(cDecomposer& visitor, const cTransformation& transformation) override;
  void Draw(AnyPlotDevice& device, const cDrawingSettings* settings, const cTransformation& transformation) override;
  oAny* Duplicate() const override { return new oDrawing(*this); }
  // A drawing is never removed as an emptied owner.
  bool Empty() const override { return false; }
  void Exchange(oAny* other) override;
  cObjectList* FindList(const oAny* object) override;
  cObjectListList GetChildLists() override { return {&m_layers, &m_rootObjects, &m_queryFilters}; }
  bool HasChild(const oAny* object) const override;
  void NotifyChanged(oAny* object) override;
  QString GetLayerName(int layer) const override;
  bool ContainsObject(const oAny* object, bool direct) const override;
  QString GetTypeName() const override { return QStringLiteral("Drawing"); }
  void AfterChildInserted(oAny* child) override;
  void BeforeChildRemoved(oAny* child) override;
  oBoard* GetBoard() const override;
  // DRAWING_NAME, LAST_DATE_TIME, PLOT_DATE_TIME and ASSEMBLY_VARIANT; the empty text
  // for any other name.
  QString GetTextVariable(const QString& name, int* mode, bool option) const override;
  // <drawing>: settings, grid, layers, the root object and the query filters.
  void WriteXml(cXmlWriter& writer) const override;

  // ---- Design file ----
  // The whole document: header, root element, <drawing>, compatibility notes. The old
  // format writes version 7.7.0.
  void WriteXmlDocument(cXmlWriter& writer, bool oldFormat) const;
  void WriteXmlSettings(cXmlWriter& writer) const;
  // The notes for the newer features the writer has used so far.
  void WriteCompatibilityNotes(cXmlWriter& writer) const;
  // Writes the drawing through a temporary file that replaces the target only when all
  // of it was written. adopt: the drawing takes the target as its file; backup: keep a
  // backup of the replaced file when due; errorText receives the lock's message.
  bool Save(const QString& target, bool adopt, bool backup, QString& errorText, bool oldFormat, bool omitUrns);
  // Writes the document into an open file; errors show when the file is closed.
  bool WriteFile(cFile& file, bool oldFormat, bool omitUrns) const;
  QString WriteString() const;
  // The user's choices of vector font and vertical text replace the file's.
  void ApplyInterfaceSettings();
  // Runs the actions the element readers queued, in their order, and forgets them.
  void RunPostLoadActions();

  // ---- Document ----
  void AddObserver(cObserver* observer) override;
  void RemoveObserver(cObserver* observer) override;

  // ---- Default layers ----
  // Does nothing when the drawing has a layer of that number.
  void AddDefaultLayer(int number, const char* name, bool visible, int fill, int colour);
  void AddCopperLayers();
  void AddBoardLayers();
  void AddSchematicLayers();
  oLayer* FindLayerByNumber(int number) const { return m_layerIndex.value(uint8_t(number), nullptr); }
  // Whether an object of the root lies on the layer.
  bool LayerHoldsObjects(int number) const;
  const cObjectList& GetLayers() const { return m_layers; }
  const cObjectList& GetQueryFilters() const { return m_queryFilters; }

  // ---- Root object and current edit object ----
  // Deletes the present root object and makes the object the root.
  void InstallRootObject(oAny* root);
  // The layers of the other kind (schematic layers in a board, board layers in a
  // schematic) are inactive and invisible; a library keeps all of them.
  void HideForeignLayers();
  oAny* GetRootObject() const;
  oSchematic* GetSchematic() const;
  oLibrary* GetLibrary() const;
  const oLibrary* GetContentLibrary() const { return GetLibrary(); }
  bool IsBoardContext() const;
  oAny* GetCurrentObject() const { return m_currentObject; }
  // Also ends the auxiliary object, or makes it the remembered one while a move is
  // pending.
  void SetCurrentObject(oAny* object);
  oSheet* GetCurrentSheet() const;
  oPackage* GetCurrentPackage() const;
  oDeviceSet* GetCurrentDeviceSet() const;
  oSymbol* GetCurrentSymbol() const;
  // The schematic or module that owns the current sheet.
  oSchematicBase* GetCurrentSchematicBase() const;
  oModule* GetCurrentModule() const;
  cFileLocation GetFileLocation() const;
  // The location of the content library; the empty location for other drawings.
  cFileLocation GetLibraryLocation() const;

  // ---- Services ----
  cObserverManager* GetObserverManager() const { return m_observers.get(); }
  cDesignRules* GetDesignRules() const { return m_designRules.get(); }
  cDocumentSelection* GetSelection() const { return m_selection.get(); }
  oGrid& GetGrid() { return m_grid; }
  const oGrid& GetGrid() const { return m_grid; }
  // The drawing's grid takes the values, and so does the snapping of its window.
  void SetGridFromSnap(const cGridSnap& grid);
  cDrawingSettings& GetSettings() { return m_settings; }
  const cDrawingSettings& GetSettings() const { return m_settings; }
  // Refills the settings' via-span table and copper layer set from the layer set-up of
  // the rules; whoever changes the set-up calls it.
  void ApplyLayerStack();

  // ---- File ----
  const QString& GetFilePath() const { return m_filePath; }
  void SetFilePath(const QString& path) { m_filePath = path; }
  bool IsCurrentFormat() const { return m_currentFormat; }
  void SetCurrentFormat(bool on) { m_currentFormat = on; }
  bool IsFileNameUnconfirmed() const { return m_unconfirmedFileName; }
  void SetFileNameUnconfirmed(bool on) { m_unconfirmedFileName = on; }
  // Created for the file path on the first call and kept.
  cLockFile* GetLockFile();
  bool HasLockFile() const { return m_lockFile != nullptr; }
  // True when this drawing made the lock of the file that the name leads to.
  bool HoldsLockOf(const QString& fileName) const;
  // Destroys the lock file object, which removes the lock file it created.
  void ReleaseLockFile();
  bool IsChangedSinceBackup() const { return m_changedSinceBackup; }
  void SetChangedSinceBackup(bool on) { m_changedSinceBackup = on; }
  bool IsChangedSinceSave() const { return m_changedSinceSave; }
  void SetChangedSinceSave(bool on) { m_changedSinceSave = on; }
  bool IsLoading() const { return m_loading; }
  void SetLoading(bool on) { m_loading = on; }
  // Made for a passing purpose (a preview, a copy to look at): never kept in a project.
  bool IsTransient() const { return m_transient; }
  void SetTransient(bool on) { m_transient = on; }
  // An action that works on an object names it as its subject: an object discarded
  // while its file is read takes the actions of its own and of what it holds with it.
  struct cPostLoadAction {
    const oAny* subject;
    std::function<void()> run;
  };
  void AddPostLoadAction(std::function<void()> action, const oAny* subject = nullptr)
  {
    m_postLoadActions.push_back({subject, std::move(action)});
  }
  // Drops the actions whose subject is the object or lies within it; every subject
  // must still exist.
  void DropPostLoadActions(const oAny* object);
  const std::vector<cPostLoadAction>& GetPostLoadActions() const { return m_postLoadActions; }

  // ---- Settings of the file ----
  bool GetAlwaysVectorFont() const { return m_alwaysVectorFont; }
  bool GetKeepOldVectorFont() const { return m_keepOldVectorFont; }
  int32_t GetVerticalText() const { return m_verticalText; }
  // Plain setters for readers and set-up: no undo, no refresh.
  void AssignAlwaysVectorFont(bool on) { m_alwaysVectorFont = on; }
  void AssignKeepOldVectorFont(bool on) { m_keepOldVectorFont = on; }
  void AssignVerticalText(int32_t value) { m_verticalText = value; }
  // The undoable changes of the options dialog: nothing is recorded for the present
  // value; otherwise the window's display is refreshed.
  void SetAlwaysVectorFont(bool on);
  void SetKeepOldVectorFont(bool on);
  void SetVerticalText(int32_t value);
  // Only a board takes rules, and only rules that differ from its own.
  void ChangeDesignRules(const cDesignRules& rules, bool addCopperLayers);
  // The sixteen net classes, numbered 0 to 15 in this order, as one undoable change of a
  // board's or a schematic's rules; rules that take no part in Differs, so nothing is
  // recorded only when every class is the same.
  void ChangeNetClasses(const QVector<const cNetClass*>& classes);
  // Reads a ".dru" file and applies it in an undo step of its own; false when the file
  // cannot be read, and then nothing changes.
  bool LoadDesignRules(const QString& path, bool addCopperLayers);
  // Makes the variant current in the schematic or board, and with alsoPartner in the
  // partner drawing too; an empty name selects none. False when a drawing does not
  // know the name. applyToParts is handed to the schematic.
  bool SetCurrentVariant(const QString& name, bool undoable, bool applyToParts, bool alsoPartner);
  // Of the current schematic or module when asked and there is one, else of the root.
  QStringList GetVariantNames(bool useCurrentSchematic) const;

  // ---- Checks ----
  // Asks, place by place, about polygons whose plot data may be huge: polygons of at
  // most the width that are no cutouts and lie on a layer being output. The first
  // answer other than Yes ends the check and is the result; Yes otherwise.
  int CheckPlotPolygons(int32_t limit);
  // The checks before a simulation, on the schematic or module of the current sheet.
  QString CheckNetNamesForSimulation() const;
  bool HasDigitalParts() const;
  bool HasSimulationProbes() const;
  bool HasSelectionOnSeveralSheets();
  QStringList GetPartsWithoutDigitalSource() const;

  // ---- Query filters ----
  // Null for an empty name; else the first filter of the name, ignoring case.
  oQueryFilter* FindQueryFilter(const QString& name) const;
  void AddQueryFilter(oQueryFilter* filter);
  bool RemoveQueryFilter(oQueryFilter* filter);
  // Sorted.
  QStringList GetQueryFilterNames() const;

  // ---- Services of the editor windows ----
  // The program's error list starts again with the approvals stored in the drawing.
  void ResetCheckErrors();
  // The program's error list lets go of the findings of this drawing's objects.
  void DropCheckErrors();
  // A board's observers hear of every object as if it had just been inserted.
  void AnnounceAllObjects();

  // ---- Window ----
  cDrawWindow* GetWindow() const { return m_window; }
  // The undo log of the window that shows the drawing; null without a window.
  cUndoHandler* GetWindowUndoHandler() const;
  AnyPlotDevice* GetOutputDevice() const { return m_outputDevice; }
  bool IsAutorouterView() const { return m_autorouterView; }
  void SetAutorouterView(bool on) { m_autorouterView = on; }
  uint32_t GetCloseQueryStamp() const { return m_closeQueryStamp; }
  void SetCloseQueryStamp(uint32_t stamp) { m_closeQueryStamp = stamp; }

  // ---- Group and move memory ----
  oAny* GetGroup() const { return m_auxObject; }
  // Deletes the present group and keeps the given one.
  void SetGroup(oAny* group);
  oAny* GetRememberedObject() const { return m_rememberedObject; }
  void ClearRememberedMove();

  // Sends a project event of type 1 up the owner chain.
  void PostProjectEvent(bool withDrawing);
  // Makes every cached bounding box stale, while something is being edited.
  void BumpChangeCounter();

  // ---- Undo steps ----
  // Without a draw window nothing is recorded and the three do nothing.
  void BeginUndoStep(const QString& description);
  void JoinUndoStep(const QString& description);
  // mode 0 closes a normal step, 1 a trial step that the caller is about to undo.
  void EndUndoStep(int mode = 0);
  // Takes back the open outermost step of the log (and of its partner) when it leaves an
  // object with a coordinate beyond the drawing area, and says so; false when it did not.
  bool RefuseStepBeyondDrawingArea(cUndoHandler& log);
  // mode 0: a step was done, 1: a step was undone or redone; here, then in the partner.
  void NotifyObservers(int mode);
  void NotifyObserversOfObject(const cEvent& event);
  // The persistent groups of this drawing's root, then of the partner's, let go of the
  // members deleted during the step.
  void FlushGroupRemovals();
  // The partner drawing of a linked board and schematic, or null.
  oDrawing* GetPartner() const;
  // Whether the name that this drawing refused for the part or element is taken only
  // by the partner drawing (so the message names the partner's kind of object).
  bool IsNameTakenInPartnerOnly(const oAny* object, const QString& name);
  // Whether a signal of the board or a net of the schematic, of this drawing or of its
  // partner, is in the net class.
  bool IsNetClassInUse(int netClass) const;

  // ---- Content changes ----
  // Not recorded: the undo log replays its events through these three.
  void InsertObject(oAny* object, oAny* parent, oAny* before);
  oAny* TakeObject(oAny* object, bool deselect);
  void ChangeObject(oAny* object, oAny* oldCopy, const std::function<void()>& change);
  // Recorded: every change of the drawing's content passes through these.
  void ModifyObject(oAny* object, const std::function<void()>& change);
  oAny* AddObject(oAny* object, oAny* parent, oAny* before);
  void RemoveObject(oAny* object, bool keepEmptyOwner);
  void MoveObject(oAny* object, oAny* newOwner, bool keepEmptyOwner);
  // MoveObject for each object in turn, the old owners kept even when emptied: the
  // same lists, selection, observer calls and undo events, with the owners told and
  // the new owner repainted once for all (the objects stay where they are).
  void MoveObjects(const std::vector<oAny*>& objects, oAny* newOwner);

  // ---- Selection ----
  bool IsObjectSelected(oAny* object) const;
  void SetObjectSelected(oAny* object, bool select);
  void SelectTree(oAny* object);
  void DeselectTree(oAny* object);
  void SelectObjects(const std::vector<oAny*>& objects);
  void DeselectObjects(const std::vector<oAny*>& objects);
  void ClearSelection();
  // The observers hear of the object as inserted into the drawing, or as taken out of
  // it, without any change of the drawing itself.
  void RegisterTree(oAny* object);
  void UnregisterTree(oAny* object);
  bool IsObjectChildSelected(oAny* object);
  std::vector<oAny*> GetSelectedObjects(int type) const;
  void GetSelectedObjects(int type, std::vector<oAny*>& result) const;

  // ---- Layer index ----
  oLayer* FindLayer(int number) const { return FindLayerByNumber(number); }
  oLayer* FindLayerByName(const QString& name, bool allowPrefix) const;
  void RebuildLayerIndex();
  // Gives this drawing the layers of the object's drawing that it lacks.
  bool MergeLayers(oAny* object);
  void RefreshLayerTable();

  // ---- Board locators ----
  static bool IsLocatableKind(const oAny* object);
  // The layer whose index takes the object's kind; -1 for kinds no index takes.
  static int GetLocatorLayer(const oAny* object);
  void AddToLocator(oAny* object);
  void RemoveFromLocator(oAny* object);
  bool TakeOutOfLocator(oAny* object);
  void RebuildLocators();
  void FindObjectsInArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const cLayerSet& layers,
                         std::vector<oAny*>& result) const;
  void FindObjectsInBox(const cBox& box, const cLayerSet& layers, std::vector<oAny*>& result) const;
  void FindObjectsAtPoint(int32_t x, int32_t y, const cLayerSet& layers, std::vector<oAny*>& result) const;
  // The objects on the layers of the set inside the area, each once.
  void ForLayersInSet(const cBox& area, const cLayerSet& layers, std::vector<oAny*>& result) const;

  // ---- Set-up ----
  // kind: 1 board, 2 schematic, 4 library.
  void InitNewDrawing(const QString& name, int kind);
  void SetBoard(oBoard* board);
  void SetSchematic(oSchematic* schematic);
  void SetLibrary(oLibrary* library);
  void SetDesignRules(const cDesignRules& rules, bool addCopperLayers);
  void CopyDesignRules(const cDesignRules& rules);
  // An empty text applies the drawing's own rules' set-up.
  void ApplyLayerSetup(const QString& setup);
  void UpdateLayersFromTable();
  // The colour and fill of every layer object from the layer table.
  void RefreshLayers();
  void SyncBoardLayersFromPartner();
  void FillDrawOptions(cDrawOptions& options) const;
  // The device's text settings from the drawing: its font and reading-direction
  // settings, and mirrored text kept as it is on the board side.
  void FillDrawOptions(AnyPlotDevice& device) const;
  // Shows the drawing in the window: the window's view replaces the previous window's
  // among the document's views, its display device becomes the output device, and a
  // board's window becomes the current board window. Null leaves it without one.
  void SetWindow(cDrawWindow* window);
  // Printers and CAM devices draw without a window; the views stay as they are.
  void SetWindowlessView(AnyPlotDevice* device);
  // The device that drawing code draws on for now; the window stays as it is. Callers
  // that switch it for a while put the previous one back.
  void SetOutputDevice(AnyPlotDevice* device) { m_outputDevice = device; }
  void RememberMove(int32_t x, int32_t y);
  oAny* GetRememberedMove(int32_t* x = nullptr, int32_t* y = nullptr) const;
  void Redraw(const cTransformation& transformation, cDrawWindow* window) override;

  // True for the copies the undo log keeps: destroying one leaves the live drawing alone.
  bool IsUndoCopy() const { return m_undoCopy; }

private:
  void InstallRoot(oAny* root, int kind);
  // One undoable change of the drawing's own fields, then the display's refresh.
  void ChangeOwnSetting(const std::function<void()>& change);
  // Enters the object into its layer's locator, or takes it out.
  // With a box, the object's present box worked out already.
  void UpdateLocatorEntry(oAny* object, bool enter, const cBox* box = nullptr);

  QString m_name;
  QString m_filePath;
  std::unique_ptr<cLockFile> m_lockFile;
  bool m_currentFormat = true;
  bool m_unconfirmedFileName = true;
  std::shared_ptr<cObserverManager> m_observers;
  cObjectList m_queryFilters;
  cObjectList m_layers;
  cObjectList m_rootObjects;
  oAny* m_currentObject = nullptr;
  oGrid m_grid;
  cDrawingSettings m_settings;
  std::shared_ptr<cDesignRules> m_designRules;
  bool m_alwaysVectorFont = false;
  bool m_keepOldVectorFont = false;
  int32_t m_verticalText = 0;
  cDrawWindow* m_window = nullptr;
  AnyPlotDevice* m_outputDevice = nullptr;
  oAny* m_auxObject = nullptr;
  bool m_pendingMove = false;
  oAny* m_rememberedObject = nullptr;
  int32_t m_rememberedX = 0;
  int32_t m_rememberedY = 0;
  bool m_changedSinceBackup = false;
  bool m_changedSinceSave = false;
  bool m_autorouterView = false;
  uint32_t m_closeQueryStamp = 0;
  bool m_loading = false;
  bool m_transient = false;
  std::vector<cPostLoadAction> m_postLoadActions;
  std::shared_ptr<cDocumentSelection> m_selection;
  QHash<uint8_t, oLayer*> m_layerIndex;
  // Objects taken out while the undo log was not recording: no undo event owns them,
  // so the drawing does until it is destroyed. Putting one back takes it off the list.
  QSet<oAny*> m_unownedRemovals;
  // Not part of the exchanged state: it says which object is the undo log's copy.
  bool m_undoCopy = false;
};

// Answers "no problem": false when one of the container's direct children is a polygon
// whose plot data may be huge (see oDrawing::CheckPlotPolygons).
bool ContainsThinPolygon(oAny* container, int32_t limit, const cLayerInfo& layers);

// Repaints an area of the canvas of a draw window.
void RepaintWindowArea(cDrawWindow* window, const cBox& area);
