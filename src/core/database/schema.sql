-- Schema of the scenario database (SQLite).
--
-- Columns stand in their physical order: records are copied column by column by position, so
-- the order is part of the contract. Text widths are given as VARCHAR(n); SQLite does not
-- enforce them, the data layer cuts over-long text. Key and link text columns compare without
-- regard to case. Booleans are 0/1 and never empty (an empty value becomes 0); date-times are
-- ISO text "yyyy-mm-dd hh:mm:ss", never converted through local time. Column types give SQLite
-- the affinity: VARCHAR(n) and TEXT text, INTEGER whole numbers, REAL floating point. No foreign
-- keys: deletes remove their dependent rows themselves. The comment after a column gives its
-- display format, edit format and fixed range where it has one.
-- Field catalogue (FieldCatalogue.cpp) describes the same columns; a test keeps both in step.

-- One row per Keldar project.
CREATE TABLE KeldarMap (
    MapID            INTEGER NOT NULL,
    Name             VARCHAR(20) COLLATE NOCASE,
    Description      VARCHAR(100),
    ModificationDate TEXT,                                           -- date-time yyyy-mm-dd hh:mm:ss
    Focus            INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (MapID)
);

-- Links a Keldar project to its sub-projects; no key column.
CREATE TABLE MapxProject (
    MapID     INTEGER,
    ProjectID INTEGER
);

-- Sub-projects: folder and substance.
CREATE TABLE Projects (
    ProjectID        INTEGER NOT NULL,
    Name             VARCHAR(20) COLLATE NOCASE,
    Description      VARCHAR(100),
    Path             VARCHAR(150),
    SubstanceCode    VARCHAR(20) COLLATE NOCASE,
    CreationDate     TEXT,                       -- date-time yyyy-mm-dd hh:mm:ss
    ModificationDate TEXT,                       -- date-time yyyy-mm-dd hh:mm:ss
    Comment          VARCHAR(250),
    PRIMARY KEY (ProjectID)
);

-- Runs.
CREATE TABLE Runs (
    RunID               VARCHAR(15) COLLATE NOCASE NOT NULL,
    ProjectID           INTEGER,
    LocationCode        VARCHAR(20) COLLATE NOCASE,
    CropCode            VARCHAR(35) COLLATE NOCASE,
    WaterbodyCode       VARCHAR(14) COLLATE NOCASE,
    Name                VARCHAR(50),
    CreationDate        TEXT,                                           -- date-time yyyy-mm-dd hh:mm:ss
    ModificationDate    TEXT,                                           -- date-time yyyy-mm-dd hh:mm:ss
    AppMethod           VARCHAR(20) COLLATE NOCASE,
    NumberOfApps        INTEGER,
    FirstDayYrApp       INTEGER,
    LastDayYrApp        INTEGER,
    MinIntervalApps     INTEGER,
    ApplicationSchemeID INTEGER,
    Selected            VARCHAR(3),
    RunResults          VARCHAR(50),
    CropNr              VARCHAR(3),
    VolgNr              VARCHAR(15),
    FirstDayYrAppJulian VARCHAR(12),
    LastDayYrAppJulian  VARCHAR(12),
    Comment             VARCHAR(250),
    Locked              INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (RunID)
);

