#include "processing/batchplan.h"

#include "processing/supplyrun.h"

#include "base/messages.h"
#include "base/paths.h"
#include "base/usererror.h"
#include "cropmodel/editors.h"
#include "cropmodel/weathergen.h"
#include "data/database.h"
#include "data/defaults.h"
#include "processing/calculation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace zarn::processing {

using nlohmann::json;

namespace {

// The line of every value of a JSON text, by its JSON pointer ("/factors/0"
// the first factor, "/weather/years" a key's value: the line of the key).
// The text is known to be valid JSON.
class LineIndex {
public:
    explicit LineIndex(const std::string &text) : m_text(text) {
        skip();
        value("");
    }
    int lineOf(const std::string &pointer) const {
        const auto found = m_lines.find(pointer);
        return found == m_lines.end() ? 0 : found->second;
    }

private:
    void skip() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) {
            if (m_text[m_at] == '\n')
                ++m_line;
            ++m_at;
        }
    }
    std::string string() {
        std::string out;
        ++m_at; // opening quote
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
                out += m_text[m_at + 1]; // enough to tell keys apart
                m_at += 2;
                continue;
            }
            out += m_text[m_at++];
        }
        ++m_at;
        return out;
    }
    static std::string escaped(const std::string &key) {
        std::string out;
        for (char c : key)
            out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
        return out;
    }
    void value(const std::string &pointer) {
        skip();
        if (!m_lines.count(pointer))
            m_lines[pointer] = m_line;
        if (m_at >= m_text.size())
            return;
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            skip();
            while (m_at < m_text.size() && m_text[m_at] != '}') {
                const int keyLine = m_line;
                const std::string key = string();
                const std::string child = pointer + "/" + escaped(key);
                m_lines[child] = keyLine;
                skip();
                ++m_at; // ':'
                value(child);
                skip();
                if (m_at < m_text.size() && m_text[m_at] == ',') {
                    ++m_at;
                    skip();
                }
            }
            ++m_at;
        } else if (c == '[') {
            ++m_at;
            skip();
            for (int i = 0; m_at < m_text.size() && m_text[m_at] != ']'; ++i) {
                value(pointer + "/" + std::to_string(i));
                skip();
                if (m_at < m_text.size() && m_text[m_at] == ',') {
                    ++m_at;
                    skip();
                }
            }
            ++m_at;
        } else if (c == '"') {
            string();
        } else {
            while (m_at < m_text.size() && !std::strchr(",]} \t\r\n", m_text[m_at]))
                ++m_at;
        }
    }

    const std::string &m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    std::map<std::string, int> m_lines;
};

// Reads the values of a plan, naming the file, line and key of any fault.
class PlanReader {
public:
    PlanReader(QString file, const std::string &text) : m_file(std::move(file)), m_lines(text) {}

    [[noreturn]] void fail(const std::string &pointer, const QString &what) const {
        const QString key = QString::fromStdString(pointer.empty() ? "/" : pointer.substr(1));
        throw UserError(kBatchTitle, QStringLiteral("%1, line %2, key \"%3\": %4")
                                         .arg(m_file)
                                         .arg(std::max(1, m_lines.lineOf(pointer)))
                                         .arg(printable(key), what));
    }

    // The keys of object `pointer` must be among `known`.
    void onlyKeys(const json &object, const std::string &pointer,
                  const std::set<std::string> &known) const {
        if (!object.is_object())
            fail(pointer, QStringLiteral("must be an object ({...})"));
        for (const auto &item : object.items())
            if (!known.count(item.key()))
                fail(pointer + "/" + item.key(),
                     QStringLiteral("is not a key of a plan here; the keys are: %1")
                         .arg(QString::fromStdString(joined(known))));
    }

    QString text(const json &v, const std::string &pointer) const {
        if (!v.is_string())
            fail(pointer, QStringLiteral("must be a text in quotes"));
        return QString::fromStdString(v.get<std::string>());
    }
    bool flag(const json &v, const std::string &pointer) const {
        if (!v.is_boolean())
            fail(pointer, QStringLiteral("must be true or false"));
        return v.get<bool>();
    }
    double number(const json &v, const std::string &pointer) const {
        if (!v.is_number())
            fail(pointer, QStringLiteral("must be a number"));
        return v.get<double>();
    }
    // A whole number from `lo` to `hi`.
    qint64 whole(const json &v, const std::string &pointer, qint64 lo, qint64 hi) const {
        if (!v.is_number_integer())
            fail(pointer, QStringLiteral("must be a whole number"));
        const qint64 n = v.is_number_unsigned() && v.get<std::uint64_t>() > INT64_MAX
                             ? INT64_MAX
                             : v.get<qint64>();
        if (n < lo || n > hi)
            fail(pointer, QStringLiteral("is %1; it must be from %2 to %3").arg(n).arg(lo).arg(hi));
        return n;
    }

private:
    static std::string joined(const std::set<std::string> &keys) {
        std::string out;
        for (const auto &k : keys)
            out += (out.empty() ? "" : ", ") + k;
        return out;
    }
    QString m_file;
    LineIndex m_lines;
};

