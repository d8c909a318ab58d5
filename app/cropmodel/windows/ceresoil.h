#pragma once
// The soil window: the soils of Soils.mdb with their layers; choosing one
// rewrites the initial-conditions file for it, "OK" writes its profile.
#include "base/windows/zarnwindow.h"
#include "cropmodel/editors.h"
#include "ui_ceresoil.h"

namespace zarn {

class ceresoil : public ZarnWindow {
    Q_OBJECT
public:
    ceresoil();
    void load() override;

private slots:
    void on_CeresoilList_currentRowChanged(int row);
    void on_CeresoilOKButton_clicked();
    void on_CeresoilCancelButton_clicked();

private:
    void showSoil(int row);
    std::vector<cropmodel::SoilRow> m_soils;
    bool m_loading = false;

    Ui::ceresoil ui;
};

} // namespace zarn