-- One row per run.
CREATE TABLE SimulationParameters (
    RunID                   VARCHAR(15) COLLATE NOCASE NOT NULL,
    StartDate               TEXT,                                -- date-time yyyy-mm-dd hh:mm:ss, "dd-mm-yyyy"
    EndDate                 TEXT,                                -- date-time yyyy-mm-dd hh:mm:ss
    TimestepSediment        REAL,
    TimestepOutput          INTEGER,
    TimestepHydrology       REAL,
    NrOfSegmentsOutput      INTEGER,
    ThicknessSedimentOutput REAL,                                -- "0.00000"
    NrOfHydrologyCurves     INTEGER,
    DispersionLength        REAL,                                -- "0.000"
    opSimHydrology          INTEGER,
    op_hyb                  INTEGER,
    op_mfl                  INTEGER,
    op_rc1                  INTEGER,
    op_rc2                  INTEGER,
    op_cwa                  INTEGER,
    op_cs1                  INTEGER,
    op_mwa                  INTEGER,
    op_mw1                  INTEGER,
    op_msa                  INTEGER,
    op_ms1                  INTEGER,
    op_dba                  INTEGER,
    op_db1                  INTEGER,
    op_mob                  INTEGER,
    op_OutputFiles          INTEGER,
    opVarFlow               INTEGER,
    opHourDay               INTEGER,
    opPondWC                INTEGER,
    opLatEntryModel         INTEGER,
    LatEntryFile            VARCHAR(255),
    PRIMARY KEY (RunID)
);

-- Water segments for which output is asked.
CREATE TABLE SegmentOutput (
    SegmentNr INTEGER,
    RunID     VARCHAR(15) COLLATE NOCASE
);

-- Hydrology curves of a run (at most 5).
CREATE TABLE HydrologyOutput (
    RunID     VARCHAR(15) COLLATE NOCASE,
    Hour      INTEGER,                    -- 0 to 24
    CurveDate TEXT                        -- date-time yyyy-mm-dd hh:mm:ss
);

-- Initial concentrations in the water layer.
CREATE TABLE InitialConcWL (
    Concentration  REAL,                       -- "#.0"
    RunID          VARCHAR(15) COLLATE NOCASE,
    WaterSegmentNr INTEGER
);

-- Initial concentrations in the sediment.
CREATE TABLE InitialConcSediment (
    Concentration     REAL,
    RunID             VARCHAR(15) COLLATE NOCASE,
    SedimentSegmentNr INTEGER
);

-- Locations.
CREATE TABLE Locations (
    LocationCode     VARCHAR(20) COLLATE NOCASE NOT NULL,
    Name             VARCHAR(50),
    Country          VARCHAR(50),
    LocationTypeCode VARCHAR(10) COLLATE NOCASE,
    MeteoStationCode VARCHAR(50) COLLATE NOCASE,
    SedimentCode     VARCHAR(20) COLLATE NOCASE,
    Latitude         REAL,                                           -- "##.00", -90 to 90
    Longitude        REAL,                                           -- "##.00", -180 to 180
    Altitude         REAL,                                           -- "##.00", -400 to 8884
    Seepage          REAL,
    SeepageConc      REAL,
    Comment          VARCHAR(250),
    Locked           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (LocationCode)
);

-- Links a location to a water body with its hydrology.
CREATE TABLE LocationxWaterBody (
    LocationWBCode VARCHAR(15) COLLATE NOCASE,
    LocationCode   VARCHAR(20) COLLATE NOCASE,
    WaterBodyCode  VARCHAR(14) COLLATE NOCASE,
    HydrologyCode  VARCHAR(20) COLLATE NOCASE
);

-- Water bodies.
CREATE TABLE WaterBodies (
    WaterBodyCode            VARCHAR(14) COLLATE NOCASE NOT NULL,
    Waterbody                VARCHAR(14),
    Width                    INTEGER,                                        -- "0.00"
    BottomWidth              REAL,                                           -- "0.00"
    SegmentLength            REAL,                                           -- "0.000"
    TotalLength              REAL,                                           -- "0.00"
    Depth                    REAL,                                           -- "0.00"
    DistanceBankWater        REAL,
    SideSlope                REAL,                                           -- "0.00000"
    HeightExchPerim          REAL,                                           -- "0.000"
    ConcSuspSolid            REAL,                                           -- "0.00"
    RatioOrganicMatSuspSolid REAL,                                           -- "0.000"
    DryWeightMacrophytes     REAL,                                           -- "0.00"
    FlowVelocity             REAL,
    ConstWaterHeight         REAL,
    Comment                  VARCHAR(250),
    Locked                   INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (WaterBodyCode)
);

