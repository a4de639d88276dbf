#pragma once

// How bench_app and the probe it preloads into the program (libtrelvo_bench_probe,
// AppProbe.cpp) talk. The probe does nothing unless kProbeVariable names a
// mode: "first-frame" (quit once the first frame showing the screen named
// by kExpectVariable has been drawn) or "memory" (then show every section,
// scroll the members list through kScrollVariable members, and quit). At the
// end it prints one line on stdout:
//   bench_app-child key=value ...
// with the steady-clock times (ns) of the first frame and of the first frame
// that shows the expected screen, which screen the first frame showed, the
// scene graph's backend, and resident memory (kB).

namespace trelvo::bench {

inline constexpr char kProbeVariable[] = "TRELVO_BENCH_PROBE";
inline constexpr char kExpectVariable[] = "TRELVO_BENCH_PROBE_EXPECT";
inline constexpr char kScrollVariable[] = "TRELVO_BENCH_PROBE_SCROLL";
inline constexpr char kChildLinePrefix[] = "bench_app-child ";

} // namespace trelvo::bench
