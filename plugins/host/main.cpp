// uxexport - exports a small table through a format and a destination plug-in,
// as the report engine would.
//
//   uxexport --data table.csv [--layout report.lay] [--format fmtplain] [--index 0]
//            [--destination destfile] (--output FILE | --ask FILE [--overwrite yes|no])
//            [--modules DIR] [--profile win.ini] [--same-numbers] [--same-dates]
//            [--separator TEXT] [--quote TEXT]
//
// --data      CSV table, first row the column names; columns are numbered from 0.
// --layout    layout description (see host/layout.h). Without one, a column
//             table is made: the column names in the opening area, one field per
//             column in the details area (integers and numbers right-aligned,
//             anything else as text), 12 character columns each.
// --format    format plug-in (file name in the module directory, or a path);
// --index     its format index (fmtplain: 0 Text, 1 Tab-separated text;
//             fmtdelimited: 0 CSV, 1 TSV, 2 character-separated values;
//             fmtinterchange (DIF) and fmtcolumns (record style): ignored).
// --output    the file, handed to the destination as a fixed name (no dialog).
// --ask       the destination asks in its Save dialog; the scripted user
//             chooses FILE and answers the overwrite question with --overwrite.
// --modules   the module directory (default: the build's).
// --profile   the profile (win.ini) whose [intl] section the plug-ins read
//             (sets UX_PROFILE).
// The scripted user answers the plug-ins' options dialogs: the number and
// date options dialog with its boxes ticked as --same-numbers and
// --same-dates say (both off by default: numbers and dates in the locale's
// form), and fmtdelimited's character-separated options dialog (index 2 and
// above) with --separator (default ",") and --quote (default a double quote).
//
// Without --layout, columns whose values all read as integers are integer
// fields, as numbers number fields, as yyyy-mm-dd dates date fields, and all
// others text fields.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/engine.h"
#include "host/layout.h"
#include "host/scripted_host.h"

