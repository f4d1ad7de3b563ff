-- Small fixture of the database tests: two projects, sub-projects, runs and reference rows.
INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (3, 'Alpha', 'Two sub-projects', 0);
INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (4, 'Empty', 'No links', 1);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (3, 7);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (3, 5);
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (5, 'Alpha', 'C:\MirleProjects\Alpha', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (7, 'Alpha', '/home/u/MirleProjects/Alpha', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (9, 'Other', '/home/u/MirleProjects/Other', 'SUB1');
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000007', 7, 'D1', 'FOCUS_DITCH', 'Run7', 'Yes', 'Available', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000005', 5, 'D1', 'FOCUS_POND', 'Run5', 'No', 'Not available', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000009', 9, 'D1', 'FOCUS_DITCH', 'Run9', 'Yes', 'Error', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000011', 11, 'D1', 'FOCUS_DITCH', 'Orphan', 'Yes', 'Error', 0);
INSERT INTO SimulationParameters (RunID, ThicknessSedimentOutput) VALUES ('000000005', 0.05);
INSERT INTO SimulationParameters (RunID, ThicknessSedimentOutput) VALUES ('000000007', 0.07);
INSERT INTO Locations (LocationCode, Name, LocationTypeCode, Latitude, Altitude, Seepage, Locked)
    VALUES ('D1', 'Ditch one', 'DRAINAGE', 52.5, 10, -3.123456789012, 1);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('S1', 'Sediment one', 1);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, SegmentLength, TotalLength, Depth, DistanceBankWater)
    VALUES ('FOCUS_STREAM', 'Stream', 1, 10.0, 100.0, 0.29, 1.0);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, SegmentLength, TotalLength, Depth, DistanceBankWater)
    VALUES ('FOCUS_DITCH', 'Ditch', 1, 10.0, 100.4, 0.3, 0.5);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, SegmentLength, TotalLength, Depth, DistanceBankWater)
    VALUES ('FOCUS_POND', 'Pond', 30, 29.6, 30.0, 1.0, 3.0);
INSERT INTO Crops (CropCode, Name, GanzelmeierCode, DistanceCropBank, CropNr) VALUES ('Cereals', 'Cereals', 1, 0.5, 1);
INSERT INTO Crops (CropCode, Name, GanzelmeierCode, DistanceCropBank, CropNr) VALUES ('Vines', 'Vines', 7, 1.0, 26);
INSERT INTO Crops (CropCode, Name, GanzelmeierCode, DistanceCropBank, CropNr) VALUES ('Maize', 'Maize', 1, 0.5, 25);
INSERT INTO Regression VALUES (7, 1, 1.1, 1.2, 1.3, 1.4, 15);
INSERT INTO Regression VALUES (7, 3, 3.1, 3.2, 3.3, 3.4, 35);
INSERT INTO Regression VALUES (1, 3, 2.1, 2.2, 2.3, 2.4, 25);
INSERT INTO Drift VALUES (1, 90);
INSERT INTO Mitigation VALUES (1, 'No mitigation');
INSERT INTO Mitigation VALUES (2, '5 m buffer');
