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

// The steps of files older than the first version the reader accepts (4.55): the
// record tree check and the name syntax. The reader refuses such files before the
// chain runs, so these pass the drawing on unchanged until they are built.
bool CheckRecordTree(tUpdateProgress& progress, DrawingObject& drawing);
void ConvertNameSyntax(tUpdateProgress& progress, DrawingObject& drawing);

} // namespace Update60Functions
