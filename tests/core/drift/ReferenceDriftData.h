/*
 * Builds the in-memory drift tables that the model tests calculate from and that the database
 * tests use as the expected database contents. Each call returns its own copy, so a test may add
 * or remove rows without affecting another.
 */
#pragma once

#include "core/drift/FocusDriftData.h"

namespace keldar::test {

/// The FOCUS reference tables of the scenario database (drift percentiles, the regressions of
/// the seven drift classes, the crops and the three FOCUS water bodies), in memory. The
/// mitigation distances are test values.
inline drift::InMemoryFocusDriftData referenceDriftData()
{
    using drift::RegressionParameters;
    drift::InMemoryFocusDriftData data;
    // Drift percentile per number of applications, 1 to 8; the model shows the entry for index
    // plus one.
    data.percentiles = {{1, 90}, {2, 82}, {3, 77}, {4, 74}, {5, 72}, {6, 70}, {7, 69}, {8, 67}};
    // One regression per drift class and number of applications: A and B before the hinge, C and D
    // from the hinge on, and the hinge distance h. Rows with h 0 repeat A and B as C and D, so
    // both branches give the same curve. Class 7 has only the row for one application, which is
    // read for any number.
    const struct
    {
        int code, n;
        double a, b, c, d, h;
    } rows[] = {
        {1, 1, 2.7593, -0.9778, 2.7593, -0.9778, 0},
        {1, 2, 2.4376, -1.01, 2.4376, -1.01, 0},
        {1, 3, 2.0244, -0.9956, 2.0244, -0.9956, 0},
        {1, 4, 1.8619, -0.9861, 1.8619, -0.9861, 0},
        {1, 5, 1.7942, -0.9943, 1.7942, -0.9943, 0},
        {1, 6, 1.6314, -0.9861, 1.6314, -0.9861, 0},
        {1, 7, 1.5784, -0.9811, 1.5784, -0.9811, 0},
        {1, 8, 1.5119, -0.9832, 1.5119, -0.9832, 0},
        {2, 1, 66.702, -0.752, 3867.9, -2.4183, 11.4},
        {2, 2, 62.272, -0.8116, 7961.7, -2.6854, 13.3},
        {2, 3, 58.796, -0.8171, 9598.8, -2.7706, 13.6},
        {2, 4, 58.947, -0.8331, 8609.8, -2.7592, 13.3},
        {2, 5, 58.111, -0.8391, 7684.6, -2.7366, 13.1},
        {2, 6, 58.829, -0.8644, 7065.6, -2.7323, 13.0},
        {2, 7, 59.912, -0.8838, 7292.9, -2.7463, 13.2},
        {2, 8, 59.395, -0.8941, 7750.9, -2.7752, 13.3},
        {3, 1, 60.396, -1.2249, 210.7, -1.7599, 10.3},
        {3, 2, 42.002, -1.1306, 298.76, -1.9464, 11.1},
        {3, 3, 40.12, -1.1769, 247.78, -1.9299, 11.2},
        {3, 4, 36.273, -1.1616, 201.98, -1.8769, 11.0},
        {3, 5, 34.591, -1.1533, 197.08, -1.8799, 11.0},
        {3, 6, 31.64, -1.1239, 228.69, -1.9519, 10.9},
        {3, 7, 31.561, -1.1318, 281.84, -2.0087, 12.1},
        {3, 8, 29.136, -1.1048, 256.33, -1.9902, 11.7},
        {4, 1, 15.793, -1.608, 15.793, -1.608, 0},
        {4, 2, 15.461, -1.6599, 15.461, -1.6599, 0},
        {4, 3, 16.887, -1.7223, 16.887, -1.7223, 0},
        {4, 4, 16.484, -1.7172, 16.484, -1.7172, 0},
        {4, 5, 15.648, -1.7072, 15.648, -1.7072, 0},
        {4, 6, 15.119, -1.6999, 15.119, -1.6999, 0},
        {4, 7, 14.675, -1.6936, 14.675, -1.6936, 0},
        {4, 8, 14.948, -1.7177, 14.948, -1.7177, 0},
        {5, 1, 44.769, -1.5643, 44.769, -1.5643, 0},
        {5, 2, 40.262, -1.5771, 40.262, -1.5771, 0},
        {5, 3, 39.314, -1.5842, 39.314, -1.5842, 0},
        {5, 4, 37.401, -1.5746, 37.401, -1.5746, 0},
        {5, 5, 37.767, -1.5829, 37.767, -1.5829, 0},
        {5, 6, 36.908, -1.5905, 36.908, -1.5905, 0},
        {5, 7, 35.498, -1.5844, 35.498, -1.5844, 0},
        {5, 8, 35.094, -1.5819, 35.094, -1.5819, 0},
        {6, 1, 58.247, -1.0042, 8654.9, -2.8354, 15.3},
        {6, 2, 66.243, -1.2001, 5555.3, -2.8231, 15.3},
        {6, 3, 60.397, -1.2132, 4060.9, -2.7625, 15.1},
        {6, 4, 58.559, -1.2171, 3670.4, -2.7619, 14.6},
        {6, 5, 59.548, -1.2481, 2860.6, -2.7036, 14.3},
        {6, 6, 60.136, -1.2699, 2954.0, -2.7269, 14.5},
        {6, 7, 59.774, -1.2813, 3191.6, -2.7665, 14.6},
        {6, 8, 53.2, -1.2469, 3010.1, -2.7549, 14.6},
        {7, 1, 50.47, -0.3819, 281.1, -0.9989, 16.2},
    };
    for (const auto &r : rows) {
        data.regressions.push_back({r.code, r.n, RegressionParameters{r.a, r.b, r.c, r.d, r.h}});
    }
    // Builds a crop from its code, name, drift class and crop-to-bank distance.
    const auto crop = [](const char *code, const char *name, int drift, double bank) {
        return drift::DriftCrop{QString::fromLatin1(code), QString::fromLatin1(name), drift, bank};
    };
    data.crops = {
        crop("CEREALS_SPRING", "Cereals, spring", 1, 0.5),
        crop("CEREALS_WINTER", "Cereals, winter", 1, 0.5),
        crop("CITRUS", "Citrus", 3, 3.0),
        crop("HOPS", "Hops", 6, 3.0),
        crop("POME_STONE_EARLY", "Pome / stone fruit, early applications", 2, 3.0),
        crop("POME_STONE_LATE", "Pome / stone fruit, late applications", 3, 3.0),
        crop("POTATOES", "Potatoes", 1, 0.75),
        crop("VINES_LATE", "Vines, late applications", 5, 3.0),
        crop("APPLN_AERIAL", "Application, aerial", 7, 5.0),
    };
    // Width and bank-to-water distance here set the edges the tests expect, e.g. pond 3.0 + 3.0 =
    // 6.00 m to the near edge and 30 m across.
    data.waterBodies = {
        {QStringLiteral("FOCUS_DITCH"), 1, 0, 100, 0.30, 0.5},
        {QStringLiteral("FOCUS_POND"), 30, 0, 30, 1.00, 3.0},
        {QStringLiteral("FOCUS_STREAM"), 1, 0, 100, 0.30, 1.0},
    };
    // 10.4, 10.5, 11.4 and 12 lie around the class 2 hinge of 11.4 m, so the mitigation cases
    // cross it from both sides.
    data.mitigations = {QStringLiteral("5"), QStringLiteral("10.4"), QStringLiteral("10.5"),
                        QStringLiteral("11.4"), QStringLiteral("12")};
    return data;
}

} // namespace keldar::test
