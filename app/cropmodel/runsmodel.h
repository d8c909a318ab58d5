#pragma once
// The runs as a table model for the runs and season chart windows: one row
// per kept run, newest first, the columns of runColumnTitles(). The label
// column carries the tick that chooses runs for comparison and is edited in
// place (which renames the run). The model holds the records only; cell texts
// and the state of a run's folder are made when a view asks for them, so
// ten thousand runs cost no more to open than the rows on screen.

#include "cropmodel/runs.h"

#include <QAbstractTableModel>
#include <set>
#include <vector>

namespace zarn::cropmodel {

class RunsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RunsModel(QObject *parent = nullptr);

    // Replaces the runs shown; ticks of runs still there stay.
    void setRuns(std::vector<RunRecord> runs, const QString &ceresDir, const QString &dbPath);
    // Reads the runs again from the database (UserError when it cannot).
    void reload();

    const std::vector<RunRecord> &runs() const { return m_runs; }
    const RunRecord *runAt(int row) const;
    int rowOf(int number) const; // -1 when not listed

    bool isMissing(int row) const; // the run's folder is gone or damaged
    void setTicked(int number, bool ticked);
    bool isTicked(int number) const { return m_ticked.count(number) > 0; }
    // The ticked runs in table order (newest first).
    std::vector<RunRecord> tickedRuns() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void tickedChanged();

private:
    std::vector<RunRecord> m_runs;
    mutable std::vector<signed char> m_missing; // -1 not yet looked at
    std::set<int> m_ticked;
    QStringList m_titles;
    QString m_ceresDir;
    QString m_dbPath;
};

} // namespace zarn::cropmodel
