#pragma once

#include "unt_FrmFrmAncestor.h"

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

    // Blanks cannot be part of a password: typed or pasted ones are dropped.
    static void dropSpaces(QLineEdit *edit);

private:
    bool refuse(const char *key, QLineEdit *focus);

    std::unique_ptr<Ui::TFrmChangePassWord> ui;
};
