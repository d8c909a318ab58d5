#include "cropmodel/soils.h"

#include "base/numbers.h"
#include "base/paths.h"
#include "base/textfiles.h"
#include "base/usererror.h"
#include "cropmodel/catalogues.h"
#include "cropmodel/experiments.h"
#include "cropmodel/filelayout.h"
#include "data/database.h"

#include <QDir>
#include <QFileInfo>

namespace zarn::cropmodel {

const std::array<const char *, 12> kSoilParameterFields = {
    "SALB", "U",      "SWCON",  "CN2",    "TAV",   "AMP",
    "DMOD", "SWCON1", "SWCON2", "SWCON3", "RWUMX", "PHFAC3",
};
const std::array<const char *, 12> kSoilLayerFields = {
    "DLAYR", "LL", "DUL", "SAT", "SWINIT", "WR", "BD", "OC", "DNH4", "DNO3", "UK1", "UK2",
};

namespace {

struct Field {
    int start;
    int width;
};

// Columns of the parameter and layer lines of sprofile.tot.
constexpr std::array<Field, 12> kParameterColumns = {{
    {1, 6},
    {7, 5},
    {13, 6},
    {20, 6},
    {27, 5},
    {33, 5},
    {39, 3},
    {43, 9},
    {53, 6},
    {60, 5},
    {66, 5},
    {72, 4},
}};
constexpr std::array<Field, 12> kLayerColumns = {{
    {1, 6},
    {7, 6},
    {14, 6},
    {21, 6},
    {28, 6},
    {35, 6},
    {42, 5},
    {48, 5},
    {54, 4},
    {59, 4},
    {64, 4},
    {69, 4},
}};

// The fields of sprofile.sg2 are the database's fields, in its order.
static_assert(cropfiles::soil::kParameters.size() ==
              std::tuple_size_v<decltype(kSoilParameterFields)>);
static_assert(cropfiles::soil::kLayer.size() <= std::tuple_size_v<decltype(kSoilLayerFields)>);

template <size_t N>
std::array<double, N> readColumns(const QString &line, const std::array<Field, N> &cols) {
    std::array<double, N> values{};
    for (size_t k = 0; k < N; ++k)
        values[k] = LeadingNumber(column(line, cols[k].start, cols[k].width));
    return values;
}

QString soilDatabasePath(const QString &programDir) {
    return soilDatabase(programDir);
}

db::Database openSoils(const QString &programDir) {
    return db::Database::open(soilDatabasePath(programDir));
}

void fillSoils(const db::Database &db, const std::vector<SoilProfile> &profiles) {
    db::Cursor soil = db.openDynaset(QStringLiteral("Soil"));
    db::Cursor layers = db.openDynaset(QStringLiteral("SoilLayers"));
    for (soil.moveFirst(); !soil.eof(); soil.moveNext())
        soil.deleteCurrent();
    for (layers.moveFirst(); !layers.eof(); layers.moveNext())
        layers.deleteCurrent();
    for (const SoilProfile &p : profiles) {
        int layerNumber = 0;
        for (const auto &layer : p.layers) {
            layers.addNew();
            layers.setValue(QStringLiteral("IDUMSL"), p.idumsl);
            layers.setValue(QStringLiteral("DLayerNumber"), ++layerNumber);
            for (size_t k = 0; k < layer.size(); ++k)
                layers.setValue(QString::fromLatin1(kSoilLayerFields[k]), layer[k]);
            layers.update();
        }
        soil.addNew();
        soil.setValue(QStringLiteral("IDUMSL"), p.idumsl);
        soil.setValue(QStringLiteral("PEDON"), p.pedon);
        soil.setValue(QStringLiteral("TAXON"), p.taxon);
        for (size_t k = 0; k < p.parameters.size(); ++k)
            soil.setValue(QString::fromLatin1(kSoilParameterFields[k]), p.parameters[k]);
        soil.setValue(QStringLiteral("NLAYRTotal"), int(p.layers.size()));
        soil.update();
    }
}

} // namespace

std::vector<SoilProfile> ParseSoilCatalogue(const QStringList &lines) {
    std::vector<SoilProfile> profiles;
    SoilProfile current;
    int state = 1;
    for (const QString &line : lines) {
        switch (state) {
        case 1: {
            current = SoilProfile{};
            const SoilHeader header = ReadSoilHeader(line);
            current.idumsl = LeadingNumber(header.number);
            current.pedon = header.pedon;
            current.taxon = header.name;
            state = 2;
            break;
        }
        case 2:
            current.parameters = readColumns(line, kParameterColumns);
            state = 3;
            break;
        default:
            if (IsCatalogueEndLine(line)) {
                profiles.push_back(current);
                state = 1;
            } else {
                current.layers.push_back(readColumns(line, kLayerColumns));
            }
            break;
        }
    }
    if (state == 3) // a catalogue without its last end line
        profiles.push_back(current);
    return profiles;
}

int LoadSoilCatalogueFile(const QString &cataloguePath, const QString &soilsDbPath) {
    const std::vector<SoilProfile> profiles = ParseSoilCatalogue(
        readLinesAt(cataloguePath, QStringLiteral("reading the soil catalogue")));
    if (!QFileInfo(soilsDbPath).isFile())
        throw UserError(db::kErrorTitle, QStringLiteral("The soil database %1 does not exist.")
                                             .arg(QDir::toNativeSeparators(soilsDbPath)));

    // One transaction: every row is replaced, or (on any failure) none is.
    db::Database db = db::Database::open(soilsDbPath);
    db::Transaction transaction(db);
    fillSoils(db, profiles);
    transaction.commit();
    db.close();
    return int(profiles.size());
}

int LoadSoilCatalogue(const QString &programDir) {
    return LoadSoilCatalogueFile(findFile(programDir, kSoilCatalogue),
                                 soilDatabasePath(programDir));
}

QStringList SoilProfileLines(const QString &programDir, int soilNumber) {
    const db::Database db = openSoils(programDir);
    db::Cursor soil = db.openTableCursor(QStringLiteral("Soil"));
    soil.setIndex(QStringLiteral("SoilIndex"));
    soil.seek(soilNumber);
    if (soil.noMatch() || !soil.hasCurrent())
        throw UserError(db::kErrorTitle, QStringLiteral("Soil %1 is not in table Soil of %2.")
                                             .arg(soilNumber)
                                             .arg(QDir::toNativeSeparators(db.path())));
    SoilProfile profile;
    profile.idumsl = soil.number(QStringLiteral("IDUMSL"));
    profile.pedon = soil.text(QStringLiteral("PEDON"));
    profile.taxon = soil.text(QStringLiteral("TAXON"));
    for (size_t k = 0; k < profile.parameters.size(); ++k)
        profile.parameters[k] = soil.number(QString::fromLatin1(kSoilParameterFields[k]));

    const qint64 layerCount = soil.integer(QStringLiteral("NLAYRTotal"));
    db::Cursor layers = db.openTableCursor(QStringLiteral("SoilLayers"));
    layers.setIndex(QStringLiteral("SoilLayerIndex"));
    for (qint64 layer = 1; layer <= layerCount; ++layer) {
        layers.seek(QVariantList{soilNumber, layer});
        if (layers.noMatch() || !layers.hasCurrent())
            throw UserError(db::kErrorTitle,
                            QStringLiteral("Layer %1 of soil %2 is not in table SoilLayers of %3.")
                                .arg(layer)
                                .arg(soilNumber)
                                .arg(QDir::toNativeSeparators(db.path())));
        std::array<double, 12> values{};
        for (size_t k = 0; k < cropfiles::soil::kLayer.size(); ++k)
            values[k] = layers.number(QString::fromLatin1(kSoilLayerFields[k]));
        profile.layers.push_back(values);
    }
    return SoilProfileFileLines(profile);
}

QStringList SoilProfileFileLines(const SoilProfile &profile) {
    namespace sl = cropfiles::soil;
    QStringList lines;
    lines << SignedText(profile.idumsl) + u' ' + profile.pedon + u' ' + profile.taxon;
    std::array<QString, sl::kParameters.size()> params;
    for (size_t k = 0; k < params.size(); ++k)
        params[k] = FormatNumber(profile.parameters[k], layoutText(sl::kParameters[k].format));
    lines << composeLine(sl::kParameters, params);
    for (const auto &layer : profile.layers) {
        std::array<QString, sl::kLayer.size()> values;
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = FormatNumber(layer[k], layoutText(sl::kLayer[k].format));
        lines << composeLine(sl::kLayer, values);
    }
    lines << layoutText(sl::kEnd);
    return lines;
}

QList<int> SoilNumbers(const QString &programDir) {
    QList<int> out;
    const db::Database db = openSoils(programDir);
    db::Cursor soil = db.openDynaset(QStringLiteral("Soil"));
    for (soil.moveFirst(); !soil.eof(); soil.moveNext())
        out << static_cast<int>(soil.number(QStringLiteral("IDUMSL")));
    return out;
}

std::vector<double> SoilLayerDepths(const QString &programDir, int soilNumber) {
    std::vector<double> depths;
    const db::Database db = openSoils(programDir);
    db::Cursor layers = db.openDynaset(QStringLiteral("SoilLayers"));
    for (layers.moveFirst(); !layers.eof(); layers.moveNext())
        if (layers.number(QStringLiteral("IDUMSL")) == soilNumber)
            depths.push_back(layers.number(QStringLiteral("DLAYR")));
    return depths;
}

void WriteSoilProfile(const QString &programDir, const QString &ceresDir, int soilNumber) {
    requireDirectory(ceresDir);
    const QStringList lines = SoilProfileLines(programDir, soilNumber);
    writeLines(ceresDir, kSoilProfileFile, lines, QStringLiteral("writing the soil profile"));
}

QString InitialConditionsFileName(const QString &ceresDir) {
    return LastExperimentFileName(ceresDir, 5, QStringLiteral("initial-conditions file"));
}

QStringList InitialConditionsLines(const QString &firstLine,
                                   const std::vector<double> &layerDepths) {
    namespace il = cropfiles::initial;
    QStringList lines{firstLine};
    // the fixed starting values of every layer
    for (double depth : layerDepths)
        lines << composeLine(il::kLayer,
                             {FormatNumber(depth, layoutText(il::kLayer[il::Thickness].format)),
                              QStringLiteral(" 0.100"), QStringLiteral(" 0.1"),
                              QStringLiteral(" 0.1"), QStringLiteral(" 6.0")});
    lines << layoutText(il::kEnd);
    return lines;
}

void WriteInitialConditions(const QString &programDir, const QString &ceresDir, int soilNumber) {
    const QString name = InitialConditionsFileName(ceresDir);
    const QStringList old =
        readLines(ceresDir, name, QStringLiteral("reading the initial-conditions file"));
    const QString firstLine = old.isEmpty() ? QString() : old.first();

    writeLines(ceresDir, name,
               InitialConditionsLines(firstLine, SoilLayerDepths(programDir, soilNumber)),
               QStringLiteral("writing the initial-conditions file"));
}

} // namespace zarn::cropmodel
