/*
 * Lets the user tick and rename the screens of an import before it runs. The constructor copies
 * the preview's rows into a list, where the edits stay until importClicked() has takeRows() write
 * them back by row key. Cancelling skips that step, so the caller's preview keeps its values.
 */
#include "admin/recognition/ui/frmimportpreview.h"

#include "platform/ui/listview.h"

#include <QMenuBar>
#include <QVBoxLayout>

namespace qv::admin {

FrmRecoImportPreview::FrmRecoImportPreview(RecoImportPreview& preview, QWidget* parent)
    : QDialog(parent), preview_(preview)
{
    setObjectName(QStringLiteral("frmListEditor"));
    setWindowTitle(QStringLiteral("Select Recognition Screens to Import"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    QMenu* process = bar->addMenu(QStringLiteral("&Process"));
    process->addAction(QStringLiteral("&Import"), this, &FrmRecoImportPreview::importClicked);
    process->addAction(QStringLiteral("&Cancel"), this, &QDialog::reject);
    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Rename"), this, [this] {
        if (ui::ListRow* row = list_->currentRow())
            list_->editItem(row, list_->currentColumn());
    });
    list_ = new ui::ListView(this);
    list_->setObjectName(QStringLiteral("lvList"));
    layout->addWidget(list_);
    resize(560, 360);
    // The list fills the window, which is not shown yet: half of the window each.
    const double half = width() * 15.0 / 2 - 30;
    // With the 560 pixel width set above, half is 560 * 15 / 2 - 30 = 4170 twips for either
    // column.
    list_->addColumn(QStringLiteral("Screen Name"), half, Qt::AlignLeft, QStringLiteral("id"));
    list_->addColumn(QStringLiteral("Map Name"), half, Qt::AlignLeft, QStringLiteral("mapfile"));
    list_->setCheckBoxes(true);
    for (const RecoImportRow& r : preview.rows) {
        ui::ListRow* row = list_->addRow(r.key, r.id, {r.mapName});
        if (!row)
            continue;
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        row->setChecked(r.checked);
        if (r.duplicate)
            row->setForeColor(QColor(255, 0, 0));
        // Set after the row colour, and for column 1 alone: a duplicate screen can still show
        // whether its map is new or matching.
        if (r.map == RecoImportRow::Map::New)
            row->setCellForeColor(1, QColor(0, 255, 50));
        else if (r.map == RecoImportRow::Map::Matching)
            row->setCellForeColor(1, QColor(255, 220, 0));
    }
    list_->clearSelectedRows();
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void FrmRecoImportPreview::takeRows()
{
    // Rows are matched by key, not by position; one the list did not take keeps its old values.
    for (RecoImportRow& r : preview_.rows) {
        const ui::ListRow* row = list_->row(r.key);
        if (!row)
            continue;
        r.checked = row->isChecked();
        r.id = row->text(0).trimmed();
        r.mapName = row->text(1).trimmed();
    }
}

void FrmRecoImportPreview::importClicked()
{
    // Must precede accept(): the caller reads the preview as soon as exec() returns.
    takeRows();
    accept();
}

bool ScreenReco_ShowImportPreview(RecoImportPreview& preview)
{
    // The window holds a reference to preview, so the edits are in the caller's object on return.
    FrmRecoImportPreview window(preview);
    return window.exec() == QDialog::Accepted;
}

} // namespace qv::admin
