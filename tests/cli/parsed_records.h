/*
 * Turns the program's field-based output back into records with real parsers, so tests can compare
 * values rather than text. ParseJsonLines splits on LF and parses each line with nlohmann's
 * parser. ParseCsv saves the text to a temporary file and runs a Python script that reads it,
 * checks each row's width and prints one JSON object per row; that output then goes back through
 * ParseJsonLines.
 */
#pragma once

// konnexa-log's field-based output read back by real parsers: JSON Lines by nlohmann's parser,
// CSV by Python's csv module (strict, every row as wide as the header), each record as a JSON
// object.

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace konnexa::testing {

inline std::vector<nlohmann::json> ParseJsonLines(const std::string& text) {
    std::vector<nlohmann::json> records;
    std::size_t start = 0;
    // Each LF ends one record. A line that is not valid JSON makes nlohmann::json::parse throw,
    // which fails the test.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        records.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    }
    // start reaches text.size() only when the text is empty or ends in LF; for "a\nb" it stops at
    // 2, one short of 3.
    EXPECT_EQ(start, text.size()) << "the last line ends with LF";
    return records;
}

inline std::vector<nlohmann::json> ParseCsv(const std::string& text) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("konnexa-records-" + std::to_string(getpid()) + ".csv");
    // Binary mode keeps any CR LF row ends byte for byte, so the Python reader sees the text as
    // written.
    std::ofstream(file, std::ios::binary) << text;
    const std::string command =
        "python3 -c 'import csv, json, sys\n"
        "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
        "    rows = list(csv.reader(f, strict=True))\n"
        "header = rows[0]\n"
        "for row in rows[1:]:\n"
        "    assert len(row) == len(header), row\n"
        "    print(json.dumps(dict(zip(header, row))))\n' " +
        file.string();
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, got);
        }
        // A failed assert or a strict-mode error makes the script exit nonzero, and pclose then
        // reports that status.
        EXPECT_EQ(pclose(pipe), 0) << "the CSV reader refused the text";
    }
    std::filesystem::remove(file);
    return ParseJsonLines(output);
}

}  // namespace konnexa::testing