QString withSlash(QString dir) {
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

// `path` made absolute against `base` (a directory ending in "/").
QString against(const QString &base, const QString &path) {
    return QDir::isAbsolutePath(path) ? path : QDir::cleanPath(base + path);
}

const std::set<std::string> kTopKeys = {"plan",
                                        "kind",
                                        "name",
                                        "program_directory",
                                        "crop_model_directory",
                                        "model",
                                        "model_way",
                                        "site",
                                        "weather",
                                        "factors",
                                        "variety",
                                        "land",
                                        "calculation",
                                        "currency",
                                        "steam_bagasse_ratio",
                                        "moist_bagasse_energy",
                                        "workers",
                                        "batch_size",
                                        "time_limit_seconds",
                                        "csv",
                                        "mill",
                                        "fields",
                                        "search",
                                        "idle_limit"};

QString wayName(ModelWay way) {
    switch (way) {
    case ModelWay::InProcess:
        return QStringLiteral("in-process");
    case ModelWay::OutsideProcess:
        return QStringLiteral("process");
    case ModelWay::Automatic:
        break;
    }
    return QStringLiteral("automatic");
}

std::string readPlanText(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(
            kBatchTitle,
            QStringLiteral("The plan %1 cannot be read: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The line of byte `offset` of `text`.
int lineAt(const std::string &text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n' ? 1 : 0;
    return line;
}

// The mill and fields of a supply plan. A field is
// {"name", "area", "distance_km", "sowing_day", "site"?, "soil"?, "variety"?} or a block
// {"block", "count", "every_days", "from_day", "area", "distance_km", "site"?, "soil"?,
// "variety"?}; a field without a site, soil or variety has the plan's site, the
// defaults' soil and the plan's variety.
void readSupply(const PlanReader &r, const json &doc, BatchPlan &p, const QString &soil,
                const QStringList &varieties) {
    if (!doc.contains("mill") || doc.contains("fields") == doc.contains("search"))
        r.fail(doc.contains("fields") ? "/search" : "",
               QStringLiteral("a supply plan needs \"mill\" and either \"fields\" or "
                              "\"search\""));
    const json &m = doc["mill"];
    r.onlyKeys(m, "/mill",
               {"first_day", "last_day", "crush_rate", "hours_per_day", "days_per_week",
                "harvest_capacity", "cut_loss", "standing_loss", "idle_day_cost"});
    const auto need = [&](const char *key) -> const json & {
        if (!m.contains(key))
            r.fail("/mill", QStringLiteral("the key \"%1\" is missing").arg(QLatin1String(key)));
        return m[key];
    };
    SupplyMill &mill = p.mill;
    mill.firstDay =
        static_cast<int>(r.whole(need("first_day"), "/mill/first_day", 1, kLastPlanDay));
    mill.lastDay = static_cast<int>(r.whole(need("last_day"), "/mill/last_day", 1, kLastPlanDay));
    mill.crushRate = r.number(need("crush_rate"), "/mill/crush_rate");
    mill.hoursPerDay = r.number(need("hours_per_day"), "/mill/hours_per_day");
    if (m.contains("days_per_week"))
        mill.daysPerWeek =
            static_cast<int>(r.whole(m["days_per_week"], "/mill/days_per_week", 1, 7));
    mill.harvestCapacity = r.number(need("harvest_capacity"), "/mill/harvest_capacity");
    if (m.contains("cut_loss"))
        mill.cutLossPercent = r.number(m["cut_loss"], "/mill/cut_loss");
    if (m.contains("standing_loss"))
        mill.standingLossPercent = r.number(m["standing_loss"], "/mill/standing_loss");
    if (m.contains("idle_day_cost"))
        mill.idleDayCost = r.number(m["idle_day_cost"], "/mill/idle_day_cost");
    try {
        CheckSupplyMill(mill);
    } catch (const UserError &e) {
        r.fail("/mill", e.text());
    }
    if (doc.contains("idle_limit"))
        p.idleLimit = static_cast<int>(r.whole(doc["idle_limit"], "/idle_limit", 0, kLastPlanDay));
    // A field's site, soil and variety: its own, else the plan's site, the
    // defaults' soil and the plan's variety.
    const auto place = [&](const json &f, const std::string &at, SupplyField &field) {
        field.site = f.contains("site") ? r.text(f["site"], at + "/site").trimmed() : p.site;
        if (f.contains("soil"))
            field.soil = f["soil"].is_number_integer()
                             ? QString::number(r.whole(f["soil"], at + "/soil", 0, 9999))
                             : r.text(f["soil"], at + "/soil").trimmed();
        else
            field.soil = soil;
        field.variety = f.contains("variety") ? r.text(f["variety"], at + "/variety") : p.variety;
    };
    QStringList sites, soils;
    try {
        sites = SupplySites(p.database);
        soils = SupplySoils(p.programDir) << soil;
    } catch (const UserError &e) {
        r.fail(doc.contains("fields") ? "/fields" : "/search", e.text());
    }
    if (doc.contains("search")) {
        const json &s = doc["search"];
        r.onlyKeys(s, "/search",
                   {"block", "count", "from_day", "distance_km", "site", "soil", "variety", "areas",
                    "spacings", "max_idle_probability"});
        const auto get = [&](const char *key) -> const json & {
            if (!s.contains(key))
                r.fail("/search",
                       QStringLiteral("the key \"%1\" is missing").arg(QLatin1String(key)));
            return s[key];
        };
        SupplySearch &search = p.search;
        SupplyField &first = search.first;
        first.name = r.text(get("block"), "/search/block");
        search.count = static_cast<int>(r.whole(get("count"), "/search/count", 1, 100000));
        first.sowingDay = static_cast<int>(r.whole(get("from_day"), "/search/from_day", 1, 366));
        first.distanceKm = r.number(get("distance_km"), "/search/distance_km");
        first.area = 1;
        place(s, "/search", first);
        const json &areas = get("areas");
        if (!areas.is_array() || areas.empty())
            r.fail("/search/areas", QStringLiteral("must be a list ([...]) of one or more areas"));
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const std::string at = "/search/areas/" + std::to_string(i);
            const double a = r.number(areas[i], at);
            if (!std::isfinite(a) || a <= 0)
                r.fail(at, QStringLiteral("an area must be above 0 ha"));
            search.areas << a;
        }
        const json &spacings = get("spacings");
        if (!spacings.is_array() || spacings.empty())
            r.fail("/search/spacings",
                   QStringLiteral("must be a list ([...]) of one or more spacings"));
        for (std::size_t i = 0; i < spacings.size(); ++i) {
            const std::string at = "/search/spacings/" + std::to_string(i);
            const int k = static_cast<int>(r.whole(spacings[i], at, 0, 366));
            try {
                CheckSupplyFields(SupplyFieldBlock(first, search.count, k), sites, soils,
                                  varieties);
            } catch (const UserError &e) {
                r.fail(at, e.text());
            }
            search.spacings << k;
        }
        search.idleLimit = p.idleLimit;
        if (s.contains("max_idle_probability")) {
            search.maxIdleProbability =
                r.number(s["max_idle_probability"], "/search/max_idle_probability");
            if (search.maxIdleProbability < 0 || search.maxIdleProbability > 1)
                r.fail("/search/max_idle_probability",
                       QStringLiteral("must be from 0 to 1 (a share of the years)"));
        }
        p.searching = true;
        return;
    }
    const json &fields = doc["fields"];
    if (!fields.is_array() || fields.empty())
        r.fail("/fields", QStringLiteral("must be a list ([...]) of one or more fields"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string at = "/fields/" + std::to_string(i);
        const json &f = fields[i];
        const bool block = f.is_object() && f.contains("block");
        r.onlyKeys(f, at,
                   block ? std::set<std::string>{"block", "count", "every_days", "from_day", "area",
                                                 "distance_km", "site", "soil", "variety"}
                         : std::set<std::string>{"name", "area", "distance_km", "sowing_day",
                                                 "site", "soil", "variety"});
        const auto get = [&](const char *key) -> const json & {
            if (!f.contains(key))
                r.fail(at, QStringLiteral("the key \"%1\" is missing").arg(QLatin1String(key)));
            return f[key];
        };
        SupplyField field;
        place(f, at, field);
        field.area = r.number(get("area"), at + "/area");
        field.distanceKm = r.number(get("distance_km"), at + "/distance_km");
        if (block) {
            field.name = r.text(f["block"], at + "/block");
            field.sowingDay = static_cast<int>(r.whole(get("from_day"), at + "/from_day", 1, 366));
            const int count = static_cast<int>(r.whole(get("count"), at + "/count", 1, 100000));
            const int every =
                static_cast<int>(r.whole(get("every_days"), at + "/every_days", 0, 366));
            try {
                p.fields << SupplyFieldBlock(field, count, every);
            } catch (const UserError &e) {
                r.fail(at, e.text());
            }
        } else {
            field.name = r.text(get("name"), at + "/name");
            field.sowingDay =
                static_cast<int>(r.whole(get("sowing_day"), at + "/sowing_day", 1, 366));
            p.fields << field;
        }
    }
    try {
        CheckSupplyFields(p.fields, SupplySites(p.database), SupplySoils(p.programDir) << soil,
                          varieties);
    } catch (const UserError &e) {
        r.fail("/fields", e.text());
    }
}

// The directories of a plan: the program directory (the plan's
// "program_directory", against the plan's own directory, else
// `defaultProgramDir`), its reference database and the crop-model directory
// ("crop_model_directory", against the program directory). One that does not
// exist is refused with the key that named it.
void readDirectories(const PlanReader &r, const json &doc, const QString &path,
                     const QString &defaultProgramDir, QString &programDir, QString &database,
                     QString &ceresDir) {
    const QString planDir = withSlash(QFileInfo(path).absolutePath());
    programDir = withSlash(defaultProgramDir);
    if (doc.contains("program_directory"))
        programDir =
            withSlash(against(planDir, r.text(doc["program_directory"], "/program_directory")));
    if (!QFileInfo(programDir).isDir())
        r.fail(doc.contains("program_directory") ? "/program_directory" : "",
               QStringLiteral("the program directory %1 does not exist").arg(programDir));
    database = referenceDatabase(programDir);
    if (!QFileInfo(database).isFile())
        r.fail(doc.contains("program_directory") ? "/program_directory" : "",
               QStringLiteral("the program directory %1 holds no reference database %2")
                   .arg(programDir, QFileInfo(database).fileName()));
    ceresDir = modelDirectory(programDir);
    if (doc.contains("crop_model_directory"))
        ceresDir = withSlash(
            against(programDir, r.text(doc["crop_model_directory"], "/crop_model_directory")));
    if (!QFileInfo(ceresDir).isDir())
        r.fail(doc.contains("crop_model_directory") ? "/crop_model_directory" : "",
               QStringLiteral("the crop-model directory %1 does not exist").arg(ceresDir));
}

// The plan's JSON; a syntax error is a UserError with the line it is on.
json parsePlan(const QString &path, const std::string &text) {
    try {
        return json::parse(text);
    } catch (const json::parse_error &e) {
        QString what = QString::fromStdString(e.what());
        what = what.section(QStringLiteral(": "), 1).trimmed();
        const std::size_t at = e.byte > 0 ? e.byte - 1 : 0;
        throw UserError(kBatchTitle, QStringLiteral("%1, line %2: not valid JSON: %3")
                                         .arg(path)
                                         .arg(lineAt(text, at))
                                         .arg(printable(what)));
    }
}

} // namespace

BatchPlan ReadBatchPlan(const QString &path, const QString &defaultProgramDir) {
    const std::string text = readPlanText(path);
    const json doc = parsePlan(path, text);
    const PlanReader r(path, text);
    r.onlyKeys(doc, "", kTopKeys);
    BatchPlan p;
    p.file = path;
    if (!doc.contains("plan"))
        r.fail(
            "",
            QStringLiteral("the key \"plan\" (the plan format, %1) is missing").arg(kPlanVersion));
    r.whole(doc["plan"], "/plan", kPlanVersion, kPlanVersion);
    const QString planDir = withSlash(QFileInfo(path).absolutePath());
    readDirectories(r, doc, path, defaultProgramDir, p.programDir, p.database, p.ceresDir);

    // The model: a program inside the crop-model directory.
    QString model = QStringLiteral("sorghum.exe");
    if (doc.contains("model"))
        model = r.text(doc["model"], "/model");
    {
        const QString canonicalDir = QFileInfo(p.ceresDir).canonicalFilePath();
        const QString candidate = QDir::isAbsolutePath(model) ? model : p.ceresDir + model;
        const QFileInfo info(candidate);
        const QString real = info.canonicalFilePath();
        if (model.isEmpty() || !info.exists() || real.isEmpty())
            r.fail("/model",
                   QStringLiteral("the model program %1 does not exist").arg(printable(candidate)));
        if (QFileInfo(real).absolutePath() != canonicalDir)
            r.fail("/model", QStringLiteral("the model program %1 is outside the crop-model "
                                            "directory %2; only a program of that directory runs")
                                 .arg(printable(model), p.ceresDir));
        p.modelProgram = real;
    }
    if (doc.contains("model_way")) {
        const QString way = r.text(doc["model_way"], "/model_way");
        if (way == wayName(ModelWay::Automatic))
            p.way = ModelWay::Automatic;
        else if (way == wayName(ModelWay::InProcess))
            p.way = ModelWay::InProcess;
        else if (way == wayName(ModelWay::OutsideProcess))
            p.way = ModelWay::OutsideProcess;
        else
            r.fail("/model_way",
                   QStringLiteral("\"%1\" is not a way; it is \"automatic\", \"in-process\" or "
                                  "\"process\"")
                       .arg(printable(way)));
        if (p.way == ModelWay::InProcess && !IsBundledStandIn(p.modelProgram))
            r.fail("/model_way", QStringLiteral("%1 is not the stand-in model of this program; "
                                                "it runs only as a process")
                                     .arg(p.modelProgram));
    }

    // What is not given comes from the saved defaults, as the window takes
    // it from the current settings.
    db::Database database = db::Database::open(p.database);
    DefaultsRecord defaults;
    try {
        defaults = readLastDefaults(database);
    } catch (const UserError &) {
        // a database without defaults: every value must be in the plan
    }
    p.institute = defaults.inst;
    p.site = defaults.shortSite;
    p.variety = defaults.sorghumVariety;
    p.land = defaults.landName;
    p.calculation = defaults.calculationsStored;
    p.currency = defaults.currencyType;
    p.moistBagasseEnergy = defaults.moistBagasseEnergy;

    if (doc.contains("name"))
        p.name = r.text(doc["name"], "/name");
    if (doc.contains("site")) {
        const json &site = doc["site"];
        r.onlyKeys(site, "/site", {"institute", "site"});
        if (site.contains("institute"))
            p.institute = r.text(site["institute"], "/site/institute");
        if (site.contains("site"))
            p.site = r.text(site["site"], "/site/site");
    }
    if (doc.contains("weather")) {
        const json &w = doc["weather"];
        r.onlyKeys(w, "/weather", {"stored_years", "years", "seed"});
        if (w.contains("stored_years"))
            p.storedYears = r.flag(w["stored_years"], "/weather/stored_years");
        if (w.contains("years"))
            p.years = static_cast<int>(r.whole(w["years"], "/weather/years", 1, 1000));
        if (w.contains("seed"))
            p.seed = static_cast<std::uint64_t>(
                r.whole(w["seed"], "/weather/seed", 0, std::numeric_limits<qint64>::max()));
    }
    if (doc.contains("variety"))
        p.variety = r.text(doc["variety"], "/variety");
    if (doc.contains("land"))
        p.land = r.text(doc["land"], "/land");
    if (doc.contains("calculation"))
        p.calculation = static_cast<int>(r.whole(doc["calculation"], "/calculation", 0, 32767));
    if (doc.contains("currency"))
        p.currency = r.text(doc["currency"], "/currency");
    if (doc.contains("steam_bagasse_ratio")) {
        p.steamBagasseRatio = r.number(doc["steam_bagasse_ratio"], "/steam_bagasse_ratio");
        if (p.steamBagasseRatio < 0)
            r.fail("/steam_bagasse_ratio", QStringLiteral("must not be negative"));
    }
    if (doc.contains("moist_bagasse_energy")) {
        p.moistBagasseEnergy = r.number(doc["moist_bagasse_energy"], "/moist_bagasse_energy");
        if (p.moistBagasseEnergy < 0)
            r.fail("/moist_bagasse_energy", QStringLiteral("must not be negative"));
    }
    if (doc.contains("workers"))
        p.workers = static_cast<int>(r.whole(doc["workers"], "/workers", 0, 4096));
    if (doc.contains("batch_size"))
        p.batchSize = static_cast<int>(r.whole(doc["batch_size"], "/batch_size", 1, 1000000));
    if (doc.contains("time_limit_seconds"))
        p.timeLimitSeconds =
            static_cast<int>(r.whole(doc["time_limit_seconds"], "/time_limit_seconds", 1, 86400));
    if (doc.contains("csv")) {
        p.csv = against(planDir, r.text(doc["csv"], "/csv"));
        if (!QFileInfo(QFileInfo(p.csv).absolutePath()).isDir())
            r.fail("/csv", QStringLiteral("the folder of %1 does not exist").arg(p.csv));
    }

    // The variety, land and site named must exist.
    QStringList varieties;
    for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(p.programDir))
        varieties << row.name.trimmed();
    const auto hasVariety = [&](const QString &name) {
        return std::any_of(varieties.begin(), varieties.end(), [&](const QString &v) {
            return v.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
        });
    };
    if (!hasVariety(p.variety))
        r.fail(doc.contains("variety") ? "/variety" : "",
               QStringLiteral("the variety %1 is not in table Variety").arg(printable(p.variety)));
    if (!findLand(database, p.land))
        r.fail(doc.contains("land") ? "/land" : "",
               QStringLiteral("the land %1 is not in table Land").arg(printable(p.land)));

    if (doc.contains("factors")) {
        const json &factors = doc["factors"];
        if (!factors.is_array())
            r.fail("/factors", QStringLiteral("must be a list ([...]) of factors"));
        for (std::size_t i = 0; i < factors.size(); ++i) {
            const std::string at = "/factors/" + std::to_string(i);
            r.onlyKeys(factors[i], at, {"factor", "values"});
            if (!factors[i].contains("factor"))
                r.fail(at, QStringLiteral("a factor needs \"factor\" and \"values\""));
            const QString name = r.text(factors[i]["factor"], at + "/factor");
            SeasonFactor factor = SeasonFactor::None;
            for (SeasonFactor f : {SeasonFactor::SowingDay, SeasonFactor::Variety,
                                   SeasonFactor::Irrigation, SeasonFactor::Density})
                if (FactorName(f).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    factor = f;
            if (factor == SeasonFactor::None)
                r.fail(at + "/factor",
                       QStringLiteral("\"%1\" is not a factor; the factors are \"Sowing day\", "
                                      "\"Variety\", \"Irrigation\" and \"Plant density\"")
                           .arg(printable(name)));
            if (!factors[i].contains("values") || !factors[i]["values"].is_array() ||
                factors[i]["values"].empty())
                r.fail(at + (factors[i].contains("values") ? "/values" : ""),
                       QStringLiteral("a factor needs a list of one or more values"));
            FactorLevels levels{factor, {}};
            const json &values = factors[i]["values"];
            for (std::size_t k = 0; k < values.size(); ++k) {
                const std::string vat = at + "/values/" + std::to_string(k);
                QString value;
                if (values[k].is_number_integer())
                    value = QString::number(values[k].get<qint64>());
                else if (values[k].is_number())
                    value = QString::number(values[k].get<double>(), 'g', 17);
                else
                    value = r.text(values[k], vat);
                try {
                    Treatments({FactorLevels{factor, {value}}}, varieties);
                } catch (const UserError &e) {
                    r.fail(vat, e.text());
                }
                if (levels.values.contains(value.trimmed(), Qt::CaseInsensitive))
                    r.fail(vat,
                           QStringLiteral("the value \"%1\" is given twice").arg(printable(value)));
                levels.values << value.trimmed();
            }
            for (const FactorLevels &earlier : p.factors)
                if (earlier.factor == factor)
                    r.fail(at + "/factor",
                           QStringLiteral("the factor %1 is given twice").arg(FactorName(factor)));
            p.factors << levels;
        }
    }
    if (doc.contains("kind")) {
        const QString kind = r.text(doc["kind"], "/kind");
        if (kind == QLatin1String("supply"))
            p.supply = true;
        else if (kind != QLatin1String("seasonal"))
            r.fail("/kind", QStringLiteral("\"%1\" is not a kind of this plan; it is "
                                           "\"seasonal\" or \"supply\" (a calibration has a "
                                           "plan of its own)")
                                .arg(printable(kind)));
    }
    if (p.supply)
        readSupply(r, doc, p, QString::number(defaults.soil), varieties);
    else if (doc.contains("mill") || doc.contains("fields") || doc.contains("search"))
        r.fail(doc.contains("mill")     ? "/mill"
               : doc.contains("fields") ? "/fields"
                                        : "/search",
               QStringLiteral("only a plan of \"kind\": \"supply\" has a mill, fields and a "
                              "search"));
    database.close();

    // What the plan asks, without where it is: a plan moved or renamed
    // resumes the same analysis.
    json asked = doc;
    asked.erase("csv");
    asked.erase("workers");
    asked.erase("batch_size");
    p.digest = QCryptographicHash::hash(QByteArray::fromStdString(asked.dump()) +
                                            p.programDir.toUtf8() + p.ceresDir.toUtf8(),
                                        QCryptographicHash::Sha256)
                   .toHex();
    // The weather and the experiment are read with the seasons' setup; their
    // faults are named at their keys too.
    return p;
}

SeasonWork PrepareBatchWork(const BatchPlan &plan) {
    const std::string text = readPlanText(plan.file);
    const PlanReader r(plan.file, text);
    json doc = json::parse(text, nullptr, false);
    const auto keyOr = [&](const char *pointer) -> std::string {
        return !doc.is_discarded() && doc.contains(json::json_pointer(pointer)) ? pointer : "";
    };
    SeasonWork work;
    work.modelProgram = plan.modelProgram;
    work.way = plan.way;
    work.timeLimitMs = plan.timeLimitSeconds * 1000;
    QStringList varieties;
    for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(plan.programDir))
        varieties << row.name.trimmed();
    try {
        work.treatments = Treatments(plan.factors, varieties);
    } catch (const UserError &e) {
        r.fail(keyOr("/factors"), e.text());
    }
    try {
        const QList<cropmodel::DailyWeather> stored =
            cropmodel::ReadSiteWeather(plan.database, plan.institute, plan.site);
        work.weather = MakeSeasonWeather(stored, plan.institute + plan.site, plan.storedYears,
                                         plan.years, plan.seed);
    } catch (const UserError &e) {
        r.fail(keyOr("/site"), e.text());
    }
    try {
        work.setup = ReadSeasonSetup(plan.ceresDir, plan.programDir);
    } catch (const UserError &e) {
        r.fail(keyOr("/crop_model_directory"), e.text());
    }
    const SharedState state = BatchSharedState(plan);
    const CalculationFigures figures = BatchFigures(plan);
    try {
        for (const Treatment &t : work.treatments)
            work.chains << LoadSeasonChain(plan.database, state, figures,
                                           t.variety.value_or(plan.variety));
    } catch (const UserError &e) {
        r.fail(keyOr("/calculation"), e.text());
    }
    if (plan.searching) {
        // Every spacing's block is placed once here, so that a site without
        // the plan's years or a soil without a profile is refused before the
        // search runs; the search itself places each block again.
        for (int k : plan.search.spacings) {
            try {
                SupplyWork(work, SupplyFieldBlock(plan.search.first, plan.search.count, k),
                           BatchSupplyWeather(plan), plan.database, state, figures);
            } catch (const UserError &e) {
                r.fail(keyOr("/search"), e.text());
            }
        }
    } else if (plan.supply) {
        try {
            work = SupplyWork(work, plan.fields, BatchSupplyWeather(plan), plan.database, state,
                              figures);
        } catch (const UserError &e) {
            r.fail(keyOr("/fields"), e.text());
        }
    }
    return work;
}

SharedState BatchSharedState(const BatchPlan &plan) {
    SharedState state;
    state.gLandName = plan.land;
    state.gCalculationsStored = static_cast<std::int16_t>(plan.calculation);
    state.gCurrencyType = plan.currency;
    state.gMoistBagasseEnergy = plan.moistBagasseEnergy;
    return state;
}

CalculationFigures BatchFigures(const BatchPlan &plan) {
    CalculationFigures figures;
    figures.mill.steamBagasseRatio = plan.steamBagasseRatio;
    return figures;
}

SupplyWeather BatchSupplyWeather(const BatchPlan &plan) {
    return {plan.institute, plan.site, plan.storedYears, plan.years, plan.seed};
}

QByteArray BatchPlanJson(const BatchPlan &plan) {
    json doc = json::object();
    doc["plan"] = kPlanVersion;
    if (!plan.name.isEmpty())
        doc["name"] = plan.name.toStdString();
    doc["program_directory"] = plan.programDir.toStdString();
    doc["crop_model_directory"] = plan.ceresDir.toStdString();
    doc["model"] = QFileInfo(plan.modelProgram).fileName().toStdString();
    doc["model_way"] = wayName(plan.way).toStdString();
    doc["site"] = {{"institute", plan.institute.toStdString()}, {"site", plan.site.toStdString()}};
    doc["weather"] = {
        {"stored_years", plan.storedYears}, {"years", plan.years}, {"seed", plan.seed}};
    json factors = json::array();
    for (const FactorLevels &f : plan.factors) {
        if (f.factor == SeasonFactor::None)
            continue;
        json values = json::array();
        for (const QString &v : f.values) {
            if (v.trimmed().isEmpty())
                continue;
            bool whole = false;
            const qint64 n = v.trimmed().toLongLong(&whole);
            if (whole && f.factor == SeasonFactor::SowingDay)
                values.push_back(n);
            else
                values.push_back(v.trimmed().toStdString());
        }
        factors.push_back({{"factor", FactorName(f.factor).toStdString()}, {"values", values}});
    }
    if (plan.supply) {
        doc["kind"] = "supply";
        const SupplyMill &m = plan.mill;
        doc["mill"] = {{"first_day", m.firstDay},        {"last_day", m.lastDay},
                       {"crush_rate", m.crushRate},      {"hours_per_day", m.hoursPerDay},
                       {"days_per_week", m.daysPerWeek}, {"harvest_capacity", m.harvestCapacity},
                       {"cut_loss", m.cutLossPercent},   {"standing_loss", m.standingLossPercent},
                       {"idle_day_cost", m.idleDayCost}};
        json fields = json::array();
        for (const SupplyField &f : plan.fields)
            fields.push_back({{"name", f.name.toStdString()},
                              {"site", f.site.toStdString()},
                              {"soil", f.soil.toStdString()},
                              {"area", f.area},
                              {"distance_km", f.distanceKm},
                              {"sowing_day", f.sowingDay},
                              {"variety", f.variety.toStdString()}});
        if (plan.searching) {
            const SupplySearch &k = plan.search;
            doc["search"] = {{"block", k.first.name.toStdString()},
                             {"count", k.count},
                             {"from_day", k.first.sowingDay},
                             {"distance_km", k.first.distanceKm},
                             {"site", k.first.site.toStdString()},
                             {"soil", k.first.soil.toStdString()},
                             {"variety", k.first.variety.toStdString()},
                             {"areas", std::vector<double>(k.areas.begin(), k.areas.end())},
                             {"spacings", std::vector<int>(k.spacings.begin(), k.spacings.end())},
                             {"max_idle_probability", k.maxIdleProbability}};
        } else {
            doc["fields"] = fields;
        }
        doc["idle_limit"] = plan.idleLimit;
    } else {
        doc["factors"] = factors;
    }
    doc["variety"] = plan.variety.toStdString();
    doc["land"] = plan.land.toStdString();
    doc["calculation"] = plan.calculation;
    doc["currency"] = plan.currency.toStdString();
    doc["steam_bagasse_ratio"] = plan.steamBagasseRatio;
    doc["moist_bagasse_energy"] = plan.moistBagasseEnergy;
    doc["workers"] = plan.workers;
    doc["batch_size"] = plan.batchSize;
    doc["time_limit_seconds"] = plan.timeLimitSeconds;
    if (!plan.csv.isEmpty())
        doc["csv"] = plan.csv.toStdString();
    return QByteArray::fromStdString(doc.dump(2)) + '\n';
}

namespace {

const std::set<std::string> kCalibrationKeys = {"plan",
                                                "kind",
                                                "name",
                                                "program_directory",
                                                "crop_model_directory",
                                                "variety",
                                                "trials",
                                                "coefficients",
                                                "sets",
                                                "seed",
                                                "refinement",
                                                "refine_runs",
                                                "date_error_days",
                                                "daily_error_percent",
                                                "workers"};

} // namespace

QString BatchPlanKind(const QString &path) {
    const std::string text = readPlanText(path);
    const json doc = parsePlan(path, text);
    const PlanReader r(path, text);
    if (!doc.is_object())
        r.fail("", QStringLiteral("must be an object ({...})"));
    if (!doc.contains("kind"))
        return QStringLiteral("seasonal");
    const QString kind = r.text(doc["kind"], "/kind");
    if (kind != QLatin1String("seasonal") && kind != QLatin1String("supply") &&
        kind != QLatin1String("calibration"))
        r.fail("/kind", QStringLiteral("must be \"seasonal\", \"supply\" or \"calibration\""));
    return kind;
}

CalibrationPlan ReadCalibrationPlan(const QString &path, const QString &defaultProgramDir) {
    const std::string text = readPlanText(path);
    const json doc = parsePlan(path, text);
    const PlanReader r(path, text);
    r.onlyKeys(doc, "", kCalibrationKeys);
    if (!doc.contains("plan"))
        r.fail(
            "",
            QStringLiteral("the key \"plan\" (the plan format, %1) is missing").arg(kPlanVersion));
    r.whole(doc["plan"], "/plan", kPlanVersion, kPlanVersion);
    CalibrationPlan p;
    p.file = path;
    const QString planDir = withSlash(QFileInfo(path).absolutePath());
    readDirectories(r, doc, path, defaultProgramDir, p.programDir, p.database, p.ceresDir);
    if (doc.contains("name"))
        p.name = r.text(doc["name"], "/name");
    CheckCalibrationModel(p.ceresDir);

    // The variety started from.
    if (!doc.contains("variety"))
        r.fail("", QStringLiteral("the key \"variety\" (the variety to start from) is missing"));
    p.variety = r.text(doc["variety"], "/variety").trimmed();
    bool found = false;
    for (const cropmodel::VarietyRow &row : cropmodel::ReadVarietyRows(p.programDir))
        if (row.name.trimmed().compare(p.variety, Qt::CaseInsensitive) == 0) {
            p.options.start = CoefficientsOf(row);
            p.variety = row.name.trimmed();
            found = true;
        }
    if (!found)
        r.fail("/variety",
               QStringLiteral("\"%1\" is not in table Variety").arg(printable(p.variety)));

    // The coefficients: "P1": [low, high], or true for the published range.
    Priors priors = DefaultPriors();
    for (Prior &prior : priors)
        prior.estimate = false;
    if (doc.contains("coefficients")) {
        const json &c = doc["coefficients"];
        std::set<std::string> codes;
        for (int k = 0; k < CoefficientCount; ++k)
            codes.insert(CoefficientCode(k).toStdString());
        r.onlyKeys(c, "/coefficients", codes);
        for (int k = 0; k < CoefficientCount; ++k) {
            const std::string code = CoefficientCode(k).toStdString();
            if (!c.contains(code))
                continue;
            const std::string at = "/coefficients/" + code;
            Prior &prior = priors[static_cast<std::size_t>(k)];
            const json &v = c[code];
            if (v.is_boolean()) {
                prior.estimate = v.get<bool>();
            } else if (v.is_array() && v.size() == 2) {
                prior.estimate = true;
                prior.low = r.number(v[0], at + "/0");
                prior.high = r.number(v[1], at + "/1");
            } else {
                r.fail(at, QStringLiteral("must be true, false or a range [low, high]"));
            }
        }
    } else {
        priors = DefaultPriors();
    }
    p.options.priors = priors;
    if (doc.contains("sets"))
        p.options.count = static_cast<int>(r.whole(doc["sets"], "/sets", 1, 10000000));
    if (doc.contains("seed"))
        p.options.seed = static_cast<std::uint64_t>(r.whole(doc["seed"], "/seed", 0, INT64_MAX));
    if (doc.contains("refinement")) {
        const QString way = r.text(doc["refinement"], "/refinement");
        if (way == QLatin1String("bobyqa"))
            p.options.refiner = Refiner::Bobyqa;
        else if (way == QLatin1String("nelder-mead"))
            p.options.refiner = Refiner::NelderMead;
        else if (way == QLatin1String("none"))
            p.options.refiner = Refiner::None;
        else
            r.fail("/refinement",
                   QStringLiteral("must be \"bobyqa\", \"nelder-mead\" or \"none\""));
    }
    if (doc.contains("refine_runs"))
        p.options.refineEvaluations =
            static_cast<int>(r.whole(doc["refine_runs"], "/refine_runs", 0, 1000000));
    if (doc.contains("date_error_days")) {
        p.options.dateSd = r.number(doc["date_error_days"], "/date_error_days");
        if (!(p.options.dateSd > 0))
            r.fail("/date_error_days", QStringLiteral("must be above 0"));
    }
    if (doc.contains("daily_error_percent")) {
        p.options.relativeSd = r.number(doc["daily_error_percent"], "/daily_error_percent") / 100;
        if (!(p.options.relativeSd > 0))
            r.fail("/daily_error_percent", QStringLiteral("must be above 0"));
    }
    if (doc.contains("workers"))
        p.workers = static_cast<int>(r.whole(doc["workers"], "/workers", 0, 4096));
    p.options.threads = p.workers;

    // The trials: sowings of the last experiment with their observations.
    if (!doc.contains("trials") || !doc["trials"].is_array() || doc["trials"].empty())
        r.fail(doc.contains("trials") ? "/trials" : "",
               QStringLiteral("the key \"trials\" must list at least one trial"));
    const SeasonSetup setup = ReadSeasonSetup(p.ceresDir, p.programDir);
    const json &trials = doc["trials"];
    for (std::size_t i = 0; i < trials.size(); ++i) {
        const std::string at = "/trials/" + std::to_string(i);
        const json &t = trials[i];
        r.onlyKeys(t, at, {"label", "sowing_day", "flowering", "maturity", "observed"});
        const QString label = t.contains("label") ? r.text(t["label"], at + "/label")
                                                  : QStringLiteral("Trial %1").arg(i + 1);
        std::optional<int> sowing;
        if (t.contains("sowing_day"))
            sowing = static_cast<int>(r.whole(t["sowing_day"], at + "/sowing_day", 1, 366));
        CalibrationTrial trial = TrialOfExperiment(setup, label, sowing);
        const auto date = [&](const char *key) -> std::optional<QDate> {
            if (!t.contains(key))
                return std::nullopt;
            const QString text = r.text(t[key], at + "/" + key);
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                r.fail(at + "/" + key,
                       QStringLiteral("\"%1\" is no date (YYYY-MM-DD)").arg(printable(text)));
            return d;
        };
        trial.flowering = date("flowering");
        trial.maturity = date("maturity");
        if (t.contains("observed"))
            trial.observed = cropmodel::ReadObservedData(
                against(planDir, r.text(t["observed"], at + "/observed")));
        p.trials << trial;
    }
    CheckCalibration(p.trials, p.options);
    return p;
}

} // namespace zarn::processing
