#pragma once

// The seat's language, chosen at login: 1 Chinese, 2 English. Sets the message and caption
// tables, Qt's own texts (OK, Cancel, file dialogs, calendars) and the default locale together,
// so no screen mixes the two languages.
namespace SeatLanguage
{
void apply(int language);
} // namespace SeatLanguage