-- Hydrology of a ditch or stream (RC: representative channel, WC: watercourse).
CREATE TABLE HydrologyWatercourse (
    HydrologyCode  VARCHAR(20) COLLATE NOCASE NOT NULL,
    WaterbodyCode  VARCHAR(14) COLLATE NOCASE,
    LengthRC       REAL,                                           -- "0.000"
    BottomSlopeRC  REAL,                                           -- "0.0000"
    BottomWidthRC  REAL,                                           -- "0.000"
    SideSlopeRC    REAL,                                           -- "0.00000"
    BaseflowRC     REAL,
    UpstreamAreaRC REAL,                                           -- "0.000"
    WeirHeightRC   REAL,                                           -- "0.000"
    WeirWidthRC    REAL,                                           -- "0.000"
    KManning       REAL,                                           -- "0.000"
    Alpha          REAL,                                           -- "0.000"
    BaseflowWC     REAL,                                           -- "0.000"
    UpstreamAreaWC REAL,                                           -- "0.000"
    PlotWidth      REAL,                                           -- "0.000"
    MarginErosion  REAL,                                           -- "0.000"
    Comment        VARCHAR(250),
    Locked         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (HydrologyCode)
);

-- Hydrology of a pond.
CREATE TABLE HydrologyPond (
    HydrologyCode VARCHAR(20) COLLATE NOCASE NOT NULL,
    Area          REAL,                                           -- "0.000"
    Baseflow      REAL,                                           -- "0.0000"
    WeirHeight    REAL,                                           -- "0.00"
    WeirWidth     REAL,                                           -- "0.00"
    AreaErosion   REAL,                                           -- "0.00"
    Comment       VARCHAR(250),
    Locked        INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (HydrologyCode)
);

-- Sediments.
CREATE TABLE Sediment (
    SedimentCode VARCHAR(20) COLLATE NOCASE NOT NULL,
    Name         VARCHAR(50),
    Locked       INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (SedimentCode)
);

-- Layers of a sediment.
CREATE TABLE SedimentxBuildingBlock (
    SedimentCode     VARCHAR(20) COLLATE NOCASE NOT NULL,
    LayerID          INTEGER NOT NULL,
    NumberOfSegments INTEGER,
    BuildingBlockID  VARCHAR(15) COLLATE NOCASE,
    Thickness        REAL,                                -- "#0.00000"
    PRIMARY KEY (SedimentCode, LayerID)
);

-- Sediment building blocks.
CREATE TABLE BuildingBlocks (
    BuildingBlockID    VARCHAR(15) COLLATE NOCASE NOT NULL,
    BulkDensity        REAL,                                           -- "0.00"
    Porosity           REAL,                                           -- "0.000"
    Tortuosity         REAL,                                           -- "0.000"
    RatioOrganicMatter REAL,                                           -- "0.000"
    Comment            VARCHAR(250),
    Locked             INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (BuildingBlockID)
);

-- Meteo stations.
CREATE TABLE MeteoStations (
    MeteoStationCode VARCHAR(50) COLLATE NOCASE NOT NULL,
    Name             VARCHAR(50),
    StartDate        TEXT,                                           -- date-time yyyy-mm-dd hh:mm:ss
    EndDate          TEXT,                                           -- date-time yyyy-mm-dd hh:mm:ss
    Longitude        REAL,                                           -- "##.00", -180 to 180
    Latitude         REAL,                                           -- "##.00", -90 to 90
    Altitude         REAL,
    Locked           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    Country          VARCHAR(50),
    PRIMARY KEY (MeteoStationCode)
);

-- Monthly mean temperatures.
CREATE TABLE MeteoData (
    MeteoStationCode VARCHAR(50) COLLATE NOCASE NOT NULL,
    Year             INTEGER NOT NULL,
    Month            INTEGER NOT NULL,
    Temperature      REAL,                                -- "0.0"
    PRIMARY KEY (MeteoStationCode, Year, Month)
);

