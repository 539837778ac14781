-- The saved queries, as views with the same names and columns. Portable SQL only:
-- CASE WHEN and COALESCE, || for concatenation, karv_now() for today, karv_days_between(a, b)
-- for whole days from the day of a to the day of b.
-- Statements are separated by a line holding only ";". A view comes after the views it reads.
--
-- Totals per part or per work order are correlated subqueries over the parent row rather than
-- GROUP BY views: a grouped view is computed whole before a key can narrow it (SQLite cannot push
-- a condition into it), while a correlated total reads only the rows of the parts or orders asked
-- for, through the covering indexes of the movement tables.
--
-- Purchasing status columns hold message texts in the language of the day they were written;
-- a row counts as received (or cancelled) under either language's word.

-- ---------------------------------------------------------------- stock
CREATE VIEW TotalReceive AS
SELECT sc.StockNo,
       (SELECT SUM(r.QtyRec) FROM wo_receive r WHERE r.Stockcode = sc.StockNo) AS Totalrec
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM wo_receive r WHERE r.Stockcode = sc.StockNo)
;
CREATE VIEW TotalIssue AS
SELECT sc.StockNo,
       (SELECT SUM(i.QtyIssue) FROM wo_issue i WHERE i.StockNo = sc.StockNo) AS Totalissue
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM wo_issue i WHERE i.StockNo = sc.StockNo)
;
CREATE VIEW TotalReturn AS
SELECT sc.StockNo,
       (SELECT SUM(r.Qty) FROM wo_return r WHERE r.StockNo = sc.StockNo) AS Totalret
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM wo_return r WHERE r.StockNo = sc.StockNo)
;
CREATE VIEW TotalAdj AS
SELECT sc.StockNo,
       (SELECT SUM(a.QtyAdj) FROM wo_adjustment a WHERE a.StockNo = sc.StockNo) AS Totaladj
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM wo_adjustment a WHERE a.StockNo = sc.StockNo)
;
-- One row per part: the four movement totals (0 without movements), the balance
-- receipts + returns + adjustments - issues, the average price, and the shortfall below the
-- reorder level.
CREATE VIEW StockbalanceQuery AS
SELECT sc.StockNo, sc.StockDescription, sc.UOM, sc.Minimun, sc.MinLevel, sc.MaxLevel, sc.AttrGroup,
       sc.Location, sc.Status, sc.AvgPrice AS Price,
       COALESCE((SELECT SUM(r.QtyRec) FROM wo_receive r WHERE r.Stockcode = sc.StockNo), 0) AS totrec,
       COALESCE((SELECT SUM(i.QtyIssue) FROM wo_issue i WHERE i.StockNo = sc.StockNo), 0) AS totissue,
       COALESCE((SELECT SUM(t.Qty) FROM wo_return t WHERE t.StockNo = sc.StockNo), 0) AS totret,
       COALESCE((SELECT SUM(a.QtyAdj) FROM wo_adjustment a WHERE a.StockNo = sc.StockNo), 0) AS totadj,
       COALESCE((SELECT SUM(r.QtyRec) FROM wo_receive r WHERE r.Stockcode = sc.StockNo), 0)
           + COALESCE((SELECT SUM(t.Qty) FROM wo_return t WHERE t.StockNo = sc.StockNo), 0)
           + COALESCE((SELECT SUM(a.QtyAdj) FROM wo_adjustment a WHERE a.StockNo = sc.StockNo), 0)
           - COALESCE((SELECT SUM(i.QtyIssue) FROM wo_issue i WHERE i.StockNo = sc.StockNo), 0) AS Balance,
       CASE WHEN COALESCE(sc.Minimun, 0)
                     - (COALESCE((SELECT SUM(r.QtyRec) FROM wo_receive r WHERE r.Stockcode = sc.StockNo), 0)
                        + COALESCE((SELECT SUM(t.Qty) FROM wo_return t WHERE t.StockNo = sc.StockNo), 0)
                        + COALESCE((SELECT SUM(a.QtyAdj) FROM wo_adjustment a WHERE a.StockNo = sc.StockNo), 0)
                        - COALESCE((SELECT SUM(i.QtyIssue) FROM wo_issue i WHERE i.StockNo = sc.StockNo), 0)) > 0
            THEN COALESCE(sc.Minimun, 0)
                     - (COALESCE((SELECT SUM(r.QtyRec) FROM wo_receive r WHERE r.Stockcode = sc.StockNo), 0)
                        + COALESCE((SELECT SUM(t.Qty) FROM wo_return t WHERE t.StockNo = sc.StockNo), 0)
                        + COALESCE((SELECT SUM(a.QtyAdj) FROM wo_adjustment a WHERE a.StockNo = sc.StockNo), 0)
                        - COALESCE((SELECT SUM(i.QtyIssue) FROM wo_issue i WHERE i.StockNo = sc.StockNo), 0))
            ELSE 0 END AS Shortfall
