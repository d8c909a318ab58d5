#include "cropmodel/runsmodel.h"

#include "shell/messages.h"

namespace zarn::cropmodel {

RunsModel::RunsModel(QObject *parent) : QAbstractTableModel(parent), m_titles(runColumnTitles()) {}

void RunsModel::setRuns(std::vector<RunRecord> runs, const QString &ceresDir,
                        const QString &dbPath) {
    beginResetModel();
    m_runs = std::move(runs);
    m_missing.assign(m_runs.size(), -1);
    m_ceresDir = ceresDir;
    m_dbPath = dbPath;
    std::set<int> kept;
    for (const RunRecord &r : m_runs)
        if (m_ticked.count(r.number))
            kept.insert(r.number);
    m_ticked = std::move(kept);
    endResetModel();
    emit tickedChanged();
}

void RunsModel::reload() {
    setRuns(ReadRuns(m_dbPath), m_ceresDir, m_dbPath);
}

const RunRecord *RunsModel::runAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_runs.size())
               ? &m_runs[static_cast<std::size_t>(row)]
               : nullptr;
}

int RunsModel::rowOf(int number) const {
    for (std::size_t i = 0; i < m_runs.size(); ++i)
        if (m_runs[i].number == number)
            return static_cast<int>(i);
    return -1;
}

bool RunsModel::isMissing(int row) const {
    const RunRecord *run = runAt(row);
    if (!run)
        return false;
    signed char &state = m_missing[static_cast<std::size_t>(row)];
    if (state < 0)
        state = runFolderState(m_ceresDir, *run) == RunFolderState::Missing ? 1 : 0;
    return state == 1;
}

void RunsModel::setTicked(int number, bool ticked) {
    const bool was = isTicked(number);
    if (was == ticked)
        return;
    if (ticked)
        m_ticked.insert(number);
    else
        m_ticked.erase(number);
    const int row = rowOf(number);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    emit tickedChanged();
}

std::vector<RunRecord> RunsModel::tickedRuns() const {
    std::vector<RunRecord> out;
    for (const RunRecord &r : m_runs)
        if (m_ticked.count(r.number))
            out.push_back(r);
    return out;
}

int RunsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int RunsModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kRunColumns;
}

QVariant RunsModel::data(const QModelIndex &index, int role) const {
    const RunRecord *run = runAt(index.row());
    if (!run)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return runCellText(*run, index.column(), index.column() == 3 && isMissing(index.row()));
    case Qt::EditRole:
        return index.column() == 0 ? run->label : runCellText(*run, index.column(), false);
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return isTicked(run->number) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        return runInputsText(*run);
    case Qt::TextAlignmentRole:
        if (index.column() == 1 || (index.column() >= 10 && index.column() <= 16 &&
                                    index.column() != 11 && index.column() != 12))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    return {};
}

bool RunsModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    RunRecord *run = const_cast<RunRecord *>(runAt(index.row()));
    if (!run || index.column() != 0)
        return false;
    if (role == Qt::CheckStateRole) {
        setTicked(run->number, value.toInt() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        const QString label = value.toString().trimmed();
        const bool ok = guarded([&] { RenameRun(m_dbPath, run->number, label); });
        if (!ok)
            return false;
        run->label = label;
        emit dataChanged(index, index);
        emit tickedChanged(); // the chart's bars carry the labels
        return true;
    }
    return false;
}

Qt::ItemFlags RunsModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable | Qt::ItemIsEditable;
    return f;
}

QVariant RunsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_titles.size())
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zarn::cropmodel
