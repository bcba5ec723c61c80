// The program's icon set: one process-wide icon per key, empty from load time until
// start-up fills it from the SVG files of the installation's icon folder.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

// Every key of the set, in the byte order of its file name.
#define KELVO_SVG_ICON_KEYS(X) \
  X(Add) \
  X(AlignBottom) \
  X(AlignGrid) \
  X(AlignHorizontal) \
  X(AlignHorizontally) \
  X(AlignLeft) \
  X(AlignRight) \
  X(AlignTop) \
  X(AlignVertical) \
  X(AlignVertically) \
  X(Annotation) \
  X(Arc) \
  X(ArcDirectionCCW) \
  X(ArcDirectionCW) \
  X(Artboard) \
  X(AttrOverwriteLbr) \
  X(AttrOverwriteLbrEqual) \
  X(AttrOverwritePart) \
  X(AttrOverwritePartConst) \
  X(Attribute) \
  X(Auto) \
  X(Back) \
  X(Bga) \
  X(Brd) \
  X(Bus) \
  X(BusBreakout) \
  X(BusFromSel) \
  X(Cam) \
  X(Change) \
  X(Circle) \
  X(ClearFind) \
  X(Close) \
  X(Collapse) \
  X(ColumnMenu) \
  X(Connect) \
  X(ConnectRouteAll) \
  X(ConnectRouteAny) \
  X(ConsistencyError) \
  X(Copy) \
  X(Cut) \
  X(Dbl) \
  X(Delete) \
  X(DeleteGray) \
  X(DeleteLayer) \
  X(DeleteSpice) \
  X(DifferentialPairRoute) \
  X(Dimension) \
  X(DimensionAngle) \
  X(DimensionDiameter) \
  X(DimensionHorizontal) \
  X(DimensionLeader) \
  X(DimensionParallel) \
  X(DimensionRadius) \
  X(DimensionVertical) \
  X(Disconnect) \
  X(Display) \
  X(DistributeHorizontal) \
  X(DistributeHorizontally) \
  X(DistributeVertical) \
  X(DistributeVertically) \
  X(Download) \
  X(Drc) \
  X(Dru) \
  X(Edit) \
  X(EditGray) \
  X(Empty) \
  X(EnableAttributeSelection) \
  X(Epf) \
  X(Erc) \
  X(Error) \
  X(Errors) \
  X(Expand) \
  X(ExpandDown) \
  X(ExpandRight) \
  X(Factory) \
  X(Fanout) \
  X(FanoutAllowViolations) \
  X(FanoutAlternate) \
  X(FanoutDevice) \
  X(FanoutIn) \
  X(FanoutOut) \
  X(FanoutSignal) \
  X(FileOpen) \
  X(FileSave) \
  X(Filter) \
  X(FilterIndent) \
  X(FilterMinus) \
  X(FilterOutdent) \
  X(FilterPlus) \
  X(FolderClosed) \
  X(FolderOpen) \
  X(Forward) \
  X(Frame) \
  X(FrameBorderBottom) \
  X(FrameBorderLeft) \
  X(FrameBorderRight) \
  X(FrameBorderTop) \
  X(FreeDrag) \
  X(Gateswap) \
  X(Go) \
  X(Grid) \
  X(Group) \
  X(HalcynPcbFeature) \
  X(HalcynSync) \
  X(HasSupply) \
  X(Help) \
  X(HelpBookClosed) \
  X(HelpBookOpen) \
  X(HelpTopic) \
  X(Hlp) \
  X(Hole) \
  X(Horizontal) \
  X(IgnoreObstacles) \
  X(Info) \
  X(Invoke) \
  X(Junction) \
  X(KilnorDesign) \
  X(KilnorFile) \
  X(KilnorFolder) \
  X(KilnorProject) \
  X(Label) \
  X(LabelXrefOff) \
  X(LabelXrefOn) \
  X(Lbr) \
  X(LbrDevice) \
  X(LbrOpen) \
  X(LbrPackage) \
  X(Lock) \
  X(LockAll) \
  X(LockLayer) \
  X(LoopRemove) \
  X(Managed) \
  X(ManagedDraft) \
  X(ManagedFolder) \
  X(Mark) \
  X(Meander) \
  X(Mirror) \
  X(MirrorHorizontal) \
  X(MirrorVertical) \
  X(Miter) \
  X(MiterRound) \
  X(MiterStraight) \
  X(Modified) \
  X(Module) \
  X(MoreMenu) \
  X(Move) \
  X(MultiWireRoute) \
  X(Name) \
  X(Net) \
  X(NetPinBreakout) \
  X(Offline) \
  X(Ok) \
  X(Online) \
  X(OpenDev) \
  X(OpenPac) \
  X(OpenSym) \
  X(Optimize) \
  X(Orientation0) \
  X(Orientation180) \
  X(Orientation270) \
  X(Orientation90) \
  X(OrientationMirror) \
  X(OrientationNormal) \
  X(Package) \
  X(Package3d) \
  X(Package3dAdd) \
  X(Package3dDelete) \
  X(Package3dEdit) \
  X(Package3dOld) \
  X(Pad) \
  X(PadArray) \
  X(Paintroller) \
  X(Paste) \
  X(PasteArray) \
  X(PasteDbl) \
  X(Pattern) \
  X(PersistentGroup) \
  X(PersistentGroupAddTo) \
  X(PersistentGroupClear) \
  X(PersistentGroupEdit) \
  X(PersistentGroupLock) \
  X(PersistentGroupNew) \
  X(PersistentGroupRemoveFrom) \
  X(PersistentGroupUngroup) \
  X(Pin) \
  X(PinFunctionClk) \
  X(PinFunctionDot) \
  X(PinFunctionDotClk) \
  X(PinFunctionNone) \
  X(PinLengthLong) \
  X(PinLengthMiddle) \
  X(PinLengthPoint) \
  X(PinLengthShort) \
  X(PinOrientation0) \
  X(PinOrientation180) \
  X(PinOrientation270) \
  X(PinOrientation90) \
  X(PinVisibleBoth) \
  X(PinVisibleOff) \
  X(PinVisiblePad) \
  X(PinVisiblePin) \
  X(Pinswap) \
  X(PlacePins) \
  X(Plus) \
  X(PlusGray) \
  X(Polygon) \
  X(PolygonOrphansOff) \
  X(PolygonOrphansOn) \
  X(PolygonPourCutout) \
  X(PolygonPourHatch) \
  X(PolygonPourSolid) \
  X(PolygonThermalsOff) \
  X(PolygonThermalsOn) \
  X(Port) \
  X(PositionBottomLeft) \
  X(PositionBottomMiddle) \
  X(PositionBottomRight) \
  X(PositionMiddleCenter) \
  X(PositionMiddleLeft) \
  X(PositionMiddleRight) \
  X(PositionTopLeft) \
  X(PositionTopMiddle) \
  X(PositionTopRight) \
  X(Prefix) \
  X(PreserveAngle) \
  X(Print) \
  X(ProjectClosed) \
  X(ProjectOpen) \
  X(PushObstacles) \
  X(QuickRouteAirwire) \
  X(QuickRouteMultiAirwire) \
  X(QuickRouteSignal) \
  X(QuickRouteSmooth) \
  X(Ratsnest) \
  X(Rect) \
  X(Redo) \
  X(RegEx) \
  X(Replace) \
  X(Reroute) \
  X(Ripup) \
  X(RipupAll) \
  X(RipupConnectedCopperOnLayer) \
  X(RipupConnectedPath) \
  X(RipupDefault) \
  X(RipupElementToElement) \
  X(RipupPolygons) \
  X(RipupSignal) \
  X(RipupTracesVias) \
  X(Rotate) \
  X(RotateOrigin) \
  X(Route) \
  X(Run) \
  X(Sch) \
  X(Scr) \
  X(Script) \
  X(Search) \
  X(SelectOnBoard) \
  X(Settings) \
  X(ShapeLong) \
  X(ShapeOctagon) \
  X(ShapeOffset) \
  X(ShapeRound) \
  X(ShapeSquare) \
  X(SheetNew) \
  X(SheetRemove) \
  X(Show) \
  X(Signal) \
  X(SimAddModelGry) \
  X(SimCurrentProbe) \
  X(SimMakeSpiceGry) \
  X(SimMaptoModelGry) \
  X(SimOperatingPointAnalysisGry) \
  X(SimSimulateGry) \
  X(SimSourceAnalog) \
  X(SimSourceDigital) \
  X(SimSourceSetupGry) \
  X(SimVoltagePhaseGry) \
  X(SimVoltagePhaseProbeGry) \
  X(SimVoltageProbeGry) \
  X(SimceSourceSetupGry) \
  X(SingleLayerOff) \
  X(SingleLayerOn) \
  X(Slice) \
  X(SliceDefault) \
  X(SliceLeft) \
  X(SliceRight) \
  X(Smash) \
  X(Smd) \
  X(SmdArray) \
  X(Spline) \
  X(Split) \
  X(Stop) \
  X(StyleEditor) \
  X(Text) \
  X(TextSpin0) \
  X(TextSpin1) \
  X(Txt) \
  X(Ulp) \
  X(Undo) \
  X(UndoDelimiter) \
  X(Unlock) \
  X(Update) \
  X(Use) \
  X(UsedOff) \
  X(UsedOn) \
  X(UsedPrep) \
  X(Value) \
  X(Vertical) \
  X(Via) \
  X(ViaPatternAngleLeft) \
  X(ViaPatternAngleRight) \
  X(ViaPatternPerpendicular) \
  X(ViaPatternStagger) \
  X(VisIconHeader) \
  X(WalkaroundObstacles) \
  X(Warning) \
  X(WholeWord) \
  X(WillConnect) \
  X(WindowBoard) \
  X(WindowDevice) \
  X(WindowPackage) \
  X(WindowSchematic) \
  X(WindowSymbol) \
  X(Wire) \
  X(WireBend0) \
  X(WireBend1) \
  X(WireBend2) \
  X(WireBend3) \
  X(WireBend4) \
  X(WireBend5) \
  X(WireBend6) \
  X(WireBend7) \
  X(WireBend8) \
  X(WireBend9) \
  X(WireCapFlat) \
  X(WireCapRound) \
  X(ZoomAll) \
  X(ZoomFlip) \
  X(ZoomIn) \
  X(ZoomOut) \
  X(ZoomRedraw) \
  X(ZoomSelect)