FROM base_stockcode sc
;
CREATE VIEW LogSheetQry AS
SELECT sc.StockNo, sc.StockDescription, sc.UOM, sc.AttrGroup, sc.Location, sc.Status
FROM base_stockcode sc
;
-- Every stock movement with its cost. TransType: 1 receipt, 2 return, 3 issue, 4 adjustment;
-- Price1 is the unit price of the movement. Asset columns come from the work order of an issue or
-- a return.
CREATE VIEW AllInventoryDescription AS
SELECT r.Stockcode AS StockNo, sc.StockDescription, r.QtyRec AS Quantity, r.Date AS TransDate,
       r.Price1 AS Price1, r.QtyRec * r.Price1 AS TtlCost, 1 AS TransType, NULL AS AssetNo,
       NULL AS AssetDescription, sc.AttrGroup, NULL AS AssetCategory, NULL AS WONo, NULL AS Dept,
       r.PONo AS PONo
FROM wo_receive r
LEFT JOIN base_stockcode sc ON sc.StockNo = r.Stockcode
UNION ALL
SELECT t.StockNo, sc.StockDescription, t.Qty, t.Date, t.RetPrice, t.Qty * t.RetPrice, 2, w.AssetNo,
       a.AssetDescription, sc.AttrGroup, ac.AssetCategory, t.WONo, t.Dept, NULL
FROM wo_return t
LEFT JOIN base_stockcode sc ON sc.StockNo = t.StockNo
LEFT JOIN base_workorders w ON w.WorkorderNo = t.WONo
LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo
LEFT JOIN dict_assetcategories ac ON ac.AssetCatCode = a.AssetCatCode
UNION ALL
SELECT i.StockNo, sc.StockDescription, i.QtyIssue, i.DateIssue, i.Price3, i.QtyIssue * i.Price3, 3, w.AssetNo,
       a.AssetDescription, sc.AttrGroup, ac.AssetCategory, i.WONo, i.Dept, NULL
FROM wo_issue i
LEFT JOIN base_stockcode sc ON sc.StockNo = i.StockNo
LEFT JOIN base_workorders w ON w.WorkorderNo = i.WONo
LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo
LEFT JOIN dict_assetcategories ac ON ac.AssetCatCode = a.AssetCatCode
UNION ALL
SELECT j.StockNo, sc.StockDescription, j.QtyAdj, j.Date, j.Price4, j.QtyAdj * j.Price4, 4, NULL, NULL,
       sc.AttrGroup, NULL, NULL, NULL, NULL
