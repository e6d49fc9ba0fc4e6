// The speed of the emulated machine, as the frames a second that a program which checks
// the keyboard once a frame can draw: a program of the day that polled the keyboard once
// a frame could not draw more than so many frames a second, so each check is held back
// to that pace. 0 runs as fast as the host can.
#pragma once
#include <cstdint>

constexpr uint32_t kDefaultFrameRate = 35;

void MachineSetFrameRate(uint32_t framesPerSecond);
uint32_t MachineFrameRate();

// Called by the BIOS keyboard check: waits for the next frame's slot.
void PaceMachine();

// The default speed, and no frame begun.
void MachineSpeedReset();
