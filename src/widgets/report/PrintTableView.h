#pragma once

#include <QString>
#include <memory>

class QTableView;
class Report;

// "Print what the grid shows": the visible columns of a table view, in their on-screen order and with their
// titles, over every row of its model (rows still to be fetched are fetched), as a landscape list with the
// report centre's header and page numbers.
// The view must outlive the report.
std::unique_ptr<Report> tableViewReport(QTableView *view, const QString &title);

// Builds that report and opens it in the preview.
void printTableView(QTableView *view, const QString &title);

// Makes the data grids' print command print through printTableView, their footers under the columns.
// Called once at start-up.
void installGridPrinting();
