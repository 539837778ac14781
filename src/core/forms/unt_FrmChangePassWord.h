#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QLineEdit;
namespace Ui
{
class TFrmChangePassWord;
}

// Changes the signed-in user's password: the old one must be right and the new one typed twice.
class TFrmChangePassWord : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmChangePassWord(QWidget *parent = nullptr);
    ~TFrmChangePassWord() override;

    void BitBtn1Click();

private:
    bool refuse(const char *key, QLineEdit *focus);

    std::unique_ptr<Ui::TFrmChangePassWord> ui;
};
