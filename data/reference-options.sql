-- reference-options.sql: the small option lists of the scenario database (hydrology options,
-- application methods, location types, mitigation distances). Loaded right after reference.sql.
-- Inserts rows only; the tables must exist.
--
-- Confidence markers as in reference.sql:
--   CONFIRMED      texts the program itself compares against
--   PROPOSED       a convention chosen here (no public convention found)

BEGIN TRANSACTION;

-- HydrologyOptions: the run browser's "Run option" list; the number is written as op_hyd into the
-- model input file. PROPOSED numbering and texts.
INSERT INTO HydrologyOptions (opSimHydrology, Description) VALUES (1, 'Hydrology and substance');
INSERT INTO HydrologyOptions (opSimHydrology, Description) VALUES (2, 'Hydrology only');
INSERT INTO HydrologyOptions (opSimHydrology, Description) VALUES (3, 'Substance only, hydrology of an earlier run');

-- ApplicationMethods: "granular appl." and "soil incorp." CONFIRMED (the loadings section writes
-- no spray drift for them); the others PROPOSED.
INSERT INTO ApplicationMethods (AppMethod, Description) VALUES ('ground spray', 'Spray from a field sprayer');
INSERT INTO ApplicationMethods (AppMethod, Description) VALUES ('air blast', 'Air-assisted spray in orchards, vines and hops');
INSERT INTO ApplicationMethods (AppMethod, Description) VALUES ('aerial appln', 'Spray from an aircraft');
INSERT INTO ApplicationMethods (AppMethod, Description) VALUES ('granular appl.', 'Granules on the soil, no spray drift');
INSERT INTO ApplicationMethods (AppMethod, Description) VALUES ('soil incorp.', 'Worked into the soil, no spray drift');

-- DrainageRunoff: the location types; "DRAINAGE" and "RUNOFF" CONFIRMED, descriptions PROPOSED.
INSERT INTO DrainageRunoff (LocationTypeCode, Description) VALUES ('DRAINAGE', 'Lateral entry by drainage (MACRO files, .m2t)');
INSERT INTO DrainageRunoff (LocationTypeCode, Description) VALUES ('RUNOFF', 'Lateral entry by runoff and erosion (PRZM files, .p2t)');

-- Mitigation: no-spray buffer distances (m) offered by the FOCUS drift window besides
-- "FOCUS values"; the second column is read as the distance text. PROPOSED list.
INSERT INTO Mitigation (MitigationID, Distance) VALUES (1, '5');
INSERT INTO Mitigation (MitigationID, Distance) VALUES (2, '10');
INSERT INTO Mitigation (MitigationID, Distance) VALUES (3, '15');
INSERT INTO Mitigation (MitigationID, Distance) VALUES (4, '20');
INSERT INTO Mitigation (MitigationID, Distance) VALUES (5, '30');

COMMIT;
