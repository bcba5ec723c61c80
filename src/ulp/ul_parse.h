// The grammar of user programs: builds the syntax tree from the scanner's tokens and,
// at the end of the main file, executes it.
#pragma once

// 0 when the program was accepted (or a directive stopped parsing early), 1 on a
// syntax error, 2 when the parser ran out of memory.
int UlpParse();
