#pragma once

#include <QString>
#include <memory>

class Report;

// The printed work-request sheet "qrPrintWR": one A4 page with the company name, the request's
// numbers, status, dates, asset, location, codes and requester, and the problem and cancel reason cut
// into at most three lines each. Labels are captioned under `formName` in the user's language.
namespace WorkRequestReport
{
std::unique_ptr<Report> build(const QString &requestNo, const QString &formName);
}
