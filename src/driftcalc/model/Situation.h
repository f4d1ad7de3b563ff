#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qvr {

/// Drift cases of a situation.
enum DriftCaseCode : std::uint8_t {
    caseNone = 0,
    caseCtb = 1,
    caseNlRefined = 2,
    caseFocusStandard = 3,
    caseFocusExtended = 4,
    caseUserDefined = 5,
};

/// Crop modes: where the drift distances are counted from.
enum CropModeCode : int {
    fromLastNozzle = 0,
    fromLastCropRow = 1,
};

/// Curve codes of the drift curves.
enum CurveCodeValue : std::int32_t {
    curveDoubleExponential = 0,
    curvePower = 1,
};

/// One crop type with one application technique. All lengths in metres.
struct TCropRec
{
    std::string Code = "xx";
    std::string CropType;
    std::string CropStage;
    std::string CropEquiv;
    std::string ApplicationType;
    double NozzleToEdge = 0.0;   ///< last nozzle to edge of crop
    double RowToEdge = 0.0;      ///< last crop row to edge of crop
    double NozzleHeight = 0.0;   ///< nozzle height above the crop canopy
    double ActualHeight = 0.0;   ///< actual crop height
    double EquivHeight = 0.0;    ///< height of the crop whose curve is used
    double EdgeToBank = 0.0;     ///< edge of crop to top of bank
    double CropFreeZone = 0.0;   ///< last row to top of bank
    std::string CurveType;
    std::int32_t CurveCode = 0;
    std::array<double, 4> CurveCoef{};

    void reset() { *this = TCropRec{}; }
    bool operator==(const TCropRec &) const = default;
};

/// One water body. All lengths in metres.
struct TWaterBodyRec
{
    std::string WaterBodyType;
    double BankWidth = 0.0;          ///< single bank width, measured horizontally
    double SurfaceWidth = 0.0;       ///< width of the water surface
    double SurfaceBelowGround = 0.0; ///< water surface below ground level
    double BankToBankWidth = 0.0;    ///< 2 * BankWidth + SurfaceWidth

    bool operator==(const TWaterBodyRec &) const = default;
};

/// The situation every window works on. Drifts in per cent of the applied dosage.
struct TSituation
{
    std::uint8_t DriftCase = caseNone;
    double BankToBankDrift = 0.0;
    double SurfaceWaterDrift = 0.0;
    TCropRec Crop;
    TWaterBodyRec WaterBody;
    /// Crop mode of the crop type behind the current crop (fromLastNozzle or fromLastCropRow).
    int CropMode = fromLastNozzle;

    void reset() { *this = TSituation{}; }
    bool operator==(const TSituation &) const = default;
};

} // namespace qvr