-- Substances (35 columns).
CREATE TABLE Substances (
    SubstanceCode    VARCHAR(20) COLLATE NOCASE NOT NULL,
    IsParent         INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    Name             VARCHAR(20),
    MolMass          REAL,
    MolEntVap        REAL,
    SlbWatRef        REAL,
    TemRefSlb        REAL,
    MolEntSlb        REAL,
    CofDifAirRef     REAL,
    DetailedSorption INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    Kom              REAL,                                           -- "#.00"
    ExpFre           REAL,
    ConLiqRef        REAL,
    KomSus           REAL,                                           -- "#.00"
    KocSus           REAL,                                           -- "#.00"
    ExpFreSus        REAL,
    ConLiqRefSus     REAL,
    KomSed           REAL,                                           -- "#.00"
    KocSed           REAL,                                           -- "#.00"
    ExpFreSed        REAL,
    ConLiqRefSed     REAL,
    KomSol           REAL,
    KocSol           REAL,
    ConLiqRefSol     REAL,
    KsorMph          REAL,
    MolEntTra        REAL,
    DT50WatRef       REAL,
    TemRefTraWat     REAL,
    DT50SedRef       REAL,
    TemRefTraSed     REAL,
    MetSubCode1      VARCHAR(20) COLLATE NOCASE,
    MetSubCode2      VARCHAR(20) COLLATE NOCASE,
    Comment          VARCHAR(250),
    Locked           INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    SubSource        INTEGER,
    PRIMARY KEY (SubstanceCode)
);

-- Lateral-entry (drainage model) properties of a substance.
CREATE TABLE Substance_Macro (
    SubstanceCode VARCHAR(20) COLLATE NOCASE NOT NULL,
    inform        VARCHAR(20),
    Koc           REAL,                                -- "#.00"
    halflife      REAL,
    tref          REAL,
    vap           REAL,                                -- "#.#E+"
    VpTemp        REAL,
    pf            INTEGER,
    expb          REAL,
    tresp         REAL,
    freund        REAL,
    diffusion     REAL,                                -- "#.#E+"
    fstar         REAL,
    fext          REAL,
    candeg        REAL,
    fconvert      REAL,
    PRIMARY KEY (SubstanceCode)
);

-- Application schemes.
CREATE TABLE ApplicationSchemes (
    ApplicationSchemeID    INTEGER NOT NULL,
    Name                   VARCHAR(50),
    StartDistanceDrift     REAL,
    EndDistanceDrift       REAL,
    StartDistanceLatEntry  REAL,
    EndDistanceLatEntry    REAL,
    opLoadingHourDay       VARCHAR(50),
    RatioInfiltration      REAL,                                           -- "0.##"
    ThicknessSedEroAdded   REAL,                                           -- "0.#####"
    opInputUpstreamBound   INTEGER,
    RatioUpstreamBound     REAL,                                           -- "0.##"
    Comment                VARCHAR(250),
    Locked                 INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    AffectingWholeWBLength INTEGER NOT NULL ON CONFLICT REPLACE DEFAULT 0, -- Boolean 0/1
    PRIMARY KEY (ApplicationSchemeID)
);

-- Applications (spray-drift events) of a scheme.
CREATE TABLE KeldarApplications (
    ApplicationNr     INTEGER NOT NULL,
    SchemeID          INTEGER NOT NULL,
    Rate              REAL,                -- "0.0000"
    CAM               VARCHAR(30),
    Depi              REAL,
    Perc              REAL,                -- "0.000"
    DateOfApplication VARCHAR(13),         -- edit "00-00-0000-00;1;_"
    Spraydrift        REAL,                -- "0.0000"
    PercOfRate        REAL,                -- "0.000"
    DriftDeposition   REAL,                -- "0.000"
    PRIMARY KEY (SchemeID, ApplicationNr)
);