// The icon objects, addressed by key (SvgIcons::ZoomSelect). Widgets and the command
// table refer to these very objects.
namespace SvgIcons {
#define KELVO_DECLARE_SVG_ICON(key) extern QIcon key;
KELVO_SVG_ICON_KEYS(KELVO_DECLARE_SVG_ICON)
#undef KELVO_DECLARE_SVG_ICON
}  // namespace SvgIcons

constexpr int SvgIconKeyCount = 342;
// Normal pictures of every key, 17 disabled ones and the active and selected ones of
// Annotation.
constexpr int SvgIconFileCount = 361;

// Fills every icon from programDirectory + "/bin/icons/", file by file in ascending
// byte order of the file names. True when no file was missing.
bool LoadSvgIcons(const QString& programDirectory);

// Adds the file to the icon for the mode (0 normal, 1 disabled, 2 active, 3 selected),
// off state, any size. A missing file is counted for the whole run: the first four
// are logged as "Missing SVG icon: <path>", the fifth as "Missing SVG icon: ...",
// later ones not at all.
void AddSvgIconFile(QIcon& icon, const QString& path, int mode);

// Files found missing so far in this run.
int GetMissingSvgIconCount();

// The icon object of a key; null for a text that is no key.
QIcon* FindSvgIcon(const QString& key);
// For callers that name icons by text: the object of the key, or an empty icon.
const QIcon& GetSvgIcon(const QString& key);
QStringList GetSvgIconKeys();

// Told of every file that LoadSvgIcons hands on, before it is added; returns the
// previous observer.
using cSvgIconFileHook = std::function<void(const QString& path, int mode)>;
cSvgIconFileHook SetSvgIconFileHook(cSvgIconFileHook hook);
