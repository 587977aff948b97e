// Start-up, frame loop and shut-down of the program.
#pragma once

// One game frame on a cleared back screen; 1 ends the loop.
using FrameStepFunction = int (*)();

// Runs frames until `step` returns 1, Escape is held after a flip, or the
// window is closed. Each pass draws one complete frame from scratch.
void RunFrameLoop(FrameStepFunction step);

// The program's entry: measures the screen, opens the window, runs the game.
// Returns 0 after an orderly end, -1 when the kit cannot start. No argument is read.
int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
