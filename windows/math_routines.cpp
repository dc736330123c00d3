// The double-precision math routines that a static mingw-w64 build would
// otherwise import from the system's C runtime DLL (msvcrt.dll): atan, asin,
// tan and log10. That DLL differs between Windows versions and from wine's in the last
// bit, so the executable carries its own, computed like the sin, cos, log and
// pow that the compiler's static runtime already supplies: in extended
// precision by the processor's own instructions, rounded to double once.
//
// Defining them here takes precedence over the DLL's import stubs, which the
// linker searches only after the program's own libraries;
// `x86_64-w64-mingw32-objdump -p serieslab.exe` lists no math routine among
// msvcrt.dll's imports (tests/windows/imports_test.sh checks that).
#include <math.h>

extern "C" {

double atan(double x) {
  return static_cast<double>(atanl(x));
}

double asin(double x) {
  return static_cast<double>(asinl(x));
}

double tan(double x) {
  return static_cast<double>(tanl(x));
}

// Not the catalogue's, but the plot's log scale: its ticks on Windows as on
// Linux.
double log10(double x) {
  return static_cast<double>(log10l(x));
}

}  // extern "C"
