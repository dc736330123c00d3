/* A stand-in for the few Windows calls a console program of this lab uses:
   the console's code pages (the output is read as UTF-8, CP1251 or CP866
   whatever it is set to here) and Sleep. */
#ifndef SERIESLAB_WINDOWS_H
#define SERIESLAB_WINDOWS_H
#include <time.h>

typedef int BOOL;
typedef unsigned int UINT;
typedef unsigned long DWORD;
#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

static inline BOOL SetConsoleCP(UINT page) { (void)page; return TRUE; }
static inline BOOL SetConsoleOutputCP(UINT page) { (void)page; return TRUE; }
static inline UINT GetConsoleCP(void) { return 1251; }
static inline UINT GetConsoleOutputCP(void) { return 1251; }
static inline void Sleep(DWORD milliseconds) {
  struct timespec pause = {(time_t)(milliseconds / 1000), (long)(milliseconds % 1000) * 1000000L};
  nanosleep(&pause, 0);
}

#endif
