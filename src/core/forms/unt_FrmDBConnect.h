#pragma once

#include "data/Settings.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class Tdm;
namespace Ui
{
class TFrmDBConnect;
}

// Where the database is: a SQLite file or a PostgreSQL server. Runs before the caption service
// exists, so it carries its own Chinese and English captions (chosen by "lag" of connection.ini).
class TFrmDBConnect : public QDialog
{
    Q_OBJECT
public:
    enum Result { Connected = 1, Closed = 2 };

    explicit TFrmDBConnect(Tdm *module, QWidget *parent = nullptr);
    ~TFrmDBConnect() override;

    // The scrambled "pass" of connection.ini, set by the creator before showing the dialog.
    QString ScrambledPassword;

    QLineEdit *edtdbpath() const;
    // The SQLite file, or the server database when a server was chosen.
    QString databasePath() const;
    bool serverChosen() const;

    void reject() override; // Escape counts as Close

private:
    void FormCreate();
    void applyCaptions(bool chinese);
    void driverChanged();
    void BitBtn1Click();
    void btnConnectClick();
    void btnCloseClick();
    void btnNewDatabaseClick();
    Settings::Connection chosenSettings() const;
    QString text(const char *chinese, const char *english) const;

    std::unique_ptr<Ui::TFrmDBConnect> ui;
    Tdm *m_module;
    Settings::Connection m_initial;
    bool m_chinese = true;
};
