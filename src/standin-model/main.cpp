// keldar_focus: a stand-in for the Keldar surface-water model.
//
// Started with the RunID as its only argument, in the run-files folder. It reads
// "<RunID padded with 0 to 9 characters>.txw" and the meteo file that names, and writes ".err",
// ".sum" and the output files the input's switches ask for, in the layouts the front end reads.
//
// Its values come from a simple mass balance, computed hour by hour over a row of water
// segments, each with one well-mixed sediment box beneath it:
//
//   Geometry     h = wdh (constant depth); cross-section A = (wibot + sisl h) h;
//                surface width W = wibot + 2 sisl h; bed width B = wibot (W when wibot = 0);
//                segment i: length L_i (lesedit), volume V_i = A L_i, bed area B L_i.
//   Spray drift  at the hour of an event (chatldsd), segment i gains
//                m = mldsd (mg/m^2) / 1000 x W x (part of the segment inside stxldsd..enxldsd),
//                i.e. rate x deposition percentage x water surface. The state reported at that
//                hour already holds the entry, so the peak equals entry mass / water volume.
//   Water        total mass M_w = dissolved C V (1 + coss raomss Kom_ss + dwmp kdmp B / A).
//   Sediment     box of the top ktop segments (lesewb), thickness d, thickness-weighted bulk
//                density rho, porosity e, tortuosity t and om; Kd = Kom_sed om (linear).
//                Pore-water concentration C_p = M_s / (B L d (e + rho Kd)).
//   Each hour    1. transformation: M x exp(-k dt), k = ln 2 / DT50 (dt50wl, dt50wb), corrected
//                   to the month's temperature of the meteo file with the Arrhenius factor
//                   exp(-aetf / R (1/T - 1/Tref)) when aetf > 0;
//                2. exchange: J = k_ex B L (C - C_p) with k_ex = D_w e t / (d / 2) (kdfw), solved
//                   exactly over the hour as relaxation towards the sorption equilibrium;
//                3. flow: Q = u A for a water course (u > 0), else the base flow (Qbasewc,
//                   Qbasepo); clean water enters upstream and each segment passes on
//                   M_i' = (M_i + in_i) / (1 + Q dt / V_i), out_i = M_i' Q dt / V_i (implicit
//                   upwind, stable for any flow); what leaves the last segment has flowed out.
//   Balance      initial + entries = water + sediment + transformed + flowed out, exactly.
//
// Not simulated: drainage and runoff entries, volatilisation, seepage, erosion, varying flow.
// Exit codes: 0 normal end, 1 the run stopped (".err" says why), 2 wrong command line or no
// usable RunID (nothing is written).

#include "StandinModel.h"

#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

constexpr const char *usage = "Usage: keldar_focus RUNID\n"
                              "       keldar_focus --help | --version\n";

constexpr const char *help =
    "Stand-in for the Keldar surface-water model. Started in the run-files folder, it reads\n"
    "\"<RunID padded with 0 to 9 characters>.txw\" and the meteo file it names, and writes\n"
    "\".err\", \".sum\" and the output files the input asks for, from a simple mass balance.\n"
    "\n"
    "Exit codes: 0 done, 1 failed (the run stopped; \".err\" says why), 2 wrong command line\n"
    "or no usable RunID (nothing is written).\n";

} // namespace

int main(int argc, char *argv[])
{
    const std::string_view first = argc == 2 ? argv[1] : "";
    if (first == "--help" || first == "-h") {
        std::cout << usage << "\n" << help;
        return keldar::standin::exitNormal;
    }
    if (first == "--version" || first == "-V") {
        std::cout << "keldar_focus " KELDAR_VERSION " (stand-in for the Keldar model)\n";
        return keldar::standin::exitNormal;
    }
    if (argc != 2 || first.substr(0, 2) == "--") {
        if (first.substr(0, 2) == "--") {
            std::cerr << "keldar_focus: unknown option " << first << "\n";
        }
        std::cerr << usage;
        return keldar::standin::exitUsage;
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        std::cerr << "keldar_focus: cannot determine the working folder\n";
        return keldar::standin::exitRunError;
    }
    return keldar::standin::runModel(folder.string(), argv[1], std::cerr);
}
