#include "cropmodel/inputfiles.h"

#include "base/numbers.h"
#include "base/textfiles.h"
#include "cropmodel/filelayout.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace zarn::cropmodel {

namespace {

[[noreturn]] void fieldError(const QString &file, const QString &field, const QString &text,
                             const QString &why) {
    fileError(QStringLiteral("%1 was not written: the %2 \"%3\" %4.").arg(file, field, text, why));
}

// `value` by `pattern`, refused when the text is wider than `width`
// (the pattern's own width unless given).
QString fitted(const QString &file, const QString &field, double value, const QString &pattern,
               int width = -1) {
    const QString text = FormatNumber(value, pattern);
    const int limit = width < 0 ? int(pattern.size()) : width;
    if (text.size() > limit)
        fieldError(file, field, text, QStringLiteral("does not fit in its %1 columns").arg(limit));
    return text;
}

QString rightAligned(const QString &text, int width) {
    return text.rightJustified(width, u' ');
}

// `value` by the pattern of its field, refused when wider than the field.
QString fitted(const QString &file, const cropfiles::Field &field, double value) {
    return fitted(file, layoutText(field.name), value, layoutText(field.format), field.width);
}

// The same, right-aligned in the field's columns.
QString fittedRight(const QString &file, const cropfiles::Field &field, double value) {
    return rightAligned(fitted(file, field, value), field.width);
}

// A number typed as text, right-aligned in the field's 4 columns (blanks dropped).
QString number4(const QString &file, const cropfiles::Field &field, const QString &text) {
    QString digits = text;
    digits.remove(u' ');
    if (digits.size() > field.width)
        fieldError(file, layoutText(field.name), digits,
                   QStringLiteral("has more than %1 characters").arg(field.width));
    return rightAligned(digits, field.width);
}

} // namespace

int YearOfText(const QString &yearText, const QString &fieldName) {
    const QString t = yearText.trimmed();
    bool allDigits = !t.isEmpty() && t.size() <= 4;
    for (QChar c : t)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    if (!allDigits)
        fileError(QStringLiteral("The %1 \"%2\" is not a valid year; nothing was written.")
                      .arg(fieldName, yearText));
    int year = t.toInt();
    if (t.size() <= 2)
        year = cropfiles::fullYear(year);
    if (year < 100)
        fileError(QStringLiteral("The %1 \"%2\" is not a valid year; nothing was written.")
                      .arg(fieldName, yearText));
    return year;
}

QString TwoDigitYear(int year) {
    return QString::number(((year % 100) + 100) % 100).rightJustified(2, u'0');
}

// ---- CROPMAN.sg8 ----------------------------------------------------------

QStringList CropManagementLines(const CropManagementHeader &h, const CropManagementValues &v) {
    namespace c = cropfiles::cropman;
    const QString file = kCropManagementFile;
    const QString yy =
        TwoDigitYear(YearOfText(h.yearText, layoutText(c::kHeader[c::HeaderYear].name)));
    const QString soil = number4(file, c::kHeader[c::HeaderSoil], h.soilNumber);
    const QString variety = number4(file, c::kHeader[c::HeaderVariety], h.varietyNumber);
    const int titleWidth = c::kHeader[c::HeaderTitle].width;
    const QString title = h.title.left(titleWidth).leftJustified(titleWidth, u' ');
    const QString line1 =
        composeLine(c::kHeader, {h.inst, h.shortSite, yy, layoutText(c::kExperimentNumber),
                                 layoutText(c::kTreatment), title, soil, variety});

    const double values[] = {
        v.startDay,
        v.plantingDay,
        v.plantDensity,
        v.rowSpacing,
        v.plantingDepth,
        v.irrigationOption,
        v.nitrogenOption,
        v.irrigationEfficiency,
        v.irrigationSoilDepth,
        v.irrigationUsable,
        v.kept11,
        double(v.kept12),
        double(v.kept13),
    };
    static_assert(std::size(values) == c::kValues.size());
    std::array<QString, c::kValues.size()> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = fitted(file, c::kValues[i], values[i]);
    return {line1, composeLine(c::kValues, texts)};
}

void WriteCropManagement(const QString &ceresDir, const CropManagementHeader &header,
                         const CropManagementValues &values) {
    requireDirectory(ceresDir);
    const QStringList lines = CropManagementLines(header, values);
    writeLines(ceresDir, kCropManagementFile, lines, QStringLiteral("writing crop management"));
}

