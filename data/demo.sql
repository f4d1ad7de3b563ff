-- demo.sql: a small demo scenario: one Keldar project "Demo" with three runs (a ditch, a pond and
-- a stream) of the substance Keldarin, sprayed twice on winter cereals on one drained location.
-- Loaded after reference.sql (it uses the three FOCUS water bodies and the crop CEREALS_WINTER of
-- the reference data). Inserts rows only; the tables must exist and hold no rows with
-- these keys.
--
-- The values are illustrative, chosen to be plausible and to lie inside the ranges of the model's
-- range file; they are not an official scenario.
--
-- Identifiers, as the program itself would make them: each run has its own sub-project, and the
-- RunID is the sub-project's ProjectID written with leading zeros to 9 characters.
--   KeldarMap 1 "Demo" -> Projects 1, 2, 3 -> runs 000000001 (ditch), 000000002 (pond),
--   000000003 (stream); application schemes 1, 2, 3 in the same order.
--
-- Projects.Path: "~/MirleProjects/Demo", the default project folder plus the project name. The
-- leading "~/MirleProjects" is replaced by the real projects folder (normally the user's home
-- folder + "/MirleProjects") when the demo is loaded, so the database holds an absolute path.
-- The run files go into that folder's subfolder "keldar".
--
-- The runs are on a drained location: the model input names the lateral-entry file
-- "demo_drainage.m2t" in the run-files folder, which the demo does not provide.

BEGIN TRANSACTION;

-- Projects and runs ------------------------------------------------------------------------------

INSERT INTO KeldarMap (MapID, Name, Description, ModificationDate, Focus)
  VALUES (1, 'Demo', 'Demo project: a ditch, a pond and a stream run', '2024-01-15 10:00:00', 0);

INSERT INTO Projects (ProjectID, Name, Description, Path, SubstanceCode, CreationDate, ModificationDate, Comment)
  VALUES (1, 'Demo', 'Made by Keldar', '~/MirleProjects/Demo', 'KELDARIN', '2024-01-15 10:00:00', '2024-01-15 10:00:00', '');
INSERT INTO Projects (ProjectID, Name, Description, Path, SubstanceCode, CreationDate, ModificationDate, Comment)
  VALUES (2, 'Demo', 'Made by Keldar', '~/MirleProjects/Demo', 'KELDARIN', '2024-01-15 10:00:00', '2024-01-15 10:00:00', '');
INSERT INTO Projects (ProjectID, Name, Description, Path, SubstanceCode, CreationDate, ModificationDate, Comment)
  VALUES (3, 'Demo', 'Made by Keldar', '~/MirleProjects/Demo', 'KELDARIN', '2024-01-15 10:00:00', '2024-01-15 10:00:00', '');

INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 1);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 2);
INSERT INTO MapxProject (MapID, ProjectID) VALUES (1, 3);

INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, CreationDate, ModificationDate,
    AppMethod, NumberOfApps, FirstDayYrApp, LastDayYrApp, MinIntervalApps, ApplicationSchemeID, Selected,
    RunResults, CropNr, VolgNr, FirstDayYrAppJulian, LastDayYrAppJulian, Comment, Locked)
  VALUES ('000000001', 1, 'DEMO_LOC', 'CEREALS_WINTER', 'FOCUS_DITCH', 'Demo ditch', '2024-01-15 10:00:00',
    '2024-01-15 10:00:00', 'ground spray', 2, 1, 366, 14, 1, 'Yes', 'Not available', '1st', '1', '1', '366',
    'Demo run in a ditch', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, CreationDate, ModificationDate,
    AppMethod, NumberOfApps, FirstDayYrApp, LastDayYrApp, MinIntervalApps, ApplicationSchemeID, Selected,
    RunResults, CropNr, VolgNr, FirstDayYrAppJulian, LastDayYrAppJulian, Comment, Locked)
  VALUES ('000000002', 2, 'DEMO_LOC', 'CEREALS_WINTER', 'FOCUS_POND', 'Demo pond', '2024-01-15 10:00:00',
    '2024-01-15 10:00:00', 'ground spray', 2, 1, 366, 14, 2, 'Yes', 'Not available', '1st', '1', '1', '366',
    'Demo run in a pond', 0);
