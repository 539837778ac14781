#pragma once

#include "data/SqlStatement.h"

#include <QString>
#include <functional>

class TRColComboBox;

// A key box over a list too long to load whole (parts, assets): the user types a key, which is checked
// against its table, or asks for a short list of matches. A filter box also offers the all-entry (the
// text of MESSAGE_ALL), which stands for "any".
namespace KeyChoice
{

// Fills the box with the all-entry (when `withAll`) and the rows of `matches`, keeps what was typed,
// and opens the list. Database errors are shown by the query and leave the box as it was.
void offer(TRColComboBox *box, const SqlStatement &matches, bool withAll);
// Puts only the all-entry in the box and shows it.
void startOnAll(TRColComboBox *box);

enum class Chosen { All, Key, None };
// What the box names: the all-entry (only when `withAll`), the key of an existing row (`lookup` gives
// the statement whose first column is the stored key, or no row), or nothing (an empty box, or text
// no row has). Throws DbError.
Chosen chosen(TRColComboBox *box, const std::function<SqlStatement(const QString &)> &lookup, bool withAll,
              QString *key);

} // namespace KeyChoice
