// uxexport on tables longer than the records it decides the column kinds on:
// a later record that changes a column's kind, a value that does not read as
// its kind before a CSV error further on, and a file left as it was when the
// export fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/plugin_library.h"

namespace {

#ifdef UX_EMULATOR
const std::string kRun = std::string(UX_EMULATOR) + " ";
#else
const std::string kRun;
#endif

// More records than uxexport decides the kinds on.
constexpr int kRecords = 2500;

std::string quoted(const std::string &s) {
    return "'" + s + "'";
}

struct Outcome {
    int status = 0;
    std::string messages; // standard error
    std::string file;     // the output file after the run
};

class UxexportStream : public ::testing::Test {
protected:
    Outcome run(const std::string &table, const std::string &extra = "") {
        const std::string data = dir_.write("table.csv", table);
        const std::string out = dir_.file("out.csv");
        const std::string errors = dir_.file("errors.txt");
        const std::string command = kRun + quoted(UXEXPORT_PATH) + " --data " + quoted(data) +
                                    " --format fmtdelimited --same-numbers --same-dates" +
                                    " --output " + quoted(out) + extra + " >/dev/null 2>" +
                                    quoted(errors);
        Outcome o;
        o.status = std::system(command.c_str());
        o.messages = uxtest::readFile(errors).value_or("");
        o.file = uxtest::readFile(out).value_or("(none)");
        return o;
    }
    // "v,n\r\n", `first` (a record, or nothing) then records "<i>,<i>.5" and
    // `last` as the last record: kRecords records in all.
    static std::string table(const std::string &last, const std::string &first = "") {
        std::string t = "v,n\r\n" + (first.empty() ? "" : first + "\r\n");
        for (int i = first.empty() ? 1 : 2; i < kRecords; ++i)
            t += std::to_string(i) + "," + std::to_string(i) + ".5\r\n";
        return t + last + "\r\n";
    }
    uxtest::TempDir dir_;
};

TEST_F(UxexportStream, KindsOfEveryRecord) {
    struct Case {
        const char *last;
        const char *firstLine; // of the output
        const char *lastLine;
    } cases[] = {
        {"7,2", "1,1.50", "7,2.00"},                       // kinds hold
        {"x,2", "\"1\",1.50", "\"x\",2.00"},               // integers become texts
        {"7.25,2", "1.00,1.50", "7.25,2.00"},              // integers become numbers
        {"7,2024-01-02", "1,\"1.5\"", "7,\"2024-01-02\""}, // numbers become texts
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.last);
        const Outcome o = run(table(c.last));
        ASSERT_EQ(o.status, 0) << o.messages;
        EXPECT_EQ(o.file.substr(0, o.file.find("\r\n")), c.firstLine);
        const std::string body = o.file.substr(0, o.file.size() - 2);
        EXPECT_EQ(body.substr(body.rfind("\r\n") + 2), c.lastLine);
        EXPECT_EQ(std::count(o.file.begin(), o.file.end(), '\n'), kRecords);
    }
}

TEST_F(UxexportStream, ErrorsInTheOrderOfTheWholeTable) {
    dir_.write("out.csv", "old");
    struct Case {
        std::string table;
        const char *message; // the start of the error, after "uxexport: "
    } cases[] = {
        // An integer too large for its field, then a CSV error: the CSV error.
        {table("1,\"open", "99999999999,1"), "CSV line"},
        // The same integer alone: rejected.
        {table("1,2", "99999999999,1"), "data file"},
        // Rejected as an integer, but a later text makes the column texts.
        {table("text,2", "99999999999,1"), nullptr},
        // A value rejected after the first records.
        {table("1,1e999"), "data file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "no error");
        const Outcome o = run(c.table);
        if (!c.message) {
            EXPECT_EQ(o.status, 0) << o.messages;
            dir_.write("out.csv", "old");
            continue;
        }
        EXPECT_NE(o.status, 0);
        EXPECT_EQ(o.messages.rfind(std::string("uxexport: ") + c.message, 0), 0u) << o.messages;
        EXPECT_TRUE(o.file == "old") << "the file was changed";
    }
}

} // namespace