namespace {

std::string readWhole(const std::string &path, const char *what) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read the ") + what + " file \"" + path + "\"");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void setVariable(const char *name, const std::string &value) {
#if defined(_WIN32)
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

void usage() {
    std::cerr
        << "usage: uxexport --data table.csv [--layout report.lay] [--format fmtplain]\n"
           "                [--index N] [--destination destfile]\n"
           "                (--output FILE | --ask FILE [--overwrite yes|no]) [--modules DIR]\n"
           "                [--profile win.ini] [--same-numbers] [--same-dates]\n"
           "                [--separator TEXT] [--quote TEXT]\n";
}

bool isDate(const std::string &s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// Whether strtol reads all of `s` (plain digits after an optional minus
// without calling it).
bool isInteger(const std::string &s) {
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    if (i < s.size()) {
        std::size_t j = i;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j;
        if (j == s.size())
            return true;
    }
    char *end = nullptr;
    std::strtol(s.c_str(), &end, 10);
    return *end == 0;
}

// Whether strtod reads all of `s` (plain digits with at most one point after
// an optional minus without calling it).
bool isNumber(const std::string &s) {
    std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    bool digit = false, point = false, plain = true;
    for (; i < s.size() && plain; ++i) {
        if (s[i] >= '0' && s[i] <= '9')
            digit = true;
        else if (s[i] == '.' && !point)
            point = true;
        else
            plain = false;
    }
    if (plain && digit)
        return true;
    char *end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == 0;
}

// The kind of a column from its values so far: integers when every value
// reads as an integer, else numbers when every value reads as a number, else
// dates when every value is a yyyy-mm-dd date, else (and with no values) text.
// Every integer is a number and no number or integer is a date, so a kind
// only ever moves on from integers to numbers to text, or from dates to text.
class ColumnKind {
public:
    // Takes one value of the column into account.
    void take(const std::string &s) {
        if (s.empty() || (kind_ == UX_KIND_TEXT_A && any_))
            return;
        if (!any_) {
            any_ = true;
            kind_ = isInteger(s)  ? UX_KIND_INT32_A
                    : isNumber(s) ? UX_KIND_NUMBER
                    : isDate(s)   ? UX_KIND_DATE
                                  : UX_KIND_TEXT_A;
        } else if (kind_ == UX_KIND_INT32_A) {
            if (!isInteger(s))
                kind_ = isNumber(s) ? UX_KIND_NUMBER : UX_KIND_TEXT_A;
        } else if (kind_ == UX_KIND_NUMBER) {
            if (!isNumber(s))
                kind_ = UX_KIND_TEXT_A;
        } else if (kind_ == UX_KIND_DATE && !isDate(s)) {
            kind_ = UX_KIND_TEXT_A;
        }
    }
    std::uint16_t kind() const { return kind_; }

private:
    bool any_ = false;
    std::uint16_t kind_ = UX_KIND_TEXT_A;
};

using Kinds = std::vector<std::uint16_t>;

void takeKinds(std::vector<ColumnKind> &columns, const uxhost::Record &row) {
    for (std::size_t c = 0; c < columns.size() && c < row.size(); ++c)
        columns[c].take(row[c].source);
}

Kinds kindsOf(const std::vector<ColumnKind> &columns) {
    Kinds kinds;
    for (const ColumnKind &c : columns)
        kinds.push_back(c.kind());
    return kinds;
}

uxhost::LayoutSpec columnTable(const std::vector<std::string> &header, const Kinds &kinds) {
    uxhost::LineSpec names, values;
    for (std::size_t c = 0; c < header.size(); ++c) {
        const auto position = static_cast<std::int16_t>(c * 1200);
        names.texts.push_back({position, header[c], 0});
        uxhost::FieldSpec field;
        field.position = position;
        field.width = 1100;
        field.column = static_cast<int>(c);
        field.kind = kinds[c];
        values.fields.push_back(field);
    }
    uxhost::LayoutSpec spec = uxhost::simpleLayout({values});
    spec.areas[0].lines.push_back(names);
    return spec;
}

// The data file, read as a stream of records; an input that cannot be
// sought (a pipe) is read into memory first, so that it can be read again.
class DataInput {
public:
    explicit DataInput(const std::string &path) : path_(path) {
        file_ = std::fopen(path.c_str(), "rb");
        if (!file_)
            throw std::runtime_error("cannot read the data file \"" + path + "\"");
        if (std::fseek(file_, 0, SEEK_CUR) != 0) {
            std::fclose(file_);
            file_ = nullptr;
            memory_ = readWhole(path, "data");
            reader_ = std::make_unique<uxhost::SeparatedReader>(memory_, ",", "\"");
        } else {
            reader_ = std::make_unique<uxhost::SeparatedReader>(file_, ",", "\"");
        }
        reader_->setErrorPrefix("CSV ");
    }
    ~DataInput() {
        if (file_)
            std::fclose(file_);
    }
    DataInput(const DataInput &) = delete;
    DataInput &operator=(const DataInput &) = delete;

    // Back to the start; the column names (the first record).
    std::vector<std::string> start() {
        if (!reader_->rewind())
            throw std::runtime_error("cannot read the data file \"" + path_ + "\" again");
        std::vector<std::string> header;
        uxhost::Record first;
        if (reader_->read(first))
            for (const uxhost::Value &v : first)
                header.push_back(v.source);
        return header;
    }
    uxhost::SeparatedReader &reader() { return *reader_; }
    const std::string &path() const { return path_; }

    // Reads every record from the start: a CSV error anywhere is thrown, and
    // the columns' kinds are the answer.
    Kinds scan() {
        const std::vector<std::string> header = start();
        std::vector<ColumnKind> columns(header.size());
        uxhost::Record row;
        while (reader_->read(row))
            takeKinds(columns, row);
        return kindsOf(columns);
    }

private:
    std::string path_;
    std::FILE *file_ = nullptr;
    std::string memory_;
    std::unique_ptr<uxhost::SeparatedReader> reader_;
};

// The column kinds decided on the first records turned out wrong on a later one.
struct KindsChanged {};

// A value that does not read as its field's kind.
struct ValueRejected : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How many records decide the column kinds before the export starts; a later
// record that changes them starts the export again with the kinds of all of
// them.
constexpr std::size_t kKindSample = 1000;

// The records of the data file for the engine: the sampled ones first, then
// the rest as the job asks for them, each checked against the column kinds
// (when these came from the sample) and every value against its field's kind.
class CheckedRecords : public uxhost::RecordReader {
public:
    CheckedRecords(DataInput &input, std::vector<uxhost::Record> sample,
                   std::vector<ColumnKind> *kinds, const uxhost::BuiltLayout &layout)
        : input_(input), sample_(std::move(sample)), kinds_(kinds) {
        if (kinds_)
            decided_ = kindsOf(*kinds_);
        for (FieldItem *item : layout.fieldItems()) {
            const int column = layout.columnOf(item);
            const std::uint16_t kind = item->descriptor->kind;
            // Texts read as they are.
            if (column >= 0 && kind < UX_KIND_TEXT_A)
                checks_.push_back({static_cast<std::size_t>(column), kind});
        }
    }
    bool read(uxhost::Record &out) override {
        if (next_ < sample_.size()) {
            out.swap(sample_[next_++]);
            if (next_ == sample_.size())
                std::vector<uxhost::Record>().swap(sample_);
        } else {
            next_ = SIZE_MAX;
            if (!input_.reader().read(out))
                return false;
            if (kinds_) {
                takeKinds(*kinds_, out);
                for (std::size_t c = 0; c < decided_.size(); ++c)
                    if ((*kinds_)[c].kind() != decided_[c])
                        throw KindsChanged{};
            }
        }
        for (const Check &check : checks_) {
            if (check.column >= out.size())
                continue;
            try {
                uxhost::rawBytes(check.kind, out[check.column].source);
            } catch (const std::exception &e) {
                throw ValueRejected("data file \"" + input_.path() + "\", record " +
                                    std::to_string(count_ + 1) + ", column " +
                                    std::to_string(check.column) + ": " + e.what());
            }
        }
        ++count_;
        return true;
    }
    std::size_t count() const { return count_; }

private:
    struct Check {
        std::size_t column;
        std::uint16_t kind;
    };
    DataInput &input_;
    std::vector<uxhost::Record> sample_;
    std::size_t next_ = 0;
    std::vector<ColumnKind> *kinds_;
    Kinds decided_;
    std::vector<Check> checks_;
    std::size_t count_ = 0;
};

} // namespace

int main(int argc, char **argv) {
    std::string data, layoutFile, output, ask, overwrite = "no";
    std::string separator = ",", quote = "\"";
    bool sameNumbers = false, sameDates = false;
    uxhost::ExportSettings base;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data")
            data = next();
        else if (arg == "--layout")
            layoutFile = next();
        else if (arg == "--format")
            base.format = next();
        else if (arg == "--index")
            base.formatIndex = static_cast<std::uint32_t>(std::stoul(next()));
        else if (arg == "--destination")
            base.destination = next();
        else if (arg == "--output")
            output = next();
        else if (arg == "--ask")
            ask = next();
        else if (arg == "--overwrite")
            overwrite = next();
        else if (arg == "--modules")
            setVariable("UX_MODULE_DIR", next());
        else if (arg == "--profile") {
#if defined(_WIN32)
            // The plug-ins read win.ini there; the engine does not replace
            // the user's profile.
            std::cerr << "uxexport: --profile: on Windows the profile is win.ini\n";
            return 2;
#else
            setVariable("UX_PROFILE", next());
#endif
        } else if (arg == "--same-numbers")
            sameNumbers = true;
        else if (arg == "--same-dates")
            sameDates = true;
        else if (arg == "--separator")
            separator = next();
        else if (arg == "--quote")
            quote = next();
        else {
            usage();
            return 2;
        }
    }
    if (data.empty() || (output.empty() == ask.empty()) ||
        (overwrite != "yes" && overwrite != "no")) {
        usage();
        return 2;
    }

    try {
        // The records stream from the file through the engine into the output
        // file, so memory does not grow with the table. The outcome is the
        // one of reading the whole table first: CSV errors anywhere come
        // before a layout error, and both before a value that does not read
        // as its field's kind, which comes before the export.
        DataInput input(data);
        std::vector<std::string> header = input.start();
        std::optional<uxhost::LayoutSpec> given;
        if (!layoutFile.empty()) {
            try {
                given = uxhost::parseLayout(readWhole(layoutFile, "layout"));
            } catch (const std::exception &e) {
                input.scan();
                throw std::runtime_error("layout file \"" + layoutFile + "\": " + e.what());
            }
        }

        // One attempt at the export: with the kinds of every record (`known`),
        // or with those of the first records, checked on the rest.
        Kinds used; // the column kinds of the last attempt
        auto attempt = [&](const std::optional<Kinds> &known, std::size_t &count,
                           std::vector<std::string> &boxes) -> uxhost::ExportResult {
            input.start();
            std::vector<uxhost::Record> sample;
            std::vector<ColumnKind> columns(header.size());
            bool sampled = false;
            uxhost::LayoutSpec spec;
            if (given) {
                spec = *given;
            } else if (known) {
                used = *known;
                spec = columnTable(header, used);
            } else {
                uxhost::Record row;
                while (sample.size() < kKindSample && input.reader().read(row)) {
                    takeKinds(columns, row);
                    sample.push_back(std::move(row));
                    row = {};
                }
                // A table that ended within the sample has its kinds decided.
                sampled = sample.size() == kKindSample;
                used = kindsOf(columns);
                spec = columnTable(header, used);
            }
            uxhost::BuiltLayout layout(spec);
            CheckedRecords records(input, std::move(sample), sampled ? &columns : nullptr, layout);

            uxhost::ExportSettings settings = base;
            uxhost::ScriptedHost host;
            settings.host = &host;
            // The options dialogs, in the order the plug-in shows them.
            if (settings.format == "fmtdelimited" && settings.formatIndex >= 2) {
                uxhost::ScriptedHost::DialogAnswer characters;
                characters.texts = {{1000, separator}, {1001, quote}};
                host.queueDialogAnswer(characters);
            }
            uxhost::ScriptedHost::DialogAnswer formats;
            formats.checks = {{101, sameNumbers ? 1 : 0}, {102, sameDates ? 1 : 0}};
            host.queueDialogAnswer(formats);
            if (!output.empty()) {
                settings.fixedName = output;
            } else {
                host.queueSaveAnswer(ask);
                host.queueBoxAnswer(overwrite == "yes" ? UXHOST_IDYES : UXHOST_IDNO);
            }
            uxhost::ExportResult result = uxhost::runExport(settings, layout, records);
            // A failed export still reads (and checks) every record, whose
            // errors come first.
            if (result.result != 0) {
                uxhost::Record rest;
                while (records.read(rest)) {
                }
            }
            count = records.count();
            boxes.clear();
            for (const auto &box : host.boxes())
                boxes.push_back(box.caption + ": " + box.text);
            return result;
        };

        std::size_t count = 0;
        std::vector<std::string> boxes;
        std::optional<uxhost::ExportResult> result;
        try {
            result = attempt(std::nullopt, count, boxes);
        } catch (const KindsChanged &) {
            result = attempt(input.scan(), count, boxes);
        } catch (const ValueRejected &) {
            if (given) {
                // The rest of the table's CSV errors come first.
                uxhost::Record rest;
                while (input.reader().read(rest)) {
                }
                throw;
            }
            // The kinds of every record may differ from those of the first
            // (and CSV errors anywhere come first).
            const Kinds kinds = input.scan();
            if (kinds == used)
                throw;
            result = attempt(kinds, count, boxes);
        }
        for (const std::string &box : boxes)
            std::cerr << box << "\n";
        if (result->result != 0) {
            std::cerr << "uxexport: " << result->failedStep << " failed with result "
                      << result->result << "\n";
            return 1;
        }
        std::cout << "exported " << count << " records, " << result->outputSize << " bytes to "
                  << result->fileName << "\n";
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "uxexport: " << e.what() << "\n";
        return 1;
    }
}
