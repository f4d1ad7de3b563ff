#pragma once

#include "core/graphs/ModelTime.h"
#include "core/graphs/OutputTables.h"
#include "core/shell/Numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace keldar::cli {

/// The smallest, largest and total value of every column, taken in file order (the total adds
/// in that order too), printed as the JSON summary. The smallest and largest value of a block
/// may be taken on any thread (partOf); the parts and the totals are then added block by block
/// in file order, with the same result as one pass over all records.
class SummaryBuilder
{
public:
    /// The smallest and largest value of one column of a block. A NaN never replaces a value,
    /// but a NaN as the very first value stays: as min and max of one pass would have it.
    struct Part
    {
        bool any = false;
        bool firstIsNaN = false;
        bool anyNumber = false; ///< a value that is not NaN
        double lo = 0.0, hi = 0.0;
        graphs::ModelTime timeLo = 0, timeHi = 0;
    };

    explicit SummaryBuilder(const std::vector<graphs::ColumnView> &columns)
    {
        for (const graphs::ColumnView &column : columns) {
            m_columns.push_back({column.name, column.type});
        }
    }

    static std::vector<Part> partOf(const std::vector<graphs::ColumnView> &block)
    {
        std::vector<Part> parts(block.size());
        for (std::size_t c = 0; c < block.size(); ++c) {
            const graphs::ColumnView &column = block[c];
            Part &part = parts[c];
            switch (column.type) {
            case graphs::ColumnView::Type::Time:
                if (!column.times.empty()) {
                    part.any = true;
                    const auto [lo, hi] = std::minmax_element(column.times.begin(),
                                                              column.times.end());
                    part.timeLo = *lo;
                    part.timeHi = *hi;
                }
                break;
            case graphs::ColumnView::Type::Real:
                takeRange(part, column.reals);
                break;
            case graphs::ColumnView::Type::Integer:
                takeRange(part, column.integers);
                break;
            }
        }
        return parts;
    }

    void add(const std::vector<graphs::ColumnView> &block)
    {
        add(block, partOf(block));
    }

    void add(const std::vector<graphs::ColumnView> &block, const std::vector<Part> &parts)
    {
        std::vector<std::span<const double>> reals;
        std::vector<double *> sums;
        for (std::size_t c = 0; c < m_columns.size() && c < block.size(); ++c) {
            Column &s = m_columns[c];
            const Part &part = parts[c];
            if (!part.any) {
                continue;
            }
            if (s.type == graphs::ColumnView::Type::Time) {
                s.timeLo = s.any ? std::min(s.timeLo, part.timeLo) : part.timeLo;
                s.timeHi = s.any ? std::max(s.timeHi, part.timeHi) : part.timeHi;
                s.any = true;
                continue;
            }
            if (!s.any) {
                // The first value of all decides: a NaN stays, a number is the part's range.
                s.any = true;
                if (part.firstIsNaN) {
                    s.lo = s.hi = std::numeric_limits<double>::quiet_NaN();
                } else {
                    s.lo = part.lo;
                    s.hi = part.hi;
                }
            } else if (part.anyNumber) {
                s.lo = std::min(s.lo, part.lo);
                s.hi = std::max(s.hi, part.hi);
            }
            if (block[c].type == graphs::ColumnView::Type::Real) {
                reals.push_back(block[c].reals);
                sums.push_back(&s.sum);
            } else {
                for (const std::int32_t v : block[c].integers) {
                    s.sum += static_cast<double>(v);
                }
            }
        }
        addInOrder(reals, sums);
    }

    void print(std::ostream &out, std::size_t records) const
    {
        out << "{\"records\": " << records << ", \"columns\": [";
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            const Column &s = m_columns[c];
            out << (c == 0 ? "" : ", ") << "{\"name\": \"" << s.name << "\", ";
            if (s.type == graphs::ColumnView::Type::Time) {
                if (s.any) {
                    out << "\"min\": \"" << graphs::formatIsoDateTime(s.timeLo)
                        << "\", \"max\": \"" << graphs::formatIsoDateTime(s.timeHi)
                        << "\", \"sum\": null}";
                } else {
                    out << "\"min\": null, \"max\": null, \"sum\": null}";
                }
            } else if (s.any) {
                out << "\"min\": " << jsonNumber(s.lo) << ", \"max\": " << jsonNumber(s.hi)
                    << ", \"sum\": " << jsonNumber(s.sum) << "}";
            } else {
                out << "\"min\": null, \"max\": null, \"sum\": 0}";
            }
        }
        out << "]}\n";
    }

private:
    static std::string jsonNumber(double value)
    {
        return std::isfinite(value) ? shell::formatShortest(value) : std::string("null");
    }

    struct Column
    {
        std::string name;
        graphs::ColumnView::Type type;
        bool any = false;
        double lo = 0.0, hi = 0.0, sum = 0.0;
        graphs::ModelTime timeLo = 0, timeHi = 0;
    };

    // std::min and std::max keep the value they hold unless the new one is strictly smaller or
    // larger: the earliest of equal values (0 and -0) stays, as in one pass.
    template <typename T> static void takeRange(Part &part, std::span<const T> values)
    {
        if (values.empty()) {
            return;
        }
        part.any = true;
        std::size_t i = 0;
        if constexpr (std::is_floating_point_v<T>) {
            part.firstIsNaN = std::isnan(values[0]);
            while (i < values.size() && std::isnan(values[i])) {
                ++i;
            }
            if (i == values.size()) {
                return;
            }
        }
        double lo = static_cast<double>(values[i]);
        double hi = lo;
        for (++i; i < values.size(); ++i) {
            const auto v = static_cast<double>(values[i]);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        part.anyNumber = true;
        part.lo = lo;
        part.hi = hi;
    }

    // Each total adds its column's values in file order; the totals of up to four columns are
    // taken in one pass so that their additions overlap.
    template <std::size_t N>
    static void addColumns(const std::span<const double> *columns, double *const *sums)
    {
        std::array<double, N> acc{};
        for (std::size_t k = 0; k < N; ++k) {
            acc[k] = *sums[k];
        }
        const std::size_t rows = columns[0].size();
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t k = 0; k < N; ++k) {
                acc[k] += columns[k][r];
            }
        }
        for (std::size_t k = 0; k < N; ++k) {
            *sums[k] = acc[k];
        }
    }

    static void addInOrder(const std::vector<std::span<const double>> &columns,
                           const std::vector<double *> &sums)
    {
        for (std::size_t c = 0; c < columns.size(); c += 4) {
            switch (std::min<std::size_t>(4, columns.size() - c)) {
            case 4:
                addColumns<4>(&columns[c], &sums[c]);
                break;
            case 3:
                addColumns<3>(&columns[c], &sums[c]);
                break;
            case 2:
                addColumns<2>(&columns[c], &sums[c]);
                break;
            default:
                addColumns<1>(&columns[c], &sums[c]);
                break;
            }
        }
    }

    std::vector<Column> m_columns;
};


} // namespace keldar::cli
