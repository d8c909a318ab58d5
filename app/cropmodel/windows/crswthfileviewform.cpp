#include "cropmodel/windows/crswthfileviewform.h"

#include "base/messages.h"
#include "base/sharedstate.h"
#include "base/textfiles.h"
#include "base/windows/windowregistry.h"
#include "cropmodel/experiments.h"
#include "cropmodel/windows/WeatherTableForm.h"

namespace zarn {

crswthfileviewform::crswthfileviewform() {
    ui.setupUi(this);
    // Every line has the same height: the list lays out only the lines shown,
    // so a ten-year file opens as quickly as a short one.
    ui.crswthfileviewWeatherList->setUniformItemSizes(true);
    ui.crswthfileviewExperimentList->setUniformItemSizes(true);
    ui.crswthfileviewWeatherTable->setModel(&m_table);
    setUpWeatherTableView(ui.crswthfileviewWeatherTable);
}

void crswthfileviewform::load() {
    const QString ceres = shared().gCeresPath;
    guarded(
        [&] { ui.crswthfileviewExperimentList->addItems(cropmodel::ReadExperimentList(ceres)); });
    guarded([&] {
        const QString name = cropmodel::WeatherFileName(ceres);
        ui.crswthfileviewCurrentWeatherFile->setText(name);
        const QStringList lines = readLines(
            ceres, name, QStringLiteral("reading the weather file of the last experiment"));
        ui.crswthfileviewWeatherList->addItems(lines.mid(1));
        m_weatherPath = findFile(ceres, name);
        // The table is an addition: a line it cannot read is named beside it,
        // not in a message, and the designed list stays as it is.
        try {
            m_table.setDays(cropmodel::DailyWeatherFromLines(lines, m_weatherPath));
            ui.crswthfileviewTableNote->setText(
                QStringLiteral("%1 days as a table").arg(m_table.rowCount()));
        } catch (const UserError &e) {
            ui.crswthfileviewTableNote->setText(printable(e.text()));
            ui.crswthfileviewTableNote->setToolTip(printable(e.text()));
        }
    });
}

void crswthfileviewform::on_crswthfileviewNewButton_clicked() {
    WindowRegistry::show(QStringLiteral("CeresWInForm"));
}

void crswthfileviewform::on_crswthfileviewChartsButton_clicked() {
    if (m_weatherPath.isEmpty()) {
        showMessage(QStringLiteral("The last experiment has no weather file to show."),
                    windowTitle(), MsgIcon::Exclamation);
        return;
    }
    if (auto *table = qobject_cast<WeatherTableForm *>(
            WindowRegistry::show(QStringLiteral("WeatherTableForm"))))
        table->showFile(m_weatherPath);
}

void crswthfileviewform::on_crswthfileviewOKButton_clicked() {
    close();
}

void crswthfileviewform::on_crswthfileviewCancelButton_clicked() {
    close();
}

ZARN_REGISTER_WINDOW(crswthfileviewform)

} // namespace zarn
