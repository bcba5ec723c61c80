// A pour is poured again once a job ends, around the copper the job laid for other
// signals; where that copper cuts through it, the pour falls into pieces that no longer
// reach each other, and the pads on a lost piece are left without their signal.
#pragma once

class cAutoMain;
class oBoard;

// After the job's results are on the board and its pours are poured again, with the
// ratsnest calculated: the pieces of the pours of the signals the job routed that no
// longer hold together are joined by a job of their own on the board's copper as it
// stands (the Route pass of the job's parameters, without rip-ups and optimizing), and
// the pours poured again; at most two rounds. True when a round laid copper.
bool JoinFallenPours(cAutoMain& job, oBoard& board);
