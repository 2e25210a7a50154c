/*
 * Fills a drag-only tree with a "Datensätze" branch, which lists each dataset of a ReportContext
 * by user name with its field names, and a "Variablen" branch of variables grouped by category.
 * Each leaf stores its bracketed expression under a custom item role. A double-click emits
 * insertRequested with that expression, and a drag carries it as plain text. fill clears the tree
 * and rebuilds it, so it is called again whenever the context changes.
 */
#include "datatree.h"

#include "reportcontext.h"

#include <QMimeData>

namespace
{
// Role holding a leaf's expression. Branch and category nodes leave it unset, so expressionOf
// returns an empty string for them.
constexpr int ExpressionRole = Qt::UserRole + 1;
}

DataTree::DataTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderLabel(QStringLiteral("Daten"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString e = expressionOf(item);
        // Branch, dataset and category nodes carry no expression, so double-clicking them emits
        // nothing.
        if (!e.isEmpty())
            emit insertRequested(e);
    });
}

QString DataTree::expressionOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, ExpressionRole).toString() : QString();
}

void DataTree::fill(ReportContext& context)
{
    clear();
    auto* datasets = new QTreeWidgetItem(this, {QStringLiteral("Datensätze")});
    for (const auto& ds : context.datasets()) {
        auto* node = new QTreeWidgetItem(datasets, {ds->userName()});
        for (const QString& field : ds->fieldNames()) {
            auto* f = new QTreeWidgetItem(node, {field});
            // The field name is quoted: dataset "PrintAuftrag" with field "MESSNR" gives
            // [PrintAuftrag."MESSNR"].
            f->setData(0, ExpressionRole, QStringLiteral("[%1.\"%2\"]").arg(ds->userName(), field));
        }
    }
    auto* variables = new QTreeWidgetItem(this, {QStringLiteral("Variablen")});
    QTreeWidgetItem* category = nullptr;
    for (const auto& v : context.variables()) {
        // A leading space marks a category header. Variables that follow it go under it until the
        // next header, and those before any header go straight under "Variablen".
        if (v.name.startsWith(' ')) {
            category = new QTreeWidgetItem(variables, {v.name.trimmed()});
            continue;
        }
        auto* item =
            new QTreeWidgetItem(category ? category : variables, {v.name.section('.', 1), v.value});
        item->setData(0, ExpressionRole, QStringLiteral("[%1]").arg(v.name));
        item->setToolTip(0, v.name + " = " + v.value);
    }
    datasets->setExpanded(true);
    variables->setExpanded(true);
}

QStringList DataTree::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* DataTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    auto* data = new QMimeData;
    // Only the first dragged item's expression is carried.
    data->setText(items.isEmpty() ? QString() : expressionOf(items.first()));
    return data;
}
