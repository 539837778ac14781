#pragma once

// The seat's language, chosen at login: 1 Chinese, 2 English. Sets the message and caption
// tables, Qt's own texts (OK, Cancel, file dialogs, calendars) and the default locale together,
// so no screen mixes the two languages.
namespace SeatLanguage
{
void apply(int language);
// Chinese captions need a CJK face: the desktop's font first, Noto Sans CJK SC behind it for the
// characters it lacks. Called once after the application is made.
void useCjkScreenFont();
} // namespace SeatLanguage
