/* A stand-in for the console header of Windows compilers, so that a program
   written for the Windows console builds here: a key is read from standard
   input (which holds the input given to the check, or nothing), and the
   screen operations do nothing. */
#ifndef SERIESLAB_CONIO_H
#define SERIESLAB_CONIO_H
#include <stdio.h>

static inline int getch(void) { return getchar(); }
static inline int getche(void) { return getchar(); }
static inline int kbhit(void) { return 0; }
static inline void clrscr(void) {}
static inline int _getch(void) { return getchar(); }
static inline int _getche(void) { return getchar(); }
static inline int _kbhit(void) { return 0; }

#endif
