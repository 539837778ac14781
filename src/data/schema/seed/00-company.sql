-- Reference rows of a new database. Every INSERT names its columns.
-- Statements are separated by a line holding only ";".
INSERT INTO base_companyinformation (CompName, CompAddr, CompZip, CompCity, CompState, CompCountry, CompPhone,
  CompFax, CompWeb, CompEmail)
VALUES ('Your Company', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)
;