INSERT INTO Runs (RunID, ProjectID, LocationCode, CropCode, WaterbodyCode, Name, CreationDate, ModificationDate,
    AppMethod, NumberOfApps, FirstDayYrApp, LastDayYrApp, MinIntervalApps, ApplicationSchemeID, Selected,
    RunResults, CropNr, VolgNr, FirstDayYrAppJulian, LastDayYrAppJulian, Comment, Locked)
  VALUES ('000000003', 3, 'DEMO_LOC', 'CEREALS_WINTER', 'FOCUS_STREAM', 'Demo stream', '2024-01-15 10:00:00',
    '2024-01-15 10:00:00', 'ground spray', 2, 1, 366, 14, 3, 'Yes', 'Not available', '1st', '1', '1', '366',
    'Demo run in a stream', 0);

-- Simulation from 1 January 1992 to 30 April 1993; time steps 600 s, hourly output. Output preset
-- 1 ("All needed for viewing graphical output with GUI"): every file except rc1, rc2 and mw1.
-- opPondWC is 0 for the pond, 1 for the watercourses.
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, TimestepOutput, TimestepHydrology,
    NrOfSegmentsOutput, ThicknessSedimentOutput, NrOfHydrologyCurves, DispersionLength, opSimHydrology,
    op_hyb, op_mfl, op_rc1, op_rc2, op_cwa, op_cs1, op_mwa, op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob,
    op_OutputFiles, opVarFlow, opHourDay, opPondWC, opLatEntryModel, LatEntryFile)
  VALUES ('000000001', '1992-01-01 00:00:00', '1993-04-30 00:00:00', 600, 1, 600, 1, 0.05, 2, 0.015, 1,
    1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 'demo_drainage.m2t');
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, TimestepOutput, TimestepHydrology,
    NrOfSegmentsOutput, ThicknessSedimentOutput, NrOfHydrologyCurves, DispersionLength, opSimHydrology,
    op_hyb, op_mfl, op_rc1, op_rc2, op_cwa, op_cs1, op_mwa, op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob,
    op_OutputFiles, opVarFlow, opHourDay, opPondWC, opLatEntryModel, LatEntryFile)
  VALUES ('000000002', '1992-01-01 00:00:00', '1993-04-30 00:00:00', 600, 1, 600, 1, 0.05, 1, 0.015, 1,
    1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 2, 'demo_drainage.m2t');
INSERT INTO SimulationParameters (RunID, StartDate, EndDate, TimestepSediment, TimestepOutput, TimestepHydrology,
    NrOfSegmentsOutput, ThicknessSedimentOutput, NrOfHydrologyCurves, DispersionLength, opSimHydrology,
    op_hyb, op_mfl, op_rc1, op_rc2, op_cwa, op_cs1, op_mwa, op_mw1, op_msa, op_ms1, op_dba, op_db1, op_mob,
    op_OutputFiles, opVarFlow, opHourDay, opPondWC, opLatEntryModel, LatEntryFile)
  VALUES ('000000003', '1992-01-01 00:00:00', '1993-04-30 00:00:00', 600, 1, 600, 1, 0.05, 1, 0.015, 1,
    1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 'demo_drainage.m2t');

-- Output for the last segment of the ditch and the stream (10 segments of 10 m) and for the pond's
-- only segment.
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (10, '000000001');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (1, '000000002');
INSERT INTO SegmentOutput (SegmentNr, RunID) VALUES (10, '000000003');

-- Two hydrology time curves for the ditch: the days of the two applications.
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000001', 10, '1992-04-15 00:00:00');
INSERT INTO HydrologyOutput (RunID, Hour, CurveDate) VALUES ('000000001', 10, '1992-04-29 00:00:00');

-- Location, water bodies and hydrology -------------------------------------------------------------

