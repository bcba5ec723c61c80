// LABEL: places a label displaying the name of a net or bus segment: the first click
// picks the segment, the next places the label beside it. It is also the step that
// BUS chains into, and then hands back to BUS after one label.
#pragma once

#include "commands/commands.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class oLabel;
class oSegment;

class cCmdLabel : public cCommand
{
public:
  cCmdLabel();
  ~cCmdLabel() override;

  eCommandState Start() override;
  eCommandState WordParameter(const QString& text) override;
  eCommandState Click(int32_t x, int32_t y, uint32_t flags) override;
  eCommandState PlaceAttached(int32_t x, int32_t y, uint32_t flags, cRotation rotation) override;
  eCommandState MiddleClick(int32_t x, int32_t y, uint32_t flags) override;
  void DropInteraction() override;
  void Reset(bool first, bool discard) override;
  void LayerChanged() override;
  void Finish() override;

  // The layer new labels go on: the one last used for labels, Names (95) at first.
  static int GetLabelLayer();
  static void SetLabelLayer(int layer);

private:
  // Brings the label under construction up to the present parameters.
  void RefreshLabel();
  void Highlight(oSegment* segment);
  // Hands the chain back to the command that started LABEL; false when no chain runs.
  bool ReturnToChain();

  oSegment* segment = nullptr;
  bool xrefForced = false;
  // Owned until it is placed.
  oLabel* label = nullptr;
};

// ---------------------------------------------------------------------------------
// Command scripts: a command that has worked out a batch of edits (net stubs, labels,
// pins, pads) has them carried out by the ordinary commands. The builder assembles the
// queue entries that typed text would give and puts them at the front of the window's
// queue, where they run next, one command after the other, each with its own checks.
// Markers around them make the batch one undo step.

class cCommandScriptBuilder
{
public:
  // The plain point of command text, and one given with Ctrl held.
  static constexpr uint32_t TypedPoint = 0x1;
  static constexpr uint32_t TypedControlPoint = 0x4000001;

  cCommandScriptBuilder(oDrawing* drawing, CommandQueue* queue);
  // Entries that were never flushed go with the builder.
  ~cCommandScriptBuilder();
  cCommandScriptBuilder(const cCommandScriptBuilder&) = delete;
  cCommandScriptBuilder& operator=(const cCommandScriptBuilder&) = delete;

  oDrawing* GetDrawing() const { return drawing; }
  // The entries built and not yet flushed, in build order.
  const std::vector<cEvent*>& GetEntries() const { return entries; }

  // ---- One entry each
  void AddCommand(int code);
  void AddWord(const QString& word);
  void AddQuoted(const QString& text);
  void AddPoint(int32_t x, int32_t y, uint32_t flags);
  // ";"
  void AddEnd();
  void AddEndOfLine();
  void AddCancel();
  // Opens and closes the undo step that takes the batch back at once.
  void AddMarker(const QString& description);
  void AddEndMarker();

  // Puts the entries at the front of the queue in the order they were built and
  // empties the builder.
  void Flush();

  // ---- Whole commands, each closed with ";"
  // Nothing for an empty list.
  void AddChange(const QStringList& words);
  void AddChangeAt(const QStringList& words, int32_t x, int32_t y);
  void AddChangeXref(bool on);
  // The first point picks the new group, the others join it with Ctrl.
  void AddGroup(const QVector<tPoint>& points);
  // One LABEL for all: per label its rotation word and its point twice (the first
  // picks the segment, the second places the label); then, with changes, a CHANGE at
  // each label's point with its words.
  void AddNetLabels(const QVector<tPoint>& points, const QStringList& rotations, const QVector<QStringList>& changes,
                    bool withChanges);
  // One NET for all: per net its name (when names are given), its points and its last
  // point again, which ends that net.
  void AddNets(const QVector<tPoint>& points, const QStringList& names, int pointsPerNet);
  // Per contact PAD, or SMD unless pads is set, the word, the quoted name, the point.
  void AddPads(const QVector<tPoint>& points, const QStringList& names, const QString& word, bool pads);
  // Per pin PIN, the quoted name, the pin's word, the point.
  void AddPins(const QVector<tPoint>& points, const QStringList& names, const QStringList& words);
  void SetAutoEndNet(bool on);
  void SetGroupDefault(bool on);
  void SetOptimizing(bool on);
  void SetWireBend(int bend);
  void AddLayer(int layer);

private:
  void Append(cEvent* entry) { entries.push_back(entry); }
  void AddSet(const char* option, const QString& value);

  oDrawing* drawing;
  CommandQueue* queue;
  std::vector<cEvent*> entries;
};