std::optional<CropManagementValues> CropManagementFromLines(const QStringList &lines) {
    if (lines.size() < 2)
        return std::nullopt;
    namespace c = cropfiles::cropman;
    const QString &l = lines[1];
    // Every value over the whole width it is written in, so a file read and
    // written again keeps its decimals.
    auto num = [&l](std::size_t field) { return LeadingNumber(fieldText(l, c::kValues, field)); };
    CropManagementValues v;
    v.startDay = num(c::StartDay);
    v.plantingDay = num(c::PlantingDay);
    v.plantDensity = num(c::Density);
    v.rowSpacing = num(c::RowSpacing);
    v.plantingDepth = num(c::PlantingDepth);
    v.irrigationOption = num(c::IrrigationOption);
    v.nitrogenOption = num(c::NitrogenOption);
    v.irrigationEfficiency = num(c::IrrigationEfficiency);
    v.irrigationSoilDepth = num(c::IrrigationDepth);
    v.irrigationUsable = num(c::UsableWater);
    v.kept11 = float(num(c::Kept11));
    // Integers as the window keeps them: whole numbers, out-of-range values as 0.
    auto whole = [](double x) { return x > -1e9 && x < 1e9 ? int(std::llround(x)) : 0; };
    v.kept12 = whole(num(c::Kept12));
    v.kept13 = whole(num(c::Kept13));
    return v;
}

std::optional<int> CropManagementYear(const QStringList &lines) {
    namespace c = cropfiles::cropman;
    const QString yy = fieldText(lines.value(0), c::kHeader, c::HeaderYear);
    if (yy.size() != 2 || !yy[0].isDigit() || !yy[1].isDigit())
        return std::nullopt;
    return cropfiles::fullYear(yy.toInt());
}

QString WithCropManagementValue(const QString &line2, std::size_t field, double value) {
    namespace c = cropfiles::cropman;
    const QString text = FormatNumber(value, layoutText(c::kValues[field].format));
    const int start = cropfiles::start(c::kValues, field);
    QString line = line2;
    if (line.size() < start - 1 + text.size())
        line = line.leftJustified(start - 1 + text.size(), u' ');
    line.replace(start - 1, text.size(), text);
    return line;
}

std::optional<CropManagementValues> ReadCropManagement(const QString &ceresDir) {
    requireDirectory(ceresDir);
    return CropManagementFromLines(
        readLines(ceresDir, kCropManagementReadName, QStringLiteral("reading crop management")));
}

// ---- genetics.sg9 ---------------------------------------------------------

QString VarietyLine(const VarietyValues &v) {
    namespace g = cropfiles::genetics;
    const QString f = kVarietyFile;
    // The number is as wide as its pattern at most.
    const cropfiles::Field &number = g::kLine[g::VarietyNumber];
    return composeLine(g::kLine,
                       {fitted(f, layoutText(number.name), v.number, layoutText(number.format)),
                        v.name, fitted(f, g::kLine[g::JuvenileDegreeDays], v.degDaysJuvenile),
                        fitted(f, g::kLine[g::Photoperiod], v.photoperiod),
                        fitted(f, g::kLine[g::SpeedOfDevelopment], v.speedOfDevelopment),
                        fitted(f, g::kLine[g::MaturityDegreeDays], v.degDaysMaturity),
                        fitted(f, g::kLine[g::Correction1], v.correction1),
                        fitted(f, g::kLine[g::Correction2], v.correction2)});
}

void WriteVariety(const QString &ceresDir, const VarietyValues &values) {
    requireDirectory(ceresDir);
    const QString line = VarietyLine(values);
    writeLines(ceresDir, kVarietyFile, {line}, QStringLiteral("writing the variety"));
}

// ---- NITBAL.sg4 -----------------------------------------------------------

QString NitrogenBalanceLine(const NitrogenBalance &v) {
    namespace n = cropfiles::nitbal;
    const QString f = kNitrogenBalanceFile;
    const QString yy = TwoDigitYear(YearOfText(v.yearText, layoutText(n::kLine[n::Year].name)));
    return composeLine(n::kLine, {v.inst, v.shortSite, yy, layoutText(n::kExperimentNumber),
                                  layoutText(n::kTreatment),
                                  fitted(f, n::kLine[n::ResidueMass], v.residueMass),
                                  fitted(f, n::kLine[n::ResidueDepth], v.residueDepth),
                                  fitted(f, n::kLine[n::CarbonNitrogen], v.carbonNitrogen),
                                  fitted(f, n::kLine[n::RootResidueWeight], v.residueWeight)});
}