-- Crops (reference data).
CREATE TABLE Crops (
    CropCode         VARCHAR(35) COLLATE NOCASE NOT NULL,
    Name             VARCHAR(50),
    Dir_name         VARCHAR(50),
    GanzelmeierCode  INTEGER,
    DistanceCropBank REAL,
    CropNr           INTEGER,
    PRIMARY KEY (CropCode)
);

-- Hydrology simulation options (reference data).
CREATE TABLE HydrologyOptions (
    opSimHydrology INTEGER NOT NULL,
    Description    VARCHAR(100),
    PRIMARY KEY (opSimHydrology)
);

-- Drift regressions by crop group and number of applications (reference data).
CREATE TABLE Regression (
    GanzelmeierCode  INTEGER NOT NULL,
    NrOfApplications INTEGER NOT NULL,
    RegA             REAL,
    RegB             REAL,
    RegC             REAL,
    RegD             REAL,
    HingeDistance    REAL,
    PRIMARY KEY (GanzelmeierCode, NrOfApplications)
);

-- Drift percentile by number of applications (reference data).
CREATE TABLE Drift (
    NrOfAppl  INTEGER NOT NULL,
    DriftPerc INTEGER,
    PRIMARY KEY (NrOfAppl)
);

-- Mitigation distances offered by the drift window (reference data).
CREATE TABLE Mitigation (
    MitigationID INTEGER NOT NULL,
    Distance     VARCHAR(20),
    PRIMARY KEY (MitigationID)
);

-- Location types (reference data).
CREATE TABLE DrainageRunoff (
    LocationTypeCode VARCHAR(10) COLLATE NOCASE NOT NULL,
    Description      VARCHAR(100),
    PRIMARY KEY (LocationTypeCode)
);

-- Application methods (reference data).
CREATE TABLE ApplicationMethods (
    AppMethod   VARCHAR(20) COLLATE NOCASE NOT NULL,
    Description VARCHAR(100),
    PRIMARY KEY (AppMethod)
);

-- Working store: the one text record of the report and file previews.
CREATE TABLE KeldarSummaryFile (
    ID          INTEGER NOT NULL,
    SummaryText TEXT,             -- memo
    PRIMARY KEY (ID)
);

-- Indexes on the link and key columns the program looks rows up by: without them every look-up
-- of a run's detail rows or a project's sub-projects scans its whole table, which makes opening,
-- copying and updating large projects grow with the square of their size. Every statement here
-- is "CREATE INDEX IF NOT EXISTS": databases made before these indexes existed get them when
-- they are opened. Each index takes the collation of its column, so text links compare without
-- regard to case as before.
CREATE INDEX IF NOT EXISTS MapxProject_MapID ON MapxProject (MapID);
CREATE INDEX IF NOT EXISTS MapxProject_ProjectID ON MapxProject (ProjectID);
CREATE INDEX IF NOT EXISTS Runs_ProjectID ON Runs (ProjectID);
CREATE INDEX IF NOT EXISTS Runs_LocationCode ON Runs (LocationCode);
CREATE INDEX IF NOT EXISTS Runs_WaterbodyCode ON Runs (WaterbodyCode);
CREATE INDEX IF NOT EXISTS SegmentOutput_RunID ON SegmentOutput (RunID);
CREATE INDEX IF NOT EXISTS HydrologyOutput_RunID ON HydrologyOutput (RunID);
CREATE INDEX IF NOT EXISTS InitialConcWL_RunID ON InitialConcWL (RunID);
CREATE INDEX IF NOT EXISTS InitialConcSediment_RunID ON InitialConcSediment (RunID);
CREATE INDEX IF NOT EXISTS LocationxWaterBody_LocationCode ON LocationxWaterBody (LocationCode);
CREATE INDEX IF NOT EXISTS LocationxWaterBody_WaterBodyCode ON LocationxWaterBody (WaterBodyCode);
CREATE INDEX IF NOT EXISTS Locations_SedimentCode ON Locations (SedimentCode);
CREATE INDEX IF NOT EXISTS SedimentxBuildingBlock_BuildingBlockID
    ON SedimentxBuildingBlock (BuildingBlockID);