INSERT INTO Locations (LocationCode, Name, Country, LocationTypeCode, MeteoStationCode, SedimentCode,
    Latitude, Longitude, Altitude, Seepage, SeepageConc, Comment, Locked)
  VALUES ('DEMO_LOC', 'Demo polder', 'Netherlands', 'DRAINAGE', 'DEMO_MET', 'DEMO_SED',
    52.05, 5.12, 1.0, 0, 0, 'Drained clay field beside a ditch, a pond and a stream', 0);

-- The runs use the FOCUS water bodies of the reference data as they are (15 mg/L suspended
-- solids with 9 % organic matter; ditch and stream 100 m x 1 m, 0.30 m deep; pond 30 m x 30 m,
-- 1 m deep).

INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
  VALUES ('DEMO_LOC_D', 'DEMO_LOC', 'FOCUS_DITCH', 'DEMO_HYD_DITCH');
INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
  VALUES ('DEMO_LOC_P', 'DEMO_LOC', 'FOCUS_POND', 'DEMO_HYD_POND');
INSERT INTO LocationxWaterBody (LocationWBCode, LocationCode, WaterBodyCode, HydrologyCode)
  VALUES ('DEMO_LOC_S', 'DEMO_LOC', 'FOCUS_STREAM', 'DEMO_HYD_STREAM');

-- Representative channel upstream of the ditch (2 ha) and of the stream (100 ha).
INSERT INTO HydrologyWatercourse (HydrologyCode, WaterbodyCode, LengthRC, BottomSlopeRC, BottomWidthRC, SideSlopeRC,
    BaseflowRC, UpstreamAreaRC, WeirHeightRC, WeirWidthRC, KManning, Alpha, BaseflowWC, UpstreamAreaWC,
    PlotWidth, MarginErosion, Comment, Locked)
  VALUES ('DEMO_HYD_DITCH', 'FOCUS_DITCH', 400, 0.0001, 1.0, 0.0001, 1.0, 2.0, 0.5, 0.5, 25, 1.0, 1.0, 2.0,
    100, 20, 'Ditch draining 2 ha upstream', 0);
INSERT INTO HydrologyWatercourse (HydrologyCode, WaterbodyCode, LengthRC, BottomSlopeRC, BottomWidthRC, SideSlopeRC,
    BaseflowRC, UpstreamAreaRC, WeirHeightRC, WeirWidthRC, KManning, Alpha, BaseflowWC, UpstreamAreaWC,
    PlotWidth, MarginErosion, Comment, Locked)
  VALUES ('DEMO_HYD_STREAM', 'FOCUS_STREAM', 1000, 0.001, 1.0, 0.0001, 10.0, 100.0, 0.3, 1.0, 25, 1.0, 10.0, 100.0,
    100, 20, 'Stream draining 100 ha upstream', 0);

INSERT INTO HydrologyPond (HydrologyCode, Area, Baseflow, WeirHeight, WeirWidth, AreaErosion, Comment, Locked)
  VALUES ('DEMO_HYD_POND', 0.45, 1.0, 1.0, 0.5, 0.45, 'Pond fed by 0.45 ha of drained field', 0);

-- Sediment: 10 cm in three layers, thin segments at the top (13 segments in all). The 5 cm top
-- layer used for output and the 5 mm that receive eroded mass end inside segments, not on a
-- segment boundary.
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Porosity, Tortuosity, RatioOrganicMatter, Comment, Locked)
  VALUES ('DEMO_TOP', 800, 0.6, 0.6, 0.09, 'Loose organic top sediment', 0);
INSERT INTO BuildingBlocks (BuildingBlockID, BulkDensity, Porosity, Tortuosity, RatioOrganicMatter, Comment, Locked)
  VALUES ('DEMO_SUB', 1100, 0.5, 0.5, 0.05, 'Denser mineral sediment below', 0);

INSERT INTO Sediment (SedimentCode, Name, Locked) VALUES ('DEMO_SED', 'Demo sediment, 10 cm', 0);

INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
  VALUES ('DEMO_SED', 1, 5, 'DEMO_TOP', 0.01);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
  VALUES ('DEMO_SED', 2, 4, 'DEMO_TOP', 0.03);
