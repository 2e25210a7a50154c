#pragma once
// The report datasets by user name with their fields, and the report variables by category;
// an entry drags as its bracketed expression ([PrintAuftrag."MESSNR"], [KELMEVAL.IMax]).
#include <QTreeWidget>

class ReportContext;

class DataTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit DataTree(QWidget* parent = nullptr);
    void fill(ReportContext& context);
    static QString expressionOf(const QTreeWidgetItem* item);

signals:
    void insertRequested(const QString& expression);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};
