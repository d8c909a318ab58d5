#include "cropmodel/windows/CeresWInForm.h"
#include "base/paths.h"

#include "base/charttext.h"
#include "base/messages.h"
#include "base/numbers.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/weather.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zarn {

namespace {

const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");

QString databasePath() {
    return referenceDatabase();
}

// A number as the running fields show it.
QString shown(double value) {
    return QString::number(value, 'g', 7);
}

} // namespace

CeresWInForm::CeresWInForm() {
    ui.setupUi(this);
    // No drive letters on this platform: the drive list holds the root only.
    ui.CeresWInDriveList->addItem(QStringLiteral("/"));
    // The day being read is a day of the year; its date is in its tooltip.
    for (QLineEdit *field : {ui.CeresWInDay, ui.CeresWInYear})
        connect(field, &QLineEdit::textChanged, this, [this] {
            ui.CeresWInDay->setToolTip(
                DayOfYearTip(ui.CeresWInDay->text(), ui.CeresWInYear->text()));
        });
    // The designed controls keep their places; what was added beside them
    // (units, the last day's radiation, gap filling and the quality report)
    // stands in a column to their right that takes any room the window is
    // given, so the report shows on a 768-pixel screen.
    m_findings = new QWidget(this);
    m_findings->setObjectName(QStringLiteral("CeresWInFindings"));
    auto *column = new QVBoxLayout(m_findings);
    column->setContentsMargins(0, 0, 0, 0);
    ui.CeresWInUnits->setWordWrap(true);
    column->addWidget(ui.CeresWInUnits);
    auto *radiation = new QHBoxLayout;
    radiation->addWidget(ui.CeresWInDayRadiationLabel);
    radiation->addWidget(ui.CeresWInDayRadiation);
    radiation->addWidget(ui.CeresWInDayRadiationUnit);
    radiation->addStretch(1);
    column->addLayout(radiation);
    ui.CeresWInRadiationUnit->setWordWrap(true);
    column->addWidget(ui.CeresWInRadiationUnit);
    auto *gaps = new QHBoxLayout;
    gaps->addWidget(ui.CeresWInFillGaps);
    gaps->addWidget(ui.CeresWInFillHours);
    gaps->addWidget(ui.CeresWInFillHoursLabel);
    gaps->addStretch(1);
    column->addLayout(gaps);
    column->addWidget(ui.CeresWInReportLabel);
    column->addWidget(ui.CeresWInReport, 1);
    const QRect designed = ui.CeresWInSelectFrame->geometry()
                               .united(ui.CeresWInLoadList->geometry())
                               .united(ui.CeresWInCancelBtn->geometry())
                               .united(ui.CeresWInFileToLoad->geometry());
    m_designedRight = designed.right() + 10;
    m_designedBottom = designed.bottom() + 10;
    setMinimumSize(m_designedRight + 360, m_designedBottom);
    resize(m_designedRight + 440, m_designedBottom);
}

void CeresWInForm::resizeEvent(QResizeEvent *event) {
    ZarnWindow::resizeEvent(event);
    m_findings->setGeometry(m_designedRight, 10, width() - m_designedRight - 10, height() - 20);
}

void CeresWInForm::load() {
    // The days are stored under the institute and site of the current defaults.
    guarded([] {
        const cropmodel::WeatherSite site = cropmodel::ReadWeatherSite(databasePath());
        SharedState &s = shared();
        s.gInstitute = site.institute;
        s.gInst = site.inst;
        s.gSite = site.site;
        s.gShortSite = site.shortSite;
    });
    showDirectory(shared().gCeresPath);
}

