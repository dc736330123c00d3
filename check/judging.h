// Judging: the student's rows lined up with the reference rows by X, every
// value judged under the correct program's rules, and the report's rows.
// Private to check/ (alignment.cpp).
#pragma once

#include <vector>

#include "checking.h"

void findStyles(Context& ctx, const std::vector<StudentRow>& rows);
// How many of four numbers read as a row match some reference row.
int fitReference(const PrintedNumber (&values)[kColumnCount], const ValueTable& table);
std::vector<Judged> alignRows(Context& ctx, const std::vector<StudentRow>& rows);
// The report's rows: the reference rows in order, extra rows where they fall.
void reportRows(Context& ctx, const std::vector<Judged>& judged, CheckReport* report);
