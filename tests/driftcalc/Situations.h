#pragma once

#include "driftcalc/model/Scenarios.h"

#include <cstddef>

namespace qvr::test {

/// A refined NL situation on the Dutch ditch.
inline TSituation nlSituation(int type, int technique)
{
    TSituation s;
    OpenScenario(s, Family::Nl);
    SelectWaterBody(s, PrepareWaterBodies(Family::Nl).at(0));
    AssembleNL(s, PrepareNLScenarios(), type, technique);
    return s;
}

/// A FOCUS-like situation on water body `water` (0-based).
inline TSituation focusSituation(int crop, int technique, int water)
{
    TSituation s;
    OpenScenario(s, Family::Focus);
    SelectWaterBody(s, PrepareWaterBodies(Family::Focus).at(static_cast<std::size_t>(water)));
    AssembleFocus(s, crop, technique, false);
    return s;
}

} // namespace qvr::test