FROM wo_adjustment j
LEFT JOIN base_stockcode sc ON sc.StockNo = j.StockNo
;
-- ---------------------------------------------------------------- purchasing
-- Per stock-part order line with receipts or cancellations: ReceivedQty, CancelledQty (as a
-- positive number) and SumOfQty, the two together: a line is settled, no longer on order, once
-- SumOfQty reaches the ordered quantity.
CREATE VIEW POItemReceived AS
SELECT l.POId AS POItemId, l.PONo, l.PartNo,
       COALESCE((SELECT SUM(t.Qty) FROM dict_trans t
                 WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0 AND t.PODR = 0
                   AND (t.Status IN ('Received', '已收货')
                        OR t.Status IN (SELECT m.engCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_RECEIVED')
                        OR t.Status IN (SELECT m.chnCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_RECEIVED'))), 0) AS ReceivedQty,
       COALESCE((SELECT -SUM(t.Qty) FROM dict_trans t
                 WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0 AND t.PODR = 0
                   AND (t.Status IN ('Cancelled', '已取消')
                        OR t.Status IN (SELECT m.engCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_CANCELLED')
                        OR t.Status IN (SELECT m.chnCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_CANCELLED'))), 0) AS CancelledQty,
       COALESCE((SELECT SUM(t.Qty) FROM dict_trans t
                 WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0 AND t.PODR = 0
                   AND (t.Status IN ('Received', '已收货')
                        OR t.Status IN (SELECT m.engCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_RECEIVED')
                        OR t.Status IN (SELECT m.chnCaption FROM sys_multiMessage m
                                        WHERE m.MsgNO = 'MESSAGE_PURCHASE_RECEIVED'))), 0)
           + COALESCE((SELECT -SUM(t.Qty) FROM dict_trans t
                       WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0 AND t.PODR = 0
                         AND (t.Status IN ('Cancelled', '已取消')
                              OR t.Status IN (SELECT m.engCaption FROM sys_multiMessage m
                                              WHERE m.MsgNO = 'MESSAGE_PURCHASE_CANCELLED')
                              OR t.Status IN (SELECT m.chnCaption FROM sys_multiMessage m
                                              WHERE m.MsgNO = 'MESSAGE_PURCHASE_CANCELLED'))), 0) AS SumOfQty
FROM po_POInv l
WHERE EXISTS (SELECT 1 FROM dict_trans t
              WHERE t.PONO = l.PONo AND t.POItemId = l.POId AND t.DirectOrPart = 0 AND t.PODR = 0)
;
-- Stock-part lines of orders that were not cancelled, with Balance = ordered - received - cancelled.
CREATE VIEW PartNoWithPendingPO AS
SELECT l.PartNo, l.PONo AS PoNo, l.POId, l.Qty,
       l.Qty - COALESCE((SELECT p.SumOfQty FROM POItemReceived p WHERE p.POItemId = l.POId), 0) AS Balance,
       l.UnitPrice, l.TotalPrice, o.OrderDate, o.DStatus
FROM po_POInv l
INNER JOIN wo_PurchaseOrder o ON o.PONo = l.PONo
WHERE o.CancelBy IS NULL
;
-- Parts with an order line still open.
CREATE VIEW PartNoWithBalance AS
SELECT sc.StockNo AS PartNo
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM PartNoWithPendingPO p WHERE p.PartNo = sc.StockNo AND p.Balance > 0)
;
-- Quantity on order (ordered and not yet received) per part.
CREATE VIEW PartNoOrderedQty AS
SELECT sc.StockNo AS PartNo,
       (SELECT SUM(p.Balance) FROM PartNoWithPendingPO p WHERE p.PartNo = sc.StockNo AND p.Balance > 0)
           AS SumOfBalance
FROM base_stockcode sc
WHERE EXISTS (SELECT 1 FROM PartNoWithPendingPO p WHERE p.PartNo = sc.StockNo AND p.Balance > 0)
;
-- Authorised orders that were not cancelled: the orders that goods can be received against.
-- Date is the authorisation date.
CREATE VIEW ReceivePOList AS
SELECT o.PONo, o.GRNNo, o.MasterPRNo, o.Date, o.Supplier AS SupplierCode, o.TotalAmt AS TotalAmount,
       o.DStatus, o.OrderDate, o.OrderStatus
FROM wo_PurchaseOrder o
WHERE o.Authorise = -1 AND o.CancelBy IS NULL
;
-- Order lines of both kinds (POType 0 stock part, -1 direct), with the lines of the purchase
-- request an order was made from (PODR -1). POId of a request line is its POReqId, so match
-- on PONo as well.
CREATE VIEW GRNUnion AS
SELECT l.POId, 0 AS POType, l.PartNo, l.PartDesc AS Descr, l.PONo, 0 AS PODR
FROM po_POInv l
UNION ALL
SELECT d.POId, -1, NULL, d.DirectDesc, d.POno, 0
FROM po_PODirect d
UNION ALL
SELECT ri.POReqId, 0, ri.PartNo, ri.PartDesc, o.PONo, -1
FROM po_PORequestInv ri
INNER JOIN wo_PurchaseOrder o ON o.MasterPRNo = ri.POReqNo
UNION ALL
SELECT rd.POReqId, -1, NULL, rd.DirectDesc, o.PONo, -1
FROM po_PORequestDirect rd
INNER JOIN wo_PurchaseOrder o ON o.MasterPRNo = rd.POReqNo
;
-- The purchase-order print header: the order with the names of the ordering and requesting
-- employees, the supplier's contact data and the payment terms.
CREATE VIEW PODMain AS
SELECT o.PONo, ob.FirstName, rb.FirstName AS ReqByName, s.SupplierName, s.ContactName, s.ContactTitle,
       s.Address AS SupplierAddress, s.PhoneNumber, s.FaxNumber, pt.PaymentDescription, cc.CostCenterName,
       o.MasterPRNo, o.Status, o.Date, o.Time, o.Authby, o.OrderBy, o.ReqBy, o.Supplier, o.CostCenter,
       o.DCharges, o.TotalAmt, o.OrderDate, o.ExpDate, o.OrderStatus, o.DStatus, o.PayTerms, o.Notes,
       o.Authorise, o.DelTo, o.InvTo, o.POPD, o.CancelBy, o.CancelDate, o.GRNNo
FROM wo_PurchaseOrder o
LEFT JOIN base_employees ob ON ob.EmployeeNO = o.OrderBy
LEFT JOIN base_employees rb ON rb.EmployeeNO = o.ReqBy
LEFT JOIN dict_suppliers s ON s.SupplierNo = o.Supplier
LEFT JOIN dict_payterms pt ON pt.PayID = o.PayTerms
LEFT JOIN dict_costcenter cc ON cc.CostCenterNo = o.CostCenter
;
-- ---------------------------------------------------------------- work-order costs
-- Parts and direct purchases charged to a work order: one row per part issued to the order
-- (TransType "I"; quantities and cost summed over its issues, Price3 their average price) and
-- one per direct charge (TransType "D"). Returns are not subtracted here.
CREATE VIEW WOIssueAndDirect AS
SELECT i.StockNo AS SNo, sc.StockDescription AS TransDesc,
       (SELECT SUM(x.QtyIssue) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo) AS Quantity,
       (SELECT MAX(x.DateIssue) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo) AS TransDate,
       (SELECT SUM(x.QtyIssue * x.Price3) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo)
           AS TtlCost,
       'I' AS TransType, i.WONo AS WoNo,
       CASE WHEN (SELECT SUM(x.QtyIssue) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo) <> 0
            THEN (SELECT SUM(x.QtyIssue * x.Price3) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo)
                 / (SELECT SUM(x.QtyIssue) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo)
            ELSE i.Price3 END AS Price3,
       sc.UOM AS UnitMeasure
FROM wo_issue i
LEFT JOIN base_stockcode sc ON sc.StockNo = i.StockNo
WHERE i.WONo IS NOT NULL
  AND i.IssueID = (SELECT MIN(x.IssueID) FROM wo_issue x WHERE x.WONo = i.WONo AND x.StockNo = i.StockNo)
UNION ALL
SELECT NULL, d.StockDesc, d.Qty, d.Date, d.Qty * d.Price, 'D', d.WONo, d.Price, NULL
FROM wo_Direct d
WHERE d.WONo IS NOT NULL
;
-- Labour cost and hours per work order with labour.
CREATE VIEW TotalManHoursWO AS
SELECT w.WorkorderNo,
       (SELECT SUM(l.TotCost) FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo) AS SumOfTotCost,
       (SELECT SUM(l.TotHour) FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo) AS SumOfTotHour
FROM base_workorders w
WHERE EXISTS (SELECT 1 FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo)
;
CREATE VIEW TotalManHoursWorkOrder AS
SELECT w.WorkorderNo,
       (SELECT SUM(l.TotHour) FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo) AS SumOfTotHour,
       (SELECT SUM(l.TotCost) FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo) AS SumOfTotCost
FROM base_workorders w
WHERE EXISTS (SELECT 1 FROM base_workorderlabor l WHERE l.WorkorderNo = w.WorkorderNo)
;
-- Part cost per work order: its issues less its returns, each at its own price.
CREATE VIEW TotalPartCostWO AS
SELECT w.WorkorderNo AS WoNo,
       COALESCE((SELECT SUM(i.QtyIssue * i.Price3) FROM wo_issue i WHERE i.WONo = w.WorkorderNo), 0) AS IssueCost,
       COALESCE((SELECT SUM(r.Qty * r.RetPrice) FROM wo_return r WHERE r.WONo = w.WorkorderNo), 0) AS ReturnCost,
       COALESCE((SELECT SUM(i.QtyIssue * i.Price3) FROM wo_issue i WHERE i.WONo = w.WorkorderNo), 0)
           - COALESCE((SELECT SUM(r.Qty * r.RetPrice) FROM wo_return r WHERE r.WONo = w.WorkorderNo), 0) AS PartCost
FROM base_workorders w
WHERE EXISTS (SELECT 1 FROM wo_issue i WHERE i.WONo = w.WorkorderNo)
   OR EXISTS (SELECT 1 FROM wo_return r WHERE r.WONo = w.WorkorderNo)
;
CREATE VIEW TotalDirectCostWO AS
SELECT w.WorkorderNo AS WoNo,
       (SELECT SUM(d.Qty * d.Price) FROM wo_Direct d WHERE d.WONo = w.WorkorderNo) AS SumOfTtlCost
FROM base_workorders w
WHERE EXISTS (SELECT 1 FROM wo_Direct d WHERE d.WONo = w.WorkorderNo)
;
-- ---------------------------------------------------------------- work orders
-- The printed work order, one row per order. Recievedby is the creator, Requester the requester;
-- NotesToTech is the asset's note, NotetoTech the location's.
CREATE VIEW WOprintQry1New AS
SELECT w.WorkorderNo, ws.WorkStatus, tr.WorkTrade, wt.WorkTypeDescription, wp.WorkPriority,
       cr.FirstName AS Recievedby, w.DateReceived, w.DateRequired, w.PMTarStartDate, w.PMTarCompDate,
       rq.FirstName AS Requester, rq.WorkPhone, rq.HandPhone, rq.Fax, rq.Email, w.AssetNo, a.AssetDescription,
       w.TaskNo, ck.CheckListName, w.PMNo, w.LocationNo, l.LocationDescription, w.ProblemDescription,
       a.NotesToTech, l.NotetoTech, w.FailureCauseCode, fc.FailureCauseDescription, w.CauseDescription,
       w.ActionTaken, w.PreventionTaken, w.SafetyNo, si.Safety_Ins, w.SafetyDesc, w.JobPlanNo,
       jp.Job_Plan_Name, w.JobPlanDesc, w.ActDateStart, w.ActDateEnd, w.EstDateStart, w.EstDateEnd,
       w.WorkStatus AS WorkStatusID, w.WorkType AS WorkTypeID, w.WOTrade AS WorkTradeID,
       w.WorkPriority AS WorkPriorityID, w.RequestorNo, w.EmployeeNo
FROM base_workorders w
LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus
LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade
LEFT JOIN dict_worktype wt ON wt.WorkTypeID = w.WorkType
LEFT JOIN dict_workpriority wp ON wp.WorkPriorityID = w.WorkPriority
LEFT JOIN base_employees cr ON cr.EmployeeNO = w.EmployeeNo
LEFT JOIN base_employees rq ON rq.EmployeeNO = w.RequestorNo
LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo
LEFT JOIN dict_location l ON l.LocationNo = w.LocationNo
LEFT JOIN pm_PMChecklist ck ON ck.ChecklistNo = w.TaskNo
LEFT JOIN dict_failurecause fc ON fc.FailureCauseCode = w.FailureCauseCode
LEFT JOIN dict_safetyins si ON si.Safety_Ins_No = w.SafetyNo
LEFT JOIN dict_jobplan jp ON jp.Job_Plan_No = w.JobPlanNo
;
-- Open work orders (status neither 2 nor 3) with their age in days since the day received.
CREATE VIEW WorkorderAgingList AS
SELECT w.WorkorderNo, w.DateReceived, karv_days_between(w.DateReceived, karv_now()) AS AgingDays,
       w.WorkType AS WorkTypeid, w.WOTrade AS WorkTradeID, w.WorkPriority AS WorkPriorityID,
       w.WorkStatus AS WorkStatusID, ws.WorkStatus, wt.WorkTypeDescription, tr.WorkTrade, wp.WorkPriority,
       w.ProblemDescription, w.AssetNo, a.AssetDescription, w.LocationNo, l.LocationDescription,
       w.RequestorNo, rq.FirstName AS Requester, w.EstDateStart, w.DateRequired
FROM base_workorders w
LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus
LEFT JOIN dict_worktype wt ON wt.WorkTypeID = w.WorkType
LEFT JOIN dict_worktrade tr ON tr.WorkTradeID = w.WOTrade
LEFT JOIN dict_workpriority wp ON wp.WorkPriorityID = w.WorkPriority
LEFT JOIN base_assets a ON a.AssetNumber = w.AssetNo
LEFT JOIN dict_location l ON l.LocationNo = w.LocationNo
LEFT JOIN base_employees rq ON rq.EmployeeNO = w.RequestorNo
WHERE w.WorkStatus NOT IN (2, 3)
;
-- Status of every work order that is not preventive (types 2 and 7), by the day received.
CREATE VIEW WorkOrderStatusChart AS
SELECT w.WorkorderNo, w.DateReceived, w.WorkStatus AS WorkStatusID, ws.WorkStatus, w.WorkType AS WorkTypeID
FROM base_workorders w
LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus
WHERE w.WorkType IS NULL OR w.WorkType NOT IN (2, 7)
;
-- Status of every preventive work order, by its PM target start.
CREATE VIEW PMWorkOrderStatusChart AS
SELECT w.WorkorderNo, w.PMTarStartDate, w.WorkStatus AS WorkStatusID, ws.WorkStatus, w.WorkType AS WorkTypeID
FROM base_workorders w
LEFT JOIN dict_workstatus ws ON ws.WorkStatusID = w.WorkStatus
WHERE w.WorkType IN (2, 7)
;
-- PM compliance: closed generated PM work orders (type 2); result "Y" when the work ended on or
-- before the day of its target completion (pm2), else "N".
CREATE VIEW WOCompSch AS
SELECT w.WorkorderNo, w.PMNo, w.TaskNo, w.PMTarCompDate AS pm2, w.ActDateEnd,
       CASE WHEN karv_days_between(w.ActDateEnd, w.PMTarCompDate) >= 0 THEN 'Y' ELSE 'N' END AS result
FROM base_workorders w
WHERE w.WorkType = 2 AND w.WorkStatus = 2 AND w.PMTarCompDate IS NOT NULL
;
-- ---------------------------------------------------------------- preventive maintenance
-- Active time-based meters whose target start has come (today or earlier); an actual-PM meter also
-- waits for the completion of its last order.
CREATE VIEW PmMetersToGenerate AS
SELECT m.MeterNo, m.MeterDescription, m.LastPMreading, m.IncPMDue, m.AssetNo, m.MeterType, m.PMType,
       m.IncFreq, m.PMIncTaskNo, m.PMWOTrade, m.Units, m.FreqUnits, m.Frequency, m.PeriodDays,
       m.TargetStartDate, m.TargetCompDate, m.NextDate, m.PMCounter, m.ActCompPMReading
FROM pm_PMMeters m
WHERE m.TimeBased = -1 AND m.PMActive = -1 AND karv_days_between(m.TargetStartDate, karv_now()) >= 0
  AND NOT (COALESCE(m.PMType, 0) = 1 AND UPPER(COALESCE(m.ActCompPMReading, '')) <> 'YES')
;
-- Meter readings with the meter's own description and unit.
CREATE VIEW MeterRunHours AS
SELECT r.MeterNo, m.MeterDescription, r.Reading, r.Date, m.Units, m.MeterType, r.GenStatus
FROM pm_Readings r
INNER JOIN pm_PMMeters m ON m.MeterNo = r.MeterNo
;
CREATE VIEW maxGenDate AS
SELECT MAX(g.PMGenerationID) AS maxid
FROM pm_PMGenDates g
;
-- Materials needed by planned PM work: open preventive work orders and the simulated occurrences
-- of the last forecast run (pm_PMGenTemp), each with the parts of its task. CumQty is the
-- running need of the part in date order, Variance the stock balance less that need.
CREATE VIEW pmmaterialforecast4 AS
SELECT o.pmtarstartdate, o.PMNo, o.PMName, o.TaskNo, o.AssetNo, o.LocationNo, o.WorkorderNo, o.Source,
       ci.PartNo, sb.StockDescription, ci.Qty,
       SUM(ci.Qty) OVER (PARTITION BY ci.PartNo ORDER BY o.pmtarstartdate, o.PMNo, o.WorkorderNo
                         ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS CumQty,
       sb.Balance,
       sb.Balance - SUM(ci.Qty) OVER (PARTITION BY ci.PartNo ORDER BY o.pmtarstartdate, o.PMNo, o.WorkorderNo
                                      ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS Variance,
       COALESCE(oq.SumOfBalance, 0) AS QtyOrdered
FROM (SELECT w.PMTarStartDate AS pmtarstartdate, w.PMNo, COALESCE(ps.PMName, w.ProblemDescription) AS PMName,
             w.TaskNo, w.AssetNo, w.LocationNo, w.WorkorderNo, 'W' AS Source
      FROM base_workorders w
      LEFT JOIN pm_PMSchedule ps ON ps.PMNo = w.PMNo
      WHERE w.WorkType IN (2, 7) AND w.WorkStatus NOT IN (2, 3) AND w.PMTarStartDate IS NOT NULL
      UNION ALL
      SELECT g.TargetStartdate, g.PMNo, g.PMName, g.ChecklistNo, g.AssetNo, g.PhyLocationNo, NULL, 'S'
      FROM pm_PMGenTemp g) o
INNER JOIN po_checklistInv ci ON ci.ChecklistNo = o.TaskNo
LEFT JOIN StockbalanceQuery sb ON sb.StockNo = ci.PartNo
LEFT JOIN PartNoOrderedQty oq ON oq.PartNo = ci.PartNo
;
-- ---------------------------------------------------------------- assets
-- Every child asset beside its parent's location. Read-only: moving children is an UPDATE of
-- base_assets over the AssetNumbers this view lists.
CREATE VIEW UpdateChildLocation AS
SELECT s.Sibling AS AssetNumber, c.LocationNo AS ChildLocation, p.LocationNo AS ParentLocation,
       s.AssetNo AS ParentAssetNo
FROM dict_assetsibling s
INNER JOIN base_assets c ON c.AssetNumber = s.Sibling
INNER JOIN base_assets p ON p.AssetNumber = s.AssetNo
;
