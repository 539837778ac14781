#pragma once

#include "framework/unt_FrmFrmAncestor.h"
#include "pm/rules/MeterRules.h"

#include <QDate>
#include <memory>

class QLineEdit;
class TRColComboBox;
namespace Ui
{
class TFrmPMMetersMaintain;
}

// The meter editor: a threshold meter (a band and a task on each side of it) or an incremental meter
// (a PM every so many units, actual or scheduled, optionally also by date), with its extra tasks.
// TFrmPMMetersMaintain opens an existing meter; TFrmPMMetersMaintain_Add ("New PM by Meters") makes one
// and keeps its extra tasks in a list until the meter is saved.
class TFrmPMMetersMaintain : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    TFrmPMMetersMaintain(QWidget *parent, const QString &meterNo);
    ~TFrmPMMetersMaintain() override;

    bool isNew() const { return m_isNew; }

    void btnSaveClick();
    void btnSaveMultipleClick();
    void btnDeleteMultipleClick();
    // Leaving the sequence box: greater than 1 and than every sequence the meter has.
    bool edtMSeqExit();

protected:
    TFrmPMMetersMaintain(QWidget *parent, const QString &meterNo, bool isNew);

private:
    void loadMeter();
    void fillPickers();
    void setMeterType(int type, bool clear);
    void setPMKind(int kind);
    void timeBasedChanged(bool on);
    void recomputeDates();
    void targetStartExit();
    void incrementalChanged();
    void showExtraTasks();
    void refuseField(const QString &key, const QString &field);
    QWidget *widgetOf(const QString &field) const;
    PmMeters::MeterRecord record() const;
    int intervalDays() const;

    std::unique_ptr<Ui::TFrmPMMetersMaintain> ui;
    QString m_meterNo;
    bool m_isNew;
    int m_meterType = PmMeters::Incremental;
    int m_pmKind = PmMeters::ActualPM;
    bool m_openOrder = false;
    PmMeters::MeterRecord m_loaded;
    QDate m_targetStart;                       // as last accepted
    QVector<PmMeters::ExtraTask> m_extraTasks; // a new meter's, until it is saved
};

class TFrmPMMetersMaintain_Add : public TFrmPMMetersMaintain
{
    Q_OBJECT
public:
    explicit TFrmPMMetersMaintain_Add(QWidget *parent = nullptr);
};