void CeresWInForm::showDirectory(const QString &dir) {
    QString d = QDir::cleanPath(dir);
    if (!d.endsWith(u'/'))
        d += u'/';
    m_dir = d;
    ui.CeresWInDirList->clear();
    ui.CeresWInFileList->clear();
    const QDir listed(m_dir);
    if (!listed.exists())
        return;
    if (!listed.isRoot())
        ui.CeresWInDirList->addItem(QStringLiteral(".."));
    ui.CeresWInDirList->addItems(listed.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
    // Name filters ignore case: "*.w??" finds .W96 and .w01 alike.
    ui.CeresWInFileList->addItems(
        listed.entryList(QStringList{cropmodel::kStationPattern}, QDir::Files, QDir::Name));
}

void CeresWInForm::on_CeresWInDirList_itemActivated(QListWidgetItem *item) {
    if (item)
        showDirectory(m_dir + item->text());
}

void CeresWInForm::on_CeresWInFileList_itemClicked(QListWidgetItem *item) {
    if (item)
        chooseFile(item->text());
}

void CeresWInForm::chooseFile(const QString &name) {
    // Another file: its year change is not known until it is previewed.
    m_file.clear();
    m_previewed = false;
    setYearChange(false);
    ui.CeresWInLoadList->clear();
    ui.CeresWInResult->clear();
    ui.CeresWInFileToLoad->clear();
    ui.CeresWInOutputName->clear();
    guarded([&] {
        const int year = cropmodel::StationFileYear(name);
        m_file = m_dir + name;
        shared().gWeatherYear = static_cast<std::int16_t>(year);
        ui.CeresWInFileToLoad->setText(m_file);
        ui.CeresWInOutputName->setText(cropmodel::StationOutputName(m_file));
    });
}

void CeresWInForm::setYearChange(bool change) {
    shared().gWeatherYearChange = change ? kYes : kNo;
    ui.CeresWInYearChangeBox->setText(change ? QStringLiteral("Change of Year") : QString());
}

void CeresWInForm::on_CeresWInLoadFileButton_clicked() {
    if (m_file.isEmpty()) {
        showMessage(QStringLiteral("Choose a station file in the file list first."), windowTitle(),
                    MsgIcon::Exclamation);
        return;
    }
    ui.CeresWInResult->setText(QStringLiteral(" Load working ..."));
    setYearChange(false);
    ui.CeresWInLoadList->clear();
    const bool done = guarded([&] {
        const cropmodel::StationPreview preview = cropmodel::PreviewStationFile(m_file);
        ui.CeresWInLoadList->addItems(preview.lines);
        setYearChange(preview.yearChange);
        m_previewed = true;
    });
    ui.CeresWInResult->setText(done ? QStringLiteral("End of Load")
                                    : QStringLiteral("The file could not be loaded"));
}

void CeresWInForm::on_CeresWInFileProcess_clicked() {
    if (m_file.isEmpty()) {
        showMessage(QStringLiteral("Choose a station file in the file list first."), windowTitle(),
                    MsgIcon::Exclamation);
        return;
    }
    ui.CeresWInResult->setText(QStringLiteral("Processing ..."));
    for (QLineEdit *field :
         {ui.CeresWInDay, ui.CeresWInHour, ui.CeresWInYear, ui.CeresWInMaxTemp, ui.CeresWInMinTemp,
          ui.CeresWInRadiation, ui.CeresWInRainfall, ui.CeresWInCountIn, ui.CeresWInCountOut,
          ui.CeresWInCountFind, ui.CeresWInDayRadiation})
        field->clear();
    ui.CeresWInReport->clear();
    ui.CeresWInReportLabel->setText(QStringLiteral("Quality report"));
    QString convention;
    const bool done = guarded([&] {
        if (!m_previewed) {
            // The year change must be known before the first day is stored.
            setYearChange(cropmodel::PreviewStationFile(m_file).yearChange);
            m_previewed = true;
        }
        const SharedState &s = shared();
        const int year = cropmodel::StationFileYear(m_file);
        cropmodel::StationImportOptions options;
        options.fillGapsUpTo = ui.CeresWInFillGaps->isChecked() ? ui.CeresWInFillHours->value() : 0;
        // The latitude only adds the clear-sky check: a database that cannot
        // give it still imports, and the report says the check was left out.
        try {
            options.latitude = cropmodel::SiteLatitude(databasePath(), s.gShortSite);
        } catch (const UserError &) {
            options.latitude.reset();
        }
        cropmodel::WeatherImportResult r;
        try {
            r = cropmodel::ImportStationFile(m_file, databasePath(), s.gInst, s.gShortSite, year,
                                             s.gWeatherYearChange == kYes, options);
        } catch (const cropmodel::StationFileRefused &refused) {
            showReport(refused.report(), cropmodel::QualityReportPath(m_file), QString());
            throw;
        }
        showReport(r.report, r.reportPath, r.reportError);
        ui.CeresWInDayRadiation->setText(FormatNumber(r.dayRadiation, QStringLiteral("0.00")));
        shared().gWeatherYear = static_cast<std::int16_t>(r.year);
        ui.CeresWInDay->setText(QString::number(r.lastDay));
        ui.CeresWInHour->setText(QString::number(r.lastHour));
        ui.CeresWInYear->setText(QString::number(r.year));
        ui.CeresWInMaxTemp->setText(shown(r.maximum));
        ui.CeresWInMinTemp->setText(shown(r.minimum));
        ui.CeresWInRadiation->setText(shown(r.radiation));
        ui.CeresWInRainfall->setText(shown(r.rainfall));
        ui.CeresWInCountIn->setText(QString::number(r.daysComplete));
        ui.CeresWInCountOut->setText(QString::number(r.daysAdded));
        ui.CeresWInCountFind->setText(QString::number(r.daysPresent));
        convention = r.convention;
    });
    ui.CeresWInResult->setText(
        done ? (convention.isEmpty()
                    ? QStringLiteral("End of Processing")
                    : QStringLiteral("End of Processing (read as %1)").arg(convention))
             : QStringLiteral("Nothing was stored from %1").arg(QFileInfo(m_file).fileName()));
}

void CeresWInForm::showReport(const QStringList &lines, const QString &path,
                              const QString &writeError) {
    ui.CeresWInReport->setPlainText(printable(lines.join(u'\n'), true));
    ui.CeresWInReportLabel->setText(
        writeError.isEmpty()
            ? QStringLiteral("Quality report (kept in %1)").arg(printable(path))
            : QStringLiteral("Quality report (not kept: %1)").arg(printable(writeError)));
}

void CeresWInForm::on_CeresWInInitialise_clicked() {
    WindowRegistry::show(QStringLiteral("CeresWInInitialForm"));
}

void CeresWInForm::on_CeresWInOKBtn_clicked() {
    close();
}

void CeresWInForm::on_CeresWInCancelBtn_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(CeresWInForm)

} // namespace zarn
