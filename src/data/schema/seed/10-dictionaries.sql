-- Dictionaries of a new database, with the codes the program relies on. Every INSERT names its
-- columns; autonumber codes are given explicitly (the generated numbers continue after them).
-- Statements are separated by a line holding only ";".

-- Work status. 1 new or re-opened, 2 closed, 3 cancelled, 4 waiting for parts, 5 waiting for
-- approval, 7 in progress (actual dates editable), 8 request converted into a work order;
-- 6 is an ordinary open status.
INSERT INTO dict_workstatus (WorkStatusID, WorkStatus) VALUES
  (1, 'New'),
  (2, 'Closed'),
  (3, 'Cancelled'),
  (4, 'Waiting for Parts'),
  (5, 'Waiting for Approval'),
  (6, 'On Hold'),
  (7, 'In Progress'),
  (8, 'Converted to Work Order')
;
-- Work type. 3 is the type of a new work order; 2 (generated from a schedule or meter) and
-- 7 (raised by hand) are the preventive types.
INSERT INTO dict_worktype (WorkTypeID, WorkTypeDescription) VALUES
  (1, 'Breakdown'),
  (2, 'Preventive'),
  (3, 'Corrective'),
  (4, 'Inspection'),
  (5, 'Improvement'),
  (6, 'Safety'),
  (7, 'Preventive (Planned)')
;
-- Priority 1 is the priority of a new work order or request.
INSERT INTO dict_workpriority (WorkPriorityID, WorkPriority) VALUES
  (1, 'Normal'),
  (2, 'High'),
  (3, 'Urgent'),
  (4, 'Low')
;
INSERT INTO dict_worktrade (WorkTradeID, WorkTrade) VALUES
  (1, 'Mechanical'),
  (2, 'Electrical'),
  (3, 'Instrumentation'),
  (4, 'Civil'),
  (5, 'HVAC'),
  (6, 'General')
;
-- Employee categories: "1" technician, "2" requester (the employee list filters by position).
INSERT INTO dict_category (categoryNo, categoryDesc) VALUES
  ('1', 'Technician'),
  ('2', 'Requester')
;
-- Warranty / contract kinds: 1 and 2 are active cover (expiry not before today), 3 is cover that
-- has run out (expiry not after today).
INSERT INTO dict_warrantycontract (Warranty_contractID, Warranty_contract) VALUES
  (1, 'Warranty'),
  (2, 'Service Contract'),
  (3, 'Expired Warranty / Contract')
;
-- Asset status 1 is in service; moving an asset to 2 or above warns about its schedules and
-- open work orders.
INSERT INTO dict_assetstatus (AssetStatusID, AssetStatusDesc) VALUES
  (1, 'In Service'),
  (2, 'Out of Service'),
  (3, 'Under Repair'),
  (4, 'Standby'),
  (5, 'Disposed')
;
INSERT INTO wo_rating (Rate, Description) VALUES
  ('1', 'Poor'),
  ('2', 'Fair'),
  ('3', 'Good'),
  ('4', 'Very Good'),
  ('5', 'Excellent')
;
INSERT INTO dict_stocksatus (StockStatus, Description) VALUES
  ('A', 'Active'),
  ('I', 'Inactive')
;
INSERT INTO dict_yesno (Num, Description) VALUES
  (-1, 'Yes'),
  (0, 'No')
;
-- Units of PM intervals with their length in days. The PM calendar names the intervals 7, 28,
-- 84, 168 and 336 days W, M, Q, H and Y, so a month is four weeks here.
INSERT INTO dict_frequencyunit (Days, Name) VALUES
  (1, 'Day'),
  (7, 'Week'),
  (28, 'Month'),
  (84, 'Quarter'),
  (168, 'Half Year'),
  (336, 'Year')
;
INSERT INTO dict_week_lag (WeekID, WeekName) VALUES
  (0, 'First'),
  (1, 'Second'),
  (2, 'Third'),
  (3, 'Fourth'),
  (4, 'Last')
;
INSERT INTO dict_day_lag (DayID, DayName) VALUES
  (1, 'Monday'),
  (2, 'Tuesday'),
  (3, 'Wednesday'),
  (4, 'Thursday'),
  (5, 'Friday'),
  (6, 'Saturday'),
  (7, 'Sunday')
;
INSERT INTO dict_month_lag (MonthID, MonthName) VALUES
  (1, 'January'),
  (2, 'February'),
  (3, 'March'),
  (4, 'April'),
  (5, 'May'),
  (6, 'June'),
  (7, 'July'),
  (8, 'August'),
  (9, 'September'),
  (10, 'October'),
  (11, 'November'),
  (12, 'December')
;
-- Calendar colour of each work status as a 0x00BBGGRR number; yellow (65535) is kept for
-- planned occurrences that have no work order yet.
INSERT INTO pm_tblWOStatusLegend (WOStatusID, Color) VALUES
  (1, 16748574),
  (2, 5737262),
  (3, 11119017),
  (4, 36095),
  (5, 13850042),
  (6, 6053069),
  (7, 13749760),
  (8, 12632256)
;
INSERT INTO dict_payterms (PayID, PaymentDescription) VALUES
  (1, 'Cash on Delivery'),
  (2, 'Net 30 Days'),
  (3, 'Net 60 Days'),
  (4, 'Payment in Advance')
;
INSERT INTO dict_criticality (Criticality) VALUES
  ('Critical'),
  ('High'),
  ('Medium'),
  ('Low')
;
