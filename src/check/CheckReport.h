#pragma once
// The reports of graded checks: the text the runner prints and the window copies, one JSON object,
// JUnit XML as CI systems and graders read it, and comma-separated values with one row per folder.
#include <string>
#include <vector>

#include "check/CheckRun.h"

namespace dravik {

// "R3: want 0000016A, got 00000000"; a failure without a want is "What: Got".
std::string FailureText(const TCheckFailure& failure);
// Every failure's text, joined.
std::string FailuresText(const std::vector<TCheckFailure>& failures, const std::string& separator = "; ");
// "PASS dir name cycle 52", or "FAIL dir name cycle 52: " and the failures joined by "; ".
std::string CheckLine(const std::string& dir, const TCheckResult& check);
// A line per folder and check, then "Summary: P passed, F failed (C checks in D folders)".
std::string TextReport(const std::vector<TFolderResult>& results);
// {"results":[{"dir":...,"checks":[{"name","pass","cycle","failures":[{"what","want","got"}],
// "messages"}]}],"passed":P,"failed":F} on one line.
std::string JsonReport(const std::vector<TFolderResult>& results);
// A testsuite per folder, a testcase per check; suiteName names the whole run.
std::string JUnitReport(const std::vector<TFolderResult>& results, const std::string& suiteName);
// A row per folder and nothing else: the folder, the checks passed, the checks run, then 1 or 0 per
// check in the check file's order.
std::string CsvReport(const std::vector<TFolderResult>& results);

int PassedChecks(const std::vector<TFolderResult>& results);
int FailedChecks(const std::vector<TFolderResult>& results);

} // namespace dravik
