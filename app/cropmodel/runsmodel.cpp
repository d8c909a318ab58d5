#include "cropmodel/runsmodel.h"

#include "base/messages.h"

#include <algorithm>
#include <functional>

namespace zarn::cropmodel {

RunsModel::RunsModel(QObject *parent) : QAbstractTableModel(parent), m_titles(runColumnTitles()) {}

void RunsModel::load(const QString &ceresDir, const QString &dbPath) {
    beginResetModel();
    m_ceresDir = ceresDir;
    m_dbPath = dbPath;
    m_numbers.clear();
    m_records.clear();
    m_fetched.clear();
    m_missing.clear();
    struct End {
        RunsModel *model;
        ~End() {
            model->m_records.resize(model->m_numbers.size());
            model->m_fetched.assign((model->m_numbers.size() + kPage - 1) / kPage, false);
            model->m_missing.assign(model->m_numbers.size(), -1);
            std::set<int> kept;
            for (int n : model->m_ticked)
                if (std::binary_search(model->m_numbers.begin(), model->m_numbers.end(), n,
                                       std::greater<int>()))
                    kept.insert(n);
            model->m_ticked = std::move(kept);
            model->endResetModel();
            emit model->tickedChanged();
        }
    } end{this};
    m_numbers = ReadRunNumbers(dbPath);
}

void RunsModel::reload() {
    load(m_ceresDir, m_dbPath);
}

const RunRecord *RunsModel::runAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_numbers.size()))
        return nullptr;
    const std::size_t page = static_cast<std::size_t>(row / kPage);
    if (!m_fetched[page]) {
        m_fetched[page] = true;
        const int first = static_cast<int>(page) * kPage;
        std::vector<RunRecord> runs;
        guarded([&] {
            runs = ReadRunPage(m_dbPath, m_numbers[static_cast<std::size_t>(first)], kPage);
        });
        // Rows are matched by number: a run deleted meanwhile leaves its row empty.
        std::size_t k = 0;
        for (int r = first; r < std::min(first + kPage, static_cast<int>(m_numbers.size())); ++r) {
            while (k < runs.size() && runs[k].number > m_numbers[static_cast<std::size_t>(r)])
                ++k;
            if (k < runs.size() && runs[k].number == m_numbers[static_cast<std::size_t>(r)])
                m_records[static_cast<std::size_t>(r)] = runs[k];
        }
    }
    const auto &record = m_records[static_cast<std::size_t>(row)];
    return record ? &*record : nullptr;
}

int RunsModel::rowOf(int number) const {
    const auto it =
        std::lower_bound(m_numbers.begin(), m_numbers.end(), number, std::greater<int>());
    return it != m_numbers.end() && *it == number ? static_cast<int>(it - m_numbers.begin()) : -1;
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
    for (auto it = m_ticked.rbegin(); it != m_ticked.rend(); ++it)
        if (const RunRecord *run = runAt(rowOf(*it)))
            out.push_back(*run);
    return out;
}

int RunsModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_numbers.size());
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
        if (index.column() == 2) // the time as people read it; exports keep the ISO "T"
            return run->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
    if (!runAt(index.row()) || index.column() != 0)
        return false;
    RunRecord *run = &*m_records[static_cast<std::size_t>(index.row())];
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
