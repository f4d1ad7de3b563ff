-- The watercourse run of the golden file 000000012.txw as database rows. The sub-project's
-- Path is the placeholder '<PROJECT>', replaced by the test's temporary folder.
INSERT INTO KeldarMap (MapID, Name, Focus) VALUES (1, 'Demo', 0);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 4);
INSERT INTO Projects (ProjectID, Name, Path, SubstanceCode) VALUES (4, 'Demo', '<PROJECT>', 'DUMMY_A');
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, AppMethod,
                  NumberOfApps, ApplicationSchemeID, Selected, CropNr, Comment, Locked)
    VALUES ('12', 4, 'D1', 'Cereals, winter', 'FOCUS_Ditch', 'Ditch run', 'ground spray', 2, 5,
            'Yes', '1st', 'Ditch test', 0);
-- A decoy run of another project.
INSERT INTO Runs (RunID, ProjectID, LocationCode, WaterbodyCode, ApplicationSchemeID, Locked)
    VALUES ('13', 5, 'D1', 'FOCUS_POND', 9, 1);
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, TimestepOutput,
        TimestepHydrology, NrOfSegmentsOutput, ThicknessSedimentOutput, NrOfHydrologyCurves,
        DispersionLength, opSimHydrology, op_hyb, op_mfl, op_rc1, op_rc2, op_cwa, op_cs1, op_mwa,
        op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob, op_OutputFiles, opVarFlow, opHourDay,
        opPondWC, opLatEntryModel, LatEntryFile)
    VALUES ('13', '1980-01-01 00:00:00', '1980-12-31 00:00:00', 1, 1, 1, 0, 0.9, 1, 9, 9, 9, 9,
            9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 9, 9, 9, 2, 'decoy.m2t');
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, TimestepOutput,
        TimestepHydrology, NrOfSegmentsOutput, ThicknessSedimentOutput, NrOfHydrologyCurves,
        DispersionLength, opSimHydrology, op_hyb, op_mfl, op_rc1, op_rc2, op_cwa, op_cs1, op_mwa,
        op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob, op_OutputFiles, opVarFlow, opHourDay,
        opPondWC, opLatEntryModel, LatEntryFile)
    VALUES ('12', '1992-01-01 00:00:00', '1993-04-30 00:00:00', 600, 1, 600, 2, 0.01, 2, 0.015,
            1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 2,
            'C:\Projects\Demo\MACRO\WCer\D1_wcer.m2t');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (5, '12');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (7, '13');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (3, '12');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('12', 9, '1992-03-01 00:00:00');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('12', 24, '1992-06-15 00:00:00');
INSERT INTO InitialConcSediment (Concentration, RunID, SedimentSegmentNr) VALUES (5, '13', 1);
INSERT INTO Locations (LocationCode, Name, LocationTypeCode, MeteoStationCode, SedimentCode,
                       Seepage, SeepageConc, Locked)
    VALUES ('D1', 'Lanna', 'DRAINAGE', 'D1_Lanna', 'SED_D1', 0, 0, 1);
INSERT INTO MeteoStations (MeteoStationCode, Name, StartDate, EndDate, Locked)
    VALUES ('D1_Lanna', 'Lanna', '1975-01-01 00:00:00', '1994-12-31 00:00:00', 1);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('D1_Lanna', 1975, 1, -1.25);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('OTHER', 1975, 1, 20);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('D1_Lanna', 1975, 2, 3.5);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('d1_lanna', 1975, 12, 10.3);
INSERT INTO Crops (CropCode, Name, Dir_name, GanzelmeierCode, DistanceCropBank, CropNr)
    VALUES ('Cereals, winter', 'Winter cereals', 'WCer', 1, 0.5, 3);
INSERT INTO WaterBodies (WaterBodyCode, Waterbody, Width, BottomWidth, SegmentLength,
        TotalLength, Depth, DistanceBankWater, SideSlope, HeightExchPerim, ConcSuspSolid,
        RatioOrganicMatSuspSolid, DryWeightMacrophytes, FlowVelocity, ConstWaterHeight, Locked)
    VALUES ('FOCUS_DITCH', 'Ditch', 1, 1, 2, 10, 0.3, 0.5, 0.00001, 0.5, 15, 0.09, 0, 86.4, 0.3, 1);
