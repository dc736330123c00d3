/* A stand-in for the precompiled header of Windows projects: the headers
   such a project usually has in it. */
#ifndef SERIESLAB_STDAFX_H
#define SERIESLAB_STDAFX_H
#include <stdio.h>
#include <stdlib.h>
#include <math.h>
#include <tchar.h>
#define scanf_s scanf
#define printf_s printf
#endif