INSERT INTO SedimentxBuildingBlock (SedimentCode, LayerID, NumberOfSegments, BuildingBlockID, Thickness)
  VALUES ('DEMO_SED', 3, 4, 'DEMO_SUB', 0.06);

-- Meteo: monthly mean temperatures for 1992 and 1993, covering the simulation period.
INSERT INTO MeteoStations (MeteoStationCode, Name, StartDate, EndDate, Longitude, Latitude, Altitude, Locked, Country)
  VALUES ('DEMO_MET', 'Demo polder weather', '1992-01-01 00:00:00', '1993-12-31 00:00:00', 5.12, 52.05, 1.0, 0,
    'Netherlands');
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 1, 4.1);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 2, 5.3);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 3, 6.9);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 4, 8.9);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 5, 14.0);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 6, 16.5);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 7, 17.6);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 8, 18.0);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 9, 14.6);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 10, 7.3);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 11, 8.1);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1992, 12, 3.9);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 1, 4.4);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 2, 2.3);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 3, 5.8);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 4, 10.3);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 5, 13.5);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 6, 15.6);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 7, 16.0);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 8, 15.3);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 9, 13.0);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 10, 8.1);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 11, 2.7);
INSERT INTO MeteoData (MeteoStationCode, Year, Month, Temperature) VALUES ('DEMO_MET', 1993, 12, 4.3);

-- Substance ---------------------------------------------------------------------------------------

-- A mobile, moderately persistent substance (Koc 100 L/kg, Kom = Koc / 1.724), defined in this
-- program (SubSource 4). Temperatures in degrees C, sorption in L/kg, concentrations in mg/L.
INSERT INTO Substances (SubstanceCode, IsParent, Name, MolMass, MolEntVap, SlbWatRef, TemRefSlb, MolEntSlb,
    CofDifAirRef, DetailedSorption, Kom, ExpFre, ConLiqRef, KomSus, KocSus, ExpFreSus, ConLiqRefSus, KomSed,
    KocSed, ExpFreSed, ConLiqRefSed, KomSol, KocSol, ConLiqRefSol, KsorMph, MolEntTra, DT50WatRef, TemRefTraWat,
    DT50SedRef, TemRefTraSed, MetSubCode1, MetSubCode2, Comment, Locked, SubSource)
  VALUES ('KELDARIN', 1, 'Keldarin', 300.0, 95000, 100.0, 20, 27000,
    0.43, 0, 58.0, 0.9, 1.0, 58.0, 100.0, 0.9, 1.0, 58.0,
    100.0, 0.9, 1.0, 58.0, 100.0, 1.0, 0, 65400, 10.0, 20,
    30.0, 20, '', '', 'Demo substance with illustrative properties', 0, 4);

-- Vapour pressure in Pa at VpTemp (degrees C); diffusion coefficient in water in m2/d.
INSERT INTO Substance_Macro (SubstanceCode, inform, Koc, halflife, tref, vap, VpTemp, pf, expb, tresp, freund,
    diffusion, fstar, fext, candeg, fconvert)
  VALUES ('KELDARIN', 'Keldarin', 100.0, 10.0, 20, 1.0E-05, 20, 0, 0.49, 0.0948, 0.9,
    4.3E-05, 1.0, 1.0, 1, 0);

-- The substance a new run's sub-project is given ("1_sw"): the defaults of a substance made in
-- this program (detailed sorption, Freundlich exponents 0.9, reference concentrations 1 mg/L),
-- with the same illustrative properties as Keldarin, so that a new run can be calculated at once.
INSERT INTO Substances (SubstanceCode, IsParent, Name, MolMass, MolEntVap, SlbWatRef, TemRefSlb, MolEntSlb,
    CofDifAirRef, DetailedSorption, Kom, ExpFre, ConLiqRef, KomSus, KocSus, ExpFreSus, ConLiqRefSus, KomSed,
    KocSed, ExpFreSed, ConLiqRefSed, KomSol, KocSol, ConLiqRefSol, KsorMph, MolEntTra, DT50WatRef, TemRefTraWat,
    DT50SedRef, TemRefTraSed, MetSubCode1, MetSubCode2, Comment, Locked, SubSource)
  VALUES ('1_sw', 1, 'Default substance', 300.0, 95000, 100.0, 20, 27000,
    0.43, 1, 58.0, 0.9, 1.0, 58.0, 100.0, 0.9, 1.0, 58.0,
    100.0, 0.9, 1.0, 58.0, 100.0, 1.0, 0, 54000, 10.0, 20,
    30.0, 20, '', '', 'Substance of a new run; change it or choose another', 0, 4);