-- A link of another location first, then the run's, then a duplicate that must not win.
INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
    VALUES ('D2_DITCH', 'D2', 'FOCUS_DITCH', 'D2_DITCH');
INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
    VALUES ('D1_DITCH', 'D1', 'focus_ditch', 'D1_DITCH');
INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
    VALUES ('D1_DITCH2', 'D1', 'FOCUS_DITCH', 'D2_DITCH');
INSERT INTO HydrologyWatercourse (HydrologyCode, WaterbodyCode, LengthRC, BottomSlopeRC,
        BottomWidthRC, SideSlopeRC, BaseflowRC, UpstreamAreaRC, WeirHeightRC, WeirWidthRC,
        KManning, Alpha, BaseflowWC, UpstreamAreaWC, PlotWidth, MarginErosion, Locked)
    VALUES ('D2_DITCH', 'FOCUS_DITCH', 999, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 1);
INSERT INTO HydrologyWatercourse (HydrologyCode, WaterbodyCode, LengthRC, BottomSlopeRC,
        BottomWidthRC, SideSlopeRC, BaseflowRC, UpstreamAreaRC, WeirHeightRC, WeirWidthRC,
        KManning, Alpha, BaseflowWC, UpstreamAreaWC, PlotWidth, MarginErosion, Locked)
    VALUES ('D1_DITCH', 'FOCUS_DITCH', 100, 0.0001, 0.5, 1.5, 0.125, 2, 0.5, 0.5, 10, 0.25,
            0.0625, 100, 2.5, 0, 1);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('SED_D1', 'D1 sediment', 1);
INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('FOCUS_highKoc', 'High Koc', 1);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
    VALUES ('SED_D1', 1, 2, 'BB1', 0.01);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
    VALUES ('FOCUS_highKoc', 1, 27, 'BB1', 0.27);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
    VALUES ('SED_D1', 2, 1, 'bb2', 0.02);
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Porosity, Tortuosity, RatioOrganicMatter, Locked)
    VALUES ('BB1', 800, 0.6, 0.6, 0.09, 1);
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Porosity, Tortuosity, RatioOrganicMatter, Locked)
    VALUES ('BB2', 1100, 0.5, 0.55, 0.05, 1);
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, StartDistanceDrift, EndDistanceDrift,
        StartDistanceLatEntry, EndDistanceLatEntry, opLoadingHourDay, RatioInfiltration,
        ThicknessSedEroAdded, opInputUpstreamBound, RatioUpstreamBound, Locked, AffectingWholeWBLength)
    VALUES (5, 'Two sprays', 0, 10, 2, 8, '0', 0.5, 0.005, 0, 0, 0, 0);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, DateOfApplication, DriftDeposition)
    VALUES (1, 5, 1.0, '05-01-1992-09', 0.2);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, DateOfApplication, DriftDeposition)
    VALUES (1, 9, 7.0, '01-01-1980-00', 9);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, DateOfApplication, DriftDeposition)
    VALUES (2, 5, 0.5, NULL, 0.0625);
INSERT INTO Substances (SubstanceCode, IsParent, Name, MolMass, MolEntVap, SlbWatRef, TemRefSlb,
        MolEntSlb, DetailedSorption, Kom, ExpFre, ConLiqRef, KomSus, KomSed, KocSed, KsorMph,
        MolEntTra, DT50WatRef, TemRefTraWat, DT50SedRef, TemRefTraSed, Locked, SubSource)
    VALUES ('DUMMY_A', 1, 'Dummy A', 300, 95000, 0.5, 20, 27000, 0, 100, 0.9, 1, 555, 777, 20000,
            0, 65400, 10, 20, 30, 20, 0, 4);
INSERT INTO Substance_Macro (SubstanceCode, vap, VpTemp, diffusion)
    VALUES ('DUMMY_A', 0.00001, 20, 0.000043);
