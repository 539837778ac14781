#pragma once

#include "data/Dataset.h"
#include "framework/Presenter.h"
#include "framework/unt_DataModule.h"
#include "framework/unt_ShowMessage.h"

// For tables that take no meaning-translating post-error event: the engine's own words in a plain
// box, and the row stays in editing for correction.
inline void attachPlainPostError(Dataset *D, QWidget *owner)
{
    D->setPostErrorHandler([owner](Dataset &, const DbError &e, Dataset::PostAction &action) {
        presenter().message(owner, e.text(),
                            ShowMessage ? ShowMessage->MessageText(QStringLiteral("MESSAGE_HINT"))
                                        : QString(),
                            QMessageBox::Critical);
        action = Dataset::PostAction::Abort;
    });
}
