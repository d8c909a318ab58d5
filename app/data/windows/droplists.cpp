#include "data/windows/droplists.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QListView>
#include <algorithm>

namespace zarn {

namespace {
// How many texts are measured for the width of a drop-down over a long list.
constexpr int kWidthCandidates = 64;
} // namespace

void showFieldList(QComboBox *combo, db::FieldListModel *model) {
    if (combo->model() != model) {
        const QComboBox::SizeAdjustPolicy policy = combo->sizeAdjustPolicy();
        if (policy == QComboBox::AdjustToContentsOnFirstShow ||
            policy == QComboBox::AdjustToContents) {
            // A hidden twin in the same place (same font, style and settings)
            // filled with the candidates gives the width Qt would compute.
            QComboBox twin(combo->parentWidget());
            twin.hide();
            twin.setEditable(combo->isEditable());
            twin.setFrame(combo->hasFrame());
            twin.setIconSize(combo->iconSize());
            twin.setMinimumContentsLength(combo->minimumContentsLength());
            twin.setSizeAdjustPolicy(policy);
            twin.ensurePolished();
            // Qt measures every item for the width and takes the widest, for
            // the size hint and again for the minimum one: each candidate is
            // measured here once, as Qt measures it, and only the widest is
            // given to the twin.
            const QStringList candidates = model->widestCandidates(kWidthCandidates);
            const QFontMetrics metrics = twin.fontMetrics();
            qsizetype widest = -1;
            int widestWidth = 0;
            for (qsizetype i = 0; i < candidates.size(); ++i) {
                const int width = metrics.boundingRect(candidates[i]).width();
                if (widest < 0 || width > widestWidth) {
                    widest = i;
                    widestWidth = width;
                }
            }
            if (widest >= 0)
                twin.addItem(candidates[widest]);
            const QSize hint = twin.sizeHint();
            const int width = std::max(hint.width(), twin.minimumSizeHint().width());
            // This policy measures no item; it would leave room for an icon
            // in the height, which the items do not have.
            combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            if (combo->sizeHint().height() > hint.height())
                combo->setIconSize(QSize(combo->iconSize().width(), 0));
            combo->setMinimumWidth(std::max(combo->minimumWidth(), width));
        }
        if (auto *list = qobject_cast<QListView *>(combo->view()))
            list->setUniformItemSizes(true);
        combo->setModel(model);
    }
}

} // namespace zarn
