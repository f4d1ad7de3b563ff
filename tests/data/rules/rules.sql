-- Fixture of the editing-rule and run-service tests. "@ROOT@" stands for the test's folder.
INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (1, 'Alpha', 'Own project', 0);
INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (2, 'FocusProj', 'Made by the shell', 1);
INSERT INTO KeldarMap (MapID, Name, Description, Focus) VALUES (3, 'Beta', 'Shares a folder', 0);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 10);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 11);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (2, 20);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (3, 30);
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (10, 'Alpha', '@ROOT@/Alpha', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (11, 'Alpha', '@ROOT@\Alpha', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (20, 'FocusProj', '@ROOT@/Shared', 'SUB1');
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (30, 'Beta', '@ROOT@/Shared', 'NOSUCH');
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000010', 10, 'D1', 'FOCUS_DITCH', 'Run10', 'Yes', 'Available', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000011', 11, 'D1', 'FOCUS_DITCH', 'Run11', 'Yes', 'Available', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Selected, RunResults, Locked)
    VALUES ('000000012', 11, 'D1', 'FOCUS_STREAM', 'Run12', 'Yes', 'Available', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Locked)
    VALUES ('00001d_m1', 20, 'D1', 'FOCUS_Ditch', 'Focus 1', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Locked)
    VALUES ('00002d_m1', 20, 'D1', 'FOCUS_Ditch', 'Focus 2', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Locked)
    VALUES ('00003s_m2', 20, 'R1', 'FOCUS_Stream', 'Focus 3', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Locked)
    VALUES ('00004d_pa', 20, 'D1', 'FOCUS_Ditch', 'Focus 4', 1);
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, Name, Locked)
    VALUES ('000000030', 30, 'D1', 'FOCUS_DITCH', 'Run30', 0);
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, opPondWC)
    VALUES ('000000010', '2003-01-01 00:00:00', '2003-12-31 00:00:00', 5);
INSERT INTO SimulationParameters (RunID, opPondWC) VALUES ('000000011', 5);
INSERT INTO SimulationParameters (RunID, opPondWC) VALUES ('000000012', 5);
INSERT INTO SimulationParameters (RunID) VALUES ('000000030');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000010', 1, '2003-02-01 00:00:00');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000010', 2, '2003-03-01 00:00:00');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000010', 3, '2003-04-01 00:00:00');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000010', 4, '2003-05-01 00:00:00');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (1, '000000010');
INSERT INTO InitialConcWL (Concentration, RunID, WaterSegmentNr) VALUES (1.5, '000000010', 1);
INSERT INTO InitialConcSediment (Concentration, RunID, SedimentSegmentNr) VALUES (2.5, '000000010', 1);
INSERT INTO Locations (LocationCode, Name, MeteoStationCode, SedimentCode, Locked)
    VALUES ('D1', 'Ditch one', 'Station1', 'S2', 0);
INSERT INTO Locations (LocationCode, Name, MeteoStationCode, SedimentCode, Locked)
    VALUES ('DL', 'Locked one', 'Station1', 'S1', 1);
INSERT INTO Locations (LocationCode, Name, Locked) VALUES ('D3', 'Unused', 0);
INSERT INTO LocationxWaterBody (LocationCode, WaterBodyCode) VALUES ('D1', 'FOCUS_DITCH');
INSERT INTO LocationxWaterBody (LocationCode, WaterBodyCode) VALUES ('D1', 'FOCUS_STREAM');
INSERT INTO LocationxWaterBody (LocationCode, WaterBodyCode) VALUES ('DL', 'FOCUS_DITCH');
INSERT INTO LocationxWaterBody (LocationCode, WaterBodyCode) VALUES ('D3', 'LINKONLY');
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Locked) VALUES ('FOCUS_DITCH', 'Ditch', 0);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Locked) VALUES ('FOCUS_POND', 'Pond', 0);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Locked) VALUES ('FOCUS_STREAM', 'Stream', 0);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Locked) VALUES ('LINKONLY', 'Link only', 0);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Locked) VALUES ('FREE', 'Unused', 0);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('S1', 'Locked sediment', 1);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('S2', 'Used sediment', 0);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('S3', 'Unused sediment', 0);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
    VALUES ('S2', 1, 50, 'BB1', 0.01);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
    VALUES ('S2', 2, 45, 'BB1', 0.02);
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Locked) VALUES ('BB1', 800, 0);
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Locked) VALUES ('BB2', 900, 0);
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked, MetSubCode1, MetSubCode2)
    VALUES ('SUB1', 'Parent', 4, 0, 'MET1', 'MET2');
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES ('MET1', 'First metabolite', 4, 0);
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES ('MET2', 'Second metabolite', 4, 0);
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES ('SUB3', 'From the shell', 3, 0);
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES ('SUBLOCK', 'Locked', 4, 1);
INSERT INTO Substances (SubstanceCode, Name, SubSource, Locked) VALUES ('sub1x', 'Unused', 4, 0);
INSERT INTO Substance_Macro (SubstanceCode, Koc) VALUES ('SUB1', 100);
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, Locked) VALUES (1, 'Open scheme', 0);
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, Locked) VALUES (2, 'Locked scheme', 1);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, DateOfApplication) VALUES (2, 1, 1.0, '01-05-2003-10');
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, DateOfApplication) VALUES (1, 1, 1.0, '01-04-2003-10');
INSERT INTO MeteoStations (MeteoStationCode, Name, Locked) VALUES ('Station1', 'Station one', 1);
