/*
 * Builds CSV text by appending to the caller's string, so a table grows line by line in one
 * buffer.
 */
#include "common/Csv.h"

namespace dravik {

namespace {

void AppendCsvField(std::string& line, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        // The extra quote goes first: a"b is written as "a""b".
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

} // namespace

void AppendCsvLine(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += CsvLineEnd;
}

} // namespace dravik
