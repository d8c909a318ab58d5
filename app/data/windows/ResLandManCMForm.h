#pragma once
// "Crop Planting, Management and Maintenance": the planting cost per hectare
// (seed of a variety, sown by a machine with its fuel and crew) and the
// maintenance costs, and their overall total.
#include "base/windows/zarnwindow.h"
#include "data/landcosts.h"
#include "data/listmodel.h"
#include "ui_ResLandManCMForm.h"

namespace zarn {

class ResLandManCMForm : public ZarnWindow {
    Q_OBJECT
public:
    ResLandManCMForm();
    void load() override;

private slots:
    void on_ResLandManCMPlantingList_activated(int index);
    void on_ResLandManCMSowingUnitList_activated(int index);
    void on_ResCropManCMFOKButton_clicked();
    void on_ResCropManCMFCancelButton_clicked() { close(); }

private:
    // Shows the seed cost and quantity of the variety named in the list.
    void showVariety(const db::Database &db);
    void sumMaintenance();
    void sumOverall();

    db::FieldListModel *m_varieties; // the lists, read as shown
    db::FieldListModel *m_machines;
    db::MachineValues m_machine;

    Ui::ResLandManCMForm ui;
};

} // namespace zarn
