#pragma once
// Comma-separated values as spreadsheets read them: a field holding a comma, a quote or a line end is
// quoted, its quotes doubled; lines end with CR LF.
#include <string>
#include <vector>

namespace dravik {

inline constexpr const char* CsvLineEnd = "\r\n";

// The fields as one line, its line end included, appended to out.
void AppendCsvLine(std::string& out, const std::vector<std::string>& fields);

} // namespace dravik
