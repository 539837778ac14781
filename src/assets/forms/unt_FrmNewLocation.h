#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmNewLocation;
}

// "Location Maintain": a location with its department, criticality and notes, and for a stored location
// its work orders, assets and employees. Opened with a location number, or "-1" for a new one.
class TFrmNewLocation : public TFrmFrmAncestor
{
    Q_OBJECT
    // The stored location the form shows (or the last one it saved).
    Q_PROPERTY(QString SavedLocationNo READ savedLocationNo)
public:
    explicit TFrmNewLocation(QWidget *parent = nullptr, const QString &key = QStringLiteral("-1"));
    ~TFrmNewLocation() override;

    void OpenLocation(const QString &key);
    Dataset *dataset() const { return adoLocation; }
    bool isMaintainTwin() const { return m_maintainTwin; }
    QString savedLocationNo() const;

    void btnSaveClick();
    void btnDeleteClick();

protected:
    TFrmNewLocation(QWidget *parent, const QString &key, bool maintainTwin);

private:
    void init(const QString &key);
    QString locationNo() const;
    void loadTabs();

    std::unique_ptr<Ui::TFrmNewLocation> ui;
    Dataset *adoLocation = nullptr;
    bool m_maintainTwin = false;
    bool m_isNew = true;
    QString m_lastSaved;
};

// The same form opened from the location list: after saving it shows the saved location again.
class TFrmNewLocation_Maintain : public TFrmNewLocation
{
    Q_OBJECT
public:
    explicit TFrmNewLocation_Maintain(QWidget *parent = nullptr, const QString &key = QStringLiteral("-1"));
};
