-- Runs for the report tests, on top of the reference data. @PROJECTS@ stands for the test's
-- folder written with '\' separators, as a database filled on Windows holds it.
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (5, 'Alpha_D3', '@PROJECTS@\Alpha\', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (6, 'NoFolder', NULL, 'SUB1');
INSERT INTO Locations (LocationCode, Name, LocationTypeCode, Locked) VALUES ('D3', 'Vredepeel', 'Drainage', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, Comment, Locked)
    VALUES ('12', 5, 'D3', 'CEREALS_WINTER', 'FOCUS_DITCH', 'Ditch run', 'ignored for a FOCUS run', 1);
INSERT INTO SimulationParameters (RunID, LatEntryFile) VALUES ('12', 'd3_cereals_winter.m2t');
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, Comment, Locked)
    VALUES ('13', 5, 'D3', 'MAIZE', 'FOCUS_DITCH', 'Not calculated', NULL, 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, Comment, Locked)
    VALUES ('000000014', 6, 'D3', 'MAIZE', 'FOCUS_STREAM', 'No folder', 'own words', 0);
INSERT INTO KeldarSummaryFile (ID, SummaryText) VALUES (1, 'previous report');
INSERT INTO KeldarSummaryFile (ID, SummaryText) VALUES (2, 'a second, stray record');
