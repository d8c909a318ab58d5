#pragma once
// The runs as a table model for the runs and season chart windows: one row
// per kept run, newest first, the columns of runColumnTitles(). The label
// column carries the tick that chooses runs for comparison and is edited in
// place (which renames the run). Opening reads only the runs' numbers; the
// records are read from the database a page at a time when a view first asks
// for one of their rows, and cell texts and the state of a run's folder are
// made only for the cells shown, so ten thousand runs open as fast as the
// rows on screen.

#include "cropmodel/runs.h"

#include <QAbstractTableModel>
#include <optional>
#include <set>
#include <vector>

namespace zarn::cropmodel {

class RunsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RunsModel(QObject *parent = nullptr);

    // Lists the runs of table ModelRuns in `dbPath`, whose folders are in
    // `ceresDir`; ticks of runs still listed stay. UserError when the
    // database cannot be read (the list is then empty).
    void load(const QString &ceresDir, const QString &dbPath);
    // Reads the runs again from the same database.
    void reload();

    // The run of a row (read with its page when first asked for), or nullptr.
    // A run whose row the database no longer gives reads as nullptr.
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
    static constexpr int kPage = 200;

    std::vector<int> m_numbers; // newest first
    mutable std::vector<std::optional<RunRecord>> m_records;
    mutable std::vector<bool> m_fetched;        // per page
    mutable std::vector<signed char> m_missing; // -1 not yet looked at
    std::set<int> m_ticked;
    QStringList m_titles;
    QString m_ceresDir;
    QString m_dbPath;
};

} // namespace zarn::cropmodel
