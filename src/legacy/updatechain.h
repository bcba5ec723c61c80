// The version updates of an older drawing: one ordered chain of steps, each guarded by
// the version that brought its change, that brings the records of any older file to
// the last state of the older format.
#pragma once

#include <QStringList>

namespace Update60Functions {

class DrawingObject;
struct tUpdateProgress;

// Runs every step whose version lies above the file's; false when one of the steps
// that can fail has failed (it has shown why).
bool UpdateLegacyDrawing(tUpdateProgress& progress, DrawingObject& drawing);

// While set, the chain appends the name of every step it runs.
void SetUpdateStepLog(QStringList* log);

// The rule steps the chain makes itself.
void ReloadRulesForOldDrawing(tUpdateProgress& progress, DrawingObject& drawing);
void SetCheckOptions(tUpdateProgress& progress, DrawingObject& drawing);
void SetElongations(tUpdateProgress& progress, DrawingObject& drawing);
void BuildLayerSetup(tUpdateProgress& progress, DrawingObject& drawing);

// The steps of the oldest files: the record tree check (recordcheck.h) and the name
// syntax (namesyntax.h).
bool CheckRecordTree(tUpdateProgress& progress, DrawingObject& drawing);
void ConvertNameSyntax(tUpdateProgress& progress, DrawingObject& drawing);

} // namespace Update60Functions
