#pragma once
// The plant status window of a strand program: a narrow tool window, one per strand, stacked
// on one screen at the configured positions.
#include <QWidget>

class StrandStation;

class TFoAnlagenstatus : public QWidget
{
    Q_OBJECT
public:
    explicit TFoAnlagenstatus(QWidget* parent = nullptr);
    ~TFoAnlagenstatus() override;

    // Window creation with the program's arguments; false when there is no strand
    // identifier, and the program ends without a word.
    bool FormCreate(const QStringList& arguments);
    StrandStation* Station() const { return station_; }
    QString CaptionText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();

    StrandStation* station_ = nullptr;
    bool closed_ = false;
};
