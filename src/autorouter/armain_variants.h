// The routing variants of one autorouter run: the main setup becomes one job per variant,
// each with its own copy of the control parameters, differing in the router, the routing
// grid and the preferred directions of the layers set to "auto"; or, for a BGA run, one
// escape job per declared BGA element.
#pragma once

#include "autorouter/arparams.h"

#include <QList>

#include <cstddef>

class cAutoBGAMain;
class cAutoMain;
class cDrawWindow;
class cEditorWindow;
class cMainMenuAuto;
class oBoard;

// Set by the AUTO command when the BGA settings dialog is to be shown while the BGA jobs
// are made.
extern bool autoBgaDialogFlag;

// Builds the run's jobs into jobs. The jobs both lists held are deleted first (a BGA
// job is in both lists, it is deleted once) and both lists are emptied; the job counter
// starts again at 0, so the new jobs are numbered 0, 1, ... in the order made. In BGA
// mode the BGA jobs go into bgaJobs and jobs. False only when the BGA settings dialog
// was cancelled; nothing is made then.
bool CreateJobs(cEditorWindow* editor, QList<cAutoMain*>& jobs, QList<cAutoBGAMain*>& bgaJobs,
                const cMainMenuAuto& dialog, bool bgaMode);

// A classic job with the next job number and a copy of the dialog's parameters,
// appended to jobs.
cAutoMain* CreateVariantJob(const cMainMenuAuto& dialog, QList<cAutoMain*>& jobs);

// A copy of source inserted behind the record at position, numbered one above that
// record; every record behind the copy moves one pass number up.
tArPassParams& InsertPassCopy(tArPassList& passes, size_t position, const tArPassParams& source);

// The effort of the setup: 0 Low, 1 Medium, 2 High; any other value counts as Low, as
// the effort box shows it.
int VariantEffort(const cMainMenuAuto& dialog);

// Sets the job up from the window's board (route: the airwires of the marked signals
// go, as for a run that routes) and starts its statistics now with the board's
// connections counted. False when a step failed; the failure has been reported.
bool SetUpVariantJob(cAutoMain& job, cDrawWindow* window, bool route);

// Writes the job file with the board carrying the job's parameters, so that the stored
// board holds the variant's; the board gets its own list back. The job's routing data
// is released afterwards.
bool WriteVariantJobFile(cAutoMain& job, oBoard& board);
