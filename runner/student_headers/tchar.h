/* A stand-in for the Windows header of "generic" text: narrow characters. */
#ifndef SERIESLAB_TCHAR_H
#define SERIESLAB_TCHAR_H
#define _tmain main
#define _TCHAR char
#define TCHAR char
#define _T(text) text
#endif
