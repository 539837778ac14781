#pragma once

#include "data/DbError.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"
#include "purchasing/rules/PurchaseOrderRules.h"

#include <QHash>

// The order words another language's seats wrote, mapped to this seat's words; empty when they
// cannot be read (the stored words are then shown as they are).
inline QHash<QString, QString> seatStatusWords()
{
    try {
        return PurchaseOrderRules::StatusTexts::shownIn(dm->adocon,
                                                        ShowMessage ? ShowMessage->language() : 1);
    } catch (const DbError &) {
        return {};
    }
}
