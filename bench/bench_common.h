// What the benchmark files share: the machine they run on and the names of the cases
// that the closing ratios are taken from.
#pragma once

// Makes a headless machine active (once) and resets it; every case starts from here.
void ResetBenchMachine();

// Each file registers its cases; the table lists them in this order.
void RegisterRotozoomBenchmarks();
void RegisterDisplayBenchmarks();
void RegisterPresentBenchmarks();
void RegisterProgramBenchmarks();
void RegisterWebFrameBenchmarks();
void RegisterTerminalBenchmarks();

// Case names; the ratios at the end of a run are taken between their medians.
inline constexpr const char* kLoadFloorCase = "floor/texture_loads";
inline constexpr const char* kMemset13Case = "floor/memset_960x720_argb";
inline constexpr const char* kRotozoomReferenceCase = "rotozoom/reference_scalar";
inline constexpr const char* kRotozoomCase = "rotozoom/DrawRotozoom";
inline constexpr const char* kPresent13Case = "present13/render_then_scale_960x720";
inline constexpr const char* kPresentTextCase = "presenttext/render_then_scale_960x720";
// The board advertisement's frame as the browser draws it, to RGBA (ad_frame.h).
inline constexpr const char* kAdFrameCase = "web/ad_frame_to_rgba";
// The whole program: the time column is that of 5000 frames.
inline constexpr const char* kProgramCase = "program/boardad_headless_unpaced_5000_frames";
inline constexpr const char* kProgramPlainCase = "program/boardad_headless_unpaced_5000_frames_plain_background";
// The terminal's first drawing of the credits screen; its counters give the ratio of its
// bytes to the shortest ANSI form's.
inline constexpr const char* kTerminalFirstScreenCase = "terminal/first_text_screen_credits";
