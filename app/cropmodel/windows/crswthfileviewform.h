#pragma once
// The weather-file viewer: the experiments of SGEXP.DIR, the weather file of
// the last one (the experiment the model runs) and that file's day lines;
// beside the lines, the same days as a table with headings and units, and
// "Table and Charts..." for the charts of the file.
#include "base/windows/zarnwindow.h"
#include "cropmodel/weathertable.h"
#include "ui_crswthfileviewform.h"

namespace zarn {

class crswthfileviewform : public ZarnWindow {
    Q_OBJECT
public:
    crswthfileviewform();
    void load() override;

private slots:
    void on_crswthfileviewNewButton_clicked();
    void on_crswthfileviewChartsButton_clicked();
    void on_crswthfileviewOKButton_clicked();
    void on_crswthfileviewCancelButton_clicked();

private:
    cropmodel::WeatherTableModel m_table;
    QString m_weatherPath; // the weather file shown, full path

    Ui::crswthfileviewform ui;
};

} // namespace zarn
