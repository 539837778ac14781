#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

namespace Ui
{
class TFrmLogin;
}

// The door into the program: an employee number and password that match a row of base_employees
// make that employee the current user. Also run again by "Log out" over the hidden main form.
class TFrmLogin : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    // The dialog's result.
    enum Result { LoggedIn = 1, Abandoned = 2 };

    explicit TFrmLogin(QWidget *parent = nullptr);
    ~TFrmLogin() override;

    // Escape and the window's close count as "Exit".
    void reject() override;

    // Sets the message and caption services to the chosen language and re-captions the dialog.
    void cmbLanguageChange();
    void BitBtn1Click();

protected:
    void FormShow() override;
    // Enter in the password box logs in, where elsewhere it moves to the next box.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void refuse();

    std::unique_ptr<Ui::TFrmLogin> ui;
};
