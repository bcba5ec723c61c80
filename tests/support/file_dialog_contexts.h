// The folder memory of the file dialogs that a test program keeps for its whole run,
// as the program does: the control panel may ask for a start-up file whenever it is
// built over user folders that do not exist yet.
#pragma once

// Ends it: file dialogs asked for afterwards find no folder memory.
void DropTestFileDialogContexts();
