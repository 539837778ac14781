#pragma once

#include "framework/unt_FrmFrmAncestor.h"

#include <memory>

class QTableView;
class QListWidget;
namespace Ui
{
class TFrmShowList;
}

// The column chooser: one ticked entry per visible column of a grid; "确定" remembers the choice in
// show.ini under the list's section.
class TFrmShowList : public TFrmFrmAncestor
{
    Q_OBJECT
public:
    explicit TFrmShowList(QWidget *parent = nullptr);
    ~TFrmShowList() override;

    void LoadColumns(QTableView *grid, const QString &section);
    QListWidget *checkList() const;
    const QString &section() const { return m_section; }

private:
    void BitBtn1Click();
    std::unique_ptr<Ui::TFrmShowList> ui;
    QString m_section;
};
