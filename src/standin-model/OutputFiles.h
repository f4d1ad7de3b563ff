#pragma once

#include "RunSetup.h"
#include "Simulation.h"

#include "fileio/AtomicFile.h"

#include <memory>
#include <string>
#include <vector>

namespace keldar::standin {

/// The output files the input's switches ask for, written while the simulation runs. Each file
/// is written under a temporary name and renamed into place by `commit` once every file is
/// complete; files not committed are removed when this object goes away.
class OutputFiles
{
public:
    OutputFiles(const RunSetup &setup, const Simulation &simulation, const std::string &folder);
    ~OutputFiles();
    OutputFiles(const OutputFiles &) = delete;
    OutputFiles &operator=(const OutputFiles &) = delete;

    /// Writes the state at hour `time` to every time-series file.
    void record(Hour time);
    /// Writes one month to the monthly file.
    void recordMonth(const MonthTotals &month);
    /// Finishes every file, then renames each into place. Throws fileio::WriteError (a
    /// std::runtime_error naming the file and the cause) on a write error.
    void commit();

    /// Names of the files this run writes ("000000012.cwa", ...), in writing order.
    std::vector<std::string> fileNames() const;

private:
    struct File
    {
        std::string name;
        std::string path;
        std::unique_ptr<fileio::AtomicFile> out;
    };
    File &open(const std::string &extension, const std::vector<std::string> &header);
    void line(File &file, const std::string &text);
    std::string head(Hour time) const;

    const RunSetup &m_setup;
    const Simulation &m_simulation;
    std::string m_folder;
    std::vector<std::unique_ptr<File>> m_files;
    File *m_hyb = nullptr, *m_mfl = nullptr, *m_cwa = nullptr, *m_mwa = nullptr, *m_msa = nullptr,
         *m_dba = nullptr, *m_mob = nullptr;
    std::vector<File *> m_cs, m_db;
    int m_monthIndex = 0;
};

/// Column of a value in the files: one blank and the number in 12 characters ("1.23456E-03").
std::string column(double value);

} // namespace keldar::standin