INSERT INTO Substance_Macro (SubstanceCode, inform, Koc, halflife, tref, vap, VpTemp, pf, expb, tresp, freund,
    diffusion, fstar, fext, candeg, fconvert)
  VALUES ('1_sw', 'Default substance', 100.0, 10.0, 20, 1.0E-05, 20, 0, 0.49, 0.0948, 0.9,
    4.3E-05, 1.0, 1.0, 1, 0);

-- Application schemes: two sprays of 0.5 kg/ha, 14 days apart, with the drift of field crops for
-- two applications averaged over the water surface (crop edge 0.5 m from the bank; ditch 1-2 m,
-- stream 1.5-2.5 m, pond 3.5-33.5 m from the crop). Deposition (mg/m2) = rate (kg/ha) x drift (%).
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, StartDistanceDrift, EndDistanceDrift,
    StartDistanceLatEntry, EndDistanceLatEntry, opLoadingHourDay, RatioInfiltration, ThicknessSedEroAdded,
    opInputUpstreamBound, RatioUpstreamBound, Comment, Locked, AffectingWholeWBLength)
  VALUES (1, 'Demo ditch, 2 x 0.5 kg/ha', 0, 100, 0, 100, '0', 0, 0.005, 1, 0.2, 'Spring sprays, ditch', 0, 0);
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, StartDistanceDrift, EndDistanceDrift,
    StartDistanceLatEntry, EndDistanceLatEntry, opLoadingHourDay, RatioInfiltration, ThicknessSedEroAdded,
    opInputUpstreamBound, RatioUpstreamBound, Comment, Locked, AffectingWholeWBLength)
  VALUES (2, 'Demo pond, 2 x 0.5 kg/ha', 0, 30, 0, 30, '0', 0, 0.005, 0, 0, 'Spring sprays, pond', 0, 0);
INSERT INTO ApplicationSchemes (ApplicationSchemeID, Name, StartDistanceDrift, EndDistanceDrift,
    StartDistanceLatEntry, EndDistanceLatEntry, opLoadingHourDay, RatioInfiltration, ThicknessSedEroAdded,
    opInputUpstreamBound, RatioUpstreamBound, Comment, Locked, AffectingWholeWBLength)
  VALUES (3, 'Demo stream, 2 x 0.5 kg/ha', 0, 100, 0, 100, '0', 0, 0.005, 1, 0.2, 'Spring sprays, stream', 0, 0);

INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (1, 1, 0.5, 'ground spray', 0, 1.684, '15-04-1992-09', 1.684, 1.684, 0.842);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (2, 1, 0.5, 'ground spray', 0, 1.684, '29-04-1992-09', 1.684, 1.684, 0.842);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (1, 2, 0.5, 'ground spray', 0, 0.179, '15-04-1992-09', 0.179, 0.179, 0.0895);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (2, 2, 0.5, 'ground spray', 0, 0.179, '29-04-1992-09', 0.179, 0.179, 0.0895);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (1, 3, 0.5, 'ground spray', 0, 1.237, '15-04-1992-09', 1.237, 1.237, 0.6185);
INSERT INTO KeldarApplications (ApplicationNr, SchemeID, Rate, CAM, Depi, Perc, DateOfApplication, Spraydrift,
    PercOfRate, DriftDeposition)
  VALUES (2, 3, 0.5, 'ground spray', 0, 1.237, '29-04-1992-09', 1.237, 1.237, 0.6185);

COMMIT;