void WriteNitrogenBalance(const QString &ceresDir, const NitrogenBalance &values) {
    requireDirectory(ceresDir);
    const QString line = NitrogenBalanceLine(values);
    writeLines(ceresDir, kNitrogenBalanceFile, {line},
               QStringLiteral("writing the nitrogen balance"));
}

// ---- schedules --------------------------------------------------------------

QString ScheduleFileName(ScheduleKind kind) {
    return kind == ScheduleKind::Irrigation ? kIrrigationScheduleFile : kFertiliserScheduleFile;
}

QString ScheduleHeaderLine(const ScheduleHeader &h) {
    namespace s = cropfiles::schedule;
    return composeLine(s::kHeader, {layoutText(s::kTreatment), h.inst, h.shortSite,
                                    TwoDigitYear(h.year), layoutText(s::kExperimentNumber)});
}

QString ScheduleEventLine(ScheduleKind kind, const ScheduleEvent &e) {
    namespace s = cropfiles::schedule;
    const QString f = ScheduleFileName(kind);
    if (kind == ScheduleKind::Irrigation) {
        const auto &line = s::kIrrigationEvent;
        return composeLine(line, {fittedRight(f, line[s::Day], e.dayOfYear),
                                  fittedRight(f, line[s::Amount], e.amount)});
    }
    const auto &line = s::kFertiliserEvent;
    // every value is checked before any is put in the line
    const QString day = fittedRight(f, line[s::Day], e.dayOfYear);
    const QString amount = fittedRight(f, line[s::Amount], e.amount);
    const QString depth = fittedRight(f, line[s::Depth], e.depth);
    const QString type = fittedRight(f, line[s::Type], e.type);
    return composeLine(line, {day, amount, depth, type});
}

QString ScheduleEndLine(ScheduleKind kind) {
    namespace s = cropfiles::schedule;
    return layoutText(kind == ScheduleKind::Irrigation ? s::kIrrigationEnd : s::kFertiliserEnd);
}

void StartSchedule(const QString &ceresDir, ScheduleKind kind, const ScheduleHeader &header) {
    requireDirectory(ceresDir);
    writeLines(ceresDir, ScheduleFileName(kind), {ScheduleHeaderLine(header)},
               QStringLiteral("starting the schedule"));
}

void AppendScheduleEvent(const QString &ceresDir, ScheduleKind kind, const ScheduleEvent &event) {
    requireDirectory(ceresDir);
    const QString line = ScheduleEventLine(kind, event);
    appendLines(ceresDir, ScheduleFileName(kind), {line},
                QStringLiteral("adding a schedule event"));
}

void EndSchedule(const QString &ceresDir, ScheduleKind kind, const ScheduleHeader &header,
                 int eventsWritten) {
    requireDirectory(ceresDir);
    const QString action = QStringLiteral("ending the schedule");
    if (eventsWritten <= 0)
        writeLines(ceresDir, ScheduleFileName(kind),
                   {ScheduleHeaderLine(header), ScheduleEndLine(kind)}, action);
    else
        appendLines(ceresDir, ScheduleFileName(kind), {ScheduleEndLine(kind)}, action);
}

// ---- DVPTLEAF.SG ----------------------------------------------------------

void CopyLeafGroup(const QString &programDir, const QString &ceresDir, int varietyNumber) {
    requireDirectory(ceresDir);
    const QStringList lines =
        readLines(programDir, kLeafCatalogue, QStringLiteral("reading the leaf catalogue"));
    QStringList group;
    for (qsizetype i = 0; i < lines.size(); i += 5) {
        if (LeadingNumber(column(lines[i], 1, 2)) == varietyNumber) {
            group = lines.mid(i, 5);
            break;
        }
    }
    if (group.isEmpty())
        fileError(QStringLiteral("The leaf catalogue %1 has no group for variety %2; %3 was not "
                                 "written.")
                      .arg(QDir::toNativeSeparators(findFile(programDir, kLeafCatalogue)))
                      .arg(varietyNumber)
                      .arg(kLeafFile));
    writeLines(ceresDir, kLeafFile, group, QStringLiteral("writing the leaf data"));
}

} // namespace zarn::cropmodel
